/*
 * Declares a wash effect whose settings are Qt properties, so that they can be read and set by
 * name. The user interface and the player see the direction under different names, and the two
 * property lists tell which name is meant for whom.
 */
#pragma once

#include "brxeffect.h"

// The player's colour wash: every node runs through the hues in duration
// seconds.
class BrxColorWashEffect : public BrxEffect
{
    Q_OBJECT
    Q_PROPERTY(int duration READ getDuration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(bool reverseEffect READ getReverseEffect WRITE setReverseEffect NOTIFY reverseEffectChanged)
    Q_PROPERTY(int saturation READ getSaturation WRITE setSaturation NOTIFY saturationChanged)
    Q_PROPERTY(int intensity READ getIntensity WRITE setIntensity NOTIFY intensityChanged)
    // The player's form of reverseEffect.
    Q_PROPERTY(QString direction READ getDirection WRITE setDirection)
public:
    explicit BrxColorWashEffect(QObject* parent);

    // reverseEffect is listed here and direction among the hidden ones: both stand for m_reverse,
    // so each side gets one of them.
    QStringList uiOnlyProperties() const override;
    QStringList hiddenProperties() const override;

    int getDuration() const { return m_duration; }
    bool getReverseEffect() const { return m_reverse; }
    int getSaturation() const { return m_saturation; }
    int getIntensity() const { return m_intensity; }
    QString getDirection() const;
    void setSaturation(int saturation);
    void setIntensity(int intensity);
    // The direction property has no signal of its own; a change is announced by
    // reverseEffectChanged.
    void setDirection(const QString& direction);

public slots:
    void setDuration(int seconds);
    void setReverseEffect(bool reverse);

signals:
    void durationChanged(int seconds);
    void reverseEffectChanged(bool reverse);
    void saturationChanged(int saturation);
    void intensityChanged(int intensity);

protected:
    // For derived effects that share these settings but report another type.
    BrxColorWashEffect(QObject* parent, BrxEffectType type);

private:
    // The starting values bypass the setters and their range checks, so they have to lie within
    // the ranges themselves.
    int m_duration = 10;
    bool m_reverse = false;
    int m_saturation = 255;
    int m_intensity = 255;
};
