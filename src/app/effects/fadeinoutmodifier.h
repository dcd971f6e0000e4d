#pragma once

#include "effects/effect.h"

#include <QPainterPath>

// Multiplies the hue, saturation or brightness of the colour beneath by a
// factor that ramps linearly over the effect, from min to max (Fade In) or
// from max to min (Fade Out). Black stays black.
class FadeInOutModifier : public Effect
{
    Q_OBJECT
    Q_PROPERTY(int fadeMode READ fadeMode WRITE setFadeMode)
    Q_PROPERTY(int hsvMode READ hsvMode WRITE setHSVMode)
    Q_PROPERTY(qreal min READ min WRITE setMin)
    Q_PROPERTY(qreal max READ max WRITE setMax)
public:
    enum FadeMode { FadeIn = 0, FadeOut = 1 };

    FadeInOutModifier(QObject* parent, IPanAndScale* panAndScale);

    int fadeMode() const { return m_fadeMode; }
    int hsvMode() const { return m_hsvMode; }
    qreal min() const { return m_min; }
    qreal max() const { return m_max; }
    float previewLevel() const { return m_previewLevel; }

    QPainterPath fadeInTimeLine(PainterInfo& info, const QRectF& r) const;
    QPainterPath fadeOutTimeLine(PainterInfo& info, const QRectF& r) const;
    QPainterPath effectPath(const QRectF& r) const;

    bool supportsOptimizedRendering() override { return true; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;

public slots:
    void setFadeMode(int mode);
    void setHSVMode(int mode);
    void setMin(qreal x);
    void setMax(qreal x);

protected:
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;

private:
    bool fadingIn() const { return m_fadeMode == FadeIn; }
    // Half the gap left above and below the ramp for a factor.
    static double halfGap(const QRectF& r, double q) { return 0.5 * r.height() * (1.0 - q); }

    int m_fadeMode = FadeIn;
    int m_hsvMode = 2;
    double m_min = 0.0;
    double m_max = 1.0;
    float m_previewLevel = 0.5f;
};
