#pragma once

#include "effects/colorlistwithbgeffect.h"

#include <memory>

namespace ZqCommonUtils {
class RandomSource;
}

// One full-height bar per palette colour over the background colour. Each bar
// keeps a random place and width for a random number of frames (up to 29)
// and then jumps to a new one; narrower bars lie over wider ones. The bars
// carry their state from frame to frame, shared by the node colours and the
// map picture.
class ColoredBarsEffect : public ColorListWithBGEffect
{
    Q_OBJECT
    Q_PROPERTY(bool transparentFg READ getTransparentFg WRITE setTransparentFg)
public:
    struct Impl;

    ColoredBarsEffect(QObject* parent, IPanAndScale* panAndScale);
    ~ColoredBarsEffect() override;

    bool getTransparentFg() const;

    // Where the bars take their lives and places from.
    void setRandomSource(std::unique_ptr<ZqCommonUtils::RandomSource> source);

    // The bars as they stand (coloredbarseffect_p.h), for inspection.
    const Impl& state() const { return *d; }

    bool supportsOptimizedRendering() override { return true; }
    QString displayNameForProperty(const QString& name) override;

public slots:
    void setTransparentFg(bool transparent);
    void on_this_appendedColor(const QString& color);
    void on_this_gotNewColorList(const QStringList& colors);

protected:
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    // Only transparent bars show the colours under them.
    bool coloursReadUnder() override;
    void colorsAtPoints_impl(qint64 frame, const QPointF* points, const int* ordinals, const ZqColor* under,
                             int count, ZqColor* out) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;

private:
    // The palette and the bars of the frame; false when it is black throughout.
    bool prepareFrame(qint64 frame);
    ZqColor colourAt(const QPointF& point, const ZqColor& under) const;
    std::unique_ptr<Impl> d;
};
