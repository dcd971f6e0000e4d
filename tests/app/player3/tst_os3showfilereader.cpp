/*
 * Builds small rendered show files in a temporary folder, has an Os3ShowFileReader turn them into
 * DMX text, and compares the text line by line. The helpers make both the input bytes and the
 * expected lines from one pattern, outputBytes(), so a mixed-up output, frame or position gives a
 * different value. init() gives each test its own folder, scripted prompts and fixed clock. The
 * tests call the reader in the order its callers use: setFile(), writeAsDmx(), and after a failure
 * removeDMXFiles() before restoreTempFiles().
 */
#include "support/fakeclock.h"
#include "support/fenrowrig.h"
#include "support/filesizelimit.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include "controllers/showhdr.h"
#include "player3/os3showfilereader.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtEndian>

namespace {
// Frame f's output bytes: the output's number, the frame, the position.
QByteArray outputBytes(int output, int frame, int size)
{
    QByteArray bytes(size, '\0');
    // Values wrap at 256: output 2 of frame 1 starts at 207 and reaches 0 at position 49.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((output * 100 + frame * 7 + i) % 256);
    return bytes;
}

QByteArray showFile(int frames, int output1, int output2)
{
    // Header and body are built from the same counts, so they agree; tests of broken files cut or
    // patch the result afterwards.
    QByteArray file = show_hdr::make(quint32(frames), quint32(output1), quint32(output2), 1, 2, "show").toBytes();
    for (int f = 0; f < frames; ++f)
        file += outputBytes(1, f, output1) + outputBytes(2, f, output2);
    return file;
}

// A DMX text line as it must read: start code, values, zeros, every one tab-ended.
QByteArray line(const QByteArray& bytes)
{
    QByteArray out = "0\t";
    // quint8 keeps values above 127 from printing as negative numbers where char is signed.
    for (char byte : bytes)
        out += QByteArray::number(quint8(byte)) + '\t';
    // Fills up to 512 channels whatever the output's size, so a line has 513 tabs; a full output
    // of 512 bytes gets no zeros.
    for (int n = int(bytes.size()); n < 512; ++n)
        out += "0\t";
    return out;
}

QList<QByteArray> lines(const QString& path)
{
    QList<QByteArray> out = readLocalFile(path).split('\n');
    // A text ending in a newline splits into one empty piece too many. Just that one is dropped,
    // so a stray blank line would still change the count.
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}
} // namespace

