/*
 * Drives the show files page as a user would and compares the resulting message boxes, files and
 * buffers with what is expected. A test first adds shows and queues its answers to dialogs, then
 * calls page(), selects rows and sets off an action or menu method. Shows come before page()
 * because the player receives the project's shows just before the page is built. The prompts, the
 * render bed and the active player are made anew for every test and torn down from the page
 * outwards.
 */
#include "config/configurationwidget.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "player3/os3controller.h"
#include "player3/os3savetodiskdialog.h"
#include "player3/os3showfilereader.h"
#include "controllers/configtrigger.h"
#include "controllers/enginealarm.h"
#include "undo/undomanager.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "shows/showmodel.h"
#include "controllers/powersupplyport.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "support/abortpresser.h"
#include "support/fakeclock.h"
#include "support/fileslots.h"
#include "support/configurationpagetest.h"
#include "support/scriptedcontroller.h"
#include "support/placeholdercontrollers.h"
#include "support/savedproject.h"
#include "support/scriptedprompts.h"
#include "support/showfiletesting.h"
#include "support/testmain.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

using namespace ShowFileTesting;

namespace {
// A player that holds one show at a time.
class SingleShowPlayer : public Os3Controller
{
public:
    SingleShowPlayer() : Os3Controller(nullptr, ControllerType::Os3) {}
    // Because of this answer a choice of several shows is cut to its first one, which
    // aSingleShowPlayerGetsTheFirstChosen checks.
    bool supportsMultipleShows() override { return false; }
};

// Entries of boxes() hold the title, a bar and the text. Filters such as "Success|" count on the
// bar ending the title, so a text that merely contains the word does not match.
const QString Rendered = QStringLiteral("Lumaplot 3 Success|The selected files were successfully rendered!");
} // namespace

// The Show Files tab's road from project shows to show files: which shows
// the user chose, which are empty, rendering them through the active
// controller and the one summary at the end.
class TestConfigurationShows : public ConfigurationPageTest
{
    Q_OBJECT

    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<RenderBed> m_render;
    Os3Controller* m_player = nullptr; // owned by the controller model

    // The shows are handed over only while the page is not yet built. A show added after the first
    // call does not reach the player through here, so tests add theirs beforehand. The shows go to
    // m_player even if another controller is the active one.
    ConfigurationWidget& page() override
    {
        // As the window tells the controllers whenever the shows change.
        if (!pageBuilt())
            m_player->setProjectShows(ShowModel::Instance()->listShows());
        return ConfigurationPageTest::page();
    }
    QStringList boxes() const { return m_prompts->messageBoxes(); }
    // The menu is found by its object name and its methods are invoked by name too, so renaming
    // either breaks these tests at run time and not when compiling.
    QObject* filesMenu() { return page().findChild<QObject*>(QStringLiteral("projectFilesViewContextMenu")); }
    QListView* projectFiles() { return page().findChild<QListView*>(QStringLiteral("projectFilesView")); }

