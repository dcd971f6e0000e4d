/*
 * Checks how a FenrowController names, sends, fetches, deletes and lists files on its device. Most
 * tests place files or a listing on a FenrowRig first and connect afterwards, because the
 * controller learns what the device holds from the listing it reads at that point. A show that
 * contains its project is accompanied by a small .OS3 marker file, and sending or removing the
 * show has to keep the two in step. The helpers at the top send a byte array as a show and read
 * the two list models by way of temporary views, so tests can compare plain strings.
 */
#include "support/fenrowrig.h"
#include "support/testmain.h"
#include "support/tftpdeviceemulator.h"

#include "controllers/configurationlistmodel.h"
#include "shows/show.h"

#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtEndian>

using Backend = FenrowRig::Backend;

namespace {
// Serves both as the project put into rendered shows and as the exact text expected when it is
// extracted again.
const QByteArray ProjectXml = "<!DOCTYPE Lumaplot2><Lumaplot2 version=\"0.5\"><Project name=\"\"/></Lumaplot2>";

// Sends bytes to the controller as a rendered show of that name.
bool transfer(FenrowController& controller, const QString& name, const QByteArray& bytes)
{
    // QBuffer needs an array it may write to, hence the copy. The copy and the buffer live until
    // the transfer has returned.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadWrite);
    Controller::DeviceInfo info(name, buffer);
    return controller.transferFileToController(info);
}

// Both lists side by side, row by row, as "left|right".
QStringList rows(FenrowController& controller)
{
    // The controller hands its models out only by assigning them to a view, so a temporary view
    // per side is the way to reach them.
    QListView left;
    QListView right;
    controller.assignProjectFilesModelToView(&left);
    controller.assignControllerFilesModelToView(&right);
    QStringList out;
    const int count = left.model()->rowCount();
    // Rows correspond by index, so unequal counts would make the pairing meaningless. Returning
    // the counts as the only row puts them into the failure message.
    if (right.model()->rowCount() != count)
        return {QStringLiteral("rows differ: %1 and %2").arg(count).arg(right.model()->rowCount())};
    for (int row = 0; row < count; ++row)
        out << left.model()->index(row, 0).data().toString() + '|' + right.model()->index(row, 0).data().toString();
    return out;
}

QVariant controllerRowData(FenrowController& controller, const QString& name, int role)
{
    QListView right;
    controller.assignControllerFilesModelToView(&right);
    for (int row = 0; row < right.model()->rowCount(); ++row) {
        const QModelIndex index = right.model()->index(row, 0);
        if (index.data().toString() == name)
            return index.data(role);
    }
    // A distinct text keeps "no such row" apart from an invalid QVariant, which an existing row
    // gives for a role without data.
    return QStringLiteral("<no row>");
}
} // namespace

class TestFenrowFiles : public QObject
{
    Q_OBJECT

private slots:
    // Connecting fills the shared trigger list, which outlives the rig, so it is emptied before
    // each test and data row.
    void init() { FenrowConfigurationListModel::Instance()->resetItems(); }

    void showNamesBecomeFileNames_data()
    {
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("file");
        // A show name loses its extension and the characters not allowed, is cut to eight
        // characters, put into upper case and given .SHO. "Sunset 2" loses its space and becomes
        // SUNSET2.SHO. Different shows can map to the same file name once the cut removes what set
        // them apart.
        QTest::newRow("space") << "Sunset 2" << "SUNSET2.SHO";
        QTest::newRow("extension dropped") << "evening.show" << "EVENING.SHO";
        QTest::newRow("cut to eight") << "abcdefghijk" << "ABCDEFGH.SHO";
        QTest::newRow("invalid characters") << "a=b+c" << "ABC.SHO";
        QTest::newRow("empty") << "" << ".SHO";
    }

    void showNamesBecomeFileNames()
    {
        QFETCH(QString, show);
        QFETCH(QString, file);
        FenrowController controller(nullptr, ControllerType::Fenrow);
        QCOMPARE(controller.showName2FileName(show), file);
    }

