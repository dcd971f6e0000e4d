/*
 * Declares the random colour effect's parameters as Qt properties, which the base class uses to
 * save, load and copy them by name. Renaming a property therefore changes the file format as well
 * as the name the player sees. UIfade and fade share one field and one change signal.
 */
#pragma once

#include "brxeffect.h"

// The player picks a random colour every duration seconds.
class BrxRandomColorEffect : public BrxEffect
{
    Q_OBJECT
    Q_PROPERTY(int duration READ getDuration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(int saturation READ getSaturation WRITE setSaturation NOTIFY saturationChanged)
    Q_PROPERTY(int intensity READ getIntensity WRITE setIntensity NOTIFY intensityChanged)
    Q_PROPERTY(bool UIfade READ getUIfade WRITE setUIfade NOTIFY fadeChanged)
    // The player's form of UIfade.
    Q_PROPERTY(QString fade READ getFade WRITE setFade NOTIFY fadeChanged)
public:
    explicit BrxRandomColorEffect(QObject* parent);

    QStringList uiOnlyProperties() const override;
    QStringList hiddenProperties() const override;

    int getDuration() const { return m_duration; }
    int getSaturation() const { return m_saturation; }
    int getIntensity() const { return m_intensity; }
    bool getUIfade() const { return m_fade; }
    QString getFade() const;

public slots:
    void setDuration(int seconds);
    void setFade(const QString& fade);
    void setUIfade(bool fade);
    void setSaturation(int saturation);
    void setIntensity(int intensity);

signals:
    void durationChanged(int seconds);
    void saturationChanged(int saturation);
    void intensityChanged(int intensity);
    // Notifies for both UIfade and fade; it carries the bool, not the player's text.
    void fadeChanged(bool fade);

private:
    // Seconds, kept within 1..86400 by setDuration.
    int m_duration = 10;
    bool m_fade = false;
    // Saturation and intensity run from 0 to 255, and both start at full.
    int m_saturation = 255;
    int m_intensity = 255;
};
