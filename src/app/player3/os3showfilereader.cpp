/*
 * Turns one rendered show file into a DMX text file per port and keeps enough record to undo it.
 * setFile must succeed first, because writeAsDmx takes the path, frame count and sizes per frame
 * from what it stored. writeAsDmx has startDmxFile back up, confirm, open and head the port files,
 * then copies the show frame by frame as text lines. Two lists carry the undo: m_written names the
 * files opened for writing, m_backups the copies of what they replaced. A failed writeAsDmx leaves
 * its partial files in place; removeDMXFiles and restoreTempFiles act on those lists.
 */
#include "os3showfilereader.h"

#include "controllers/playerdisk.h"
#include "controllers/playertables.h"
#include "controllers/showhdr.h"
#include "shell/widgetutils.h"
#include "zqcommon/clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QTemporaryFile>

#include <array>
#include <limits>

namespace {
constexpr int Universe = 512;
constexpr int FramesPerSecond = 40;
// 1000 / 40 is exactly 25. This is integer division, so a rate that does not divide 1000 would
// make total_time in the header drift from the frame count.
constexpr int MsPerFrame = 1000 / FramesPerSecond;
// The random part of a temporary file's name that a backup's name ends in.
constexpr int BackupSuffixLength = 6;

// Every byte's text with its tab, made once.
struct ValueTexts
{
    // Indexed by the unsigned byte value: texts[0] is "0" and a tab, texts[255] is "255" and a
    // tab.
    std::array<QByteArray, 256> texts;
    ValueTexts()
    {
        for (int v = 0; v < 256; ++v)
            texts[size_t(v)] = QByteArray::number(v) + '\t';
    }
};

const ValueTexts& valueTexts()
{
    // Built on the first call and then shared, so converting a byte costs one lookup instead of a
    // number format.
    static const ValueTexts table;
    return table;
}

// One frame's line: the start code, the output's bytes, zeros up to a
// universe, each value followed by a tab.
void composeLine(QByteArray& line, const QByteArray& bytes)
{
    const ValueTexts& table = valueTexts();
    line.clear();
    line.append("0\t", 2);
    // char may be signed, so byte 0xFF can arrive as -1; the cast makes it 255 and keeps the index
    // inside the table.
    for (char byte : bytes)
        line.append(table.texts[quint8(byte)]);
    // An output of 24 bytes gets 488 zeros here, which with the start code makes 513 values.
    for (qsizetype n = bytes.size(); n < Universe; ++n)
        line.append("0\t", 2);
    line.append('\n');
}

// True when all of bytes went to the file; logs which way it failed.
bool writeAll(QFile& file, const QByteArray& bytes, const char* what)
{
    // write gives -1 on an error and can give a smaller count. Success here means that QFile took
    // the bytes, perhaps into its buffer, which is why writeAsDmx flushes at the end.
    const qint64 written = file.write(bytes);
    if (written == bytes.size())
        return true;
    qDebug() << (written < 0 ? QStringLiteral("Os3ShowFileReader: failed to write %1 data").arg(what)
                             : QStringLiteral("Os3ShowFileReader: failed to write all of %1 to device").arg(what));
    return false;
}
} // namespace

Os3ShowFileReader::Os3ShowFileReader(QObject* parent) : QObject(parent) {}

Os3ShowFileReader::~Os3ShowFileReader()
{
    // After a successful save the backups are still listed and are deleted here. Those that
    // restoreTempFiles took, put back or not, have left the list, so a backup it could not restore
    // survives the reader.
    for (QFile* backup : std::as_const(m_backups)) {
        backup->remove();
        delete backup;
    }
}

QString Os3ShowFileReader::dmxPath(const QString& showFile, int port)
{
    const QFileInfo info(showFile);
    // Just the last suffix is dropped: "shows/a.v2.bin" with port 1 gives "shows/a.v2_port1.dmx".
    return QStringLiteral("%1/%2_port%3.dmx").arg(info.path(), info.completeBaseName()).arg(port);
}

