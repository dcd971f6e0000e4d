/*
 * Sends drags, drops and picker double-clicks to a shown main window and checks what the fixture
 * layer, the undo history, the models and the recorded prompts hold afterwards. The helpers at the
 * top pack the MIME data that a test hands to m_window. Before each test a project of two fixtures
 * is saved at m_project and an empty one is left open, so a size of 2 means the dropped project
 * was opened and 0 means it was not. Settings, models and undo history are shared through
 * singletons, which is why setup resets the preferences and cleanup empties the project before the
 * window goes.
 */
#include "dmxmapper/dmxmapview.h"
#include "dmxmapper/dmxmapwidget.h"
#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/addresslayer.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "project/node.h"
#include "project/project.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include "support/dropdata.h"
#include "support/fakevisualizer.h"
#include "support/scriptedprompts.h"
#include "support/shownwindow.h"
#include "support/testmain.h"

#include <QDataStream>
#include <QDir>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// What an element picker entry carries: one 32-bit number in a data stream.
std::unique_ptr<QMimeData> picked(const QString& format, qint32 value)
{
    QByteArray bytes;
    // The stream's default byte order is big-endian: 4 becomes the bytes 0, 0, 0, 4. The parameter
    // is a qint32 so that exactly four bytes are written.
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    auto data = std::make_unique<QMimeData>();
    data->setData(format, bytes);
    return data;
}

std::unique_ptr<QMimeData> files(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

std::unique_ptr<QMimeData> fixtureList(const QString& text)
{
    auto data = std::make_unique<QMimeData>();
    // The format itself carries no bytes and only marks the drop as a fixture list; the rows
    // travel as the plain text set below.
    data->setData(QStringLiteral("fixture/x-fixture"), QByteArray());
    data->setText(text);
    return data;
}

} // namespace

// Files and fixture lists dropped on the main window, and the element
// picker's double-clicks.
class TestMainDrops : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dragEnterTakesFilesAndFixtureLists_data();
    void dragEnterTakesFilesAndFixtureLists();
    void droppedFilesOpenOnlyAFirstProject_data();
    void droppedFilesOpenOnlyAFirstProject();
    void projectDroppedOnThePatchPageOpens();
    void droppedProjectAsksToSaveFirst();
    void fixtureListsAddOneStepPerFixture_data();
    void fixtureListsAddOneStepPerFixture();
    void groupsCentreAtTheSamePlace();
    void annotationsLineUpAndWrap();
    void fixtureOnThePatchPageIsPatchedThere();
    void effects_data();
    void effects();

private:
    QString fixtureSummary() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
    // Path of the saved project of two fixtures inside m_dir, valid for one test only.
    QString m_project;
};

void TestMainDrops::initTestCase()
{
    // Set once, before init builds the first window.
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
}

void TestMainDrops::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Clearing comes before the reload, so the preferences shared by all tests fall back to their
    // defaults; the grid size of 30 checked further down relies on this.
    QSettings().clear();
    Preferences::Instance()->reload();
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(showMainWindow(m_window));

    // A saved project of two fixtures, then a new one.
    FixtureLayer* layer = m_window->mapWidget()->fixtureLayer();
    for (int i = 0; i < 2; ++i)
        QVERIFY(layer->createAddFixtureCommand(nullptr, 1, -1, -1)->execute());
    m_project = m_dir->filePath("dropped.proj");
    QVERIFY(m_window->saveProject(m_project));
    // The project has just been saved, so nothing is left to ask about. Tests that expect an empty
    // list of prompt calls count this step too.
    m_window->doNewProject();
    QCOMPARE(layer->fixtures().size(), 0);
}

void TestMainDrops::cleanup()
{
    // The models outlive the window: empty them while its map still exists.
    m_window->doNewProject();
    // The window goes first, while the scripted prompts and the directory holding its project
    // still exist.
    m_window.reset();
    m_prompts.reset();
    m_dir.reset();
}

