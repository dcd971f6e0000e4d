#pragma once

#include "effects/colorlistwithbgeffect.h"
#include "effects/frameprogress.h"

#include <QColor>
#include <QList>

// The sweep laid along the group's node order: the palette enters over the
// background colour at the first node of the order and travels to the last
// (or back) until every node shows it. One list of colours along the sweep
// axis is built ahead; each node reads its entry by its place in the order
// and the effect's progress.
class SweepNodeEffect : public ColorListWithBGEffect
{
    Q_OBJECT
    Q_PROPERTY(int bgFadePercentage READ bgFadePercentage WRITE setBGFadePercentage)
    Q_PROPERTY(int fadePercentage READ fadePercentage WRITE setFadePercentage)
    Q_PROPERTY(bool reverseEffect READ reverseEffect WRITE setReverseEffect)
    Q_PROPERTY(bool reverseColors READ reverseColors WRITE setReverseColors)
    Q_PROPERTY(bool transparentFg READ getTransparentFg WRITE setTransparentFg)
public:
    SweepNodeEffect(QObject* parent, IPanAndScale* panAndScale);
    ~SweepNodeEffect() override;

    int bgFadePercentage() const { return int(m_bgFadePercentage); }
    int fadePercentage() const { return int(m_fadePercentage); }
    bool reverseEffect() const { return m_reverseEffect; }
    bool reverseColors() const { return m_reverseColors; }
    bool getTransparentFg() const { return m_transparentFg; }

    // Rebuilds the sweep list when a property changed or its length no longer
    // fits: nA background entries, bgFade * nA entries fading into the first
    // colour, nA entries of palette bands.
    void updateColorList(double bgFade, double activeNodes);
    const QList<ZqColor>& sweepColors() const { return m_sweepColors; }
    const QList<QColor>& sweepScreenColors() const { return m_sweepScreenColors; }

    bool supportsOptimizedRendering() override { return false; }
    bool coloursReadUnder() override { return false; }
    bool usesPaintFromColorList() override { return true; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;
    QVariant maxValueForProperty(const QString& name) override;

public slots:
    void setBGFadePercentage(int percent);
    void setFadePercentage(int percent);
    void setReverseEffect(bool reverse);
    void setReverseColors(bool reverse);
    void handlePropertiesChanged();
    void setTransparentFg(bool transparent);

protected:
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    void colorsAtPoints_impl(qint64 frame, const QPointF* points, const int* ordinals, const ZqColor* under,
                             int count, ZqColor* out) override;
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;

private:
    // What the colours of one frame share.
    struct Look
    {
        Group* group;
        bool byOrder;
        double nA;
        double p;
        double s;
    };
    // False when the frame is black throughout.
    bool lookAt(qint64 frame, Look& look);
    ZqColor colourAt(const Look& look, int index) const;
    // The node's place in the order: its order number - 1 where the group
    // keeps an order of its own, else its place in the covered-node list.
    static int orderPlace(Group& group, bool byOrder, int index);
    // The list entry at a sweep position: below the list its first entry,
    // beyond it its last.
    int entryAt(double position) const;

    double m_bgFadePercentage = 0.0;
    double m_fadePercentage = 0.0;
    bool m_colorListDirty = true;
    bool m_reverseEffect = false;
    bool m_reverseColors = false;
    bool m_transparentFg = true;
    QList<ZqColor> m_sweepColors;
    QList<QColor> m_sweepScreenColors;
    int m_colorCount = 0; // the palette's size at the last build
    FrameProgress m_progress;
};
