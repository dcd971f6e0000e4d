#pragma once

#include "effects/colorlisteffect.h"

// Every node of the group shows one colour that travels through the palette,
// each colour blending into the next; with loop on the last blends back into
// the first. Each repeat plays the whole wash once.
class WashEffect : public ColorListEffect
{
    Q_OBJECT
    Q_PROPERTY(bool loop READ getLoop WRITE setLoop)
public:
    WashEffect(QObject* parent, IPanAndScale* panAndScale, const QString& typeName);
    ~WashEffect() override;

    bool getLoop() const { return m_loop; }
    void setLoop(bool loop);

    bool supportsOptimizedRendering() override { return false; }
    bool supportsColorAtPointList() override { return true; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;

protected:
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    std::optional<ZqColor> uniformColor_impl(qint64 frame) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;

private:
    // Where a frame falls in the wash: the colours to blend and the weight.
    struct Segment
    {
        int from = 0;
        int to = 0;
        double weight = 0.0;
    };
    bool segmentAt(qint64 frame, Segment* segment);
    ZqColor colorAtFrame(qint64 frame);
    ZqColor getLatestColor(qint64 frame);
    ZqColor getBaseColor(qint64 frame);
    QColor getDisplayColorAtFrame(qint64 frame);
    int getStartIndex(double offset, double segment) const;
    void dropCache();

    bool m_loop = true;
    // The colour of the last frame asked, with the timing it was computed for,
    // so a live drag or resize never answers from a stale entry.
    struct Cache
    {
        qint64 frame = -1;
        qint64 start = 0;
        qint64 end = 0;
        int repeat = 0;
        ZqColor color;
    } m_cache;
};
