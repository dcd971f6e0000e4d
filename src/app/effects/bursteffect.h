#pragma once

#include "effects/colorlisteffect.h"

#include <QGradient>

#include <memory>

// Concentric bands of the palette spread from a focal point towards a circle
// round a centre point, repeat beyond it and travel outwards as the effect
// plays (inwards with reverse). The map shows the painter's radial gradient;
// the nodes read a grey copy of the same gradient, drawn once per change, so
// they agree with the map without sampling it.
class BurstEffect : public ColorListEffect
{
    Q_OBJECT
    Q_PROPERTY(bool staticEffect READ staticEffect WRITE setStaticEffect)
    Q_PROPERTY(qreal staticFrame READ staticFrame WRITE setStaticFrame)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius)
    Q_PROPERTY(qreal centerX READ centerX WRITE setCenterX)
    Q_PROPERTY(qreal centerY READ centerY WRITE setCenterY)
    Q_PROPERTY(qreal focalPointX READ focalPointX WRITE setFocalPointX)
    Q_PROPERTY(qreal focalPointY READ focalPointY WRITE setFocalPointY)
    Q_PROPERTY(bool reverse READ reverse WRITE setReverse)
public:
    BurstEffect(QObject* parent, IPanAndScale* panAndScale);
    ~BurstEffect() override;

    bool staticEffect() const;
    qreal staticFrame() const;
    qreal radius() const;
    qreal centerX() const;
    qreal centerY() const;
    qreal focalPointX() const;
    qreal focalPointY() const;
    bool reverse() const;

    // The effect's progress at a frame, run backwards with reverse; the
    // framework's progress stays as it is.
    double directedProgress(qint64 frame);

    // The palette's stops i / n (closed by the first colour at 1) moved on
    // by p, with the colour of the seam where the last colour meets the
    // first set at both ends once a stop wraps past 1.
    static QGradientStops shiftedStops(const QList<QColor>& colors, double p);

    bool supportsOptimizedRendering() override { return false; }
    // The node colours are worked out on their own, not read off the map picture.
    bool coloursNeedMapImage() override { return false; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;
    QVariant minValueForProperty(const QString& name) override;
    QVariant maxValueForProperty(const QString& name) override;
    bool overEditWidgetHotspot(const QPoint& point) override;
    QPointF editWidgetHotspot() override;

public slots:
    void setStaticEffect(bool on);
    void setStaticFrame(qreal frame);
    void setRadius(qreal radius);
    void setCenterX(qreal x);
    void setCenterY(qreal y);
    void setFocalPointX(qreal x);
    void setFocalPointY(qreal y);
    void setReverse(bool reverse);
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
    bool needsCenterPointWidget_impl() override { return true; }
    bool needsFocalPointWidget_impl() override { return true; }

private:
    // Readies the colours of the frame at progress p; false when it is black throughout.
    bool lookAt(qint64 frame, double& p);
    ZqColor colourAt(double p, const QPointF& point, const ZqColor& under);
    struct Impl;
    std::unique_ptr<Impl> d;
};
