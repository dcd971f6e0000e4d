/*
 * Exercises the library tree through its viewport and menu signal, and reads the outcome back from
 * the shared colour library, the settings, the signals and the recorded prompts. Before each test
 * the library, settings and clipboard are emptied and the same few lists are built again, so rows
 * and counts in the checks refer to that stock. Helpers find a list by its name and a colour by
 * its row within it. Settings that open a list are written before the tree is created, and prompt
 * answers are queued before the action that asks for them.
 */
#include "support/dropdata.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include "zqcolorpicker/colordrag.h"
#include "zqcolorpicker/zqcolorlibrarytreeview.h"

#include "zqcolor/zqcolorlibrary.h"
#include "zqcolor/zqcolorlibraryitem.h"

#include <QClipboard>
#include <QDomDocument>
#include <QDrag>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using ZqColorPickerLib::ColorDrag;
using ZqColorPickerLib::ZqColorLibraryTreeView;

// The tree takes drops on its viewport; a test has no drag in progress for
// the application to route them, so they go in as the viewport passes them.
class DropTree : public ZqColorLibraryTreeView
{
public:
    // Returns whether the tree accepted the drop. The data is only borrowed, so the caller keeps
    // it and may drop it again.
    bool drop(QMimeData* data, const QPoint& at)
    {
        QDropEvent event(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // Cleared first, so that an accepted event at the end can only come from a handler.
        event.ignore();
        viewportEvent(&event);
        return event.isAccepted();
    }
};

namespace {
// The space in this name matters: the settings key for it is written with an underscore, as
// My_Reds_expanded.
const QString kReds = QStringLiteral("My Reds");
const QString kBlues = QStringLiteral("Blues");
const QString kPreset = QStringLiteral("Preset Pinks");

// Makes a folder refuse new files for its lifetime: by its mode, or, where
// the tests run as root, by the immutable flag.
class LockedFolder
{
public:
    explicit LockedFolder(const QString& path)
        : m_path(QFile::encodeName(path))
    {
        ::chmod(m_path.constData(), 0555);
        // The mode does not stop root, so the folder is tried out before falling back to the flag.
        if (!refusesFiles())
            setImmutable(true);
    }
    // The flag has to go first, because an immutable folder refuses a change of its mode. Without
    // both steps the temporary folder could not be removed.
    ~LockedFolder()
    {
        setImmutable(false);
        ::chmod(m_path.constData(), 0755);
    }
    // Finds out by really creating a file, which holds for any user and file system. The file is
    // removed again, so the folder's listing stays as it was.
    bool refusesFiles() const
    {
        QFile probe(QFile::decodeName(m_path) + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    // Failures are silent here, for instance on a file system without such flags or without the
    // needed rights. Callers learn the result from refusesFiles().
    void setImmutable(bool on)
    {
        // The ioctl works on an open descriptor, and a folder can only be opened for reading.
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        // Reads the present flags first and changes a single bit, so that other attributes of the
        // folder survive.
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    QByteArray m_path;
};

// Gives an empty array for a file that cannot be opened as well as for an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestColorLibraryTreeView : public QObject
{
    Q_OBJECT
private:
    ZqColorLibrary* lib() { return ZqColorLibrary::Instance(); }
    // Looked up afresh on each call rather than kept, since plain model indexes are not reliable
    // once rows have been added or removed.
    QModelIndex list(const QString& name) { return lib()->getIndexOfListId(name); }
    // The parameter hides the method of the same name, hence the explicit this.
    QModelIndex colour(const QString& list, int row) { return lib()->index(row, 0, this->list(list)); }
    QString uidAt(const QString& list, int row) { return colour(list, row).data(ZqColorLibraryItem::UidRole).toString(); }
    QStringList namesIn(const QString& name)
    {
        QStringList names;
        for (int row = 0; row < lib()->rowCount(list(name)); ++row)
            names.append(colour(name, row).data(Qt::EditRole).toString());
        return names;
    }

    // Returns null if the window never appears. Waiting for exposure makes sure the rows are laid
    // out before their positions are asked for.
    std::unique_ptr<DropTree> showTree()
    {
        auto tree = std::make_unique<DropTree>();
        tree->resize(300, 500);
        tree->show();
        if (!QTest::qWaitForWindowExposed(tree.get()))
            return nullptr;
        return tree;
    }
    // Scrolls first, because the rectangle depends on the scroll position. The result is in
    // viewport coordinates, which is where the tests send their mouse events.
    QPoint centreOf(ZqColorLibraryTreeView* tree, const QModelIndex& index)
    {
        tree->scrollTo(index);
        return tree->visualRect(index).center();
    }
    // A real click rather than a call on the selection model, so the tree also notes the pressed
    // row and sends its signal. On a list row the click opens or closes it too.
    void select(ZqColorLibraryTreeView* tree, const QModelIndex& index)
    {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(tree, index));
    }

private slots:
    void init()
    {
        ZqColorLibrary::cleanup();
        // Drops the remembered open lists and the export folder, which would otherwise leak from
        // one test to the next.
        QSettings().clear();
        QGuiApplication::clipboard()->clear();
        // The flag makes the list editable; the preset list below gets false and so refuses
        // deletion.
        lib()->createColorList(kReds, true);
        lib()->createColorWithName(ZqColor(QStringLiteral("#ff2020")), QStringLiteral("Red Light"), QString(), kReds, QString());
        // Neither the name nor the list it is in explains a match for "red" in the filter test;
        // only this vendor id does.
        lib()->createColorWithName(ZqColor(QStringLiteral("#801010")), QStringLiteral("Deep"), QString(), kReds, QStringLiteral("RED-7"));
        lib()->createColorWithName(ZqColor(QStringLiteral("#a01010")), QStringLiteral("Wine"), QString(), kReds, QString());
        lib()->createColorList(kBlues, true);
        lib()->createColorWithName(ZqColor(QStringLiteral("#3060ff")), QStringLiteral("Sky"), QString(), kBlues, QString());
        lib()->createColorList(kPreset, false);
        lib()->createColorWithName(ZqColor(QStringLiteral("#ff80c0")), QStringLiteral("Rose"), QString(), kPreset, QStringLiteral("P1"));
        lib()->createColorWithName(ZqColor(QStringLiteral("#ffaa00")), QStringLiteral("Amber"), QString(), ZqColorLibrary::kProjectSwatches, QString());
        // The hook is global, so one left over from another test would catch the drags of the
        // next.
        ColorDrag::setExecHook(nullptr);
    }
    // Each test empties the library at its start only, so the last one leaves its lists behind for
    // this.
    void cleanupTestCase() { ZqColorLibrary::cleanup(); }

    // A list opens and closes with one click and remembers it; a list never
    // clicked starts collapsed.
    void expansionIsKeptPerList()
    {
        auto tree = showTree();
        QVERIFY(tree);
        QVERIFY(!tree->isExpanded(list(kReds)));
        QVERIFY(!tree->isExpanded(list(kBlues)));

        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(tree.get(), list(kReds)));
        QVERIFY(tree->isExpanded(list(kReds)));
        QCOMPARE(QSettings().value(QStringLiteral("My_Reds_expanded")).toBool(), true);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(tree.get(), list(kReds)));
        QVERIFY(!tree->isExpanded(list(kReds)));
        // A missing key would also read as false, so its presence is checked apart: closing a list
        // is stored, not forgotten.
        QVERIFY(QSettings().contains(QStringLiteral("My_Reds_expanded")));
        QCOMPARE(QSettings().value(QStringLiteral("My_Reds_expanded")).toBool(), false);
        QVERIFY(!QSettings().contains(QStringLiteral("Blues_expanded")));

        // A click with Control only selects.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(tree.get(), list(kBlues)));
        QVERIFY(!tree->isExpanded(list(kBlues)));

        // The clicks above left false in the settings. Writing true by hand shows that a new tree
        // takes its state from there and not from the first tree, which is still alive and
        // collapsed.
        QSettings().setValue(QStringLiteral("My_Reds_expanded"), true);
        auto next = showTree();
        QVERIFY(next->isExpanded(list(kReds)));
        QVERIFY(!next->isExpanded(list(kBlues)));
    }