// Lists the fixtures as name@address, taking the address of the first node. Sorting makes the
// result independent of the container's order: fixtures at 65 and 0 give "name@0,name@65". The
// order is that of text, not of numbers.
QString TestMainDrops::fixtureSummary() const
{
    QStringList items;
    for (const Fixture* f : m_window->mapWidget()->fixtureLayer()->fixtures())
        items << QStringLiteral("%1@%2").arg(f->name()).arg(f->node(0)->address());
    items.sort();
    return items.join(QLatin1Char(','));
}

void TestMainDrops::dragEnterTakesFilesAndFixtureLists_data()
{
    // The data sent is a single "x" in each row, so the format's name alone decides. A picker
    // entry is refused as a drag although double-clicking one works.
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("files") << "text/uri-list" << true;
    QTest::newRow("fixture list") << "fixture/x-fixture" << true;
    QTest::newRow("plain text") << "text/plain" << false;
    QTest::newRow("a picker entry") << "data/x-fixture-type" << false;
}

void TestMainDrops::dragEnterTakesFilesAndFixtureLists()
{
    QFETCH(QString, format);
    QFETCH(bool, accepted);
    auto data = DropData::mimeData({{format, QByteArray("x")}});
    QCOMPARE(DropData::sendDragEnter(m_window.get(), data.get()), accepted);
}

void TestMainDrops::droppedFilesOpenOnlyAFirstProject_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("opens");
    QTest::newRow("project first of three") << QStringList{"dropped.proj", "notes.txt", "other.proj"} << true;
    // Only the first path counts: a project further back is not searched for.
    QTest::newRow("project second of three") << QStringList{"notes.txt", "dropped.proj", "other.proj"} << false;
    QTest::newRow("capital extension") << QStringList{"DROPPED.PROJ"} << true;
    // This file is a full copy of the project, so it is its name that keeps it from opening.
    QTest::newRow("no extension") << QStringList{"dropped"} << false;
}

void TestMainDrops::droppedFilesOpenOnlyAFirstProject()
{
    QFETCH(QStringList, names);
    QFETCH(bool, opens);
    // QFile::copy does not overwrite. Where the file system ignores case this first copy fails,
    // but its path then names the saved project itself, so the row still holds. No notes.txt is
    // made; only its name matters.
    QFile::copy(m_project, m_dir->filePath("DROPPED.PROJ"));
    QFile::copy(m_project, m_dir->filePath("dropped"));
    QFile::copy(m_project, m_dir->filePath("other.proj"));
    QStringList paths;
    for (const QString& name : names)
        paths << m_dir->filePath(name);

    auto data = files(paths);
    DropData::sendDrop(m_window.get(), data.get());
    QCOMPARE(m_window->mapWidget()->fixtureLayer()->fixtures().size(), opens ? 2 : 0);
    // A refused drop must leave the project untitled as well as empty.
    QCOMPARE(m_window->currentProjectFilename(), opens ? paths.first() : QString());
    QVERIFY(m_prompts->calls.isEmpty());
}

void TestMainDrops::projectDroppedOnThePatchPageOpens()
{
    // The patch page is made current before its view is looked up.
    m_window->activateAddressLayer();
    auto* view = m_window->mapWidget()->addressLayer()->widget()->findChild<DmxMapView*>();
    QVERIFY(view);
    auto data = files({m_project});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Calling the handler directly brings the drop to the view itself, with no drag enter before
    // it.
    view->dropEvent(&drop);
    QCOMPARE(m_window->currentProjectFilename(), m_project);
    QCOMPARE(m_window->mapWidget()->fixtureLayer()->fixtures().size(), 2);
}

void TestMainDrops::droppedProjectAsksToSaveFirst()
{
    // One added fixture is an unsaved change, so opening another project has to ask. It also tells
    // the outcomes apart: 1 fixture means the old project was kept.
    QVERIFY(m_window->mapWidget()->fixtureLayer()->createAddFixtureCommand(nullptr, 3, -1, -1)->execute());
    auto data = files({m_project});
    m_prompts->answerButton(QMessageBox::Cancel);
    DropData::sendDrop(m_window.get(), data.get());
    QCOMPARE(m_prompts->calls.size(), 1);
    QCOMPARE(m_window->currentProjectFilename(), QString());
    QCOMPARE(m_window->mapWidget()->fixtureLayer()->fixtures().size(), 1);

    // The test still owns the MIME data, so the same drop can be sent again, now with the other
    // answer.
    m_prompts->answerButton(QMessageBox::Discard);
    DropData::sendDrop(m_window.get(), data.get());
    QCOMPARE(m_window->currentProjectFilename(), m_project);
}

