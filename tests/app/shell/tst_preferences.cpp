/*
 * Drives the shared Preferences object against QSettings and an in-memory keychain, and checks
 * what it reports, signals and stores. Setters act on values in memory; the tests then count
 * prefsChanged, read the settings through a QSettings object of their own, or call reload() to see
 * what a later run would find. init() empties both stores and reloads before each test, so none
 * depends on what an earlier one set. The proxy password takes a path of its own: it belongs in
 * the keychain and must not show up in the settings file.
 */
#include "support/memorysecretstore.h"
#include "support/testmain.h"

#include "shell/preferences.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

class TestPreferences : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void freshStoreGivesDefaults();
    void displaySettersEmitOnlyOnChange_data();
    void displaySettersEmitOnlyOnChange();
    void quietSettersNeverEmit();
    void valuesPersistOnlyWhenSaved();
    void lastAccessedDirectoryKeepsTheFolder();
    void layerColours();
    void proxyPasswordLivesInTheKeychain();
    void clearTextPasswordIsMovedOutOfTheSettings();

private:
    // Lives as long as the test object. init() clears its secrets but not its write counter, so a
    // test compares the counter with a reading it took itself.
    MemorySecretStore m_keychain;
};

void TestPreferences::init()
{
    QSettings().clear();
    m_keychain.secrets.clear();
    // proxyPasswordLivesInTheKeychain() leaves this on; without the reset the next test could not
    // move its password into the keychain.
    m_keychain.failWrites = false;
    // Comes last: run before the stores are emptied, it would read the previous test's values back
    // into memory.
    Preferences::Instance()->reload();
}

void TestPreferences::freshStoreGivesDefaults()
{
    Preferences* p = Preferences::Instance();
    QCOMPARE(p->alwaysShowFixtureAddresses(), true);
    QCOMPARE(p->alwaysShowFixtureProfile(), true);
    QCOMPARE(p->snapToGrid(), true);
    QCOMPARE(p->gridSize(), 30);
    QCOMPARE(p->loopWhileSimulating(), true);
    QCOMPARE(p->timelineBgColor(), QColor(Qt::white));
    QCOMPARE(p->showDebugProperties(), false);
    QVERIFY(p->windowState().isEmpty());
    QCOMPARE(p->mapWidth(), 5000);
    QCOMPARE(p->mapHeight(), 3125);
    QCOMPARE(p->sendDMXToVisualizer(), true);
    QCOMPARE(p->saveProjectDataInShows(), true);
    QCOMPARE(p->useProxy(), false);
    QVERIFY(p->proxyHost().isEmpty());
    QCOMPARE(p->proxyPort(), 0);
    QVERIFY(p->proxyUser().isEmpty());
    QVERIFY(p->proxyPass().isEmpty());
    QCOMPARE(p->lastUpdateCheck().toSecsSinceEpoch(), qint64(0));
    QCOMPARE(p->neverCheckForUpdates(), false);
    QCOMPARE(p->checkForUpdatesInterval(), 14);
    QCOMPARE(p->lastAccessedDirectoryPath(), QDir::homePath());
}

void TestPreferences::displaySettersEmitOnlyOnChange_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("snapToGrid") << "snapToGrid";
    QTest::newRow("gridSize") << "gridSize";
    QTest::newRow("mapWidth") << "mapWidth";
    QTest::newRow("timeline colour") << "timelineBgColor";
    QTest::newRow("visualizer") << "sendDMXToVisualizer";
    // This name has no branch of its own in set() and lands in the final else. A new row needs a
    // new branch there, or it would exercise the addresses setter instead.
    QTest::newRow("addresses") << "alwaysShowFixtureAddresses";
}

void TestPreferences::displaySettersEmitOnlyOnChange()
{
    QFETCH(QString, name);
    Preferences* p = Preferences::Instance();
    QSignalSpy changed(p, &Preferences::prefsChanged);
    // Hands the setter either the value it already holds or a different one: a grid size of 30 is
    // set to 30, then to 35. Black differs from the stored colour only because init() restored the
    // white default.
    auto set = [&](bool differ) {
        if (name == "snapToGrid") p->setSnapToGrid(differ ? !p->snapToGrid() : p->snapToGrid());
        else if (name == "gridSize") p->setGridSize(p->gridSize() + (differ ? 5 : 0));
        else if (name == "mapWidth") p->setMapWidth(p->mapWidth() + (differ ? 1 : 0));
        else if (name == "timelineBgColor") p->setTimelineBgColor(differ ? QColor(Qt::black) : p->timelineBgColor());
        else if (name == "sendDMXToVisualizer") p->setSendDMXToVisualizer(differ ? !p->sendDMXToVisualizer() : p->sendDMXToVisualizer());
        else p->setAlwaysShowFixtureAddresses(differ ? !p->alwaysShowFixtureAddresses() : p->alwaysShowFixtureAddresses());
    };
    set(false);
    QCOMPARE(changed.count(), 0);
    set(true);
    QCOMPARE(changed.count(), 1);
}