    void filterKeepsMatchesAndTheirLists()
    {
        auto tree = showTree();
        QVERIFY(tree);
        const QModelIndex root = lib()->rootIndex();
        // This list is hidden without any filter, and neither setting nor clearing one may bring
        // it out.
        const QModelIndex explicitList = list(ZqColorLibrary::kExplicitColors);
        QVERIFY(explicitList.isValid());
        QVERIFY(tree->isRowHidden(explicitList.row(), root));

        tree->handleFilterChanged(QStringLiteral("red"));
        QVERIFY(!tree->isRowHidden(0, list(kReds))); // "Red Light" by name
        QVERIFY(!tree->isRowHidden(1, list(kReds))); // "Deep" by vendor id "RED-7"
        // The list's own name contains "red", but that does not count as a match for the colours
        // in it.
        QVERIFY(tree->isRowHidden(2, list(kReds))); // "Wine"
        QVERIFY(tree->isExpanded(list(kReds)));
        QVERIFY(!tree->isRowHidden(list(kReds).row(), root));
        QVERIFY(tree->isRowHidden(list(kBlues).row(), root));
        QVERIFY(!tree->isExpanded(list(kBlues)));
        QVERIFY(tree->isRowHidden(explicitList.row(), root));

        // An empty filter shows every row again, except for the explicit list, and leaves open
        // what the filter had opened.
        tree->handleFilterChanged(QString());
        for (const QString& name : {kReds, kBlues, kPreset, ZqColorLibrary::kProjectSwatches}) {
            QVERIFY2(!tree->isRowHidden(list(name).row(), root), qPrintable(name));
            for (int row = 0; row < lib()->rowCount(list(name)); ++row)
                QVERIFY(!tree->isRowHidden(row, list(name)));
        }
        QVERIFY(tree->isExpanded(list(kReds)));
        QVERIFY(tree->isRowHidden(explicitList.row(), root));
    }