bool Os3ShowFileReader::setFile(const QString& path)
{
    // Stored before anything can fail, while the counts and sizes below change only on success.
    // After a false result the name and the numbers may belong to different files, so writeAsDmx
    // must not follow.
    m_fileName = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(show_hdr::Size);
    if (bytes.size() < show_hdr::Size) {
        qDebug() << (bytes.isNull() && file.error() != QFile::NoError
                         ? "Os3ShowFileReader: failed to read header data"
                         : "Os3ShowFileReader: failed to read all of header data");
        return false;
    }
    const show_hdr header = show_hdr::fromBytes(bytes.constData());
    // Checked before any field is stored, so a foreign file cannot leave its numbers behind.
    if (header.magic != show_hdr::Magic) {
        qDebug() << "Invalid magic number!";
        return false;
    }
    m_frameCount = header.frameCount;
    m_output1Bytes = header.output1Bytes;
    m_output2Bytes = header.output2Bytes;
    m_modificationTime = header.modificationTime;
    m_checksum = quint16(header.checksum);
    return true;
}

bool Os3ShowFileReader::saveAsTemp(const QString& path)
{
    if (!QFile::exists(path))
        return false;
    QString backupPath;
    {
        // Opening the temporary file makes the system pick an unused name, of which the last six
        // characters are borrowed: "a_port1.dmx" becomes, say, "a_port1.dmxQx81Zb". The temporary
        // file itself goes at the end of this block.
        QTemporaryFile name;
        if (!name.open())
            return false;
        backupPath = path + name.fileName().right(BackupSuffixLength);
    }
    if (!PlayerDisk::copyWhole(path, backupPath))
        return false;
    // Listed only after a whole copy, so a listed backup can be put back over its source.
    m_backups.append(new QFile(backupPath));
    return true;
}

bool Os3ShowFileReader::restoreTempFiles()
{
    bool all = true;
    while (!m_backups.isEmpty()) {
        // Taken off the list whatever happens next. That ends the loop even when a copy fails, and
        // it keeps the destructor from deleting a backup that is still needed.
        std::unique_ptr<QFile> backup(m_backups.takeFirst());
        // Undoes the naming of saveAsTemp: cutting six characters gives the path of the file that
        // was backed up.
        const QString source = backup->fileName().chopped(BackupSuffixLength);
        // The file is replaced only by a whole copy; a backup that could not
        // be put back stays where it is.
        if (!PlayerDisk::copyWhole(backup->fileName(), source)) {
            qDebug() << "Os3ShowFileReader: cannot restore" << source << "from" << backup->fileName();
            all = false;
            continue;
        }
        backup->remove();
    }
    return all;
}

void Os3ShowFileReader::removeDMXFiles(int ports)
{
    for (int port = 1; port <= qMin(ports, 2); ++port) {
        const QString path = dmxPath(m_fileName, port);
        // True just for a path this reader opened and has not removed yet. A file whose
        // replacement was declined is therefore left alone, and a second call does nothing.
        if (m_written.remove(path))
            QFile::remove(path);
    }
}

