#pragma once

#include "effects/colorlistwithbgeffect.h"
#include "effects/colorstops.h"
#include "effects/frameprogress.h"

#include <QLinearGradient>
#include <QPointF>
#include <QVector>

// The palette moves across the group as a straight band at any angle: it
// enters over the background colour and travels until the whole group shows
// the palette. Two linear gradients of one geometry carry it, one of the
// colours the nodes receive and one of their screen colours for the map.
class SweepEffect : public ColorListWithBGEffect
{
    Q_OBJECT
    Q_PROPERTY(double bgFadePercentage READ bgFadePercentage WRITE setBGFadePercentage)
    Q_PROPERTY(double fadePercentage READ fadePercentage WRITE setFadePercentage)
    Q_PROPERTY(double angle READ angle WRITE setAngle)
    Q_PROPERTY(bool transparentFg READ getTransparentFg WRITE setTransparentFg)
public:
    SweepEffect(QObject* parent, IPanAndScale* panAndScale);
    ~SweepEffect() override;

    double bgFadePercentage() const { return m_bgFadePercentage; }
    double fadePercentage() const { return m_fadePercentage; }
    double angle() const { return m_angle; }
    bool getTransparentFg() const { return m_transparentFg; }

    // The whole degrees the direction decisions use, 0..359.
    int angleDegrees() const { return m_angleDegrees; }
    // The current gradients, as last rebuilt.
    const QLinearGradient& colorGradient() const { return m_colorGradient; }
    const QLinearGradient& screenGradient() const { return m_screenGradient; }
    double gradientLength() const { return m_gradientLength; }

    bool supportsOptimizedRendering() override { return false; }
    bool coloursReadUnder() override { return false; }
    // The node colours are worked out on their own, not read off the map picture.
    bool coloursNeedMapImage() override { return false; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;
    QVariant maxValueForProperty(const QString& name) override;

public slots:
    // A real written here is cut to whole percent, then held within 0..100.
    void setBGFadePercentage(int percent);
    void setFadePercentage(int percent);
    void setAngle(qreal angle);
    void handlePropertiesChanged();
    void setTransparentFg(bool transparent);

protected:
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    void colorsAtPoints_impl(qint64 frame, const QPointF* points, const int* ordinals, const ZqColor* under,
                             int count, ZqColor* out) override;
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;
    bool needsRotateWidget_impl() override { return true; }

private:
    // What the colours of one frame share: the band's shift, its quadrant and the group's size on screen.
    struct Look
    {
        double dx;
        double dy;
        double w;
        double h;
        int q;
    };
    // False when the frame is black throughout.
    bool lookAt(qint64 frame, Look& look);
    ZqColor colourAt(const Look& look, const QPointF& point) const;
    void calculateAngleHelpers();
    // Both gradients for the group's doubled box of 2w x 2h display units.
    void updateGradient(double bgFade, double w, double h);
    // The colour gradient's stops as node colours.
    void convertNodeStops();
    // The group's size in display units.
    bool groupSize(double* w, double* h) const;

    double m_bgFadePercentage = 0.0;
    double m_fadePercentage = 0.0;
    double m_angle = 0.0;
    bool m_transparentFg = true;

    int m_angleDegrees = 0;
    double m_absCos = 1.0;
    double m_absSin = 0.0;
    double m_sweepRadians = 2.0 * Effect::PI;
    double m_sinSweep = 0.0;
    double m_cosSweep = 1.0;
    QPointF m_gradientFinalPoint;
    QPointF m_gradientStartPoint;
    double m_gradientLength = 0.0;
    QLinearGradient m_colorGradient;
    QLinearGradient m_screenGradient;
    ColorStops m_nodeStops; // the colour gradient's stops, for the nodes

    // Each path rebuilds when the other rebuilt since; the node path also
    // when the map scale or the group's size changed.
    bool m_propertiesDirty = true;
    bool m_colorRebuilt = true;
    bool m_paintRebuilt = true;
    double m_cachedScale = -1.0;
    double m_cachedWidth2 = 0.0;
    double m_cachedHeight2 = 0.0;
    int m_colorCount = 0; // the palette's size at the last rebuild
    FrameProgress m_progress;
};