    void menuOffersWhatTheRowAllows_data()
    {
        QTest::addColumn<QString>("listName");
        QTest::addColumn<int>("row"); // -1: the list itself
        QTest::addColumn<bool>("colourOnClipboard");
        QTest::addColumn<QStringList>("entries");
        // A colour is on the clipboard here, yet Paste is missing, because the list cannot be
        // edited.
        QTest::newRow("preset colour") << kPreset << 0 << true << QStringList{"Copy", "Export..."};
        QTest::newRow("project swatches, colour copied") << ZqColorLibrary::kProjectSwatches << -1 << true
                                                         << QStringList{"Paste", "Export..."};
        QTest::newRow("project swatches, nothing copied") << ZqColorLibrary::kProjectSwatches << -1 << false
                                                          << QStringList{"Export..."};
        // Without a colour on the clipboard an editable row loses only Paste. The entries are
        // compared as a list, so their order counts too.
        QTest::newRow("user colour") << kReds << 1 << false << QStringList{"Rename", "Delete", "Copy", "Export..."};
        QTest::newRow("user list") << kBlues << -1 << true << QStringList{"Rename", "Paste", "Delete", "Export..."};
    }
    void menuOffersWhatTheRowAllows()
    {
        QFETCH(QString, listName);
        QFETCH(int, row);
        QFETCH(bool, colourOnClipboard);
        QFETCH(QStringList, entries);
        QSettings().setValue(ZqColorLibraryTreeView::expandedKey(listName), true);
        // The clipboard takes ownership of the data, so nothing has to be deleted here.
        if (colourOnClipboard)
            QGuiApplication::clipboard()->setMimeData(lib()->mimeData({colour(kBlues, 0)}));
        auto tree = showTree();
        QVERIFY(tree);
        ScriptedPrompts prompts;
        const QModelIndex index = row < 0 ? list(listName) : colour(listName, row);
        const QPoint at = centreOf(tree.get(), index);
        QTest::mousePress(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
        // Synthetic mouse events sent to a widget bring no menu request of their own. The press
        // makes this the pressed row, and the signal then asks for the menu.
        emit tree->customContextMenuRequested(at);
        QCOMPARE(prompts.lastCall().kind, QStringLiteral("menu"));
        QCOMPARE(prompts.lastCall().items, entries);
    }

    // A drop onto the colour's own list adds nothing; a paste copies it in.
    void dropAndPasteIntoTheSameList()
    {
        QSettings().setValue(QStringLiteral("Blues_expanded"), true);
        auto tree = showTree();
        QVERIFY(tree);
        const QString sky = uidAt(kBlues, 0);
        // Kept in a smart pointer because both drops below use it and neither takes it over.
        std::unique_ptr<QMimeData> data(lib()->mimeData({colour(kBlues, 0)}));
        const QPoint at = centreOf(tree.get(), colour(kBlues, 0));
        // The drag has to be accepted on entering, which shows that the unchanged count after the
        // drop is not due to foreign data.
        QVERIFY(DropData::sendDragEnter(tree->viewport(), data.get(), at));
        tree->drop(data.get(), at);
        QCOMPARE(lib()->rowCount(list(kBlues)), 1);

        // The same colour dropped on another list arrives there.
        QSettings().setValue(QStringLiteral("My_Reds_expanded"), true);
        tree->setExpanded(list(kReds), true);
        tree->drop(data.get(), centreOf(tree.get(), colour(kReds, 0)));
        QCOMPARE(namesIn(kReds).last(), QStringLiteral("Sky"));

        // Fresh data is made for the clipboard, which will own it; the data of the drops belongs
        // to this function.
        QGuiApplication::clipboard()->setMimeData(lib()->mimeData({colour(kBlues, 0)}));
        select(tree.get(), colour(kBlues, 0));
        QTest::keyClick(tree->viewport(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(lib()->rowCount(list(kBlues)), 2);
        // A paste makes a new entry with an id of its own and the same colour value, whereas a
        // drop on the same list is turned away.
        QVERIFY(uidAt(kBlues, 1) != sky);
        QCOMPARE(lib()->get(uidAt(kBlues, 1)).name8(), lib()->get(sky).name8());

        ScriptedPrompts prompts;
        // Queued beforehand, since the menu opens and is answered while the signal is being
        // emitted.
        prompts.answerMenuEntry(QStringLiteral("Paste"));
        emit tree->customContextMenuRequested(centreOf(tree.get(), colour(kBlues, 0)));
        QCOMPARE(lib()->rowCount(list(kBlues)), 3);

        // V alone and a drop of Qt's colour data alone add nothing.
        QTest::keyClick(tree->viewport(), Qt::Key_V);
        // No library format is included, only the colour data that Qt itself defines.
        const auto qtColour = DropData::mimeData({}, true);
        tree->drop(qtColour.get(), centreOf(tree.get(), colour(kReds, 0)));
        QCOMPARE(lib()->rowCount(list(kBlues)), 3);
        // Three colours from the setup plus the one dropped earlier.
        QCOMPARE(lib()->rowCount(list(kReds)), 4);
    }

    // Names and vendor ids pair with colours by the position of the
    // reference item, and only when the lists line up.
    void droppedNamesFollowTheirColours_data()
    {
        QTest::addColumn<QByteArray>("references");
        QTest::addColumn<QByteArray>("names");
        QTest::addColumn<QByteArray>("vendorIds");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::addColumn<QStringList>("expectedVendorIds");
        QTest::newRow("lined up") << QByteArray("#ff0000,#00ff00") << QByteArray("Fire,Leaf") << QByteArray("F1,L1")
                                  << QStringList{"Fire", "Leaf"} << QStringList{"F1", "L1"};
        // The empty item makes no colour but still takes a place. So "Ghost" is skipped with it,
        // and "Leaf" goes to the third reference instead of sliding up to the second.
        QTest::newRow("empty item counted") << QByteArray("#ff0000,,#00ff00") << QByteArray("Fire,Ghost,Leaf")
                                            << QByteArray("F1,G1,L1") << QStringList{"Fire", "Leaf"}
                                            << QStringList{"F1", "L1"};
        // The comma splits the names into three for two references, so all of them are dropped.
        // The vendor ids are counted separately, line up, and are kept.
        QTest::newRow("name holding a comma") << QByteArray("#ff0000,#00ff00") << QByteArray("Fire, hot,Leaf")
                                              << QByteArray("F1,L1") << QStringList{"Color", "Color"}
                                              << QStringList{"F1", "L1"};
        // Two vendor ids for one reference do not line up either, so the colour ends up without
        // one.
        QTest::newRow("no names") << QByteArray("#ff0000") << QByteArray() << QByteArray("F1,L1")
                                  << QStringList{"Color"} << QStringList{""};
        // Text that reads as no colour is left out; the rest keep their names.
        QTest::newRow("an item that is no colour") << QByteArray("#ff0000,not a colour,#00ff00")
                                                   << QByteArray("Fire,Junk,Leaf") << QByteArray("F1,J1,L1")
                                                   << QStringList{"Fire", "Leaf"} << QStringList{"F1", "L1"};
    }
    void droppedNamesFollowTheirColours()
    {
        QFETCH(QByteArray, references);
        QFETCH(QByteArray, names);
        QFETCH(QByteArray, vendorIds);
        QFETCH(QStringList, expectedNames);
        QFETCH(QStringList, expectedVendorIds);
        QSettings().setValue(QStringLiteral("Blues_expanded"), true);
        auto tree = showTree();
        QVERIFY(tree);
        DropData::Formats formats{{ZQCOLOR_MIME_TYPE, references}};
        // With no names the format is left out altogether, instead of being present but empty.
        if (!names.isEmpty())
            formats.insert(QStringLiteral("data/x-zqcolor-name"), names);
        formats.insert(QStringLiteral("data/x-zqcolor-vendorid"), vendorIds);
        const auto data = DropData::mimeData(formats);
        tree->drop(data.get(), centreOf(tree.get(), colour(kBlues, 0)));
        // Unnamed colours are called "Color", made unique by the library.
        const QStringList got = namesIn(kBlues).mid(1);
        // Checked before the loop, which uses the same index for both lists.
        QCOMPARE(got.size(), expectedNames.size());
        for (int i = 0; i < got.size(); ++i) {
            // The library may add a number to keep names unique, so "Color" and "Color 2" both
            // pass.
            if (expectedNames.at(i) == QLatin1String("Color"))
                QVERIFY2(QRegularExpression(QStringLiteral("^Color( \\d+)?$")).match(got.at(i)).hasMatch(), qPrintable(got.at(i)));
            else
                QCOMPARE(got.at(i), expectedNames.at(i));
        }
        QStringList vendors;
        for (int row = 1; row < lib()->rowCount(list(kBlues)); ++row)
            vendors.append(colour(kBlues, row).data(ZqColorLibraryItem::VendorIdRole).toString());
        QCOMPARE(vendors, expectedVendorIds);
    }

    void deletingMovesThePressedIndex()
    {
        QSettings().setValue(QStringLiteral("My_Reds_expanded"), true);
        QSettings().setValue(QStringLiteral("Blues_expanded"), true);
        auto tree = showTree();
        QVERIFY(tree);
        QSignalSpy clicked(tree.get(), &ZqColorLibraryTreeView::colorItemClicked);
        // The id of row 1, "Deep", which should take over as the pressed row once row 2 is
        // deleted.
        const QString wine = uidAt(kReds, 1);
        select(tree.get(), colour(kReds, 2));
        // The selecting click has already sent a signal; only what the deletion sends is counted
        // below.
        clicked.clear();
        QTest::keyClick(tree->viewport(), Qt::Key_Delete);
        QCOMPARE(namesIn(kReds), (QStringList{"Red Light", "Deep"}));
        QCOMPARE(tree->pressedIndex(), colour(kReds, 1));
        QCOMPARE(clicked.count(), 1);
        // The signal carries the colour first and its id second.
        QCOMPARE(clicked.first().at(1).toString(), wine);

        // The only colour of a list leaves nothing pressed and says nothing.
        select(tree.get(), colour(kBlues, 0));
        clicked.clear();
        // Backspace deletes just as Delete does.
        QTest::keyClick(tree->viewport(), Qt::Key_Backspace);
        QCOMPARE(lib()->rowCount(list(kBlues)), 0);
        QVERIFY(!tree->pressedIndex().isValid());
        QCOMPARE(clicked.count(), 0);

        // Presets stay.
        tree->setExpanded(list(kPreset), true);
        select(tree.get(), colour(kPreset, 0));
        QTest::keyClick(tree->viewport(), Qt::Key_Delete);
        QCOMPARE(lib()->rowCount(list(kPreset)), 1);
    }

    void renameEditsThePressedRow()
    {
        QSettings().setValue(QStringLiteral("My_Reds_expanded"), true);
        auto tree = showTree();
        QVERIFY(tree);
        ScriptedPrompts prompts;
        select(tree.get(), colour(kReds, 1));
        // The answer must be waiting before the signal below, which runs the menu.
        prompts.answerMenuEntry(QStringLiteral("Rename"));
        emit tree->customContextMenuRequested(centreOf(tree.get(), colour(kReds, 1)));
        // Item views create their editors as children of the viewport, so the open editor can be
        // found there.
        auto* editor = tree->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("Deep"));
        // The editor spans the whole viewport and not just the indented cell of the colour.
        QCOMPARE(editor->width(), tree->viewport()->width());
    }

    void clicksAndArrowsPickColours()
    {
        QSettings().setValue(QStringLiteral("My_Reds_expanded"), true);
        auto tree = showTree();
        QVERIFY(tree);
        QSignalSpy clicked(tree.get(), &ZqColorLibraryTreeView::colorItemClicked);
        select(tree.get(), colour(kReds, 0));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.last().at(1).toString(), uidAt(kReds, 0));
        QCOMPARE(clicked.last().at(0).value<ZqColor>().name8(), QStringLiteral("#ff2020"));
        // Moving with the arrow keys reports the new colour exactly as a click does.
        QTest::keyClick(tree->viewport(), Qt::Key_Down);
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(clicked.last().at(1).toString(), uidAt(kReds, 1));
        // Return travels on to the window around the tree.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Sent by hand instead of with keyClick, because the accepted flag of the event itself is
        // what gets checked.
        QApplication::sendEvent(tree.get(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    void dragOutEndsAtTheHook()
    {
        QSettings().setValue(QStringLiteral("My_Reds_expanded"), true);
        auto tree = showTree();
        QVERIFY(tree);
        QByteArray dragged;
        // Stands in for the drag loop, which would wait for real mouse input. The data is copied
        // here, while the drag object still exists.
        ColorDrag::setExecHook([&](QDrag* drag) {
            dragged = drag->mimeData()->data(ZQCOLOR_MIME_TYPE);
            return Qt::CopyAction;
        });
        const QPoint at = centreOf(tree.get(), colour(kReds, 1));
        QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Three pixels each way, 6 in Manhattan length, are enough to start a drag.
        QTest::mouseMove(tree->viewport(), at + QPoint(3, 3));
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at + QPoint(3, 3));
        // Taken out before the check, since a failed check returns at once and the hook refers to
        // a local variable.
        ColorDrag::setExecHook(nullptr);
        // The id comes first in the data; the check leaves open what may follow it.
        QVERIFY(dragged.startsWith(uidAt(kReds, 1).toLatin1()));
    }

    void exportSuggestsTheListInTheLastFolder()
    {
        QTemporaryDir dir;
        QSettings().setValue(QStringLiteral("colorPickerExportDir"), dir.path());
        auto tree = showTree();
        QVERIFY(tree);
        ScriptedPrompts prompts;
        select(tree.get(), list(kReds));
        const QString path = dir.filePath(QStringLiteral("reds.zqcolors"));
        // The path the save dialog will return, which differs from the name it suggests.
        prompts.answerText(path);
        tree->handleExportRequest();
        QCOMPARE(prompts.lastCall().kind, QStringLiteral("save"));
        // The suggestion joins the remembered folder and the plain list name, with its space and
        // without an extension.
        QCOMPARE(prompts.lastCall().text, dir.path() + QStringLiteral("/My Reds"));
        QDomDocument document;
        // Parsing fails on empty input, so this also catches a file that was never written.
        QVERIFY(document.setContent(readFile(path)));
        QCOMPARE(document.elementsByTagName(QStringLiteral("Color")).count(), 3);

        // A cancelled dialog writes nothing and keeps the folder.
        QTemporaryDir other;
        prompts.answerCancel();
        tree->handleExportRequest();
        QCOMPARE(QSettings().value(QStringLiteral("colorPickerExportDir")).toString(), QDir(dir.path()).absolutePath());
    }

    // A write that fails says so and leaves the file there untouched.
    void failedExportKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.zqcolors"));
        {
            // The inner block closes the file, so its contents are on disk before the export
            // starts.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        auto tree = showTree();
        QVERIFY(tree);
        ScriptedPrompts prompts;
        select(tree.get(), list(kReds));
        prompts.answerText(path);
        {
            // The block ends the lock before the folder is read or removed, also when the test is
            // skipped. A locked folder still allows writing into the existing file, so the export
            // is expected to fail on creating a new one beside it.
            LockedFolder locked(dir.path());
            if (!locked.refusesFiles())
                QSKIP("This file system lets every new file in");
            tree->handleExportRequest();
        }
        QCOMPARE(prompts.lastCall().kind, QStringLiteral("message"));
        QCOMPARE(prompts.lastCall().request.icon, QMessageBox::Critical);
        QVERIFY(prompts.lastCall().request.text.contains(QStringLiteral("old.zqcolors")));
        QCOMPARE(readFile(path), QByteArray("old"));
        // No half-written file may remain next to the old one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.zqcolors"});
    }
};

LP_TEST_MAIN(TestColorLibraryTreeView)
#include "tst_zqcolorlibrarytreeview.moc"