    // A show of the project with an effect on its first row (the group
    // over both fixtures), or none.
    Show* addShow(const QString& name, bool withEffect)
    {
        Show* show = ShowModel::Instance()->createNewShow();
        show->setName(name);
        // A show that gets no effect here counts as empty: rendering skips it and the report names
        // it.
        if (withEffect)
            ShowTestBed::place(show, 0, 0, 3);
        return show;
    }
    // The save-to-disk dialog, once shown, is filled with the folder and
    // the DMX option and confirmed.
    static void saveToDiskWithDmx(const QString& folder)
    {
        // This only registers the callback, so it must be called before the action that opens the
        // dialog. The folder is captured by value because the callback runs after this function
        // has returned.
        onSaveToDiskDialog([folder](Os3SaveToDiskDialog* dialog) {
            dialog->folderField()->setText(folder);
            // A click toggles, so a box that is already checked is left alone. The point lies near
            // the left edge at mid height, on the indicator, because a click in the middle of a
            // wide check box can fall beside its label and do nothing.
            if (!dialog->dmxBox()->isChecked())
                QTest::mouseClick(dialog->dmxBox(), Qt::LeftButton, {}, QPoint(8, dialog->dmxBox()->height() / 2));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened gives a marker instead of an empty array, so a missing file
        // is not mistaken for an empty one. In size checks the marker's six bytes fail as well.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    // Save Controller Image into a new folder in disk, as the user answers
    // its questions; the image's folder.
    QString saveControllerImage(const QTemporaryDir& disk)
    {
        page();
        // Both answers are queued before the save starts, in the order of the questions, because
        // the save asks them while it runs and returns only when it is over.
        m_prompts->answerText(disk.path());
        // "Output directory ... doesn't exist. Create it?"
        m_prompts->answerButton(QMessageBox::Yes);
        page().handleSaveControllerImage();
        // The path is put together here, not looked up. Tests that compare the success box with
        // imageWritten() thereby also check that the program used this folder.
        return disk.filePath(QStringLiteral("OSTREL3"));
    }
    static QString imageWritten(const QString& image)
    {
        return "Lumaplot 3 Success|The controller image was successfully written!\n\nYou can now copy \"" + image
               + "\" to your controller's memory card.";
    }
    // The path comes from m_player, so this tells about the player's own rendered file and not
    // about a copy saved to a folder by the user.
    bool renderedFileExists(Show* show) { return QFile::exists(m_player->getRenderFilePath(*show)); }
    void trigger(const QString& text)
    {
        for (QAction* action : projectFiles()->actions()) {
            if (action->text() == text) {
                action->trigger();
                return;
            }
        }
        // QFAIL leaves only this helper. The test is marked as failed but carries on after the
        // call, so further failures may follow from this one.
        QFAIL(qPrintable("no action " + text));
    }
    void select(const QList<Show*>& shows)
    {
        QAbstractItemModel* model = projectFiles()->model();
        QVERIFY(model);
        // The loop below adds to the selection row by row, so an earlier choice has to be cleared
        // or it would be rendered too.
        projectFiles()->selectionModel()->clearSelection();
        for (Show* show : shows) {
            // Rows are found by the uid kept under Qt::UserRole + 1, not by the visible name. The
            // search starts at the first row and stops at one hit.
            const QModelIndexList found =
                model->match(model->index(0, 0), Qt::UserRole + 1, show->uid(), 1, Qt::MatchExactly);
            QVERIFY2(!found.isEmpty(), qPrintable(show->showName()));
            projectFiles()->selectionModel()->select(found.first(), QItemSelectionModel::Select);
        }
    }

private slots:
    void initTestCase()
    {
        PlaceholderControllers::create();
    }

    // Qt Test runs this before each test function and again before each row of a data-driven one,
    // so no row sees the player or the prompts of the row before.
    void init()
    {
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_render = std::make_unique<RenderBed>();
        m_player = new Os3Controller(nullptr, ControllerType::Os3);
        // The active controller is chosen by uid, so the player is appended to the model before it
        // is made active.
        ControllerModel::Instance()->appendController(m_player);
        ControllerModel::Instance()->setActiveController(m_player->uid());
    }

    void cleanup()
    {
        // The page goes first, while the controllers and shows it displays still exist.
        m_page.reset();
        PlaceholderControllers::reset();
        // The controllers were reset just above and the model owned the player, so the pointer
        // must not be used from here on.
        m_player = nullptr;
        // Objects given to deleteLater() would otherwise wait for an event loop. A null receiver
        // delivers the pending deletions of all objects now, before the render bed goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_render.reset();
        m_prompts.reset();
    }

    void renderingAllShowsEndsInOneSummary()
    {
        Show* a = addShow(QStringLiteral("A"), true);
        Show* b = addShow(QStringLiteral("B"), false);
        Show* c = addShow(QStringLiteral("C"), true);
        page();
        // The renderings of A and C are cancelled by the user.
        AbortPresser abortA([](QProgressDialog* dialog) { return dialog->labelText().contains("\"A\""); });
        // The name is matched together with its quotes, so a label that merely contains the letter
        // C does not set this off.
        AbortPresser abortC([](QProgressDialog* dialog) { return dialog->labelText().contains("\"C\""); });
        QVERIFY(QMetaObject::invokeMethod(filesMenu(), "renderAllShows"));
        // That C is named beside A shows that cancelling one rendering does not end the run.
        // Cancelled shows come first and skipped ones in a paragraph of their own, all in a single
        // box.
        QCOMPARE(boxes(), QStringList{"Lumaplot 3 Error|Error encountered rendering \"A\", \"C\".\n\n"
                                      "Skipped the empty show \"B\"."});
        // The bed's own show is neither cancelled nor empty, so its file has to be there although
        // the summary is titled as an error.
        QVERIFY(renderedFileExists(m_render->show));
        QVERIFY(!renderedFileExists(b));
        Q_UNUSED(a);
        Q_UNUSED(c);
    }

    void onlyEmptyShowsAreSkipped_data()
    {
        QTest::addColumn<int>("empties");
        QTest::addColumn<QString>("box");
        QTest::newRow("one") << 1 << "Skipped the empty show \"E1\".";
        QTest::newRow("two") << 2 << "Skipped the empty shows \"E1\", \"E2\".";
    }
    void onlyEmptyShowsAreSkipped()
    {
        QFETCH(int, empties);
        QFETCH(QString, box);
        QList<Show*> chosen;
        for (int i = 1; i <= empties; ++i)
            chosen << addShow(QStringLiteral("E%1").arg(i), false);
        page();
        select(chosen);
        trigger(QStringLiteral("Render Selected Shows"));
        // With nothing but empty shows the box still has the error title, but the text starts
        // directly with the skipped ones, without a part about failed renderings. One show takes
        // the singular wording, two take the plural.
        QCOMPARE(boxes(), QStringList{"Lumaplot 3 Error|" + box});
    }

    void aSingleShowPlayerGetsTheFirstChosen()
    {
        // The ordinary player from init() is replaced before the page is built, so that page()
        // hands the project's shows to the new m_player.
        ControllerModel::Instance()->clearRealControllers();
        m_player = new SingleShowPlayer;
        ControllerModel::Instance()->appendController(m_player);
        ControllerModel::Instance()->setActiveController(m_player->uid());
        // Empty shows are enough here because the report names each one it skips. E2 and E3
        // missing from the box means that they were dropped before being looked at.
        const QList<Show*> chosen{addShow(QStringLiteral("E1"), false), addShow(QStringLiteral("E2"), false),
                                  addShow(QStringLiteral("E3"), false)};
        page();
        select(chosen);
        trigger(QStringLiteral("Render Selected Shows"));
        QCOMPARE(boxes(), QStringList{"Lumaplot 3 Error|Skipped the empty show \"E1\"."});
    }

    void showsThatDrawNothingAreEmpty()
    {
        // Effects on rows without a group, and a group that covers no node.
        Show* ungrouped = addShow(QStringLiteral("Ungrouped"), false);
        const int plainRow = ungrouped->showGroupList()->rows() - 1;
        ShowTestBed::place(ungrouped, plainRow, 0, 3);
        // The group has to exist before the second show is created, so that the show has a row for
        // it and the effect placed on row 0 by addShow() lands there.
        Group* nowhere = GroupListModel::Instance()->addNewGroup(*ShowModel::mapWidget(), QStringLiteral("Nowhere"));
        nowhere->setX(5000);
        nowhere->setY(5000);
        nowhere->setWidth(10);
        nowhere->setHeight(10);
        // The newest group's row comes first.
        Show* offMap = addShow(QStringLiteral("Off the map"), true);
        // Guards the setup: were row 0 the group over the fixtures, the effect would draw
        // something and the show would not be empty.
        QCOMPARE(offMap->showGroupAtRow(0)->group(), nowhere);
        // Its only other group, the one over the fixtures, leaves the show.
        offMap->showGroupAtRow(1)->setGroup(nullptr);
        page();
        select({ungrouped, offMap});
        trigger(QStringLiteral("Render Selected Shows"));
        QCOMPARE(boxes(), QStringList{"Lumaplot 3 Error|Skipped the empty shows \"Ungrouped\", \"Off the map\"."});
    }

    void renderingNothingSucceeds()
    {
        page();
        projectFiles()->selectionModel()->clearSelection();
        // The menu offers it only with a selection; the page answers all the same.
        QVERIFY(QMetaObject::invokeMethod(filesMenu(), "renderSelectedShows"));
        QCOMPARE(boxes(), QStringList{Rendered});
    }

    void copyingNeedsAConnection()
    {
        page();
        select({m_render->show});
        QVERIFY(QMetaObject::invokeMethod(filesMenu(), "copyRemote"));
        QCOMPARE(boxes(),
                 QStringList{"Lumaplot 3 Info|Please connect to a controller before copying files."});
        // No rendered file means that the connection is checked before any rendering is done, not
        // after it.
        QVERIFY(!renderedFileExists(m_render->show));
    }

    void aFailedDmxConversionPutsEverythingBack()
    {
        // The failure is placed in the middle: S1 is converted before it, S2 fails halfway and S3
        // would come after. So a replaced file, a half-finished show and an untouched one are all
        // covered.
        const QList<Show*> chosen{addShow(QStringLiteral("S1"), true), addShow(QStringLiteral("S2"), true),
                                  addShow(QStringLiteral("S3"), true)};
        QTemporaryDir disk;
        const auto dmx = [&](const char* show, int port) {
            return Os3ShowFileReader::dmxPath(disk.filePath(QString::fromLatin1(show) + ".SHO"), port);
        };
        // S1's first DMX file is there already; S2's second cannot be written.
        {
            // The inner block closes the file, so its content is on disk before the page gets to
            // it.
            QFile old(dmx("S1", 1));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old DMX of S1");
        }
        // A directory of that name is made where the file should go. Opening it for writing fails
        // whatever rights the user has.
        QVERIFY(QDir().mkpath(dmx("S2", 2)));
        page();
        select(chosen);
        saveToDiskWithDmx(disk.path());
        // S1's DMX file is replaced.
        m_prompts->answerCustomButton(0);
        // One signal of each kind is expected, so the end of the writing is announced even when
        // the conversion fails.
        QSignalSpy started(&page(), &ConfigurationWidget::startWritingDMX);
        QSignalSpy finished(&page(), &ConfigurationWidget::finishWritingDMX);
        trigger(QStringLiteral("Save..."));

        QCOMPARE(started.size(), 1);
        QCOMPARE(finished.size(), 1);
        // Only the DMX files are taken back; the show files saved beside them stay, even for the
        // show after the failure.
        QVERIFY(QFile::exists(disk.filePath(QStringLiteral("S3.SHO"))));
        // The user agreed to the replacement, yet the old content has to return because the
        // conversion as a whole failed.
        QCOMPARE(readFile(dmx("S1", 1)), QByteArray("old DMX of S1"));
        // This file's port came before the one that fails, so it must not be left over from the
        // half-finished show.
        QVERIFY(!QFile::exists(dmx("S2", 1)));
        QVERIFY(!QFile::exists(dmx("S3", 1)));
        QVERIFY(boxes().filter("Success|").isEmpty());
        QCOMPARE(boxes().last(), QStringLiteral("Lumaplot 3 Error|Error converting shows to DMX format"));
    }

    void aDeclinedDmxReplacementIsNoError()
    {
        Show* s1 = addShow(QStringLiteral("S1"), true);
        QTemporaryDir disk;
        const QString old = Os3ShowFileReader::dmxPath(disk.filePath(QStringLiteral("S1.SHO")), 1);
        {
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old DMX of S1");
        }
        page();
        select({s1});
        saveToDiskWithDmx(disk.path());
        // No answer: the replacement is declined.
        trigger(QStringLiteral("Save..."));
        QCOMPARE(readFile(old), QByteArray("old DMX of S1"));
        // Declining is the user's own choice, so the action ends with neither a failure nor a
        // success reported.
        QVERIFY(boxes().filter("Error|").isEmpty());
        QVERIFY(boxes().filter("Success|").isEmpty());
    }

    void lightStringImageFromTheFileMenu()
    {
        QTemporaryDir disk;
        ControllerModel* model = ControllerModel::Instance();
        Controller* lights = model->createController(ControllerType::Fenrow);
        lights->setConnectable(true);
        model->setActiveController(lights->uid());
        // page() gives the shows to m_player only, so the light controller that is active here has
        // to receive them by hand.
        lights->setProjectShows(ShowModel::Instance()->listShows());
        page();
        m_prompts->answerText(disk.path());
        m_prompts->answerButton(QMessageBox::Yes);
        page().handleSaveControllerImage();
        const QString image = disk.filePath(QStringLiteral("FENROW"));
        QCOMPARE(boxes().filter("Success|"),
                 QStringList{"Lumaplot 3 Success|The controller image was successfully written!\n\nYou can now copy \""
                             + image + "\" to your controller's memory card."});
        // The show's file and the trigger table.
        QVERIFY2(QDir(image).entryList(QDir::Files).size() >= 2, qPrintable(QDir(image).entryList().join(',')));
    }

    void controllerImagesFromTheFileMenu()
    {
        QTemporaryDir disk;
        const QString image = saveControllerImage(disk);
        QCOMPARE(boxes().filter("Success|"), QStringList{imageWritten(image)});
        const QStringList files = QDir(image).entryList(QDir::Files);
        QVERIFY2(files.contains(QStringLiteral("SUNSET.SHO")), qPrintable(files.join(',')));

        // boxes() is drawn from the recorded calls. Clearing them leaves only the boxes of the
        // load that follows.
        m_prompts->calls.clear();
        m_prompts->answerText(image);
        page().handleLoadControllerImage();
        QCOMPARE(boxes(), QStringList{"Lumaplot 3 Success|The controller image was successfully read!"});
        m_prompts->calls.clear();
        // The folder above the image is chosen this time. The tables lie one level deeper, so none
        // are found in it.
        m_prompts->answerText(disk.path());
        page().handleLoadControllerImage();
        // After the controller's own words on the missing tables.
        QCOMPARE(boxes().last(), QStringLiteral("Lumaplot 3 Error|Error loading controller image."));
    }

    // An empty show has no file on the card: the others and the tables are
    // written all the same, and the report says which show was left out.
    void anEmptyShowIsLeftOutOfTheImage()
    {
        addShow(QStringLiteral("Finale"), false);
        QTemporaryDir disk;
        const QString image = saveControllerImage(disk);
        // The filter starts at the bar, so it finds the report under any title. The note on the
        // skipped show is appended to the usual success text.
        QCOMPARE(boxes().filter("|The controller image"),
                 QStringList{imageWritten(image) + "\n\nSkipped the empty show \"Finale\"."});
        QVERIFY(boxes().filter("Error|").isEmpty());
        QStringList files = QDir(image).entryList(QDir::Files);
        files.sort();
        // The whole list is compared, so a file written for the empty show would be noticed as
        // well as a missing table.
        QCOMPARE(files, (QStringList{"ALARMEX.OS3", "SUNSET.SHO", "TRIGGER.OS3"}));
    }

    // Save Triggers to File offers the table's own name; a name typed
    // without an extension gets the table's, which Load Triggers looks for.
    void savedTriggerFilesKeepTheirExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "evening" << false << "evening.OS3";
        QTest::newRow("an extension of its own") << "evening.trg" << false << "evening.trg";
        // The typed name itself is free here. Only the name completed with the extension clashes,
        // so the check has to be made after completing it.
        QTest::newRow("the extended name taken, kept") << "evening" << true << "";
    }
    void savedTriggerFilesKeepTheirExtension()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, written);
        QTemporaryDir folder;
        const QString old = folder.filePath(QStringLiteral("evening.OS3"));
        if (taken) {
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        page();
        m_prompts->answerText(folder.filePath(typed));
        // Asked whether to replace "evening.OS3": no answer declines, and the
        // dialog that follows is cancelled.
        QVERIFY(QMetaObject::invokeMethod(page().findChild<QObject*>(QStringLiteral("projectTriggersContextMenu")),
                                          "exportTriggers"));
        const ScriptedPrompts::Call asked = m_prompts->calls.first();
        QCOMPARE(asked.kind, QStringLiteral("save"));
        QCOMPARE(asked.title, QStringLiteral("Save TRIGGER.OS3"));
        QCOMPARE(asked.text, QStringLiteral("./TRIGGER.OS3"));
        QCOMPARE(asked.label, QStringLiteral("*.OS3"));
        if (taken) {
            // The three calls are the first file dialog, the question about replacing and the
            // second file dialog.
            QCOMPARE(m_prompts->calls.size(), 3);
            QCOMPARE(readFile(old), QByteArray("kept"));
            return;
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
        QCOMPARE(readFile(folder.filePath(written)).size(), 16384);
    }

    // What the program saves of its triggers and alarms it loads back as it
    // saved them: every kind of slot, saved and loaded twice through the
    // trigger list's menu or as a controller image, gives the same tables
    // and the same project file.
    void tablesComeBackAsTheyWereSaved_data()
    {
        QTest::addColumn<bool>("image");
        QTest::newRow("Save and Load Triggers from File") << false;
        QTest::newRow("Save and Load Controller Image") << true;
    }
    void tablesComeBackAsTheyWereSaved()
    {
        QFETCH(bool, image);
        triggers()->resetItems();
        alarms()->resetItems();
        // The trigger and alarm lists are shared by the whole program and a failing check returns
        // from the test early. The guard empties them and the undo history on every way out.
        const auto emptied = qScopeGuard([] {
            triggers()->resetItems();
            alarms()->resetItems();
            UndoManager::Instance()->clear();
        });
        // Nothing with a transition, as the trigger dialog leaves it.
        putSlot(0, "transitionType='1' transitionTime='80'", "<ConfigAction type='8'/>");
        putSlot(1, "transitionType='2' transitionTime='2400'", "<ConfigAction type='8'/>");
        // Colours across hue and brightness, dark and pale ones among them.
        putSlot(2, "transitionType='2' transitionTime='120'", "<ConfigAction type='0' colorUid='#3c2a19'/>");
        putSlot(3, "transitionType='1' transitionTime='40'",
                "<ConfigAction type='1' startColorUid='#102030' endColorUid='#fafbf0' fade='40' hold='80' "
                "offset='3'/>");
        putSlot(4, QString(),
                "<ConfigAction type='4' fgColorUid='#7f8081' bgColorUid='#050505' density='33' fade='12'/>");
        putSlot(5, QString(), "<ConfigAction type='5' fgColorUid='#12fe34' bgColorUid='#808081' time='99'/>");
        putSlot(6, QString(), "<ConfigAction type='6' fgColorUid='#c0ffee' bgColorUid='#0badde' time='7' width='-3'/>");
        // The factors spread the colours while the remainders keep them in range: hue 0 to 359,
        // saturation and value at most 255. For n = 7 the foreground gets hue 259, saturation 69
        // and value 99, the background hue 53, saturation 220 and value 178.
        for (int n = 7; n < 40; ++n)
            putSlot(n, QString(),
                    QStringLiteral("<ConfigAction type='5' fgColorUid='%1' bgColorUid='%2' time='1'/>")
                        .arg(QColor::fromHsv(n * 37 % 360, 20 + n * 7 % 236, 8 + n * 13 % 248).name(),
                             QColor::fromHsv(n * 59 % 360, 255 - n * 5 % 200, 255 - n * 11 % 240).name()));
        putSlot(40, QString(), "<ConfigAction type='2' time='400' offset='-5' dir='2'/>");
        putSlot(41, QString(), "<ConfigAction type='3' hold='10' fade='20' offset='7' count='4'/>");
        putSlot(42, "transitionType='2' transitionTime='4'",
                "<ConfigAction type='7' showName='SUNSET.SHO' endBehavior='2' jumpShowNum='12'/>");
        // The character reference puts a real tab into the name; a tab typed directly into the
        // attribute would be read as a space. The next slot does the same with a line break.
        putSlot(43, QString(), "<ConfigAction type='7' showName='DUSK&#9;EVE.SHO' endBehavior='1'/>");
        putSlot(44, QString(), "<ConfigAction type='7' showName='LINE&#10;TWO.SHO'/>");
        // Switched off in the alarm dialog, which keeps what was set, beside
        // alarms that are on.
        putAlarm(0, "days='0' timeHr='7' showNum='8' endMonth='11' endDay='30'");
        putAlarm(1, "days='0' type='1' sunrise='1' offsetHr='-3' offsetMin='45' showNum='255' month='2' day='4' "
                    "endMonth='9' endDay='20' startYear='25' endYear='26'");
        // Slots 2 to 12 take the day values 1 to 11, with the type alternating. For days = 3, slot
        // 4 gets hour 3, show 3 and type 1; for days = 4, slot 5 gets type 0.
        for (int days = 1; days <= 11; ++days)
            putAlarm(days + 1, QStringLiteral("days='%1' type='%2' timeHr='%1' sunrise='1' offsetHr='-1' "
                                              "offsetMin='30' showNum='%1' month='1' day='28' endMonth='11' "
                                              "endDay='30'")
                                   .arg(days)
                                   .arg(days % 2));
        // With the time standing still, a difference between the two trips cannot come from the
        // clock.
        FakeClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0)));
        clock.install();
        page();
        QWidget* list = page().findChild<QWidget*>(QStringLiteral("projectTriggersView"));
        QVERIFY(list);

