/*
 * Describes one IO mode as a set of values fixed at construction. There are no setters, and the
 * getters return values, so a caller cannot alter a mode through what it receives.
 */
#pragma once

#include "zqcolor/colorutils.h"

#include <QList>
#include <QString>

// How a fixture reads its DMX channels and drives its LEDs.
class IOMode
{
public:
    IOMode(ColorUtils::IOModeID id, const QString& name, bool is3toN, bool isNtoN,
           ColorUtils::ChannelConfiguration inputConfiguration,
           const QList<ColorUtils::HueLockMode>& allowedHuelock);

    ColorUtils::IOModeID index() const { return m_id; }
    QString name() const { return m_name; }
    bool is3toN() const { return m_is3toN; }
    bool isNtoN() const { return m_isNtoN; }
    ColorUtils::ChannelConfiguration inputChannelConfiguration() const { return m_input; }
    QList<ColorUtils::HueLockMode> availableHuelockEnabled() const { return m_allowedHuelock; }

private:
    ColorUtils::IOModeID m_id;
    QString m_name;
    // Independent of m_isNtoN: the constructor accepts both true, as the built-in plain RGB mode
    // has them.
    bool m_is3toN;
    bool m_isNtoN;
    ColorUtils::ChannelConfiguration m_input;
    QList<ColorUtils::HueLockMode> m_allowedHuelock;
};
