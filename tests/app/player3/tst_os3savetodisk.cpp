/*
 * Exercises saving shows to a card folder and loading its tables back, with no user present.
 * ScriptedPrompts supplies answers queued beforehand and records each question, while
 * onSaveToDiskDialog() hands the open dialog to a callback that types and clicks. Answers and
 * callbacks must therefore be in place before the controller call that needs them. The trigger
 * list, the alarm list and QSettings are shared by the whole process, so init() resets them for
 * each test.
 */
#include "support/fenrowrig.h"
#include "support/filesizelimit.h"
#include "support/scriptedprompts.h"
#include "support/showfiletesting.h"
#include "support/testmain.h"

#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/alarmsmodel.h"
#include "controllers/rainbowconfigaction.h"
#include "player3/os3controller.h"
#include "player3/os3savetodiskdialog.h"
#include "shows/show.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace ShowFileTesting;

namespace {

// Flattens the recorded prompts for comparison: a message gives its text, anything else its kind
// and title, such as "directory:Please choose a destination directory".
QStringList texts(const ScriptedPrompts& prompts)
{
    QStringList out;
    for (const ScriptedPrompts::Call& call : prompts.calls)
        out << (call.kind == "message" ? call.request.text : call.kind + ':' + call.title);
    return out;
}
} // namespace