// Rendered show files turned into DMX text files beside them, with their
// backups, and the undoing of a failed save.
class TestOs3ShowFileReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Month names as the C locale spells them.
        QLocale::setDefault(QLocale::c());
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_prompts = std::make_unique<ScriptedPrompts>();
        // 16:05:07 is the 4:05:07 PM that writesOneFilePerPort() expects.
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 9), QTime(16, 5, 7)));
        m_clock->install();
    }
    void cleanup()
    {
        // Goes in the reverse order of init(); dropping the QTemporaryDir deletes the folder with
        // what the test left in it.
        m_clock.reset();
        m_prompts.reset();
        m_dir.reset();
    }

    void writesOneFilePerPort()
    {
        const QString show = path("SHOW1.SHO");
        QVERIFY(writeLocalFile(show, showFile(3, 100, 512)));
        Os3ShowFileReader reader;
        QVERIFY(reader.setFile(show));
        QCOMPARE(reader.frameCount(), 3);
        QCOMPARE(reader.output1Bytes(), 100);
        QCOMPARE(reader.output2Bytes(), 512);
        QVERIFY(reader.writeAsDmx(2));
        QVERIFY(!reader.userCancelled());

        for (int port = 1; port <= 2; ++port) {
            const QString dmx = path(QStringLiteral("SHOW1_port%1.dmx").arg(port));
            const QList<QByteArray> text = lines(dmx);
            QCOMPARE(text.size(), 6 + 3);
            QCOMPARE(text.at(0), QByteArray("dmx_file_version = 1 "));
            QCOMPARE(text.at(1), QByteArray("file_creation = March 9, 2026 4:05:07 PM"));
            // The name written is the text file's own full path, not the show's.
            QCOMPARE(text.at(2), "show_file_name = " + dmx.toLatin1());
            QCOMPARE(text.at(3), QByteArray("rate = 40.000000"));
            QCOMPARE(text.at(4), QByteArray("num_dmx_channels = 512"));
            // 3 frames at 40 a second last 3 * 25 = 75 ms.
            QCOMPARE(text.at(5), QByteArray("total_time = 75"));
            for (int f = 0; f < 3; ++f)
                QCOMPARE(text.at(6 + f), line(outputBytes(port, f, port == 1 ? 100 : 512)));
        }
        // 100 values, then 412 zeros.
        QCOMPARE(lines(path("SHOW1_port1.dmx")).at(6).count('\t'), 513);
        QVERIFY(lines(path("SHOW1_port1.dmx")).at(6).endsWith(QByteArray("\t0\t0\t")));
        // The reader is still alive here, so the list also shows that no backup lies about when
        // nothing was replaced.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
                 QStringList({"SHOW1.SHO", "SHOW1_port1.dmx", "SHOW1_port2.dmx"}));
    }

    void lengthOfTheShow_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QByteArray>("totalTime");
        QTest::newRow("no frames") << 0 << QByteArray("total_time = 0");
        QTest::newRow("400 frames") << 400 << QByteArray("total_time = 10000");
    }
    void lengthOfTheShow()
    {
        QFETCH(int, frames);
        QFETCH(QByteArray, totalTime);
        QVERIFY(writeLocalFile(path("LONG.SHO"), showFile(frames, 8, 4)));
        Os3ShowFileReader reader;
        QVERIFY(reader.setFile(path("LONG.SHO")));
        QVERIFY(reader.writeAsDmx(2));
        const QList<QByteArray> text = lines(path("LONG_port1.dmx"));
        QCOMPARE(text.size(), 6 + frames);
        QCOMPARE(text.at(5), totalTime);
    }

    void onePortStillReadsPastTheSecondOutput()
    {
        // A frame holds 10 bytes of output 1 and 20 of output 2, so frame 3 begins 90 bytes into
        // the body. A reader that did not skip the output it leaves unwritten would take its bytes
        // for the next frame.
        QVERIFY(writeLocalFile(path("SHOW1.SHO"), showFile(4, 10, 20)));
        QVERIFY(writeLocalFile(path("SHOW1_port2.dmx"), "someone else's"));
        Os3ShowFileReader reader;
        QVERIFY(reader.setFile(path("SHOW1.SHO")));
        QVERIFY(reader.writeAsDmx(1));
        const QList<QByteArray> text = lines(path("SHOW1_port1.dmx"));
        QCOMPARE(text.size(), 10);
        QCOMPARE(text.at(9), line(outputBytes(1, 3, 10)));
        QCOMPARE(readLocalFile(path("SHOW1_port2.dmx")), QByteArray("someone else's"));

        // Asked for two ports after writing one: the reader must go by what it wrote and leave the
        // other file alone.
        reader.removeDMXFiles(2);
        QVERIFY(!QFile::exists(path("SHOW1_port1.dmx")));
        QCOMPARE(readLocalFile(path("SHOW1_port2.dmx")), QByteArray("someone else's"));
    }

    void declinedReplacementChangesNothing()
    {
        QVERIFY(writeLocalFile(path("SHOW1.SHO"), showFile(2, 10, 10)));
        QVERIFY(writeLocalFile(path("SHOW1_port1.dmx"), "the earlier export"));
        m_prompts->answerButton(QMessageBox::Cancel);
        Os3ShowFileReader reader;
        QVERIFY(reader.setFile(path("SHOW1.SHO")));
        QVERIFY(!reader.writeAsDmx(2));
        QVERIFY(reader.userCancelled());
        QCOMPARE(m_prompts->lastCall().request.text,
                 QStringLiteral("\"SHOW1_port1.dmx\" already exists. Do you want to replace it?"));
        // The caller's clean-up removes nothing it did not write.
        reader.removeDMXFiles(2);
        QVERIFY(reader.restoreTempFiles());
        QCOMPARE(readLocalFile(path("SHOW1_port1.dmx")), QByteArray("the earlier export"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({"SHOW1.SHO", "SHOW1_port1.dmx"}));
    }

    void failedSaveIsTakenBack()
    {
        // The first show replaces an earlier export; the second is cut short.
        QVERIFY(writeLocalFile(path("ONE.SHO"), showFile(2, 10, 10)));
        QVERIFY(writeLocalFile(path("ONE_port1.dmx"), "earlier one"));
        // Header, two whole frames of 20 bytes and 5 bytes of the third, while the header promises
        // five frames.
        QVERIFY(writeLocalFile(path("TWO.SHO"), showFile(5, 10, 10).left(60 + 45)));
        m_prompts->answerCustomButton(0); // Replace
        {
            // One reader takes both shows, since the backup made for the first must outlast the
            // second setFile() for restoreTempFiles() to put it back.
            Os3ShowFileReader reader;
            QVERIFY(reader.setFile(path("ONE.SHO")));
            QVERIFY(reader.writeAsDmx(2));
            QVERIFY(readLocalFile(path("ONE_port1.dmx")).startsWith("dmx_file_version"));
            QVERIFY(reader.setFile(path("TWO.SHO")));
            QVERIFY(!reader.writeAsDmx(2));
            QVERIFY(!reader.userCancelled());
            reader.removeDMXFiles(2);
            QVERIFY(reader.restoreTempFiles());
        }
        QCOMPARE(readLocalFile(path("ONE_port1.dmx")), QByteArray("earlier one"));
        // ONE_port2.dmx stays: it replaced nothing, so it has no backup, and removeDMXFiles() took
        // away the files of the show set last.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
                 QStringList({"ONE.SHO", "ONE_port1.dmx", "ONE_port2.dmx", "TWO.SHO"}));
    }

    void fileThatCannotBeBackedUpIsNotOverwritten()
    {
        QVERIFY(writeLocalFile(path("SHOW1.SHO"), showFile(2, 10, 10)));
        // Larger than the limit below, while the two-frame export stays far under it, so it is the
        // backup that fails and not the export.
        const QByteArray earlier(30000, 'e');
        QVERIFY(writeLocalFile(path("SHOW1_port1.dmx"), earlier));
        Os3ShowFileReader reader;
        QVERIFY(reader.setFile(path("SHOW1.SHO")));
        {
            // The copy of the old file cannot be made whole.
            FileSizeLimit limit(20000);
            QVERIFY(!reader.writeAsDmx(2));
        }
        QVERIFY(!reader.userCancelled());
        reader.removeDMXFiles(2);
        QCOMPARE(readLocalFile(path("SHOW1_port1.dmx")), earlier);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({"SHOW1.SHO", "SHOW1_port1.dmx"}));
    }

    void abortStopsTheRun()
    {
        QVERIFY(writeLocalFile(path("SHOW1.SHO"), showFile(50, 10, 10)));
        // Set up before the run, as the dialog appears inside writeAsDmx(); 50 frames leave room
        // to stop part-way.
        AbortPresser presser([](QProgressDialog* dialog) { return dialog->value() >= 5; });
        Os3ShowFileReader reader;
        QVERIFY(reader.setFile(path("SHOW1.SHO")));
        QVERIFY(!reader.writeAsDmx(2));
        QCOMPARE(presser.presses, 1);
        QCOMPARE(presser.label, QStringLiteral("Writing DMX file \"SHOW1\"..."));
        QVERIFY(reader.userCancelled());
        // The cut-off file stays on disk until removeDMXFiles() takes it away.
        QVERIFY(lines(path("SHOW1_port1.dmx")).size() < 6 + 50);
        reader.removeDMXFiles(2);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"SHOW1.SHO"});
    }

    void backupsGoWithTheReader()
    {
        QVERIFY(writeLocalFile(path("a.dmx"), "a"));
        {
            Os3ShowFileReader reader;
            QVERIFY(reader.saveAsTemp(path("a.dmx")));
            QVERIFY(!reader.saveAsTemp(path("missing.dmx")));
            // These are a.dmx and its backup; the missing file adds nothing.
            QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2);
        }
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"a.dmx"});
    }

    void onlyShowFilesAreRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QByteArray wrongMagic = showFile(1, 4, 4);
        wrongMagic[0] = 'X';
        QByteArray hugeOutput = showFile(1, 4, 4);
        // The size of an output becomes 2147483647, the largest 32-bit int, so adding another size
        // to it in int arithmetic would overflow.
        qToLittleEndian<quint32>(0x7FFFFFFF, hugeOutput.data() + 8);
        QTest::newRow("59 bytes") << showFile(1, 4, 4).left(59);
        QTest::newRow("wrong magic") << wrongMagic;
        QTest::newRow("an output larger than the file") << hugeOutput;
    }
    void onlyShowFilesAreRead()
    {
        QFETCH(QByteArray, file);
        QVERIFY(writeLocalFile(path("BAD.SHO"), file));
        Os3ShowFileReader reader;
        // A bad file may be turned down at either step; what counts is that no export succeeds and
        // that the failure does not pass for a cancel.
        if (reader.setFile(path("BAD.SHO")))
            QVERIFY(!reader.writeAsDmx(2));
        QVERIFY(!reader.userCancelled());
        QVERIFY(!reader.setFile(path("NONE.SHO")));
    }

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<FakeClock> m_clock;
};

LP_TEST_MAIN(TestOs3ShowFileReader)
#include "tst_os3showfilereader.moc"