void TestMainDrops::fixtureListsAddOneStepPerFixture_data()
{
    // Each line holds a model name, a field that is ignored, and a field whose character code
    // becomes the address: "A" gives 65, "B" 66, "!" 33 and an empty field 0. Taking the name from
    // the factory makes it resolve to type 1.
    const QString model = FixtureFactory::fixtureTypeName(1);
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QList<int>>("models");
    QTest::newRow("two lines") << model + "\tx\tA\n" + model + "\tx\t\n" << model + "@0," + model + "@65"
                               << QList<int>{1, 1};
    QTest::newRow("no trailing newline") << model + "\tignored\tB" << model + "@66" << QList<int>{1};
    QTest::newRow("empty line ends the list") << model + "\tx\tA\n\n" + model + "\tx\tB\n" << model + "@65"
                                              << QList<int>{1};
    // An unknown name is kept as the fixture's name with type 0, and a fourth field does no harm.
    QTest::newRow("unknown model") << "Mystery Lamp\tx\tC\tmore\n" << "Mystery Lamp@67" << QList<int>{0};
    // A line with fewer than three fields is passed over and reading goes on, unlike the empty
    // line above, which stops it.
    QTest::newRow("short line skipped") << model + "\tx\n" + model + "\tx\tA\n" << model + "@65" << QList<int>{1};
    QTest::newRow("address outside 7-bit ASCII skipped")
        << model + QString::fromUtf8("\tx\t\u00e9\n") + model + "\tx\t!\n" << model + "@33" << QList<int>{1};
    QTest::newRow("nothing") << QString() << QString() << QList<int>();
}

void TestMainDrops::fixtureListsAddOneStepPerFixture()
{
    QFETCH(QString, text);
    QFETCH(QString, added);
    QFETCH(QList<int>, models);
    auto data = fixtureList(text);
    DropData::sendDrop(m_window.get(), data.get());
    QCOMPARE(fixtureSummary(), added);
    // The number of expected types is also the number of undo steps: a list of two lines takes two
    // undos, not one, to disappear.
    QCOMPARE(UndoManager::Instance()->undoCount(), models.size());
    QList<int> types;
    for (const Fixture* f : m_window->mapWidget()->fixtureLayer()->fixtures())
        types << f->type();
    // The layer's order is not that of the list, so types are compared sorted.
    std::sort(types.begin(), types.end());
    QCOMPARE(types, models);
    for (int i = 0; i < models.size(); ++i)
        UndoManager::Instance()->undo();
    QCOMPARE(m_window->mapWidget()->fixtureLayer()->fixtures().size(), 0);
}

void TestMainDrops::groupsCentreAtTheSamePlace()
{
    QCOMPARE(Preferences::Instance()->gridSize(), 30);
    m_window->activateGroupLayer();
    // Starts the count at zero, so the 2 checked below are the two groups alone.
    UndoManager::Instance()->clear();
    for (int i = 0; i < 2; ++i) {
        auto data = picked(QStringLiteral("data/x-group-type"), 0);
        m_window->handleDoubleClickedOnWidget(*data);
    }
    const QList<Group*> groups = GroupListModel::Instance()->groupList();
    QCOMPARE(groups.size(), 2);
    // The centre is worked out from corner and size, so the check holds whatever size a new group
    // has. Both groups share it: unlike annotations, they do not step aside.
    for (const Group* group : groups)
        QCOMPARE(QPointF(group->x() + group->width() / 2, group->y() + group->height() / 2), QPointF(140, 140));
    QCOMPARE(UndoManager::Instance()->undoCount(), 2);
    QVERIFY(m_window->mapWidget()->hasFocus());
}