    void fileNamesBecomeEightThree_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("valid");
        // Unlike show names, these keep their case. The base ends at the first dot and is cut to
        // eight characters, the extension follows the last dot and is cut to three:
        // "archive.tar.gz" gives archive.gz.
        QTest::newRow("space, long extension") << "My Notes.text" << "MyNotes.tex";
        QTest::newRow("middle part dropped") << "archive.tar.gz" << "archive.gz";
        QTest::newRow("extension only") << ".profile" << ".pro";
        QTest::newRow("no extension") << "readme" << "readme";
        QTest::newRow("empty extension") << "a." << "a";
        QTest::newRow("empty") << "" << "~bad";
        // Once both asterisks are dropped, neither base nor extension is left, so a fixed
        // substitute is returned instead of an empty name. An empty base alone is accepted, as
        // .pro shows.
        QTest::newRow("nothing valid") << "*.*" << "~bad";
        QTest::newRow("long base") << "verylongname.txt" << "verylong.txt";
    }

    void fileNamesBecomeEightThree()
    {
        QFETCH(QString, name);
        QFETCH(QString, valid);
        QCOMPARE(FenrowController::getValidFileName(name), valid);
    }

    void showWithItsProjectGetsAMarker_data() { addBackendRows(); }
    void showWithItsProjectGetsAMarker()
    {
        QFETCH(Backend, backend);
        FenrowRig rig(backend);
        QCOMPARE(rig.connect(), 0);
        QVERIFY(transfer(*rig.controller, "SHOW1.SHO", renderedShow(2, 8, ProjectXml)));
        QCOMPARE(rig.file("SHOW1.SHO"), renderedShow(2, 8, ProjectXml));
        // The marker is a one-byte file with the show's base name. Its presence is what the list
        // later shows as 1 under UserRole, without the show having to be opened.
        QCOMPARE(rig.file("SHOW1.OS3"), QByteArray(1, '\x01'));
        QCOMPARE(controllerRowData(*rig.controller, "SHOW1.SHO", Qt::UserRole), QVariant(1));

        // Sent again without the project, as the user confirms the replace.
        rig.prompts.answerButton(QMessageBox::Yes);
        QVERIFY(transfer(*rig.controller, "SHOW1.SHO", renderedShow(2, 8, QByteArray())));
        QCOMPARE(rig.prompts.lastCall().text, QString("SHOW1.SHO already exists. Do you want to replace it?"));
        // Replacing the show with one that has no project must also delete the old marker, or the
        // list would go on promising a project that is gone.
        QVERIFY(!rig.hasFile("SHOW1.OS3"));
        QCOMPARE(rig.file("SHOW1.SHO"), renderedShow(2, 8, QByteArray()));
        QCOMPARE(controllerRowData(*rig.controller, "SHOW1.SHO", Qt::UserRole), QVariant(0));
    }

    void declinedReplaceChangesNothing()
    {
        FenrowRig rig(Backend::Fake);
        rig.setFile("SHOW1.SHO", "old");
        QCOMPARE(rig.connect(), 0);
        // Counted after connecting, so the comparison below covers the transfer alone.
        const int commands = int(rig.fake()->commands().size());
        rig.prompts.answerButton(QMessageBox::No);
        QVERIFY(!transfer(*rig.controller, "SHOW1.SHO", renderedShow(2, 8, ProjectXml)));
        QCOMPARE(rig.prompts.lastCall().title, QString("File exists"));
        QCOMPARE(rig.prompts.lastCall().request.defaultButton, QMessageBox::Yes);
        // No command was sent, not even to look for the file: the question rests on the listing
        // read when connecting. That is why the old file is placed before the connection.
        QCOMPARE(rig.fake()->commands().size(), commands);
        QCOMPARE(rig.file("SHOW1.SHO"), QByteArray("old"));
        QVERIFY(rig.controller->fileExists("SHOW1.SHO"));
    }

    void abortedTransferRemovesThePartialFile()
    {
        FenrowRig rig(Backend::Fake);
        QCOMPARE(rig.connect(), 0);
        // The upload is held so that the dialog is still open when Abort is pressed.
        rig.fake()->holdCommands(FakeFileTransfer::ObjectToDevice);
        AbortPresser presser([](QProgressDialog*) { return true; });
        QVERIFY(!transfer(*rig.controller, "SHOW1.SHO", renderedShow(20, 8, ProjectXml)));
        QCOMPARE(presser.presses, 1);
        QVERIFY(!rig.hasFile("SHOW1.SHO"));
        QVERIFY(!rig.hasFile("SHOW1.OS3"));
        QVERIFY(!rig.controller->fileExists("SHOW1.SHO"));
        // One delete removes the partial show. The marker was not written yet at that point, so
        // there is no second file to clean up.
        QCOMPARE(rig.fake()->countOf(FakeFileTransfer::DeleteFile), 1);
        QVERIFY(rig.boxes().isEmpty());
    }

    void localFileGoesUnderItsDeviceName()
    {
        FenrowRig rig(Backend::Real);
        QCOMPARE(rig.connect(), 0);
        QTemporaryDir dir;
        QVERIFY(writeLocalFile(dir.filePath("My Notes.text"), "notes"));
        // The device name is derived from the local one: the space goes and "text" is cut to
        // "tex". Later lookups must use that result, with the same case.
        QVERIFY(rig.controller->copyFileToController(dir.filePath("My Notes.text")));
        QCOMPARE(rig.file("MyNotes.tex"), QByteArray("notes"));
        QVERIFY(rig.controller->fileExists("MyNotes.tex"));
        QVERIFY(!rig.controller->fileExists("mynotes.tex"));

        QSignalSpy status(rig.controller.get(), &Controller::status);
        QVERIFY(!rig.controller->copyFileToController(dir.filePath("missing.txt")));
        QCOMPARE(rig.prompts.lastCall().title, QString("Copy File Error"));
        // The message carries the local path, since a file that cannot be read never gets as far
        // as the device.
        QCOMPARE(status.last().first().toString(),
                 QString("Failed to copy file to controller: %1").arg(dir.filePath("missing.txt")));
    }

    void removingAShowRemovesItsMarker_data() { addBackendRows(); }
    void removingAShowRemovesItsMarker()
    {
        QFETCH(Backend, backend);
        FenrowRig rig(backend);
        rig.setFile("SHOW1.SHO", renderedShow(2, 8, ProjectXml));
        rig.setFile("SHOW1.OS3", QByteArray(1, '\x01'));
        // A second show without a marker proves that the removal is limited to the named show and
        // its own companion.
        rig.setFile("SHOW2.SHO", renderedShow(2, 8, QByteArray()));
        QCOMPARE(rig.connect(), 0);
        QVERIFY(rig.controller->removeFile("SHOW1.SHO"));
        QVERIFY(!rig.hasFile("SHOW1.SHO"));
        QVERIFY(!rig.hasFile("SHOW1.OS3"));
        QVERIFY(rig.hasFile("SHOW2.SHO"));
        QCOMPARE(rig.controller->getShowFilenames(), QStringList{"SHOW2.SHO"});
    }

    void copyingFromTheDeviceWarnsOfAnotherSize()
    {
        FenrowRig rig(Backend::Fake);
        rig.setFile("NOTES.TXT", "0123456789");
        QCOMPARE(rig.connect(), 0);
        // The listing read on connecting still states 10 bytes, but reads now deliver 5.
        rig.fake()->cutReads("NOTES.TXT", 5);
        QTemporaryDir dir;
        // A size mismatch is a warning, not a failure: the call returns true and the shortened
        // file stays on disk.
        QVERIFY(rig.controller->copyFileFromController("NOTES.TXT", dir.filePath("notes.txt")));
        QCOMPARE(readLocalFile(dir.filePath("notes.txt")), QByteArray("01234"));
        QCOMPARE(rig.boxes(), QStringList{"File Size Mismatch|The transferred file's size does not match what was "
                                          "expected."});
    }

    void projectComesOutOfAShow_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QByteArray>("show");
        QTest::addColumn<bool>("copied");
        // The header states how many frames there are and how long each is, and the project
        // follows them. The altered shows below contain a complete project, but their headers no
        // longer lead to it.
        QByteArray pastTheEnd = renderedShow(2, 8, ProjectXml);
        qToLittleEndian<quint32>(0x40000000, pastTheEnd.data() + 4); // frames far past the end
        QByteArray wraps = renderedShow(2, 8, ProjectXml);
        // 0x10000001 frames of 16 bytes: in 32 bits that wraps to 16, right where the project starts.
        qToLittleEndian<quint32>(0x10000001, wraps.data() + 4);
        // Together with the count above this gives 0x100000010 bytes of frames, whose low 32 bits
        // are 16. The intact show has 2 frames of 8 bytes, also 16, so a 32-bit product would find
        // the project and copy it; the expected answer is a refusal.
        qToLittleEndian<quint32>(16, wraps.data() + 8);
        QByteArray huge = renderedShow(2, 8, QByteArray());
        // The size stands in front of the project data with its high byte first. Just 16 bytes
        // follow, so the stated amount cannot be there.
        huge += QByteArray::fromHex("20000000") + QByteArray(16, 'x'); // states 512 MiB
        for (Backend backend : {Backend::Fake, Backend::Real}) {
            const char* name = backend == Backend::Fake ? "fake" : "udp";
            QTest::addRow("%s with project", name) << backend << renderedShow(2, 8, ProjectXml) << true;
            QTest::addRow("%s without project", name) << backend << renderedShow(2, 8, QByteArray()) << false;
            // One byte below the minimum length of 60, so the show is refused for its size alone.
            QTest::addRow("%s under 60 bytes", name) << backend << QByteArray(59, 'x') << false;
            QTest::addRow("%s frames past the end", name) << backend << pastTheEnd << false;
            QTest::addRow("%s offset that wraps", name) << backend << wraps << false;
            QTest::addRow("%s stated size too large", name) << backend << huge << false;
        }
    }

    void projectComesOutOfAShow()
    {
        QFETCH(Backend, backend);
        QFETCH(QByteArray, show);
        QFETCH(bool, copied);
        FenrowRig rig(backend);
        rig.setFile("SHOW1.SHO", show);
        QCOMPARE(rig.connect(), 0);
        QTemporaryDir dir;
        const QString path = dir.filePath("extracted.proj");
        // The target exists beforehand, so a refused copy has something to destroy. The old
        // content may be replaced only once a project has actually been extracted.
        QVERIFY(writeLocalFile(path, "the user's own project"));
        QCOMPARE(rig.controller->copyProjectFromController("SHOW1.SHO", path), copied);
        QCOMPARE(readLocalFile(path), copied ? ProjectXml : QByteArray("the user's own project"));
    }

    void failedDownloadKeepsTheLocalFile()
    {
        FenrowRig rig(Backend::Fake);
        rig.setFile("SHOW1.SHO", renderedShow(2, 8, ProjectXml));
        QCOMPARE(rig.connect(), 0);
        // Set after connecting, because reading a trigger table uses the same command and could
        // fail the connection instead.
        rig.fake()->failCommands(FakeFileTransfer::FileFromDeviceToBuffer);
        QTemporaryDir dir;
        const QString path = dir.filePath("extracted.proj");
        QVERIFY(writeLocalFile(path, "kept"));
        QVERIFY(!rig.controller->copyProjectFromController("SHOW1.SHO", path));
        QCOMPARE(readLocalFile(path), QByteArray("kept"));
        QVERIFY(rig.boxes().last().startsWith("Error|Fenrow returned the following error:"));
        // The number identifies the failed command, here 11 for a read into memory, followed by
        // the device file it was for.
        QVERIFY(rig.boxes().last().endsWith("for command type 11-SHOW1.SHO"));
    }

    void notConnectedTouchesNothing()
    {
        FenrowRig rig(Backend::Fake);
        QTemporaryDir dir;
        // The rig is built but not connected. Each of these calls must return false before a
        // command is sent and before a local file is created.
        QVERIFY(!rig.controller->copyProjectFromController("SHOW1.SHO", dir.filePath("p")));
        QVERIFY(!rig.controller->copyFileFromController("SHOW1.SHO", dir.filePath("p")));
        QVERIFY(!rig.controller->removeFile("SHOW1.SHO"));
        QVERIFY(!transfer(*rig.controller, "SHOW1.SHO", "x"));
        QVERIFY(!rig.controller->writeAllTriggers());
        QVERIFY(rig.fake()->commands().isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("p")));
    }

    void listsStandSideBySide_data()
    {
        QTest::addColumn<QStringList>("shows");
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("showFiles");
        // Both sides are merged in name order, whatever order the shows come in. A.SHO exists only
        // in the project, B.SHO and D.SHO only on the device, and C.SHO on both, so it shares a
        // row; the gaps are filled with blank cells.
        QTest::newRow("interleaved") << QStringList{"C", "A"} << QStringList{"B.SHO,1", "C.SHO,1", "D.SHO,1"}
                                     << QStringList{"A.SHO|", "|B.SHO", "C.SHO|C.SHO", "|D.SHO"}
                                     << QStringList{"B.SHO", "C.SHO", "D.SHO"};
        QTest::newRow("no shows") << QStringList{} << QStringList{"A.SHO,1", "B.SHO,1", "C.SHO,1"}
                                  << QStringList{"|A.SHO", "|B.SHO", "|C.SHO"}
                                  << QStringList{"A.SHO", "B.SHO", "C.SHO"};
        QTest::newRow("no files") << QStringList{"B", "A"} << QStringList{} << QStringList{"A.SHO|", "B.SHO|"}
                                  << QStringList{};
        // The show becomes SHOW1.SHO, which is not the device's show1.sho, so they get separate
        // rows, upper case first.
        QTest::newRow("case matters") << QStringList{"show1"} << QStringList{"show1.sho,5"}
                                      << QStringList{"SHOW1.SHO|", "|show1.sho"} << QStringList{"show1.sho"};
        QTest::newRow("markers and tables are not listed")
            << QStringList{"Show1"} << QStringList{"SHOW1.SHO,1200", "SHOW1.OS3,300"}
            << QStringList{"SHOW1.SHO|SHOW1.SHO"} << QStringList{"SHOW1.SHO"};
        QTest::newRow("other files and broken entries")
            << QStringList{} << QStringList{"NOTES.TXT,12", "A,B,C", "NAME", "", "FILELIST.DIR,3", "trigger.os3,16384"}
            << QStringList{"|NOTES.TXT", "|trigger.os3"} << QStringList{};
    }

    void listsStandSideBySide()
    {
        QFETCH(QStringList, shows);
        QFETCH(QStringList, listing);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, showFiles);
        FenrowRig rig(Backend::Fake);
        // The listing has to be in place before connecting, which is when it is read.
        rig.fake()->setListing(listing);
        QCOMPARE(rig.connect(), 0);
        QObject owner;
        QList<Show*> projectShows;
        for (const QString& name : shows) {
            auto* show = new Show(&owner);
            show->setShowName(name);
            projectShows << show;
        }
        // Setting the shows is what aligns the two lists, by now with the device's files already
        // known.
        rig.controller->setProjectShows(projectShows);
        QCOMPARE(rows(*rig.controller), expected);
        QCOMPARE(rig.controller->getShowFilenames(), showFiles);
        // Aligning again gives the same rows.
        rig.controller->setProjectShows(projectShows);
        QCOMPARE(rows(*rig.controller), expected);

        // The left rows carry their show's uid.
        QListView left;
        rig.controller->assignProjectFilesModelToView(&left);
        for (int row = 0; row < left.model()->rowCount(); ++row) {
            const QModelIndex index = left.model()->index(row, 0);
            const QString uid = index.data(Qt::UserRole + 1).toString();
            // A blank cell stands for a file that exists on the device alone, so it must not carry
            // a show's uid.
            if (index.data().toString().isEmpty()) {
                QVERIFY(uid.isEmpty());
                continue;
            }
            // The show is looked up by uid and its name converted again, which proves that sorting
            // moved text and uid together.
            const auto show = std::find_if(projectShows.cbegin(), projectShows.cend(),
                                           [&](Show* s) { return s->uid() == uid; });
            QVERIFY(show != projectShows.cend());
            QCOMPARE(rig.controller->showName2FileName((*show)->showName()), index.data().toString());
        }
    }

    void marksShowWhichFilesCarryTheProject()
    {
        FenrowRig rig(Backend::Fake);
        rig.fake()->setListing({"SHOW1.SHO,1200", "SHOW1.OS3,300", "SHOW2.SHO,10", "NOTES.TXT,12", "trigger.os3,5"});
        // Created before connecting, as the refresh it waits for happens during the connection.
        QSignalSpy refreshed(rig.controller.get(), &Controller::showsRefreshed);
        QCOMPARE(rig.connect(), 0);
        QVERIFY(!refreshed.isEmpty());
        auto sameIcon = [](const QVariant& value, const QString& resource) {
            // QIcon has no comparison, so both icons are drawn at 16 by 16 and compared as images.
            // The null check keeps two icons that failed to load from counting as equal.
            const QImage shown = value.value<QIcon>().pixmap(16, 16).toImage();
            const QImage expected = QIcon(resource).pixmap(16, 16).toImage();
            return !shown.isNull() && shown == expected;
        };
        FenrowController& controller = *rig.controller;
        // The mark follows from SHOW1.OS3 being in the listing next to the show; SHOW2.SHO has no
        // such companion and gets 0.
        QCOMPARE(controllerRowData(controller, "SHOW1.SHO", Qt::UserRole), QVariant(1));
        QVERIFY(sameIcon(controllerRowData(controller, "SHOW1.SHO", Qt::DecorationRole), ":/misc/zqsoftware.png"));
        QCOMPARE(controllerRowData(controller, "SHOW2.SHO", Qt::UserRole), QVariant(0));
        QVERIFY(sameIcon(controllerRowData(controller, "NOTES.TXT", Qt::DecorationRole), ":/misc/empty.png"));
        QCOMPARE(controllerRowData(controller, "SHOW1.OS3", Qt::UserRole), QVariant("<no row>"));
        // A table file in another case is listed but never marked.
        QVERIFY(controllerRowData(controller, "trigger.os3", Qt::DecorationRole).value<QIcon>().isNull());
        QCOMPARE(controllerRowData(controller, "trigger.os3", Qt::UserRole), QVariant(0));
    }

    void listingOfAnotherDeviceIsIgnored()
    {
        FenrowRig rig(Backend::Fake);
        rig.setFile("SHOW1.SHO", "x");
        QCOMPARE(rig.connect(), 0);
        // A listing is accepted only if it comes with the controller's own device uid; the next
        // higher one is ignored.
        rig.controller->handleFileListInfo(rig.uid() + 1, {"OTHER.SHO,5"});
        QVERIFY(!rig.controller->fileExists("OTHER.SHO"));
        // The second entry repeats the name with a size that is no number. The file must still be
        // known afterwards from the valid entry.
        rig.controller->handleFileListInfo(rig.uid(), {"OTHER.SHO,5", "OTHER.SHO,x"});
        QVERIFY(rig.controller->fileExists("OTHER.SHO"));
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the generated moc code has to be
// included at the end, after the class is complete.
LP_TEST_MAIN(TestFenrowFiles)
#include "tst_fenrowfiles.moc"
