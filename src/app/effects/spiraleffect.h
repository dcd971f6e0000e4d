#pragma once

#include "effects/colorlisteffect.h"

#include <memory>

// Spiral arms of the palette wind out of a centre point and turn once round
// it in each repeat of the effect (the other way with reverse); a turn round
// the centre passes the palette armCount times. Each pixel and node is one
// square root, one arc tangent and a look-up in a table of 1024 colours, one
// table of screen colours for the map and one of library colours for the nodes.
class SpiralEffect : public ColorListEffect
{
    Q_OBJECT
    Q_PROPERTY(bool staticEffect READ staticEffect WRITE setStaticEffect)
    Q_PROPERTY(qreal staticFrame READ staticFrame WRITE setStaticFrame)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius)
    Q_PROPERTY(qreal centerX READ centerX WRITE setCenterX)
    Q_PROPERTY(qreal centerY READ centerY WRITE setCenterY)
    Q_PROPERTY(int armCount READ armCount WRITE setArmCount)
    Q_PROPERTY(bool reverse READ reverse WRITE setReverse)
public:
    static constexpr int TABLE_SIZE = 1024;

    SpiralEffect(QObject* parent, IPanAndScale* panAndScale);
    ~SpiralEffect() override;

    bool staticEffect() const;
    qreal staticFrame() const;
    qreal radius() const;
    qreal centerX() const;
    qreal centerY() const;
    int armCount() const;
    bool reverse() const;

    // The effect's progress at a frame, run backwards with reverse; the
    // framework's progress stays as it is.
    double directedProgress(qint64 frame);

    // The table entry of a phase: phase x 1000 taken round modulo 6283 as a
    // whole number (as the int conversion and remainder would, for every
    // phase where those are defined), divided by the turn given, out of the
    // 1024 entries; entry 0 for a phase that is no finite number.
    static int tableIndex(double phase, double thousandTurns);

    // How many table entries the map painting has computed so far.
    qint64 pixelsComputed() const;

    bool supportsOptimizedRendering() override { return false; }
    bool coloursReadUnder() override { return false; }
    // The node colours are worked out on their own, not read off the map picture.
    bool coloursNeedMapImage() override { return false; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;
    QVariant maxValueForProperty(const QString& name) override;
    bool overEditWidgetHotspot(const QPoint& point) override;
    QPointF editWidgetHotspot() override;

public slots:
    void setStaticEffect(bool on);
    void setStaticFrame(qreal frame);
    void setRadius(qreal radius);
    void setCenterX(qreal x);
    void setCenterY(qreal y);
    // At most 100.
    void setArmCount(int count);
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

private:
    // What the colours of one frame share: the turn, radius and centre on screen.
    struct Look
    {
        double rot;
        double r;
        double cx;
        double cy;
    };
    // False when the frame is transparent throughout.
    bool lookAt(qint64 frame, Look& look);
    ZqColor colourAt(const Look& look, const QPointF& point) const;
    struct Impl;
    std::unique_ptr<Impl> d;
};
