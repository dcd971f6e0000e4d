#pragma once

#include "brxeffect.h"

// One colour on every node. The user picks a colour reference; the player
// takes hue (0..1535), saturation and intensity (0..255), which a read-back
// writes one by one: the colour changes once all three have arrived.
class BrxFixedColorEffect : public BrxEffect
{
    Q_OBJECT
    Q_PROPERTY(QString color READ getColor WRITE setColor)
    Q_PROPERTY(int hue READ getHue WRITE setHue)
    Q_PROPERTY(int saturation READ getSaturation WRITE setSaturation)
    Q_PROPERTY(int intensity READ getIntensity WRITE setIntensity)
public:
    explicit BrxFixedColorEffect(QObject* parent);

    QStringList uiOnlyProperties() const override;
    QStringList hiddenProperties() const override;
    QStringList getAllColors() const override;

    QString getColor() const { return m_color; }
    int getHue() const;
    int getSaturation() const;
    int getIntensity() const;
    void setHue(int hue);
    void setSaturation(int saturation);
    void setIntensity(int intensity);

public slots:
    void setColor(const QString& color);
    // Takes the colour from the three pending values once all are set.
    void setColorFromHSV();

signals:
    void colorChanged(const QString& color);

private:
    QString m_color = QStringLiteral("#ff00ff00");
    int m_pendingHue = -1;
    int m_pendingSaturation = -1;
    int m_pendingIntensity = -1;
};
