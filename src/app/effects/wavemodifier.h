#pragma once

#include "effects/effect.h"

#include <QImage>
#include <QPainterPath>

// Multiplies one component of the colour beneath (hue, saturation,
// brightness or alpha) by a sine, square or sawtooth wave repeated over the
// effect, and keeps the product within [min, max].
class WaveModifier : public Effect
{
    Q_OBJECT
    Q_PROPERTY(int mode READ mode WRITE setMode)
    Q_PROPERTY(int hsvMode READ hsvMode WRITE setHSVMode)
    Q_PROPERTY(float repeatWave READ repeatWave WRITE setRepeatWave)
    Q_PROPERTY(qreal min READ min WRITE setMin)
    Q_PROPERTY(qreal max READ max WRITE setMax)
    Q_PROPERTY(qreal zeroOffset READ zeroOffset WRITE setZeroOffset)
    Q_PROPERTY(qreal amplitude READ amplitude WRITE setAmplitude)
public:
    enum Mode { Sine = 0, Square = 1, Sawtooth = 2 };

    WaveModifier(QObject* parent, IPanAndScale* panAndScale);

    int mode() const { return m_mode; }
    int hsvMode() const { return m_hsvMode; }
    // Stored as a double; the property is a float.
    float repeatWave() const { return float(m_repeatWave); }
    double repeatWaveExact() const { return m_repeatWave; }
    qreal min() const { return m_min; }
    qreal max() const { return m_max; }
    qreal zeroOffset() const { return m_zeroOffset; }
    qreal amplitude() const { return m_amplitude; }
    float previewLevel() const { return m_previewLevel; }

    // y limited to [min, max]; NaN becomes min.
    double trim(double y) const;
    // The colour with the chosen component multiplied by w and trimmed.
    ZqColor updateHSVMultiplier(double w, const ZqColor& c) const;
    // The wave's factor at a show frame.
    double waveValue(qint64 frame) const;

    QPainterPath sawtoothTimeline(QPainter& painter, const QRectF& r, int waves, double waveWidth);
    void paintPulseTimeline(QPainter& painter, const QRectF& r, int index, double halfWaveWidth, const QColor& color);
    void updateSineImage(QPainter& painter, const QRectF& r, double waveWidth);
    const QImage& sineImage() const { return m_sineImage; }

    bool supportsOptimizedRendering() override { return true; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;

public slots:
    void setMode(int mode);
    void setHSVMode(int mode);
    void setRepeatWave(float waves);
    void setMin(qreal x);
    void setMax(qreal x);
    void setZeroOffset(qreal x);
    void setAmplitude(qreal a);
    void handlePropertiesChanged();

protected:
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    void colorsAtPoints_impl(qint64 frame, const QPointF* points, const int* ordinals, const ZqColor* under,
                             int count, ZqColor* out) override;
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;

private:
    // The wave count the current duration can hold.
    double limitedWaves(double x) const;
    // The phase in [0, 1) within the whole-frame period of the wave.
    double periodPhase(qint64 frame) const;
    double shapeValue(double phase) const;

    int m_mode = Sine;
    int m_hsvMode = 2;
    double m_repeatWave = 1.0;
    double m_min = 0.0;
    double m_max = 1.0;
    double m_zeroOffset = 0.5;
    double m_amplitude = 0.5;
    float m_previewLevel = 0.5f;
    bool m_timelineCacheStale = false;

    QPainterPath m_sawtoothPath;
    int m_sawtoothWidth = -1;
    int m_sawtoothOffset = 0;
    int m_sawtoothY = 0;
    QImage m_sineImage;
    int m_sineWidth = -1;
    int m_sineOffset = 0;
};
