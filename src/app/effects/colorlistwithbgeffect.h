/*
 * Extends the palette effect with one background colour, stored as a colour reference string
 * beside the palette and not in it. The setter is the path for live changes and signals a repaint,
 * while onBgColorChanged ends an edit and records it. Subclasses get the timeline block ready made
 * and choose the swatch order.
 */
#pragma once

#include "effects/colorlisteffect.h"

// A palette effect drawn over a background colour.
class ColorListWithBGEffect : public ColorListEffect
{
    Q_OBJECT
    Q_PROPERTY(QString backgroundColor READ getBackgroundColor WRITE setBackgroundColor)
public:
    ColorListWithBGEffect(QObject* parent, IPanAndScale* panAndScale, const QString& typeName);

    // The palette's colours with the background appended last, even if the palette already has it.
    QStringList usedColors() override;
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;

    bool handleMousePress(QMouseEvent* event) override;
    bool handleMouseMove(QMouseEvent* event) override;
    bool handleMouseRelease(QMouseEvent* event) override;

public slots:
    QString getBackgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QString& color);
    // Expects the colour from before the live preview as oldColor; equal values record nothing.
    void onBgColorChanged(const QString& oldColor, const QString& newColor);
    void onSetBgColor(const QString& color);

protected:
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    // The timeline block: the background with one swatch per palette colour,
    // last colour first when reversed.
    void paintSwatchBlock(QPainter& painter, PainterInfo& info, bool reversed);
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;

private:
    QString m_backgroundColor = QStringLiteral("#ffff00");
};
