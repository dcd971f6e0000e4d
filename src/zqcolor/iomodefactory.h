#pragma once

#include "zqcolor/colorutils.h"

#include <QList>
#include <QString>

class IOMode;

// The sixteen built-in IO modes, filled once on first use.
class IOModeFactory
{
public:
    static IOModeFactory* instance();

    // Null for an id the table does not have (a foreign value from a file).
    // Every node's conversion asks it: a plain table read.
    IOMode* ioMode(ColorUtils::IOModeID id) const
    {
        return unsigned(id) < unsigned(kModes) ? m_modes[id] : nullptr;
    }
    // For an unknown id: an empty name, false, false and an empty list.
    QString nameForIOModeID(ColorUtils::IOModeID id) const;
    bool ioModeIs3toN(ColorUtils::IOModeID id) const;
    bool ioModeIsNtoN(ColorUtils::IOModeID id) const;
    QList<ColorUtils::HueLockMode> availableHueLockEnabled(ColorUtils::IOModeID id) const;

private:
    IOModeFactory();
    ~IOModeFactory();
    void populate();

    static constexpr int kModes = 16;
    static IOModeFactory* m_instance;
    IOMode* m_modes[kModes] = {};
};
