#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Names for the emulated players' pseudo-terminals as the system gives USB
// serial ports theirs (ttyACM0, ttyACM1 …): a name that one player plugged
// out frees can be given to the next one plugged in, as the system does.
class TerminalNames
{
public:
    // The full path of name, leading from now on to terminal.
    QString give(const QString& name, const QString& terminal)
    {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        if (!QFile::link(terminal, path))
            qWarning("TerminalNames: cannot name %s", qPrintable(terminal));
        return path;
    }
    // Name is given to no terminal any more, as when its player is unplugged.
    void free(const QString& name) { QFile::remove(m_dir.filePath(name)); }

private:
    QTemporaryDir m_dir;
};