        QByteArray firstTables;
        QString firstFile;
        // The first trip only sets the reference, so its table comparison always holds. The second
        // trip saves what the first one loaded, and equal tables then show that loading lost
        // nothing that saving writes.
        for (int trip = 1; trip <= 2; ++trip) {
            QTemporaryDir disk;
            QString folder = disk.path();
            if (image) {
                folder = saveControllerImage(disk);
                QCOMPARE(boxes().filter("Success|"), QStringList{imageWritten(folder)});
            } else {
                m_prompts->answerText(disk.filePath(QStringLiteral("TRIGGER.OS3")));
                triggerAction(list, QStringLiteral("Save Triggers to File"));
            }
            const QByteArray tables =
                readFile(folder + "/TRIGGER.OS3") + (image ? readFile(folder + "/ALARMEX.OS3") : QByteArray());
            // The trigger table makes 256 steps of 64 bytes in the loop below and the alarm table
            // adds 18 more. A file that is missing already fails here.
            QCOMPARE(tables.size(), image ? 16384 + 1152 : 16384);
            if (trip == 1)
                firstTables = tables;
            // Record by record, so that a difference says where it is.
            for (int at = 0; at < tables.size(); at += 64)
                QVERIFY2(tables.mid(at, 64) == firstTables.mid(at, 64),
                         qPrintable(QStringLiteral("trip %1, bytes %2: %3").arg(trip).arg(at).arg(
                             QString::fromLatin1(tables.mid(at, 64).toHex(' ')))));

            m_prompts->calls.clear();
            if (image) {
                m_prompts->answerText(folder);
                page().handleLoadControllerImage();
                QCOMPARE(boxes(), QStringList{"Lumaplot 3 Success|The controller image was successfully read!"});
            } else {
                m_prompts->answerText(disk.filePath(QStringLiteral("TRIGGER.OS3")));
                triggerAction(list, QStringLiteral("Load Triggers from File"));
                QCOMPARE(boxes(), QStringList());
            }
            m_prompts->calls.clear();
            // The project file, but for the new items' uids.
            QString file = QString::fromUtf8(savedProjectBytes());
            QVERIFY(!file.isEmpty());
            // The lazy part cannot pass a closing bracket, so only a uid inside the item's own tag
            // is removed and those of other elements stay. The text captured before it is put
            // back.
            static const QRegularExpression uid(
                QStringLiteral("(<(?:ConfigItem|AlarmItem)\\b[^>]*?) uid=\"[^\"]*\""));
            file.replace(uid, QStringLiteral("\\1"));
            if (trip == 1)
                firstFile = file;
            // Comparing lists of lines makes a failure name the first line that differs instead of
            // printing two whole project files.
            QCOMPARE(file.split(QLatin1Char('\n')), firstFile.split(QLatin1Char('\n')));
        }
        // The file was taken after the first load, so the name has already been through the table
        // and has lost its tab.
        QVERIFY(firstFile.contains(QStringLiteral("showName=\"DUSKEVE.SHO\"")));
        // Slot 1 was given transition type 2 and time 2400 with an action that shows nothing. Both
        // values have to survive although there is nothing to fade to.
        const ConfigItem* nothing = triggers()->itemFromTrigger(1);
        QVERIFY(nothing->actionIsNoShow());
        QCOMPARE(nothing->trigger()->transitionType(), quint8(ConfigTrigger::CrossFade));
        QCOMPARE(nothing->trigger()->transitionTime(), quint16(2400));
        // Alarms travel only in a controller image; the trigger file does not carry them. Alarm 0
        // was switched off with hour 7 and show 8 set, and these must come back with it.
        if (image) {
            engine_alarmEx off;
            alarms()->itemFromNum(0)->fillEngineAlarm(off);
            QCOMPARE(off.days, quint8(0));
            QCOMPARE(off.timeHr, quint8(7));
            QCOMPARE(off.showNum, quint16(8));
        }
    }

    void noImageOfAProjectWithoutShows()
    {
        page();
        // The shows are removed only after the page is built, so it is the save itself that has to
        // notice that none are left.
        ShowModel::Instance()->clear();
        page().handleSaveControllerImage();
        // The calls include file dialogs as well as message boxes, so zero means that the user was
        // not even asked for a folder.
        QCOMPARE(m_prompts->calls.size(), 0);
    }

    void buffersFitTheProjectBeforeRenderingOnly()
    {
        PowerSupplyPort* output = ControllerModel::Instance()->fakeController()->firstSupplyPort(0);
        // Fixtures patched and taken away again leave the buffer grown.
        MapWidget* map = ShowModel::mapWidget();
        QList<Fixture*> extra;
        for (int i = 0; i < 12; ++i) {
            FixtureLayer* layer = map->fixtureLayer();
            auto* fixture = new Fixture(layer, *layer, -1, "RectangularFixture", 0);
            fixture->setLocation(200 + 20 * i, 300);
            fixture->addNode(*new Node(*map, fixture, 0, 0, 0, 10, 10, Node::Rectangle));
            layer->addFixture(fixture);
            QVERIFY(ControllerModel::Instance()->insertFixture(fixture));
            extra << fixture;
        }
        const quint32 grown = output->bufferSize();
        // Confirms that the extra fixtures did enlarge the buffer. Without that, the later
        // comparisons with the grown size would prove nothing.
        QVERIFY(grown > 24);
        for (Fixture* fixture : extra)
            QVERIFY(ControllerModel::Instance()->removeFixture(fixture));
        QCOMPARE(output->bufferSize(), grown);

        // Copying with a connected player does not touch them.
        auto& player = *new ScriptedController;
        ControllerModel::Instance()->appendController(&player);
        ControllerModel::Instance()->setActiveController(player.uid());
        // The connection must be open, or copying would stop at the request to connect and the
        // unchanged buffer would say nothing about copying.
        QCOMPARE(player.openConnection(), 0);
        page();
        QVERIFY(QMetaObject::invokeMethod(filesMenu(), "copyAllRemote"));
        QCOMPARE(output->bufferSize(), grown);
        // Rendering fits them to the highest address in use first.
        QVERIFY(QMetaObject::invokeMethod(filesMenu(), "renderSelectedShows"));
        QCOMPARE(output->bufferSize(), quint32(24));
    }
};

// The generated moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
LP_TEST_MAIN(TestConfigurationShows)
#include "tst_configurationshows.moc"
