/*
 * Keeps a lower and an upper level for each of three colour channels, in two arrays that share the
 * index 0 for red, 1 for green and 2 for blue. The six named setters all lead to setLimit, so the
 * rules for a limit live in one place, and the getters read the arrays directly. The colour and
 * painting overrides take their settings from these same members.
 */
#pragma once

#include "effects/effect.h"

// Gives each of red, green and blue a range of 8-bit levels: a channel
// beneath outside its range is moved to the nearer end (Clip) or pushed all
// the way to zero or full (Expand). Channels inside their range are kept.
class BlackWhiteModifier : public Effect
{
    Q_OBJECT
    Q_PROPERTY(int rangeMode READ rangeMode WRITE setRangeMode)
    Q_PROPERTY(quint32 minRed READ minRed WRITE setMinRed)
    Q_PROPERTY(quint32 minGreen READ minGreen WRITE setMinGreen)
    Q_PROPERTY(quint32 minBlue READ minBlue WRITE setMinBlue)
    Q_PROPERTY(quint32 maxRed READ maxRed WRITE setMaxRed)
    Q_PROPERTY(quint32 maxGreen READ maxGreen WRITE setMaxGreen)
    Q_PROPERTY(quint32 maxBlue READ maxBlue WRITE setMaxBlue)
public:
    // The property passes the mode as a plain int, so these numbers are what its users see and
    // should stay as they are.
    enum RangeMode { Clip = 0, Expand = 1 };

    BlackWhiteModifier(QObject* parent, IPanAndScale* panAndScale);

    int rangeMode() const { return m_rangeMode; }
    quint32 minRed() const { return m_lo[0]; }
    quint32 minGreen() const { return m_lo[1]; }
    quint32 minBlue() const { return m_lo[2]; }
    quint32 maxRed() const { return m_hi[0]; }
    quint32 maxGreen() const { return m_hi[1]; }
    quint32 maxBlue() const { return m_hi[2]; }
    // The width of the range set last, as a fraction of 255: 0 when both limits meet, 1 for the
    // full range.
    float previewLevel() const { return m_previewLevel; }

    void setRangeMode(int mode);
    void setMinRed(quint32 v) { setLimit(0, false, v); }
    void setMinGreen(quint32 v) { setLimit(1, false, v); }
    void setMinBlue(quint32 v) { setLimit(2, false, v); }
    void setMaxRed(quint32 v) { setLimit(0, true, v); }
    void setMaxGreen(quint32 v) { setLimit(1, true, v); }
    void setMaxBlue(quint32 v) { setLimit(2, true, v); }

    bool supportsOptimizedRendering() override { return true; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;

protected:
    // The result depends only on the colour beneath and the settings; frame, ordinal and point are
    // ignored.
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;

private:
    void setLimit(int channel, bool upper, quint32 v);

    int m_rangeMode = Clip;
    // For each index m_lo <= m_hi <= 255 holds. These defaults span every level, so a new effect
    // changes no colour in either mode.
    quint32 m_lo[3] = {0, 0, 0};
    quint32 m_hi[3] = {255, 255, 255};
    float m_previewLevel = 1.0f;
};
