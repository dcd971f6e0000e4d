#include "groups/background.h"
#include "map/backgroundlayer.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/project.h"
#include "shell/editpreferencesdialog.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include "support/fakeclock.h"
#include "support/fakevisualizer.h"
#include "support/filebytes.h"
#include "support/propertytyping.h"
#include "support/scriptedprompts.h"
#include "support/shownwindow.h"
#include "support/testmain.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

// What a project is once saved, undone, made anew or opened, driven through
// the shown window with every dialog answered by script: whether it counts
// as modified, and what of it outlives it.
class TestProjectState : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The project is unmodified exactly when the undo history stands at the
    // step it was saved or opened at; once that step is undone and another
    // takes its place, nothing but a save makes it unmodified again. Steps
    // are taken with the keys and typed in the property table.
    void unmodifiedOnlyAtTheSavedStep_data();
    void unmodifiedOnlyAtTheSavedStep();

    // A map grown to hold an opened layout belongs to that project: the
    // preference, New and the next window keep the default size.
    void grownMapStaysWithItsProject();

    // The pictures of a project go with it: none stays cached after New or
    // Open, to be shown or saved for a file since gone.
    void picturesGoWithTheirProject_data();
    void picturesGoWithTheirProject();

private:
    QAction* fileAction(const QString& text) const;
    QString filePath(const QString& name) const { return m_dir->filePath(name); }
    int fixtureCount() const { return m_window->mapWidget()->fixtureLayer()->fixtures().size(); }
    // Chooses an entry of the map's menu; a file dialog it opens is answered with file.
    void chooseFromMapMenu(const QString& entry, const QString& file = QString());
    // The window has the keys, as it has once a dialog of its is gone.
    void giveWindowTheKeys();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
    FakeClock m_clock{QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0))};
};

void TestProjectState::initTestCase()
{
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    m_clock.install();
}

void TestProjectState::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    useFreshSettings();
    m_prompts = std::make_unique<ScriptedPrompts>();
    // The page keys need the window to have the keys.
    QVERIFY(showMainWindow(m_window, true));
    Preferences::Instance()->setLastAccessedDirectoryPath(filePath("x"));
}

void TestProjectState::cleanup()
{
    closeMainWindow(m_window);
    m_prompts.reset();
    m_dir.reset();
}

QAction* TestProjectState::fileAction(const QString& text) const
{
    return fileMenuEntry(*m_window, text);
}

void TestProjectState::chooseFromMapMenu(const QString& entry, const QString& file)
{
    m_prompts->answerMenuEntry(entry);
    if (!file.isEmpty())
        m_prompts->answerText(file);
    MapWidget* map = m_window->mapWidget();
    const QPoint at(40, 40);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, map->mapToGlobal(at));
    QApplication::sendEvent(map, &event);
    QCOMPARE(m_prompts->pendingAnswers(), 0);
}

void TestProjectState::giveWindowTheKeys()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// ---------------------------------------------------------------- the modified mark

void TestProjectState::unmodifiedOnlyAtTheSavedStep_data()
{
    // The steps, from a project just saved: C a change (the background's X
    // typed in the property table, or its picture chosen when it has none),
    // U Ctrl+Z, R Ctrl+Shift+Z, P a step that changes nothing of the project
    // (another page and back), S Ctrl+S, A Save As under another name, N New
    // and O Open of the saved file (each answering Discard when asked).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("modified");
    QTest::newRow("as saved") << "" << false;
    QTest::newRow("a change") << "C" << true;
    QTest::newRow("a change undone") << "C U" << false;
    QTest::newRow("a change saved") << "C S" << false;
    QTest::newRow("the saved step undone") << "C S U" << true;
    QTest::newRow("the saved step undone and redone") << "C S U R" << false;
    QTest::newRow("a change in place of the saved step") << "C S U C" << true;
    QTest::newRow("the change in its place undone") << "C S U C U" << true;
    QTest::newRow("the change in its place undone and redone") << "C S U C U R" << true;
    QTest::newRow("two changes in place of two saved steps") << "C C S U U C C" << true;
    QTest::newRow("one change in place of two saved steps, undone") << "C C S U U C U" << true;
    QTest::newRow("a change in its place, saved") << "C S U C S" << false;
    QTest::newRow("a change in its place, saved, undone and redone") << "C S U C S U R" << false;
    QTest::newRow("a change after the saved step replaced") << "C S C U C" << true;
    QTest::newRow("a change after the saved step replaced, undone") << "C S C U C U" << false;
    QTest::newRow("a plain step in place of the saved step") << "C S U P" << true;
    QTest::newRow("a plain step in its place, then a change") << "C S U P C" << true;
    QTest::newRow("a plain step in its place, undone") << "C S U P U U" << true;
    QTest::newRow("a plain step after the save, undone, a change undone") << "C S P U C U" << false;
    QTest::newRow("saved as, undone, a change") << "C A U C" << true;
    QTest::newRow("saved as, undone, redone") << "C A U R" << false;
    QTest::newRow("new after the saved step was replaced") << "C S U C N" << false;
    QTest::newRow("new, a change undone") << "C S U C N C U" << false;
    QTest::newRow("opened after the saved step was replaced") << "C S U C O" << false;
    QTest::newRow("opened, a change undone") << "C S U C O C U" << false;
    QTest::newRow("opened, a change saved, undone, a change") << "C S U C O C S U C" << true;
}

