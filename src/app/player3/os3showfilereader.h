#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class QFile;

// Turns rendered show files into DMX text files, one per output port, beside
// them: "<name>_port1.dmx" (and "_port2.dmx"), a six-line header, then one
// line of 513 tab-ended values per frame. One reader serves one save: it
// asks before replacing a DMX file and backs each up first, so a failed or
// cancelled save can take back what it wrote (removeDMXFiles, then
// restoreTempFiles). The backups go with the reader.
class Os3ShowFileReader : public QObject
{
    Q_OBJECT
public:
    explicit Os3ShowFileReader(QObject* parent = nullptr);
    ~Os3ShowFileReader() override;

    // Reads the rendered file's header; false when it is short or no show file's.
    bool setFile(const QString& path);
    // Writes the DMX files of the file set last; ports 1 writes only port 1.
    // False on any failure; a declined replacement or Abort also set userCancelled().
    bool writeAsDmx(int ports);
    // Copies the file beside itself under a fresh name and lists the copy.
    bool saveAsTemp(const QString& path);
    // Deletes the current file's DMX files that this reader wrote.
    void removeDMXFiles(int ports);
    // Puts every backup back over its file, then drops it; false when one
    // could not be put back (that backup stays on disk).
    bool restoreTempFiles();

    bool userCancelled() const { return m_userCancelled; }
    QString fileName() const { return m_fileName; }
    qint64 frameCount() const { return m_frameCount; }
    qint64 output1Bytes() const { return m_output1Bytes; }
    qint64 output2Bytes() const { return m_output2Bytes; }
    quint32 modificationTime() const { return m_modificationTime; }
    quint16 checksum() const { return m_checksum; }

    // The DMX file of a port (1 or 2) of a rendered show file.
    static QString dmxPath(const QString& showFile, int port);

private:
    // Opens the port's file for writing, after its backup and the question to
    // replace it, and writes its header. Null on failure.
    std::unique_ptr<QFile> startDmxFile(int port, const QString& created);

    QString m_fileName;
    qint64 m_frameCount = 0;
    qint64 m_output1Bytes = 0;
    qint64 m_output2Bytes = 0;
    quint32 m_modificationTime = 0;
    quint16 m_checksum = 0;
    bool m_userCancelled = false;
    QList<QFile*> m_backups;
    // DMX files this reader opened for writing: the only ones it may remove.
    QSet<QString> m_written;
};