std::unique_ptr<QFile> Os3ShowFileReader::startDmxFile(int port, const QString& created)
{
    const QString path = dmxPath(m_fileName, port);
    QFileInfo existing(path);
    if (existing.exists()) {
        // A file that cannot be backed up is not overwritten: a failed save
        // could not give it back.
        if (!saveAsTemp(path)) {
            qDebug() << "Os3ShowFileReader: cannot back up" << path;
            return nullptr;
        }
        // Asked after the backup was made; on a refusal the backup stays listed until it is
        // restored or the reader is destroyed.
        if (!WidgetUtils::replaceFileQuestion(nullptr, existing)) {
            m_userCancelled = true;
            return nullptr;
        }
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return nullptr;
    // Recorded once the file is truncated and before the header is written, so a failed header
    // still leaves a file that removeDMXFiles will delete.
    m_written.insert(path);
    // total_time is in milliseconds: 400 frames give 400 * 25 = 10000. The product is 64 bits wide
    // because the frame count is.
    const QByteArray header = QByteArray("dmx_file_version = 1 \n") + "file_creation = " + created.toLatin1() + '\n'
                              + "show_file_name = " + path.toLatin1() + '\n' + "rate = 40.000000\n"
                              + "num_dmx_channels = " + QByteArray::number(Universe) + '\n' + "total_time = "
                              + QByteArray::number(m_frameCount * MsPerFrame) + '\n';
    if (!writeAll(*file, header, "header"))
        return nullptr;
    return file;
}

bool Os3ShowFileReader::writeAsDmx(int ports)
{
    m_userCancelled = false;
    // Taken once, so both port files carry the same creation time.
    const QDateTime start = ZqCommonUtils::Clock::instance()->now();
    const QLocale locale;
    const QString created = locale.toString(start.date(), QStringLiteral("MMMM d, yyyy "))
                            + locale.toString(start.time(), QStringLiteral("h:mm:ss AP"));

    const std::unique_ptr<QFile> port1 = startDmxFile(1, created);
    if (!port1)
        return false;
    // Stays null for one port, and the loop below uses that as its sign to skip the second file.
    std::unique_ptr<QFile> port2;
    if (ports >= 2) {
        port2 = startDmxFile(2, created);
        if (!port2)
            return false;
    }

    QFile show(m_fileName);
    if (!show.open(QIODevice::ReadOnly))
        return false;
    if (!show.seek(show_hdr::Size)) {
        qDebug() << "Can't seek past show header";
        return false;
    }
    // Sizes no frame of this file can have are not read (nor allocated).
    if (m_frameCount > 0 && m_output1Bytes + m_output2Bytes > show.size()) {
        qDebug() << "Error reading data for output 1";
        return false;
    }

    // The dialog counts in int while the frame count has 64 bits, so both the maximum and the
    // value set in the loop are clamped.
    const int progressMax = int(qMin<qint64>(m_frameCount, std::numeric_limits<int>::max()));
    QProgressDialog progress(tr("Writing DMX file \"%1\"...").arg(QFileInfo(m_fileName).completeBaseName()),
                             tr("Abort"), 0, progressMax);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Without these two the dialog would reset and hide itself on reaching its maximum; here it
    // lives until the function returns.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);

    QByteArray line;
    // Room for the longest line: 512 values of three digits and a tab, the two characters of the
    // start code and the line end make 2051, below the 2056 reserved.
    line.reserve(Universe * 4 + 8);
    for (qint64 frame = 0; frame < m_frameCount; ++frame) {
        if (progress.wasCanceled()) {
            qDebug() << "Os3ShowFileReader: user canceled";
            m_userCancelled = true;
            return false;
        }
        const QByteArray output1 = show.read(m_output1Bytes);
        // A size of 0 passes this test and gives a line of zeros; a file that ends inside a frame
        // fails it.
        if (output1.size() < m_output1Bytes) {
            qDebug() << "Error reading data for output 1";
            return false;
        }
        composeLine(line, output1);
        if (!writeAll(*port1, line, "frame"))
            return false;
        // Read also for one port: the next frame starts behind it.
        const QByteArray output2 = show.read(m_output2Bytes);
        if (output2.size() < m_output2Bytes) {
            qDebug() << "Error reading data for output 2";
            return false;
        }
        if (port2) {
            composeLine(line, output2);
            if (!writeAll(*port2, line, "frame"))
                return false;
        }
        progress.setValue(int(qMin<qint64>(frame, progressMax)));
        // Lets a click on Abort arrive; wasCanceled at the top of the next frame then sees it.
        QCoreApplication::processEvents();
    }
    // Buffered lines reach the disk here: a failure now fails the run.
    const bool flushed = port1->flush() && (!port2 || port2->flush());
    if (!flushed) {
        qDebug() << "Os3ShowFileReader: failed to write frame data";
        return false;
    }
    return true;
}