void TestProjectState::unmodifiedOnlyAtTheSavedStep()
{
    QFETCH(QString, steps);
    QFETCH(bool, modified);
    BackgroundLayer* layer = m_window->mapWidget()->backgroundLayer();
    const auto onBackgroundPage = [this] { QTest::keyClick(m_window.get(), Qt::Key_5, Qt::ControlModifier); };
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString plan = filePath("plan.png");
    QVERIFY(picture.save(plan));
    onBackgroundPage();
    chooseFromMapMenu(QStringLiteral("Choose Image..."), plan);
    QVERIFY(layer->hasImage());
    m_prompts->answerText(filePath("mine"));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_window->currentProjectFilename(), filePath("mine.proj"));
    QVERIFY(!Project::Instance()->modified());

    int typed = 0;
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QByteArray what = step.toLatin1();
        switch (what.at(0)) {
        case 'C':
            onBackgroundPage();
            if (!layer->hasImage()) {
                chooseFromMapMenu(QStringLiteral("Choose Image..."), plan);
                QVERIFY(layer->hasImage());
                break;
            }
            typeIntoPropertyCell(*layer->background(), QStringLiteral("X"), QString::number(++typed));
            QCOMPARE(layer->background()->getImageXOffset(), double(typed));
            break;
        case 'U':
            QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
            break;
        case 'R':
            QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case 'P':
            QTest::keyClick(m_window.get(), Qt::Key_1, Qt::ControlModifier);
            onBackgroundPage();
            QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Set Active Layer"));
            break;
        case 'S':
            QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
            break;
        case 'A':
            m_prompts->answerText(filePath("other"));
            QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(m_window->currentProjectFilename(), filePath("other.proj"));
            break;
        case 'N':
            if (Project::Instance()->modified())
                m_prompts->answerButton(QMessageBox::Discard);
            QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
            QCOMPARE(m_window->currentProjectFilename(), QString());
            break;
        case 'O':
            if (Project::Instance()->modified())
                m_prompts->answerButton(QMessageBox::Discard);
            m_prompts->answerText(filePath("mine.proj"));
            QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(m_window->currentProjectFilename(), filePath("mine.proj"));
            // The keys come back once the open's progress is gone.
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
            break;
        default:
            QFAIL(what.constData());
        }
        QCOMPARE(m_prompts->pendingAnswers(), 0);
    }

    QCOMPARE(Project::Instance()->modified(), modified);
    // The title's mark.
    QCOMPARE(m_window->isWindowModified(), modified);

    // New asks exactly when there is something to lose; Cancel keeps it.
    const double x = layer->background()->getImageXOffset();
    m_prompts->calls.clear();
    m_prompts->answerButton(QMessageBox::Cancel);
    QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
    if (modified) {
        QCOMPARE(m_prompts->messageBoxes().size(), 1);
        QVERIFY(m_prompts->messageBoxes().first().contains(QStringLiteral("Do you want to save the changes")));
        QCOMPARE(layer->background()->getImageXOffset(), x);
        QVERIFY(Project::Instance()->modified());
    } else {
        QCOMPARE(m_prompts->messageBoxes(), QStringList());
        QCOMPARE(m_window->currentProjectFilename(), QString());
    }
}

// ---------------------------------------------------------------- what outlives a project

