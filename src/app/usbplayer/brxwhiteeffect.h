/*
 * Declares the fixed white's parameters; mode and UImode are two views of a single field, so
 * writing either one changes what the other reads.
 */
#pragma once

#include "brxeffect.h"

// A fixed white at a colour temperature.
class BrxWhiteEffect : public BrxEffect
{
    Q_OBJECT
    Q_PROPERTY(int temperature READ getTemperature WRITE setTemperature NOTIFY temperatureChanged)
    Q_PROPERTY(int intensity READ getIntensity WRITE setIntensity NOTIFY intensityChanged)
    // The table's mode choice: "0" RGB, "1" Wyra.
    Q_PROPERTY(QString UImode READ getUIMode WRITE setUIMode)
    // The player's form: "rgb" or "wc".
    Q_PROPERTY(QString mode READ getMode WRITE setMode)
public:
    explicit BrxWhiteEffect(QObject* parent);

    // Holds back UImode, since mode carries the same choice to the player.
    QStringList uiOnlyProperties() const override;

    int getTemperature() const { return m_temperature; }
    int getIntensity() const { return m_intensity; }
    QString getMode() const;
    QString getUIMode() const { return m_mode; }

public slots:
    void setTemperature(int temperature);
    void setIntensity(int intensity);
    void setMode(const QString& mode);
    void setUIMode(const QString& mode);

signals:
    void temperatureChanged();
    void intensityChanged();

private:
    int m_temperature = 0;
    int m_intensity = 255;
    // In the table's form; setUIMode stores its text unchanged, while setMode translates first.
    QString m_mode = QStringLiteral("0");
};