void TestPreferences::quietSettersNeverEmit()
{
    Preferences* p = Preferences::Instance();
    QSignalSpy changed(p, &Preferences::prefsChanged);
    // Each value from here on differs from its default (port 0 becomes 3128, interval 14 becomes
    // 3), so the silence is not that of a setter called without a change.
    p->setUseProxy(true);
    p->setProxyHost("proxy.local");
    p->setProxyPort(3128);
    p->setProxyUser("me");
    p->setProxyPass("secret");
    p->setLastUpdateCheck(QDateTime::currentDateTime());
    p->setNeverCheckForUpdates(true);
    p->setCheckForUpdatesInterval(3);
    QCOMPARE(changed.count(), 0);
}

void TestPreferences::valuesPersistOnlyWhenSaved()
{
    Preferences* p = Preferences::Instance();
    p->setSnapToGrid(false);
    p->setGridSize(12);
    QVERIFY(!QSettings().contains("snapToGrid")); // not written at the toggle
    p->setWindowState(QByteArray("state"));       // the close path writes everything
    QSettings s;
    QCOMPARE(s.value("snapToGrid").toBool(), false);
    QCOMPARE(s.value("gridSize").toInt(), 12);
    // Drops the values in memory, so the 12 and the window state below can only come from the
    // store.
    p->reload();
    QCOMPARE(p->gridSize(), 12);
    QCOMPARE(p->windowState(), QByteArray("state"));
}

void TestPreferences::lastAccessedDirectoryKeepsTheFolder()
{
    QTemporaryDir dir;
    // The file is never created: the folder has to be found from the path alone.
    const QString file = dir.filePath("show.proj");
    Preferences::Instance()->setLastAccessedDirectoryPath(file);
    QCOMPARE(Preferences::Instance()->lastAccessedDirectoryPath(), QFileInfo(file).absolutePath());
    // No savePreferences() comes before this, so the folder must have been stored when it was set,
    // unlike the grid values above.
    Preferences::Instance()->reload(); // a later run
    QCOMPARE(Preferences::Instance()->lastAccessedDirectoryPath(), QFileInfo(file).absolutePath());
}

void TestPreferences::layerColours()
{
    Preferences* p = Preferences::Instance();
    const QColor expected(214, 221, 229);
    for (const QColor& c : {p->fixtureLayerColor(), p->groupLayerColor(), p->effectLayerColor(),
                            p->addressLayerColor(), p->backgroundLayerColor()})
        QCOMPARE(c, expected);
}

void TestPreferences::proxyPasswordLivesInTheKeychain()
{
    Preferences* p = Preferences::Instance();
    p->setProxyUser("me");
    p->setProxyPass("s3cr3t-pa55");
    p->savePreferences();
    QCOMPARE(m_keychain.secrets.value("proxy_password"), QString("s3cr3t-pa55"));

    QSettings s;
    // Pending writes go to disk first; otherwise the raw read below could miss what was just
    // saved.
    s.sync();
    QVERIFY(!s.contains("proxy_password"));
    QFile file(s.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Searching the raw bytes finds the password under whatever key it might have been written.
    QVERIFY(!file.readAll().contains("s3cr3t-pa55"));

    p->reload();
    QCOMPARE(p->proxyPass(), QString("s3cr3t-pa55"));

    // Saving again without a change does not touch the keychain.
    const int writes = m_keychain.writes;
    p->savePreferences();
    QCOMPARE(m_keychain.writes, writes);

    // A keychain that refuses keeps the password out of the file all the same.
    m_keychain.failWrites = true;
    p->setProxyPass("other");
    // Has to be announced before the save that logs it; the test also fails if the warning does
    // not come.
    QTest::ignoreMessage(QtWarningMsg, "Preferences: could not store the proxy password in the keychain: keychain locked");
    p->savePreferences();
    s.sync();
    QFile again(s.fileName());
    QVERIFY(again.open(QIODevice::ReadOnly));
    QVERIFY(!again.readAll().contains("other"));
}

void TestPreferences::clearTextPasswordIsMovedOutOfTheSettings()
{
    {
        QSettings s;
        s.setValue("proxy_password", "legacy");
    }
    // The reload alone does the move: it takes the clear text into memory, puts it in the keychain
    // and removes the key, with no savePreferences() needed.
    Preferences::Instance()->reload();
    QCOMPARE(Preferences::Instance()->proxyPass(), QString("legacy"));
    QCOMPARE(m_keychain.secrets.value("proxy_password"), QString("legacy"));
    QVERIFY(!QSettings().contains("proxy_password"));
}

LP_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
