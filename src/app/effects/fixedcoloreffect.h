#pragma once

#include "effects/effect.h"

// Every node of the group shows one base colour for the whole effect. The
// colour is held directly as a colour string; the hidden palette property
// only carries it in and out of project files.
class FixedColorEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(QString palette READ getPalette WRITE setPalette)
    Q_PROPERTY(QString baseColor READ getBaseColor WRITE setBaseColor)
public:
    FixedColorEffect(QObject* parent, IPanAndScale* panAndScale);

    QString getBaseColor() const { return m_baseColor; }
    QString getPalette() const { return m_palette; }
    // Takes the palette's first colour as the base colour; no signal.
    void setPalette(const QString& uid);

    bool supportsOptimizedRendering() override { return true; }
    bool supportsColorAtPointList() override { return true; }
    bool shouldDisplayProperty(const QString& name) override;
    QStringList usedColors() override;
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;

    bool handleMousePress(QMouseEvent* event) override;
    bool handleMouseRelease(QMouseEvent* event) override;
    // 0 on the base colour swatch, -1 elsewhere.
    int overSwatch(const QPointF& point, QPointF* offset = nullptr) const;

signals:
    void appendedColor(const QString& color);
    void gotNewColorList(const QStringList& colors);

public slots:
    void onColorChanged(const QString& oldColor, const QString& newColor);
    void onEditAccepted(const QString& oldColor, const QString& newColors);
    void onEditCanceled(const QString& colorListStr);
    void onSetColor(const QString& color);
    void appendColor(const QString& color);
    void appendColor(const QColor& color);
    void setBaseColor(const QString& color);

protected:
    std::optional<ZqColor> uniformColor_impl(qint64 frame) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    // The base colour swatch at the bottom left of the group.
    void paintBaseColorSwatch(QPainter& painter, const QRectF& rect);
    // Opens the shared single-colour popup on the base colour.
    void beginEditingPalette();

private:
    QString m_baseColor = QStringLiteral("#ffff00");
    QString m_palette;
    int m_hitSwatch = -1;
};
