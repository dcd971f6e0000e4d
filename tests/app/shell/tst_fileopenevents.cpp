#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/project.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "shell/zqapplication.h"
#include "undo/command.h"

#include "support/fakevisualizer.h"
#include "support/scriptedprompts.h"

#include <QDir>
#include <QFileOpenEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Projects handed over by the desktop: stored while the program starts,
// opened after the save question once it runs. Runs on the program's own
// application object, in this order: the start-up state lasts only until
// the first window finishes starting.
class TestFileOpenEvents : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void commandLineFilesAreRequests_data();
    void commandLineFilesAreRequests();
    void requestsDuringStartUpOpenTheLastOnce();
    void laterRequestsAskFirst();

private:
    int fixtureCount() const { return m_window->mapWidget()->fixtureLayer()->fixtures().size(); }
    void addFixture() { QVERIFY(m_window->mapWidget()->fixtureLayer()->createAddFixtureCommand(nullptr, 1, -1, -1)->execute()); }
    static bool sendFileOpen(const QString& path)
    {
        QFileOpenEvent event(path);
        return QCoreApplication::sendEvent(qApp, &event);
    }

    QTemporaryDir m_dir;
    QString m_one;
    QString m_two;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
};

void TestFileOpenEvents::initTestCase()
{
    QVERIFY(qobject_cast<ZqApplication*>(qApp));
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    QSettings().clear();
    Preferences::Instance()->reload();
    m_prompts = std::make_unique<ScriptedPrompts>();

    // Two project files, of one and of two fixtures, made by a window that
    // never finishes starting.
    m_window = std::make_unique<Quillon>(nullptr, Qt::WindowFlags());
    m_one = m_dir.filePath("one.proj");
    m_two = m_dir.filePath("two.proj");
    addFixture();
    QVERIFY(m_window->saveProject(m_one));
    addFixture();
    QVERIFY(m_window->saveProject(m_two));
    m_window.reset();
    QVERIFY(!Quillon::appIsInitialized());
}

void TestFileOpenEvents::cleanupTestCase()
{
    m_window.reset();
    m_prompts.reset();
}

// A shell or a file manager names the files on the command line.
void TestFileOpenEvents::commandLineFilesAreRequests_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("kept");
    QTest::newRow("none") << QStringList{"lumaplot3"} << QString();
    QTest::newRow("from the current folder") << QStringList{"lumaplot3", "one.proj"} << "one.proj";
    QTest::newRow("whole path") << QStringList{"lumaplot3", m_two} << "two.proj";
    QTest::newRow("the last wins") << QStringList{"lumaplot3", "two.proj", "one.proj"} << "one.proj";
    QTest::newRow("options are no files") << QStringList{"lumaplot3", "--verbose", "-"} << QString();
    QTest::newRow("after --, a file") << QStringList{"lumaplot3", "--", "-x.proj"} << "-x.proj";
}

void TestFileOpenEvents::commandLineFilesAreRequests()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, kept);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    static_cast<ZqApplication*>(qApp)->loadFilesFromArguments(arguments);
    QDir::setCurrent(before);
    QCOMPARE(Quillon::launchProject(), kept.isEmpty() ? QString() : QDir(m_dir.path()).absoluteFilePath(kept));
    QVERIFY(!Quillon::appIsInitialized());
    Quillon::setLaunchProject(QString());
}

void TestFileOpenEvents::requestsDuringStartUpOpenTheLastOnce()
{
    m_window = std::make_unique<Quillon>(nullptr, Qt::WindowFlags());
    m_window->doNewProject();
    QCOMPARE(fixtureCount(), 0);

    // While starting, requests are kept, not opened; the last one wins.
    QVERIFY(sendFileOpen(m_one));
    QVERIFY(sendFileOpen(m_two));
    QCOMPARE(fixtureCount(), 0);
    QCOMPARE(Quillon::launchProject(), m_two);

    // As the program starts: the window shows, then the kept request opens.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->processCommandLineArgs();
    QVERIFY(Quillon::appIsInitialized());
    QCOMPARE(m_window->currentProjectFilename(), m_two);
    QCOMPARE(fixtureCount(), 2);
    QVERIFY(m_window->windowTitle().startsWith(QStringLiteral("two.proj[*]")));
    QVERIFY(m_prompts->calls.isEmpty());
    QVERIFY(Quillon::launchProject().isEmpty());
}

void TestFileOpenEvents::laterRequestsAskFirst()
{
    QVERIFY(Quillon::appIsInitialized());
    addFixture();
    QVERIFY(Project::Instance()->modified());

    // Cancel drops the request; the event still counts as handled.
    m_prompts->answerButton(QMessageBox::Cancel);
    QVERIFY(sendFileOpen(m_one));
    QCOMPARE(m_prompts->calls.size(), 1);
    QCOMPARE(m_prompts->calls.first().text,
             QStringLiteral("Do you want to save the changes you made to the project 'two.proj'?"));
    QCOMPARE(fixtureCount(), 3);
    QCOMPARE(m_window->currentProjectFilename(), m_two);
    QVERIFY(Quillon::launchProject().isEmpty());

    m_prompts->answerButton(QMessageBox::Discard);
    QVERIFY(sendFileOpen(m_one));
    QCOMPARE(m_window->currentProjectFilename(), m_one);
    QCOMPARE(fixtureCount(), 1);

    // Nothing to save: it opens at once.
    m_prompts->calls.clear();
    QVERIFY(sendFileOpen(m_two));
    QVERIFY(m_prompts->calls.isEmpty());
    QCOMPARE(m_window->currentProjectFilename(), m_two);
    QCOMPARE(fixtureCount(), 2);
}

int main(int argc, char* argv[])
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    ZqApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumaplot 3"));
    TestFileOpenEvents tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_fileopenevents.moc"
