#include "support/fenrowrig.h"
#include "support/showfiletesting.h"
#include "support/testmain.h"

#include "controllers/configurationlistmodel.h"
#include "player3/os3savetodiskdialog.h"
#include "shows/show.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace ShowFileTesting;

namespace {
// Flattens the recorded prompts to one string each, in call order. A message box gives its text
// alone; another prompt gives kind and title, so kind "open" with title "X" becomes "open:X".
QStringList texts(const ScriptedPrompts& prompts)
{
    QStringList out;
    for (const ScriptedPrompts::Call& call : prompts.calls)
        out << (call.kind == "message" ? call.request.text : call.kind + ':' + call.title);
    return out;
}

// A value other than Ok presses the cancel button. The click goes through the button itself, so
// its connection to the dialog is tested too.
void press(Os3SaveToDiskDialog* dialog, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(which == QDialogButtonBox::Ok ? dialog->okButton() : dialog->cancelButton(), Qt::LeftButton);
}
} // namespace

// Qt Test runs init and cleanup around each data row, not only around each slot, so rows can't
// affect each other through the controller or the shows.
class TestFenrowImage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The list is a singleton that outlives the controller, so triggers from an earlier test
        // would otherwise end up in the next TRIGGER.OS3.
        FenrowConfigurationListModel::Instance()->resetItems();
        m_controller = std::make_unique<FenrowController>(nullptr, ControllerType::Fenrow);
    }
    void cleanup()
    {
        // The controller goes before the shows it was handed, so it never outlives them.
        m_controller.reset();
        qDeleteAll(m_shows);
        // qDeleteAll leaves the old pointers in the list; without this the next cleanup would
        // delete them a second time.
        m_shows.clear();
    }

    void showNamesStayValidAndUnique_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("valid");
        QTest::newRow("invalid characters") << "Show #1" << QStringList() << "Show1";
        // "Show #1" first becomes Show1, which SHOW1 already takes; the number is then counted up
        // to Show2, not extended to Show11.
        QTest::newRow("taken, case ignored") << "Show #1" << QStringList {"SHOW1"} << "Show2";
        QTest::newRow("cut to eight") << "LongShowName" << QStringList() << "LongShow";
        // The number has to fit within the eight characters: LongShow clashes with longshow, so
        // its last letter gives way to the 1.
        QTest::newRow("cut and numbered") << "LongShowName" << QStringList {"longshow"} << "LongSho1";
    }
    void showNamesStayValidAndUnique()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, valid);
        QString result;
        m_controller->getValidShowName(name, taken, result);
        QCOMPARE(result, valid);
        // File names are all upper case, so names differing only in case would land in one file.
        // That is why the taken names are compared without case.
        QCOMPARE(m_controller->showName2FileName(result), valid.toUpper() + ".SHO");
    }

    void imageFolderIsChosen_data()
    {
        QTest::addColumn<QString>("chosen"); // below the temporary folder; "" cancels
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer"); // to the one question asked
        QTest::addColumn<QString>("result"); // below the temporary folder; "" abandoned
        QTest::addColumn<QStringList>("asked");
        // The temporary folder doesn't exist yet when the rows are built, so %1 stays in the text
        // until the test fills it in.
        const QString create = "Output directory \"%1/Desktop/FENROW\" doesn't exist. Create it?";
        // A folder already named fenrow, in whatever case, is used as it is: no second FENROW is
        // added below it and its spelling is kept.
        QTest::newRow("fenrow in any case, kept") << "fenRow" << true << int(QMessageBox::Yes) << "fenRow"
                                                  << QStringList {"Overwrite existing files?"};
        QTest::newRow("existing, not overwritten") << "FENROW" << true << int(QMessageBox::No) << ""
                                                   << QStringList {"Overwrite existing files?"};
        QTest::newRow("folder added and created") << "Desktop" << false << int(QMessageBox::Yes) << "Desktop/FENROW"
                                                  << QStringList {create};
        QTest::newRow("creation declined") << "Desktop" << false << int(QMessageBox::No) << ""
                                           << QStringList {create, "Operation canceled by user."};
        QTest::newRow("browse canceled") << "" << false << 0 << "" << QStringList();
    }
    void imageFolderIsChosen()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(QString, result);
        QFETCH(QStringList, asked);
        QTemporaryDir dir;
        // For a folder that should not exist, only its parent Desktop is made, so the FENROW below
        // it is the one part missing.
        QDir(dir.path()).mkpath(exists ? chosen : QStringLiteral("Desktop"));
        ScriptedPrompts prompts;
        if (chosen.isEmpty())
            prompts.answerCancel();
        else
            prompts.answerText(dir.filePath(chosen));
        // 0 marks the row where browsing is canceled and no question may follow, so no answer is
        // queued.
        if (answer)
            prompts.answerButton(QMessageBox::StandardButton(answer));
        const QString path = m_controller->promptUserForWriteToDiskPath();
        QCOMPARE(path, result.isEmpty() ? QString() : dir.filePath(result));
        // The first prompt is the folder chooser, checked by its title further down; the rest are
        // the questions the row lists.
        QStringList questions = texts(prompts).mid(1);
        asked.replaceInStrings("%1", dir.path());
        QCOMPARE(questions, asked);
        // value(0) gives a default call when nothing was recorded, so a missing prompt fails the
        // comparison instead of reading past the list.
        QCOMPARE(prompts.calls.value(0).title, QStringLiteral("Please choose a destination directory"));
        if (!path.isEmpty())
            QVERIFY(QFileInfo(path).isDir());
    }

    void imageFolderThatCannotBeMadeIsRefused()
    {
        QTemporaryDir dir;
        // A plain file stands where the parent folder should be, so making plain/FENROW fails even
        // after the user agrees to it.
        QVERIFY(writeLocalFile(dir.filePath("plain"), "a file, not a folder"));
        ScriptedPrompts prompts;
        prompts.answerText(dir.filePath("plain"));
        prompts.answerButton(QMessageBox::Yes);
        QCOMPARE(m_controller->promptUserForWriteToDiskPath(), QString());
        QCOMPARE(prompts.lastCall().request.text,
                 QStringLiteral("Can't create output directory \"%1\"").arg(dir.filePath("plain/FENROW")));
        QCOMPARE(prompts.lastCall().request.icon, QMessageBox::Critical);
    }

    void loadFolderIsTakenAsChosen()
    {
        ScriptedPrompts prompts;
        // Unlike the write path, this one comes back unchanged, with no FENROW added.
        prompts.answerText("/somewhere/else");
        QCOMPARE(m_controller->promptUserForLoadFromDiskPath(), QStringLiteral("/somewhere/else"));
        QCOMPARE(prompts.lastCall().title, QStringLiteral("Please choose a source directory"));
    }

    void declinedReplacementSkipsOnlyThatShow()
    {
        QTemporaryDir dir;
        const QList<Show*> shows = rendered({"One", "Two", "Three"});
        QVERIFY(writeLocalFile(dir.filePath("TWO.SHO"), "old two"));
        ScriptedPrompts prompts;
        // Answers the one question, about TWO.SHO. Declining it is not a failure: the call still
        // returns true and goes on to THREE.SHO and the trigger table.
        prompts.answerButton(QMessageBox::Cancel);
        QVERIFY(m_controller->writeDiskImage(shows, dir.path()));
        QCOMPARE(readLocalFile(dir.filePath("ONE.SHO")), QByteArray("bytes of One"));
        QCOMPARE(readLocalFile(dir.filePath("TWO.SHO")), QByteArray("old two"));
        QCOMPARE(readLocalFile(dir.filePath("THREE.SHO")), QByteArray("bytes of Three"));
        QCOMPARE(readLocalFile(dir.filePath("TRIGGER.OS3")).size(), 256 * 64);
        QCOMPARE(texts(prompts), QStringList {"\"TWO.SHO\" already exists. Do you want to replace it?"});

        // Starts as the opposite of the expected value, so the check below proves that the call
        // sets it.
        bool canceled = true;
        // The first write left all three files in place, so each show now asks once.
        for (int i = 0; i < 3; ++i)
            prompts.answerCustomButton(0); // Replace
        const QStringList written = m_controller->writeShowsToDisk(shows, dir.path(), canceled);
        QVERIFY(!canceled);
        QCOMPARE(written.size(), 3);
        QCOMPARE(readLocalFile(dir.filePath("TWO.SHO")), QByteArray("bytes of Two"));
    }

    void failedCopyKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QList<Show*> shows = rendered({"One", "Two", "Three"});
        // With its rendered file gone, the copy of Two fails only after the user has agreed to
        // replace the old file.
        QFile::remove(m_controller->getRenderFilePath(*shows.at(1)));
        QVERIFY(writeLocalFile(dir.filePath("TWO.SHO"), "old two"));
        ScriptedPrompts prompts;
        prompts.answerCustomButton(0); // Replace
        bool canceled = false;
        const QStringList written = m_controller->writeShowsToDisk(shows, dir.path(), canceled);
        // A failed copy is reported through the same flag as a cancel and ends the run: One is
        // listed as written, Three is never reached.
        QVERIFY(canceled);
        QCOMPARE(written, QStringList {dir.filePath("ONE.SHO")});
        QCOMPARE(readLocalFile(dir.filePath("TWO.SHO")), QByteArray("old two"));
        QVERIFY(!QFile::exists(dir.filePath("THREE.SHO")));
        QCOMPARE(prompts.lastCall().request.text,
                 QStringLiteral("Error encountered copying \"%1\".").arg(dir.filePath("TWO.SHO")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList {"ONE.SHO", "TWO.SHO"}));

        // ONE.SHO now exists as well, so One and Two ask once each before the copy of Two fails
        // again.
        prompts.answerCustomButton(0);
        prompts.answerCustomButton(0);
        QVERIFY(!m_controller->writeDiskImage(shows, dir.path()));
        QVERIFY(!QFile::exists(dir.filePath("TRIGGER.OS3")));
    }

    void failedTriggerExportFailsTheImage()
    {
        QTemporaryDir dir;
        const QList<Show*> shows = rendered({"One"});
        QDir(dir.path()).mkdir("TRIGGER.OS3"); // no file can take its place
        ScriptedPrompts prompts;
        QVERIFY(!m_controller->writeDiskImage(shows, dir.path()));
        // Shows are written before the table and are not rolled back when the table fails.
        QCOMPARE(readLocalFile(dir.filePath("ONE.SHO")), QByteArray("bytes of One"));
    }

    void saveToDiskAsksFolderAndDmx()
    {
        QSettings().setValue("Os3SaveToDiskPath", "/shows/before");
        QSettings().setValue("Os3SaveToDiskDMX", true);
        ScriptedPrompts prompts;
        prompts.answerText("/shows/browsed");
        // Set up before the prompt is raised, because that call returns only once the dialog has
        // been closed.
        onSaveToDiskDialog([](Os3SaveToDiskDialog* dialog) {
            QCOMPARE(dialog->folderField()->text(), QStringLiteral("/shows/before"));
            QVERIFY(dialog->dmxBox()->isChecked());
            QTest::mouseClick(dialog->browseButton(), Qt::LeftButton);
            QTest::keyClick(dialog->dmxBox(), Qt::Key_Space);
            press(dialog, QDialogButtonBox::Ok);
        });
        QString folder;
        bool dmx = true;
        m_controller->promptUserForSaveToDiskParams({"ignored"}, folder, dmx);
        QCOMPARE(folder, QStringLiteral("/shows/browsed"));
        QVERIFY(!dmx);
        QCOMPARE(QSettings().value("Os3SaveToDiskPath").toString(), QStringLiteral("/shows/browsed"));
        QCOMPARE(QSettings().value("Os3SaveToDiskDMX").toBool(), false);

        onSaveToDiskDialog([](Os3SaveToDiskDialog* dialog) {
            dialog->folderField()->setText("/typed/but/canceled");
            press(dialog, QDialogButtonBox::Cancel);
        });
        m_controller->promptUserForSaveToDiskParams({}, folder, dmx);
        // An empty folder is how the caller learns of the cancel; the earlier value is cleared,
        // while the stored setting keeps the last accepted one.
        QCOMPARE(folder, QString());
        QCOMPARE(QSettings().value("Os3SaveToDiskPath").toString(), QStringLiteral("/shows/browsed"));
    }

private:
    // Shows whose rendered files hold "bytes of <name>".
    QList<Show*> rendered(const QStringList& names)
    {
        const QList<Show*> shows = standInShows(*m_controller, names);
        m_shows << shows;
        return shows;
    }

    std::unique_ptr<FenrowController> m_controller;
    // Owned here: rendered() appends to it and cleanup deletes the shows.
    QList<Show*> m_shows;
};

LP_TEST_MAIN(TestFenrowImage)
#include "tst_fenrowimage.moc"
