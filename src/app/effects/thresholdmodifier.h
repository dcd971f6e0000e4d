#pragma once

#include "effects/effect.h"

// The green-screen modifier: replaces the colour beneath by one of two chosen
// colours when its hue, saturation or brightness lies above or below a
// threshold, and passes it (made opaque) otherwise.
class ThresholdModifier : public Effect
{
    Q_OBJECT
    Q_PROPERTY(QString minColor READ minColor WRITE setMinColor)
    Q_PROPERTY(QString maxColor READ maxColor WRITE setMaxColor)
    Q_PROPERTY(int hsvMode READ hsvMode WRITE setHSVMode)
    Q_PROPERTY(float min READ min WRITE setMin)
    Q_PROPERTY(float max READ max WRITE setMax)
public:
    ThresholdModifier(QObject* parent, IPanAndScale* panAndScale);

    QString minColor() const { return m_minColor; }
    QString maxColor() const { return m_maxColor; }
    int hsvMode() const { return m_hsvMode; }
    float min() const { return m_min; }
    float max() const { return m_max; }

    bool supportsOptimizedRendering() override { return true; }
    QString displayNameForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;

public slots:
    void setMinColor(const QString& color) { m_minColor = color; }
    void setMaxColor(const QString& color) { m_maxColor = color; }
    void setHSVMode(int mode);
    void setMin(float x);
    void setMax(float x);

protected:
    QColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const QColor& under) override;
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintEditDecoration_impl(QPainter&, const QRectF&) override {}

private:
    // Which side of the thresholds a component on a full scale lies: 1 above,
    // -1 below, 0 between (or a mode that tests nothing).
    int side(double h, double s, double v, double hueScale, double scale) const;

    QString m_minColor = QStringLiteral("#00ff00");
    QString m_maxColor = QStringLiteral("#00ff00");
    int m_hsvMode = 2;
    float m_min = 0.0f;
    float m_max = 1.0f;
};