void TestProjectState::grownMapStaysWithItsProject()
{
    Preferences* prefs = Preferences::Instance();
    const auto mapSize = [prefs] { return QSize(prefs->mapWidth(), prefs->mapHeight()); };
    const QSize byDefault(5000, 3125);
    QCOMPARE(mapSize(), byDefault);
    // A layout reaching past the far edges as saved, on a larger map: a
    // fixture of one node of 10 by 10 moved there in the file.
    MapWidget* map = m_window->mapWidget();
    FixtureLayer* fixtures = map->fixtureLayer();
    auto* fixture = new Fixture(fixtures, *fixtures, -1, "RectangularFixture", 0);
    fixture->setName("Far");
    fixture->setLocation(100, 100);
    fixture->addNode(*new Node(*map, fixture, -1, 0, 0, 10, 10, Node::Rectangle));
    fixtures->addFixture(fixture);
    const QString written = filePath("far.proj");
    m_prompts->answerText(written);
    fileAction("Save ")->trigger(); // "Save &As..."
    m_window->doNewProject();
    QDomDocument doc;
    QVERIFY(doc.setContent(fileBytes(written)));
    QDomElement far = doc.elementsByTagName("Fixture").at(0).toElement();
    far.setAttribute("x", 6000);
    far.setAttribute("y", 4000);
    writeFileBytes(written, doc.toByteArray(2));

    const auto open = [&] {
        m_prompts->answerText(written);
        QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(m_window->currentProjectFilename(), written);
        // The keys come back once the open's progress is gone.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    };
    open();
    // Far, 30 by 30, reaches to (6030, 4030), and a margin of 10 follows.
    const QSize grown(6040, 4040);
    QCOMPARE(mapSize(), grown);
    QVERIFY(!Project::Instance()->modified());

    // The dialog shows the default, and its OK leaves the open project's map.
    prefs->editPreferences();
    EditPreferencesDialog* dialog = prefs->editPreferencesDialog();
    // A modal dialog left open would hold the keys of every later window.
    const auto closed = qScopeGuard([dialog] {
        if (dialog->isVisible())
            dialog->reject();
    });
    QCOMPARE(dialog->findChild<QLineEdit*>("m_mapWidth")->text(), QStringLiteral("5000"));
    QCOMPARE(dialog->findChild<QLineEdit*>("m_mapHeight")->text(), QStringLiteral("3125"));
    dialog->accept();
    giveWindowTheKeys();
    QCOMPARE(mapSize(), grown);
    QCOMPARE(QSettings().value("mapWidth").toInt(), 5000);
    QCOMPARE(QSettings().value("mapHeight").toInt(), 3125);

    // New starts from the preference.
    QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(m_prompts->messageBoxes(), QStringList());
    QCOMPARE(fixtureCount(), 0);
    QCOMPARE(mapSize(), byDefault);
    QCOMPARE(prefs->defaultMapSize(), byDefault);

    // Opened again and the window closed: the settings keep the default,
    // and so does the next start.
    open();
    QCOMPARE(mapSize(), grown);
    QVERIFY(m_window->close());
    QCOMPARE(QSettings().value("mapWidth").toInt(), 5000);
    QCOMPARE(QSettings().value("mapHeight").toInt(), 3125);
    prefs->reload();
    QCOMPARE(mapSize(), byDefault);
}

void TestProjectState::picturesGoWithTheirProject_data()
{
    QTest::addColumn<bool>("viaNew"); // New before the open, or the open alone
    QTest::newRow("New") << true;
    QTest::newRow("Open") << false;
}

void TestProjectState::picturesGoWithTheirProject()
{
    QFETCH(bool, viaNew);
    Project* project = Project::Instance();
    BackgroundLayer* layer = m_window->mapWidget()->backgroundLayer();
    const QString plan = filePath("plan.png");
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(plan));

    QTest::keyClick(m_window.get(), Qt::Key_5, Qt::ControlModifier);
    chooseFromMapMenu(QStringLiteral("Choose Image..."), plan);
    QCOMPARE(layer->getBackgroundImage(), plan);
    QVERIFY(layer->hasImage());
    QVERIFY(project->image(plan));
    m_prompts->answerText(filePath("pictured"));
    fileAction("Save ")->trigger(); // "Save &As..."
    // The same project naming the picture, without pictures of its own.
    QDomDocument doc;
    QVERIFY(doc.setContent(fileBytes(filePath("pictured.proj"))));
    const QDomElement imageList = doc.documentElement().firstChildElement("ImageList");
    QVERIFY(!imageList.isNull());
    doc.documentElement().removeChild(imageList);
    const QString naming = filePath("naming.proj");
    writeFileBytes(naming, doc.toByteArray(2));
    QVERIFY(QFile::remove(plan));

    // A copy of the cached pixels, to tell when nothing else holds them.
    const QImage held = *project->image(plan);
    QVERIFY(!held.isDetached());
    if (viaNew) {
        QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(m_window->currentProjectFilename(), QString());
        QCOMPARE(project->image(plan), nullptr);
        QVERIFY(!layer->hasImage());
        QVERIFY(held.isDetached());
    }
    m_prompts->calls.clear();
    m_prompts->answerText(naming);
    fileAction("&Open")->trigger();
    QCOMPARE(m_window->currentProjectFilename(), naming);
    // The picture is missing, as it is for a project opened where its file is gone.
    QVERIFY(!layer->hasImage());
    QCOMPARE(m_prompts->messageBoxes().size(), 1);
    QVERIFY(m_prompts->messageBoxes().first().contains(QStringLiteral("Invalid background image file! (%1)").arg(plan)));
    QCOMPARE(project->image(plan), nullptr);
    QVERIFY(held.isDetached());

    // Saved, it carries no pixels for the file that is gone.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(doc.setContent(fileBytes(naming)));
    const QDomNodeList images = doc.elementsByTagName("Image");
    for (int i = 0; i < images.size(); ++i)
        QCOMPARE(images.at(i).toElement().attribute("data"), QString());
    QVERIFY(!doc.elementsByTagName("ImageList").isEmpty());
}

LP_TEST_MAIN(TestProjectState)
#include "tst_projectstate.moc"
