#pragma once

#include "effects/colorlisteffect.h"

#include <memory>

// Straight bands of the palette chase across the group: the whole palette
// spans repeat map units along the direction of angle, and in each repeat of
// the effect the pattern moves on by one palette width, so a fixed node steps
// through the palette in order and back to the first colour. With
// staticEffect on it freezes at one frame.
class ChasingEffect : public ColorListEffect
{
    Q_OBJECT
    Q_PROPERTY(bool staticEffect READ staticEffect WRITE setStaticEffect)
    Q_PROPERTY(qreal staticFrame READ staticFrame WRITE setStaticFrame)
    Q_PROPERTY(int repeat READ repeat WRITE setRepeat)
    Q_PROPERTY(qreal angle READ angle WRITE setAngle)
public:
    ChasingEffect(QObject* parent, IPanAndScale* panAndScale);
    ~ChasingEffect() override;

    bool staticEffect() const;
    qreal staticFrame() const;
    // The palette width, cut to a whole number.
    int repeat() const;
    qreal angle() const;

    // How often the screen colours were laid out as gradient stops: once per
    // change of property, palette or of the group's size on screen.
    int gradientBuilds() const;

    bool supportsOptimizedRendering() override { return true; }
    bool coloursReadUnder() override { return false; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;
    QVariant minValueForProperty(const QString& name) override;

public slots:
    void setStaticEffect(bool on);
    void setStaticFrame(qreal frame);
    // Never below 10 map units.
    void setRepeat(qreal width);
    void setAngle(qreal degrees);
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
    bool needsRotateWidget_impl() override { return true; }

private:
    // What the colours of one frame share: its progress and the sizes on screen.
    struct Look
    {
        double p;
        double rp;
        double W;
        double H;
    };
    // False when the frame is black throughout.
    bool lookAt(qint64 frame, Look& look);
    // Where in the palette a point lies before the frame's progress is
    // added: the same in every frame while the look's sizes and the angle stay.
    double placeOf(const Look& look, const QPointF& point) const;
    ZqColor colourAt(const Look& look, double place) const;
    void calculateAngleHelpers();

    struct Impl;
    std::unique_ptr<Impl> d;
};
