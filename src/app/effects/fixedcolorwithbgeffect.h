/*
 * Holds a second colour beside the base colour and takes the mouse presses that edit it. Neither
 * the node colours nor the map painting is overridden here, so both still show the base colour
 * alone unless a derived class brings in the background.
 */
#pragma once

#include "effects/fixedcoloreffect.h"

// A fixed colour over a background colour; the base of the strobe.
class FixedColorWithBGEffect : public FixedColorEffect
{
    Q_OBJECT
    Q_PROPERTY(QString backgroundColor READ getBackgroundColor WRITE setBackgroundColor)
public:
    FixedColorWithBGEffect(QObject* parent, IPanAndScale* panAndScale);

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
    void onBgColorChanged(const QString& oldColor, const QString& newColor);
    void onSetBgColor(const QString& color);

protected:
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;

private:
    // Starts equal to the default base colour, so the two differ only once one is set.
    QString m_backgroundColor = QStringLiteral("#ffff00");
};