// Shows saved to a folder for the player's memory card: the dialog that asks
// where, the card folder, the copies, and loading a card folder's tables.
class TestOs3SaveToDisk : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ConfigurationListModel::Instance()->resetItems();
        AlarmsModel::Instance()->resetItems();
        QSettings().clear();
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_controller = std::make_unique<Os3Controller>(nullptr, ControllerType::Os3);
    }
    void cleanup()
    {
        // The controller goes first, while the prompts and the shows it worked with still exist.
        m_controller.reset();
        m_prompts.reset();
        qDeleteAll(m_shows);
        // qDeleteAll() leaves the pointers in the list, so without this the next cleanup would
        // delete them again.
        m_shows.clear();
    }

    // --- The dialog ---------------------------------------------------------

    void dialogKeepsWhatIsNotCancelled_data()
    {
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("kept");
        QTest::newRow("OK") << "ok" << true;
        QTest::newRow("Return") << "return" << true;
        QTest::newRow("Enter") << "enter" << true;
        // Closing the window counts as accepting; only Cancel and Escape discard what was entered.
        QTest::newRow("the window's close button") << "window" << true;
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("Escape") << "escape" << false;
    }
    void dialogKeepsWhatIsNotCancelled()
    {
        QFETCH(QString, close);
        QFETCH(bool, kept);
        // The stored values differ from what the callback enters, so the settings show afterwards
        // whether the dialog saved.
        QSettings().setValue("Os3SaveToDiskPath", "/shows/before");
        QSettings().setValue("Os3SaveToDiskDMX", false);
        onSaveToDiskDialog([close](Os3SaveToDiskDialog* dialog) {
            QCOMPARE(dialog->folderField()->text(), QStringLiteral("/shows/before"));
            QVERIFY(!dialog->dmxBox()->isChecked());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Save to Disk"));
            dialog->folderField()->setText("/shows/typed");
            QTest::mouseClick(dialog->dmxBox(), Qt::LeftButton);
            if (close == "ok")
                QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            else if (close == "cancel")
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            else if (close == "return")
                QTest::keyClick(dialog, Qt::Key_Return);
            else if (close == "enter")
                QTest::keyClick(dialog, Qt::Key_Enter);
            else if (close == "escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        });
        // Starts with a value neither outcome produces, proving that the call sets the folder even
        // when cancelled.
        QString folder = "unset";
        bool dmx = false;
        m_controller->promptUserForSaveToDiskParams({}, folder, dmx);
        QCOMPARE(folder, kept ? QStringLiteral("/shows/typed") : QString());
        // The box state is handed back on cancelling too, so a caller has to recognise a cancel by
        // the empty folder.
        QVERIFY(dmx);
        QCOMPARE(QSettings().value("Os3SaveToDiskPath").toString(),
                 kept ? QStringLiteral("/shows/typed") : QStringLiteral("/shows/before"));
        QCOMPARE(QSettings().value("Os3SaveToDiskDMX").toBool(), kept);
    }

    void dialogStartsInTheCurrentFolderAndBrowses()
    {
        m_prompts->answerText("/shows/browsed");
        onSaveToDiskDialog([](Os3SaveToDiskDialog* dialog) {
            // init() cleared the settings, so with no stored path the field falls back to the
            // current directory.
            QCOMPARE(dialog->folderField()->text(), QDir::currentPath());
            QVERIFY(!dialog->dmxBox()->isChecked());
            QCOMPARE(dialog->dmxBox()->text(), QStringLiteral("Also write DMX Data"));
            QTest::mouseClick(dialog->browseButton(), Qt::LeftButton);
            QCOMPARE(dialog->folderField()->text(), QStringLiteral("/shows/browsed"));
            // Other keys do not reach the dialog's buttons.
            QTest::keyClick(dialog, Qt::Key_Space);
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        QString folder;
        // Starts out true so that the unchecked box has to turn it to false.
        bool dmx = true;
        m_controller->promptUserForSaveToDiskParams({}, folder, dmx);
        QCOMPARE(folder, QStringLiteral("/shows/browsed"));
        QVERIFY(!dmx);
        // value(0) yields a default entry if nothing was asked, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(m_prompts->calls.value(0).kind, QStringLiteral("directory"));
        QCOMPARE(m_prompts->calls.value(0).title, QStringLiteral("Please choose a destination directory"));
    }

    // --- The card folder ------------------------------------------------------------

    void cardFolderIsNamedForThePlayer_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("result");
        // "%1" stands for the temporary directory, which is only known once the test runs.
        QTest::addColumn<QString>("asked");
        // The name matches without regard to case and is kept as chosen; no second folder is added
        // inside it.
        QTest::newRow("ostrel3 in any case, kept") << "ostRel3" << true << "ostRel3" << "Overwrite existing files?";
        QTest::newRow("another folder gets OSTREL3") << "Desktop" << false << "Desktop/OSTREL3"
                                                      << "Output directory \"%1/Desktop/OSTREL3\" doesn't exist. "
                                                         "Create it?";
    }
    void cardFolderIsNamedForThePlayer()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, exists);
        QFETCH(QString, result);
        QFETCH(QString, asked);
        QTemporaryDir dir;
        // Creates the card folder itself in the first row but only its parent in the second, which
        // is what leads to the two different questions.
        QDir(dir.path()).mkpath(exists ? chosen : QStringLiteral("Desktop"));
        m_prompts->answerText(dir.filePath(chosen));
        m_prompts->answerButton(QMessageBox::Yes);
        QCOMPARE(m_controller->promptUserForWriteToDiskPath(), dir.filePath(result));
        // The first recorded call is the folder chooser, so mid(1) leaves only the question that
        // followed.
        QCOMPARE(texts(*m_prompts).mid(1), QStringList{asked.arg(dir.path())});
        // In the second row the folder exists only because the call created it after the Yes.
        QVERIFY(QFileInfo(dir.filePath(result)).isDir());

        m_prompts->answerText("/cards/source");
        // The source path comes back as chosen: OSTREL3 is not appended, although the name doesn't
        // match.
        QCOMPARE(m_controller->promptUserForLoadFromDiskPath(), QStringLiteral("/cards/source"));
        QCOMPARE(m_prompts->lastCall().title, QStringLiteral("Please choose a source directory"));
    }

    // --- Writing the shows -------------------------------------------------------------

    void declinedReplacementSkipsThatShowOnly()
    {
        QTemporaryDir dir;
        const QList<Show*> shows = rendered({"One", "Two", "Three"});
        // Only this target exists beforehand, so exactly one replacement question is expected.
        // File names are the show names in capitals.
        QVERIFY(writeLocalFile(dir.filePath("TWO.SHO"), "old two"));
        m_prompts->answerButton(QMessageBox::Cancel);
        // Declining one replacement is not an error: the other shows are copied and the call still
        // succeeds.
        QVERIFY(m_controller->writeDiskImage(shows, dir.path()));
        QCOMPARE(readLocalFile(dir.filePath("ONE.SHO")), QByteArray("bytes of One"));
        QCOMPARE(readLocalFile(dir.filePath("TWO.SHO")), QByteArray("old two"));
        QCOMPARE(readLocalFile(dir.filePath("THREE.SHO")), QByteArray("bytes of Three"));
        // Both tables are written although a show was skipped. The sizes are 16384 and 1152 bytes.
        QCOMPARE(readLocalFile(dir.filePath("TRIGGER.OS3")).size(), 256 * 64);
        QCOMPARE(readLocalFile(dir.filePath("ALARMEX.OS3")).size(), 64 * 18);
        QCOMPARE(texts(*m_prompts), QStringList{"\"TWO.SHO\" already exists. Do you want to replace it?"});

        // The first pass left all three files on the card, so each show now asks and needs its own
        // answer.
        for (int i = 0; i < 3; ++i)
            m_prompts->answerCustomButton(0); // Replace
        // Starts out true, so the call must clear it itself on success.
        bool error = true;
        const QStringList written = m_controller->writeShowsToDisk(shows, dir.path(), error);
        QVERIFY(!error);
        // Lists the target paths in the order of the shows, including replaced files.
        QCOMPARE(written, QStringList({dir.filePath("ONE.SHO"), dir.filePath("TWO.SHO"), dir.filePath("THREE.SHO")}));
        QCOMPARE(readLocalFile(dir.filePath("TWO.SHO")), QByteArray("bytes of Two"));
    }

    void copyFailingHalfWayKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QList<Show*> shows = rendered({"One", "Two"});
        const QByteArray large(200000, 'L');
        // Done before the limit applies. "bytes of One" is 12 bytes and fits under 100000, while
        // these 200000 bytes break off partway through the copy.
        QVERIFY(writeLocalFile(m_controller->getRenderFilePath(*shows.at(1)), large));
        QVERIFY(writeLocalFile(dir.filePath("TWO.SHO"), "old two"));
        m_prompts->answerCustomButton(0); // Replace
        bool error = false;
        QStringList written;
        {
            FileSizeLimit limit(100000);
            written = m_controller->writeShowsToDisk(shows, dir.path(), error);
        }
        QVERIFY(error);
        // Shows copied before the failure stay on the card and are reported; the failed one is
        // left out.
        QCOMPARE(written, QStringList{dir.filePath("ONE.SHO")});
        QCOMPARE(readLocalFile(dir.filePath("TWO.SHO")), QByteArray("old two"));
        QCOMPARE(m_prompts->lastCall().request.text,
                 QStringLiteral("Error encountered copying \"%1\".").arg(dir.filePath("TWO.SHO")));
        // Exactly these two names may remain, so the broken copy must not leave a partial file
        // under another name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"ONE.SHO", "TWO.SHO"}));

        // An image whose shows failed gets no tables.
        m_prompts->answerCustomButton(0);
        // The limit no longer applies, so the missing source file is what makes this copy fail.
        // Both targets exist by now, hence the two queued answers.
        QFile::remove(m_controller->getRenderFilePath(*shows.at(1)));
        m_prompts->answerCustomButton(0);
        QVERIFY(!m_controller->writeDiskImage(shows, dir.path()));
        QVERIFY(!QFile::exists(dir.filePath("TRIGGER.OS3")));
    }

    void cardWithOnlyTriggersLoadsThem()
    {
        QTemporaryDir dir;
        ConfigurationListModel* triggers = ConfigurationListModel::Instance();
        ConfigItem* old = triggers->itemFromTrigger(3);
        triggers->removeItem(old);
        // The list no longer holds the removed item, so the test deletes it.
        delete old;
        triggers->addItem(new ConfigItem(triggers, 3, AbstractConfigAction::Rainbow));
        QVERIFY(m_controller->exportTriggerFile(dir.path()));
        triggers->resetItems();
        // Confirms the reset took effect; otherwise the check after loading could pass on the item
        // added above.
        QVERIFY(triggers->itemFromTrigger(3)->actionIsNoShow());

        // The missing alarm table makes the whole load report failure, yet the triggers that were
        // found are still taken over.
        QVERIFY(!m_controller->loadImage(dir.path()));
        QCOMPARE(triggers->itemFromTrigger(3)->action()->type(), AbstractConfigAction::Rainbow);
        QVERIFY(!texts(*m_prompts).isEmpty()); // the alarm table's absence was reported
    }

private:
    // Shows whose rendered files hold "bytes of <name>".
    QList<Show*> rendered(const QStringList& names)
    {
        const QList<Show*> shows = standInShows(*m_controller, names);
        // Keeps every show for cleanup() to delete, so tests can use the returned list without
        // owning it.
        m_shows << shows;
        return shows;
    }

    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Os3Controller> m_controller;
    // Owning raw pointers, filled by rendered() and deleted in cleanup().
    QList<Show*> m_shows;
};

LP_TEST_MAIN(TestOs3SaveToDisk)
#include "tst_os3savetodisk.moc"
