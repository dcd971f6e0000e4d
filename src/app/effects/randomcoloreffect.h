#pragma once

#include "effects/fixedcoloreffect.h"

#include <memory>

// One colour per repeat on every node: the base colour first, then colours of
// random hue, each at least 50 degrees from the one before, keeping the base
// colour's saturation and value. The series comes from a stored seed, so it
// is the same on every run and platform. Each repeat fades into the next over
// about its last fadeTime frames.
class RandomColorEffect : public FixedColorEffect
{
    Q_OBJECT
    Q_PROPERTY(quint64 fadeTime READ getFadeTime WRITE setFadeTime)
    Q_PROPERTY(int seed READ getSeed WRITE setSeed)
public:
    RandomColorEffect(QObject* parent, IPanAndScale* panAndScale);
    ~RandomColorEffect() override;

    quint64 getFadeTime() const;
    void setFadeTime(quint64 frames);
    int getSeed() const;
    void setSeed(int seed);
    QList<ZqColor> randomColors() const;
    ZqColor colorAtFrame(qint64 frame);

    bool supportsOptimizedRendering() override { return true; }
    bool supportsColorAtPointList() override { return true; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;

public slots:
    void on_this_propertiesChanged();

protected:
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    std::optional<ZqColor> uniformColor_impl(qint64 frame) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pimpl;
};
