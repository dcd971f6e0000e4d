/*
 * Declares the pulse timing as two frame counts, on time and offset, and one colour lookup per
 * frame that the painting and node colour overrides share.
 */
#pragma once

#include "effects/fixedcolorwithbgeffect.h"

// After an optional delay, evenly spaced pulses of the base colour over the
// background colour; the repeat count is the number of pulses.
class StrobeEffect : public FixedColorWithBGEffect
{
    Q_OBJECT
    Q_PROPERTY(quint64 onTime READ getOnTime WRITE setOnTime)
    Q_PROPERTY(quint64 offset READ getOffset WRITE setOffset)
public:
    StrobeEffect(QObject* parent, IPanAndScale* panAndScale);

    quint64 getOnTime() const { return m_onTime; }
    // Takes any count; 0 switches the pulses off, leaving the background colour throughout.
    void setOnTime(quint64 frames);
    quint64 getOffset() const { return m_offset; }
    // Refuses an offset beyond the duration.
    void setOffset(quint64 frames);

    // Depends on the frame alone, which is what lets uniformColor_impl answer for every point at
    // once.
    ZqColor colorAtFrame(qint64 frame);

    bool supportsOptimizedRendering() override { return true; }
    bool supportsColorAtPointList() override { return true; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;
    // Left empty so that no repeat markers are drawn over the pulses, which already show the
    // repeats on the timeline.
    void paintRepeatMarkers(QPainter&, PainterInfo&, const QRectF&) override {}

public slots:
    // Lowers the offset to the duration if it lies beyond it, without a signal.
    void ensureOffsetInsideDuration();

protected:
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    std::optional<ZqColor> uniformColor_impl(qint64 frame) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;

private:
    // Both values are in frames, not seconds.
    quint64 m_onTime = 10;
    quint64 m_offset = 0;
};