void TestMainDrops::annotationsLineUpAndWrap()
{
    m_window->activateBackgroundLayer();
    const int width = m_window->mapWidget()->width();
    // Centres 140, 265, ... as long as a step more stays inside the width.
    const int perRow = (width - 140) / 125 + 1;
    // With one per row, the second note of the next row would already wrap and the last check
    // would fail.
    QVERIFY(perRow >= 2 && perRow < 200);
    QList<QPointF> centres;
    // Two more than a full row: one to see the wrap, one to see the stepping resume.
    for (int i = 0; i < perRow + 2; ++i) {
        auto data = picked(QStringLiteral("data/x-annotation-type"), 0);
        m_window->handleDoubleClickedOnWidget(*data);
        const QList<Annotation*> notes = AnnotationModel::Instance()->annotationList();
        QCOMPARE(notes.size(), i + 1);
        centres << notes.last()->rect().center();
    }
    for (int i = 0; i < perRow; ++i)
        QCOMPARE(centres.at(i), QPointF(140 + 125 * i, 65));
    // The row is full: the next ones start again at the left, lower down.
    QCOMPARE(centres.at(perRow).x(), 140.0);
    QVERIFY(centres.at(perRow).y() > 65);
    // The drop to the next row is a multiple of 50, but how many steps it takes is left open.
    QCOMPARE(int(centres.at(perRow).y() - 65) % 50, 0);
    QCOMPARE(centres.at(perRow + 1), centres.at(perRow) + QPointF(125, 0));
}

void TestMainDrops::fixtureOnThePatchPageIsPatchedThere()
{
    m_window->activateAddressLayer();
    AddressLayer* address = m_window->mapWidget()->addressLayer();
    auto* ports = address->widget()->findChild<QTabBar*>(QStringLiteral("portTabBar"));
    QVERIFY(ports && ports->count() >= 2);
    // The second port is chosen so that a fixture patched to the first one by default would be
    // noticed.
    ports->setCurrentIndex(1);
    const QString port = address->getCurrentPortName();

    const int model = 4;
    auto data = picked(QStringLiteral("data/x-fixture-type"), model);
    m_window->handleDoubleClickedOnWidget(*data);
    const QList<Fixture*> fixtures = m_window->mapWidget()->fixtureLayer()->fixtures().values();
    QCOMPARE(fixtures.size(), 1);
    QCOMPARE(fixtures.first()->portName(), port);
    QCOMPARE(fixtures.first()->name(), FixtureFactory::fixtureTypeName(model));
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Add Fixture"));

    // A number outside the catalogue adds nothing.
    auto bad = picked(QStringLiteral("data/x-fixture-type"), FixtureFactory::ModelCount);
    m_window->handleDoubleClickedOnWidget(*bad);
    QCOMPARE(m_window->mapWidget()->fixtureLayer()->fixtures().size(), 1);
}

void TestMainDrops::effects_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("added");
    QTest::newRow("fixed colour") << 0 << true;
    QTest::newRow("no such effect") << 9999 << false;
}

void TestMainDrops::effects()
{
    QFETCH(int, type);
    QFETCH(bool, added);
    Show* show = ShowModel::Instance()->activeShow();
    QVERIFY(show);
    // The active show may already hold effects, so only the difference is checked.
    const int before = show->listEffects().size();
    auto data = picked(QStringLiteral("data/x-effect-type"), type);
    m_window->handleDoubleClickedOnWidget(*data);
    QCOMPARE(show->listEffects().size(), before + (added ? 1 : 0));
    if (added) {
        QVERIFY(m_prompts->calls.isEmpty());
        return;
    }
    QCOMPARE(m_prompts->calls.size(), 1);
    const ScriptedPrompts::Call box = m_prompts->calls.first();
    QCOMPARE(box.title, QStringLiteral("Add Effect Error"));
    QVERIFY2(box.text.startsWith(QStringLiteral("Failed to add effect\n")), qPrintable(box.text));
    // Some reason must follow the heading; the heading alone is not enough.
    QVERIFY(box.text.size() > int(strlen("Failed to add effect\n")));
    QCOMPARE(box.request.icon, QMessageBox::Warning);
    QCOMPARE(box.parent, m_window.get());
    // A failed add must not leave a step to undo.
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

LP_TEST_MAIN(TestMainDrops)
#include "tst_maindrops.moc"
