/*
 * Exercises the shared colour library against a real user colour file on disk. A test starts
 * without a library or a data folder, may plant a file, loads it, then edits lists and colours
 * while signal spies count writes and errors. The load has to come before the edits, because edits
 * made earlier change memory but do not reach the disk. Spies belong to one library object, so
 * they are created after the cleanup in init() and just before the step they count.
 */
#include "support/testmain.h"

#include "zqcolor/zqcolorlibrary.h"
#include "zqcolor/zqcolorlibraryitem.h"

#include "zqcommon/apppaths.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {
// Two user lists with three colours: two in A, one in B. The row and element counts in the tests
// below rest on these numbers. Sun is the one colour with an originating preset and a vendor id,
// so it shows which of the two survives a load.
QByteArray userFileWithLists()
{
    return QByteArrayLiteral("<ColorLibraryList>\n"
                             " <ColorLibrary name=\"A\" isUserLibrary=\"1\">\n"
                             "  <Color name=\"Sun\" uid=\"{11111111-1111-4111-8111-111111111111}\" value=\"#ffcc00\""
                             " originatingPreset=\"P/Sun\" colorId=\"S1\"/>\n"
                             "  <Color name=\"Sea\" uid=\"{22222222-2222-4222-8222-222222222222}\" value=\"#0066cc\""
                             " originatingPreset=\"\" colorId=\"\"/>\n"
                             " </ColorLibrary>\n"
                             " <ColorLibrary name=\"B\" isUserLibrary=\"1\">\n"
                             "  <Color name=\"Leaf\" uid=\"{33333333-3333-4333-8333-333333333333}\" value=\"#00aa00\""
                             " originatingPreset=\"\" colorId=\"\"/>\n"
                             " </ColorLibrary>\n"
                             "</ColorLibraryList>\n");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening a QFile does not create missing folders, and init() has removed the data folder, so
    // the path is made first. The preset test relies on this too for its nested Resources/Presets
    // folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The file is closed when this object leaves scope, so the bytes are flushed before the
    // library reads them.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing or unreadable file gives an empty array, so a comparison with non-empty bytes also
// proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

class TestUserColors : public QObject
{
    Q_OBJECT
private:
    // Looked up on each use instead of being stored, because cleanup() drops the instance between
    // tests and also in the middle of some.
    ZqColorLibrary* lib() { return ZqColorLibrary::Instance(); }
    QString userFile() { return ZqColorLibrary::userColorsFilePath(); }

private slots:
    // Qt Test runs this before each test function, so no test depends on what an earlier one
    // loaded or wrote.
    void init()
    {
        ZqColorLibrary::cleanup();
        // Removing the whole folder also removes the ".broken" copies. Left behind, they would
        // shift the numbering that the corrupt-file test expects.
        QDir(ZqColorLibrary::applicationSupportDir()).removeRecursively();
    }
    // init() clears up before a test but not after the last one, so the final library is dropped
    // here.
    void cleanupTestCase() { ZqColorLibrary::cleanup(); }

    void fileLiesInsideTheDataFolder()
    {
        QCOMPARE(QFileInfo(userFile()).fileName(), QStringLiteral("userColors.xml"));
        // Both sides are made absolute, so the check compares locations and not the way the paths
        // are spelled.
        QCOMPARE(QFileInfo(userFile()).absolutePath(), QDir(ZqColorLibrary::applicationSupportDir()).absolutePath());
    }

    void nothingIsWrittenUntilTheFirstUserListEdit()
    {
        QSignalSpy written(lib(), &ZqColorLibrary::userColorsWritten);
        QSignalSpy errors(lib(), &ZqColorLibrary::userColorsError);
        // Edits before the file was read never write it.
        lib()->createColorList(QStringLiteral("Early"), true);
        // The list now has content in memory, which makes the zero write count below meaningful:
        // there was something to write.
        lib()->createColor(ZqColor(Qt::red), QString(), QStringLiteral("Early"), QString(), QString());
        // An empty path stands for the user file itself. That the file does not exist yet is no
        // error, and loading does not create it.
        QVERIFY(lib()->loadUserColors(QString()));
        QCOMPARE(written.count(), 0);
        QVERIFY(!QFile::exists(userFile()));
        QVERIFY(lib()->userColorsLoaded());

        lib()->createColorList(QStringLiteral("Mine"), true);
        // From here on the library counts as loaded, so a single list creation gives exactly one
        // write.
        QCOMPARE(written.count(), 1);
        QDomDocument document;
        QVERIFY(document.setContent(readFile(userFile())));
        QCOMPARE(document.documentElement().tagName(), QStringLiteral("ColorLibraryList"));
        const QDomNodeList lists = document.elementsByTagName("ColorLibrary");
        // A write holds the complete set of user lists, not just the edited one: Early, made
        // before the load, is saved along with Mine. The built-in project and explicit lists are
        // absent, or the count would exceed two.
        QCOMPARE(lists.count(), 2);
        QCOMPARE(lists.at(0).toElement().attribute("name"), QStringLiteral("Early"));
        QCOMPARE(lists.at(0).toElement().attribute("isUserLibrary"), QStringLiteral("1"));
        QCOMPARE(lists.at(1).toElement().attribute("name"), QStringLiteral("Mine"));
        QCOMPARE(errors.count(), 0);

        // Project colours never reach the user file.
        lib()->createColor(ZqColor(Qt::red), QString(), QStringLiteral("Project Swatches"), QString(), QString());
        QCOMPARE(written.count(), 1);
    }

    void existingFileIsReadAndWrittenBackOnce()
    {
        writeFile(userFile(), userFileWithLists());
        QSignalSpy written(lib(), &ZqColorLibrary::userColorsWritten);
        QVERIFY(lib()->loadUserColors(QString()));
        // Reading three colours causes one write-back for the whole load, not one per colour. The
        // spy is set up before the load so that this write is seen.
        QCOMPARE(written.count(), 1);
        const QModelIndex a = lib()->getIndexOfListId(QStringLiteral("A"));
        QVERIFY(lib()->isUserListIndex(a));
        QCOMPARE(lib()->rowCount(a), 2);
        QVERIFY(lib()->isUserListIndex(lib()->getIndexOfListId(QStringLiteral("B"))));
        const QString sun = QStringLiteral("{11111111-1111-4111-8111-111111111111}");
        QCOMPARE(lib()->getName(sun, ZqColorLibrary::NameOnly), QStringLiteral("Sun"));
        QCOMPARE(lib()->get(sun), ZqColor(QStringLiteral("#ffcc00")));
        // This path keeps the vendor id but not the originating preset.
        const QModelIndex sunIndex = lib()->getIndexOfUid(sun);
        QCOMPARE(sunIndex.data(ZqColorLibraryItem::VendorIdRole).toString(), QStringLiteral("S1"));
        QCOMPARE(sunIndex.data(ZqColorLibraryItem::OriginatingPresetRole).toString(), QString());

        QDomDocument document;
        QVERIFY(document.setContent(readFile(userFile())));
        // Two colours from A and one from B: the write-back loses none and duplicates none.
        QCOMPARE(document.elementsByTagName("Color").count(), 3);
    }

    // The counterpart of the test above: the list still appears in the library, but with no
    // colours in the file the load triggers no write-back.
    void fileWithEmptyListsIsNotWrittenBack()
    {
        writeFile(userFile(), "<ColorLibraryList><ColorLibrary name=\"A\" isUserLibrary=\"1\"/></ColorLibraryList>");
        QSignalSpy written(lib(), &ZqColorLibrary::userColorsWritten);
        QVERIFY(lib()->loadUserColors(QString()));
        QCOMPARE(written.count(), 0);
        QVERIFY(lib()->isUserListIndex(lib()->getIndexOfListId(QStringLiteral("A"))));
    }

    void multiRowDeleteWritesOnce()
    {
        writeFile(userFile(), userFileWithLists());
        lib()->loadUserColors(QString());
        // Created after the load, so the load's own write-back is not part of the counts below.
        QSignalSpy written(lib(), &ZqColorLibrary::userColorsWritten);
        const QModelIndex a = lib()->getIndexOfListId(QStringLiteral("A"));
        // Opens a bracket in which edits are gathered. The write is held back until the matching
        // call with false, which then writes once for both removals.
        lib()->setEditingMultipleColors(true);
        // Rows go from the end towards the start. Removing row 0 first would move Sea up to row 0
        // and leave no row 1 to remove.
        lib()->removeRows(1, 1, a);
        lib()->removeRows(0, 1, a);
        QCOMPARE(written.count(), 0);
        lib()->setEditingMultipleColors(false);
        QCOMPARE(written.count(), 1);
        QDomDocument document;
        QVERIFY(document.setContent(readFile(userFile())));
        // Three colours less the two from A leave Leaf in list B.
        QCOMPARE(document.elementsByTagName("Color").count(), 1);

        // A single edit outside a bracket writes at once; a rename writes once.
        const QString leaf = QStringLiteral("{33333333-3333-4333-8333-333333333333}");
        QCOMPARE(lib()->rename(leaf, QStringLiteral("Fern"), true), QStringLiteral("Fern"));
        // One write from closing the bracket plus one from the rename makes two; the removal below
        // brings it to three.
        QCOMPARE(written.count(), 2);
        lib()->remove(leaf);
        QCOMPARE(written.count(), 3);
    }

    void corruptFileIsKeptAsideAndReportedOnce()
    {
        // Cut off inside a start tag, so it cannot be parsed as XML.
        const QByteArray broken("<ColorLibraryList><ColorLibrary name=\"A\"");
        writeFile(userFile(), broken);
        QSignalSpy errors(lib(), &ZqColorLibrary::userColorsError);
        QSignalSpy written(lib(), &ZqColorLibrary::userColorsWritten);
        QString error;
        QVERIFY(!lib()->loadUserColors(QString(), &error));
        QCOMPARE(errors.count(), 1);
        // The message handed back to the caller names the file that was kept aside, so the user
        // can find it.
        QVERIFY(error.contains(QStringLiteral(".broken")));
        QCOMPARE(readFile(userFile() + ".broken"), broken);
        // The broken file is moved, not copied. That leaves the normal path free, and the next
        // write cannot overwrite the user's damaged data.
        QVERIFY(!QFile::exists(userFile()));
        QCOMPARE(written.count(), 0);

        lib()->createColorList(QStringLiteral("Fresh"), true);
        // A failed load does not block saving: the next edit writes a new user file, raises no
        // second error and leaves the kept file untouched.
        QCOMPARE(written.count(), 1);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(readFile(userFile() + ".broken"), broken);

        // A second broken file does not replace the first one kept aside.
        ZqColorLibrary::cleanup();
        // The ".broken" name is already taken, so the second bad file is kept as ".2.broken". The
        // spies above watched the library that cleanup() dropped, so the rest of the test checks
        // files alone.
        writeFile(userFile(), "not xml");
        lib()->loadUserColors(QString());
        QCOMPARE(readFile(userFile() + ".broken"), broken);
        QCOMPARE(readFile(userFile() + ".2.broken"), QByteArray("not xml"));
    }

    void writeFailureIsReportedOnce()
    {
        // Loading first lets later edits try to write. No file exists, so the load succeeds and
        // leaves the path free for the folder made next.
        lib()->loadUserColors(QString());
        // A folder where the file should be makes every write fail.
        QVERIFY(QDir().mkpath(userFile()));
        QSignalSpy errors(lib(), &ZqColorLibrary::userColorsError);
        QSignalSpy written(lib(), &ZqColorLibrary::userColorsWritten);
        lib()->createColorList(QStringLiteral("Mine"), true);
        lib()->createColor(ZqColor(Qt::red), QString(), QStringLiteral("Mine"), QString(), QString());
        QCOMPARE(written.count(), 0);
        // Two edits each fail to reach the disk, yet one error is signalled, so repeated edits do
        // not flood the user with the same message.
        QCOMPARE(errors.count(), 1);
        // An explicit save still returns false, even though the error has already been signalled.
        QVERIFY(!lib()->saveUserColors());

        QVERIFY(QDir(userFile()).removeRecursively());
        // Once the obstacle is gone a save succeeds with the same library, so an earlier failure
        // does not switch saving off for good.
        QVERIFY(lib()->saveUserColors());
        QCOMPARE(written.count(), 1);
    }

    void importedGroupGetsAFreeNameAndNewUids()
    {
        lib()->loadUserColors(QString());
        lib()->createColorList(QStringLiteral("Mine"), true);
        const QString mine = QStringLiteral("Mine");
        lib()->createColorWithName(ZqColor(Qt::red), QStringLiteral("Red"), QString(), mine, QString());
        lib()->createColorWithName(ZqColor(Qt::blue), QStringLiteral("Blue"), QString(), mine, QString());
        const QModelIndex list = lib()->getIndexOfListId(mine);
        // The selection holds both colours and also their list. The export must still contain two
        // colours, so the list index does not add its children a second time.
        const QModelIndexList picked{lib()->index(0, 0, list), lib()->index(1, 0, list), list};
        QDomDocument exported = lib()->createColorDoc(picked, mine);
        const QDomElement root = exported.documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("ColorLibrary"));
        QCOMPARE(root.attribute("isUserLibrary"), QStringLiteral("1"));
        const QDomNodeList colors = root.elementsByTagName("Color");
        QCOMPARE(colors.count(), 2);
        // Exported colours carry no uid. A group can therefore be imported beside its original
        // without two colours sharing one.
        QCOMPARE(colors.at(0).toElement().attribute("uid"), QString());
        QCOMPARE(colors.at(1).toElement().attribute("name"), QStringLiteral("Blue"));

        // The export lies inside the data folder, so the next init() removes it.
        const QString path = QDir(ZqColorLibrary::applicationSupportDir()).filePath("group.zqcolors");
        writeFile(path, exported.toByteArray());
        QSignalSpy written(lib(), &ZqColorLibrary::userColorsWritten);
        QVERIFY(lib()->loadUserColors(path));
        // The import adds a list and two colours but is saved with a single write.
        QCOMPARE(written.count(), 1);
        // Mine is taken by the list that was exported, so the imported one gets the next free
        // name.
        const QModelIndex imported = lib()->getIndexOfListId(QStringLiteral("Mine 2"));
        QVERIFY(lib()->isUserListIndex(imported));
        QCOMPARE(lib()->rowCount(imported), 2);
        QVERIFY(!imported.model()->index(0, 0, imported).data(ZqColorLibraryItem::UidRole).toString().isEmpty());

        QString error;
        // A missing file named by the caller is an error with a message, whereas a missing user
        // file simply loads as empty.
        QVERIFY(!lib()->loadUserColors(path + ".missing", &error));
        QVERIFY(!error.isEmpty());
    }

    void presetListsAreReadOnlyAndStayOutOfTheUserFile()
    {
        QTemporaryDir bundle;
        // The presets are looked up relative to the application folder: with "bin" set here, they
        // are found in Resources/Presets beside it.
        ZqCommonUtils::AppPaths::setApplicationDir(bundle.filePath("bin"));
        writeFile(bundle.filePath("Resources/Presets/warm.zqcolors"),
                  "<ColorLibrary name=\"Warm\" isUserLibrary=\"0\">"
                  "<Color name=\"Amber\" uid=\"{44444444-4444-4444-8444-444444444444}\" value=\"#ffbf00\"/>"
                  "</ColorLibrary>");
        // Sits in the same folder with another extension. The check that list No is absent shows
        // that files are picked by extension.
        writeFile(bundle.filePath("Resources/Presets/ignored.txt"), "<ColorLibrary name=\"No\"/>");
        lib()->loadPresetFiles();
        // Cleared before the checks, because a failing check returns at once and would leave the
        // temporary folder set for later tests.
        ZqCommonUtils::AppPaths::setApplicationDir(QString());
        const QModelIndex warm = lib()->getIndexOfListId(QStringLiteral("Warm"));
        QVERIFY(warm.isValid());
        QVERIFY(!lib()->getIndexOfListId(QStringLiteral("No")).isValid());
        // The missing edit flag is what keeps a view from renaming a preset list.
        QVERIFY(!(lib()->flags(warm) & Qt::ItemIsEditable));
        QCOMPARE(lib()->rowCount(warm), 1);

        lib()->loadUserColors(QString());
        lib()->createColorList(QStringLiteral("Mine"), true);
        QVERIFY(!readFile(userFile()).contains("Warm"));
    }

    void destroyingTheLibraryWritesNothing()
    {
        lib()->loadUserColors(QString());
        lib()->createColorList(QStringLiteral("Mine"), true);
        // Taken after the edit has been saved, so any later difference could come only from
        // destroying the library.
        const QByteArray before = readFile(userFile());
        QSignalSpy written(lib(), &ZqColorLibrary::userColorsWritten);
        ZqColorLibrary::cleanup();
        // The spy keeps its own record of signals, so it can still be read after the library it
        // watched is gone.
        QCOMPARE(written.count(), 0);
        QCOMPARE(readFile(userFile()), before);
    }
};

LP_TEST_MAIN(TestUserColors)
#include "tst_usercolors.moc"
