#pragma once

#include "effects/colorlistwithbgeffect.h"

#include <memory>

namespace ZqCommonUtils {
class RandomSource;
}

// Random nodes of the group light up in random palette colours over the
// background colour: a share of the nodes (the density) is kept lit, each
// lit node waits a random delay, grows from the background towards its
// colour over its lifetime (in steps) and drops back, and another is picked.
// The state is a simulation advanced step by step as frames are asked for,
// so the effect has no repeat.
class SparkleEffect : public ColorListWithBGEffect
{
    Q_OBJECT
    Q_PROPERTY(qreal density READ getDensity WRITE setDensity)
    Q_PROPERTY(int fade READ getFade WRITE setFade)
    Q_PROPERTY(bool transparentFg READ getTransparentFg WRITE setTransparentFg)
public:
    SparkleEffect(QObject* parent, IPanAndScale* panAndScale);
    ~SparkleEffect() override;

    // Where the simulation draws its random numbers from; null keeps the
    // current source.
    void setRandomSource(std::unique_ptr<ZqCommonUtils::RandomSource> source);

    qreal getDensity() const;
    int getFade() const;
    bool getTransparentFg() const;

    // Lit entries of the simulation: a node picked again while lit stands
    // in it twice.
    int activeCount() const;

    bool supportsOptimizedRendering() override { return false; }
    bool coloursReadUnder() override { return false; }
    bool usesPaintFromColorList() override { return true; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;

public slots:
    // Held within 0..1: the share of the nodes kept lit.
    void setDensity(qreal density);
    // The lifetime of a sparkle in steps.
    void setFade(int fade);
    void setTransparentFg(bool transparent);
    void on_this_gotNewColorList(const QStringList& colors);
    void handlePropertiesChanged();

protected:
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    void colorsAtPoints_impl(qint64 frame, const QPointF* points, const int* ordinals, const ZqColor* under,
                             int count, ZqColor* out) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;

private:
    // Steps the sparkles on to the frame; false, with the colour of every
    // node in blank, when the frame is one colour throughout.
    bool prepareFrame(qint64 frame, ZqColor& blank);
    ZqColor colourAt(qint64 frame, int ordinal) const;
    struct Impl;
    std::unique_ptr<Impl> d;
};
