#pragma once

#include "effects/colorlistwithbgeffect.h"

#include <memory>

// Streaks of palette colours glide along the group's node order over the
// background colour: each covers streakWidth positions, leading node first
// colour, trailing node last; several follow at equal spacing. Their edges
// may fade, they may run backwards, and they may wrap from the end of the
// order to its start. Wrapping without looping makes the last repeat longer,
// so the streaks can leave the order at the same speed.
class StreakEffect : public ColorListWithBGEffect
{
    Q_OBJECT
    Q_PROPERTY(int streakWidth READ getStreakWidth WRITE setStreakWidth)
    Q_PROPERTY(int streakCount READ getStreakCount WRITE setStreakCount)
    Q_PROPERTY(bool wrap READ getWrap WRITE setWrap)
    Q_PROPERTY(bool reverse READ getReverse WRITE setReverse)
    Q_PROPERTY(bool leadingEdge READ getLeadingEdge WRITE setLeadingEdge)
    Q_PROPERTY(bool trailingEdge READ getTrailingEdge WRITE setTrailingEdge)
    Q_PROPERTY(bool loop READ getLoop WRITE setLoop)
    Q_PROPERTY(bool transparentFg READ getTransparentFg WRITE setTransparentFg)
public:
    StreakEffect(QObject* parent, IPanAndScale* panAndScale);
    ~StreakEffect() override;

    int getStreakWidth() const;
    int getStreakCount() const;
    bool getWrap() const;
    bool getReverse() const;
    bool getLeadingEdge() const;
    bool getTrailingEdge() const;
    bool getLoop() const;
    bool getTransparentFg() const;

    // --- time model of the streaks
    // The last repeat is the longer one: wrapping, but not as one loop.
    bool hasUnbalancedRepeats() const;
    // The position 0..1 the streaks have travelled at a frame.
    double streakProgress(qint64 frame);
    int repeatNumber(qint64 frame) override;
    double progressWithUnbalancedRepeats(qint64 frame);
    double calcProgressWithUnbalancedRepeats(qint64 frame);
    int repeatNumberWithUnbalancedRepeats(qint64 frame);
    // The repeat a frame lies in and the length of every repeat but the last.
    void getRepeatAttributes(qint64 frame, bool unbalanced, int& currentRepeat, qreal& normalRepeatFrames);
    void getRepeatAttributes(qint64 frame, bool unbalanced, int& currentRepeat);
    // How far past the order the streak train travels to leave it: its
    // length less one node.
    static int extraTravel(int width, int count, int activeNodes);

    // The colours of the covered nodes at a frame, in covered-node order,
    // and their screen colours.
    QList<ZqColor> nodeColors(qint64 frame);
    QList<ZqColor> screenColors(qint64 frame);

    bool supportsOptimizedRendering() override { return false; }
    bool coloursReadUnder() override { return false; }
    bool usesPaintFromColorList() override { return true; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;
    QVariant maxValueForProperty(const QString& name) override;

public slots:
    // Both held within 1..100: the spacing of the streaks divides by the count.
    void setStreakWidth(int width);
    void setStreakCount(int count);
    void setWrap(bool wrap);
    void setReverse(bool reverse);
    void setLeadingEdge(bool on);
    void setTrailingEdge(bool on);
    void setLoop(bool loop);
    void setTransparentFg(bool transparent);
    void handlePropertiesChanged();

protected:
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    void colorsAtPoints_impl(qint64 frame, const QPointF* points, const int* ordinals, const ZqColor* under,
                             int count, ZqColor* out) override;
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
