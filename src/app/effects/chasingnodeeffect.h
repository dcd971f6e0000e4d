#pragma once

#include "effects/colorlisteffect.h"
#include "effects/frameprogress.h"
#include "effects/staticframecapture.h"

#include "effects/greycolortable.h"

#include <QImage>
#include <QList>

// The chase laid along the group's node order: each place in the order gets
// a phase that repeats every repeat places at map zoom 1 (the period follows
// the zoom), and in each repeat of the effect the colours move on by one
// palette width. reverseEffect runs it toward the start of the order,
// reverseColors runs the palette backwards, staticEffect freezes one frame.
class ChasingNodeEffect : public ColorListEffect
{
    Q_OBJECT
    Q_PROPERTY(bool staticEffect READ staticEffect WRITE setStaticEffect)
    Q_PROPERTY(qreal staticFrame READ staticFrame WRITE setStaticFrame)
    Q_PROPERTY(bool reverseEffect READ reverseEffect WRITE setReverseEffect)
    Q_PROPERTY(bool reverseColors READ reverseColors WRITE setReverseColors)
    Q_PROPERTY(qreal repeat READ repeat WRITE setRepeat)
public:
    ChasingNodeEffect(QObject* parent, IPanAndScale* panAndScale);
    ~ChasingNodeEffect() override;

    bool staticEffect() const { return m_still.isOn(); }
    qreal staticFrame() const { return qreal(m_still.frame()); }
    bool reverseEffect() const { return m_reverseEffect; }
    bool reverseColors() const { return m_reverseColors; }
    qreal repeat() const { return m_repeat; }

    // Builds the phase strip, one pixel per node place, and the chase's
    // colour list (the palette, its first colour again at the end). With no
    // order numbers in use the previous strip and list stay.
    void buildColorList(int stripWidth, int orderCount, bool unused = false, Group* unusedGroup = nullptr);
    // The phase of a node place, 0 .. 1; places outside the strip read 0.
    double phaseAt(int place) const;
    // The colours of the covered nodes as last painted on the map.
    const QList<ZqColor>& nodeColors() const { return m_nodeColors; }

    bool supportsOptimizedRendering() override { return false; }
    bool coloursReadUnder() override { return false; }
    bool usesPaintFromColorList() override { return true; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;

public slots:
    void setStaticEffect(bool on);
    void setStaticFrame(qreal frame);
    void setReverseEffect(bool reverse);
    void setReverseColors(bool reverse);
    void setRepeat(qreal places);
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

private:
    // The palette list and the progress of the frame; false when it is black throughout.
    bool prepareFrame(qint64 frame, double& p);
    ZqColor colourAt(int ordinal, double p);
    // The 8-bit grey of a place's phase; 0 outside the strip.
    int greyAt(int place) const;

    StaticFrameCapture m_still{true};
    bool m_reverseEffect = false;
    bool m_reverseColors = false;
    double m_repeat = 250.0;
    bool m_colorListDirty = true;
    QImage m_phaseStrip;
    QList<ZqColor> m_colorList;
    QList<ZqColor> m_screenColorList;
    QList<ZqColor> m_nodeColors;
    int m_colorCount = 0; // the palette's size at the last build
    FrameProgress m_progress;
    GreyColorTable m_greyColors;
};
