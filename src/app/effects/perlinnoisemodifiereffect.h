#pragma once

#include "effects/effect.h"

#include <QImage>

// Changes one component of the colour beneath each node (hue, saturation,
// brightness or alpha) by improved Perlin noise over the group's area that
// drifts and loops in time. The noise table comes from the seed alone, so a
// stored seed gives the same field everywhere.
class PerlinNoiseModifierEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(int seed READ getSeed WRITE setSeed)
    Q_PROPERTY(double scale READ getScale WRITE setScale)
    Q_PROPERTY(double frequency READ getFrequency WRITE setFrequency)
    Q_PROPERTY(double speed READ getSpeed WRITE setSpeed)
    Q_PROPERTY(int mode READ getMode WRITE setMode)
    Q_PROPERTY(int modeAction READ getModeAction WRITE setModeAction)
public:
    enum Action { None = 0, Scale = 1, Replace = 2, Offset = 3 };

    PerlinNoiseModifierEffect(QObject* parent, IPanAndScale* panAndScale);

    int getSeed() const { return m_seed; }
    double getScale() const { return m_scale; }
    double getFrequency() const { return m_frequency; }
    double getSpeed() const { return m_speed; }
    int getMode() const { return m_mode; }
    int getModeAction() const { return m_modeAction; }

    void setSeed(int seed);
    void setScale(double scale);
    void setFrequency(double frequency);
    void setSpeed(double speed);
    void setMode(int mode);
    void setModeAction(int action);

    void buildPermutations();
    int baseTableEntry(int i) const { return m_noiseTable[i & 255]; }

    double noise(double x, double y, double z) const;
    static double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
    static double lerp(double t, double a, double b) { return a + t * (b - a); }
    static double grad(int hash, double x, double y, double z);
    // The looping, scaled noise at (x, y) of the group for a frame.
    double modifiedNoise(double x, double y, qint64 frame) const;
    // The component changed by the action.
    double updateValue(double component, double noiseValue) const;

    const QImage& noiseImage() const { return m_noiseImage; }

    bool supportsOptimizedRendering() override { return true; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;

public slots:
    void handlePropertiesChanged();

protected:
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;

private:
    // Values are used as given; every change redraws the timeline picture.
    template <typename T>
    void store(T& member, T value)
    {
        member = value;
        emit propertiesChanged();
    }
    // The loop position of a frame: one loop per effect length at speed 1.
    double loopTime(double frame) const;
    double loopedNoise(double x, double y, double t) const;
    // The grey of the pictures at a position and loop time.
    float pictureGrey(double x, double y, double t) const;

    int m_seed = 3256;
    double m_scale = 1.0;
    double m_frequency = 1.0;
    double m_speed = 1.0;
    int m_mode = 2;
    int m_modeAction = Scale;
    // The 256 table entries twice in a row, so lookups need no wrap.
    int m_noiseTable[512] = {};
    QImage m_noiseImage;
    bool m_noiseImageStale = true;
    double m_noiseImageKey = 0.0;
};
