/*
 * Runs the palette editor as a real window, feeding it clicks, keys and colours and checking what
 * it hands back: the accepted or cancelled text, the project's swatches, undo steps, stored window
 * place and frames sent to a controller. Each test opens its editor with open(), which keeps it in
 * m_editor; a test of live output registers a controller before that. Fake timers and scripted
 * prompts, set up by init(), stand in for waiting and for menus. The libraries, undo manager,
 * controller model and settings are shared by the whole process, so the order in init() and
 * cleanup() matters.
 */
#include "support/colourcheck.h"
#include "support/faketimers.h"
#include "support/recordingcontroller.h"
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "colorlib/colorlistpicker2.h"
#include "colorlib/paletteeditor.h"
#include "colorlib/palettelibrary.h"
#include "colorlib/palettestablewidget.h"
#include "colorlib/projectswatchcommands.h"
#include "controllers/controllermodel.h"
#include "selection/effectselection.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolor/zqcolorlibraryitem.h"
#include "zqcolorpicker/colortreeandfilterwidget.h"
#include "zqcolorpicker/colorviewwidget.h"
#include "zqcolorpicker/zqcolorlibrarytreeview.h"
#include "zqcolorpicker/zqcolorpicker.h"
#include "zqcolorpicker/zqcolorpickerbuttonswidget.h"
#include "zqcolorpicker/zqcolorpickerwidget.h"
#include "zqcommon/apppaths.h"
#include "zqwidgets/filterbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QContextMenuEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QTest>

using ZqColorPickerLib::ColorViewWidget;

namespace {

ZqColorLibrary* lib() { return ZqColorLibrary::Instance(); }
const QString kUserList = QStringLiteral("Test Reds");

// A controller whose link comes up (or not) while the editor switches live
// play on, and which tries to close the editor meanwhile, as events that
// run during a slow connection could.
class SwitchingController : public RecordingController
{
    Q_OBJECT
public:
    // One output, with live play off at first, so ticking the editor's box has to go through the
    // connection check and setLivePlayEnabled().
    SwitchingController() : RecordingController(1) { live = false; }
    // Runs in the middle of the editor's switching, which makes it the place to try closing it, by
    // close() and by Escape. stayedOpen is combined with its old value, so one failed attempt
    // keeps it false whatever later calls find. Without an editor the method just counts and
    // answers.
    bool isConnected() override
    {
        ++asked;
        if (editor) {
            editor->close();
            QTest::keyClick(editor, Qt::Key_Escape);
            stayedOpen = stayedOpen && editor->isVisible() && !editor->buttonBox()->isEnabled();
        }
        return connected;
    }
    bool setLivePlayEnabled(bool on) override
    {
        live = on;
        return true;
    }

    // Not owned. Tests set it after open(), so calls made while the editor is being built do not
    // try to close it.
    PaletteEditor* editor = nullptr;
    bool connected = true;
    bool stayedOpen = true;
    int asked = 0;
};

} // namespace

// The palette editor window: how an edit ends, the texts it gives in both
// modes, its keys and window place, and live play to the lighting.
class TestPaletteEditor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formFollowsTheMode();
    void outcome_data();
    void outcome();
    void closingIsRefusedWhileLivePlaySwitches();
    void livePlayThatCannotConnectIsCleared();

    void singleColourWorkingText_data();
    void singleColourWorkingText();
    void changedOpacityKeepsOneValue();
    void adjustedUids_data();
    void adjustedUids();
    void paletteModeAcceptsTheStripWithExposableUids();
    // With the project's swatches edited in undo steps, the copies OK makes
    // of colours of another list are part of the step the owner records
    // for them, and go again when the owner records none.
    void copiesOnOkGoWithTheOwnersStep_data();
    void copiesOnOkGoWithTheOwnersStep();
    void colourCountLimits();
    void paletteChosenInTheTableFillsTheStrip();
    void comparisonOnlyChangesTheLiveOutput();
    void favouritesButtonIsOneStep();

    void returnInTextFieldsKeepsTheEditor_data();
    void returnInTextFieldsKeepsTheEditor();
    void shiftTabFromThePickerReachesCancel();
    void windowPlacement();

    void liveChangesAreThrottled();
    void liveWaitsWhileTheShowSimulates();
    void directLiveBuffersRepeatTheColour();
    void colourNamesFitTheSidePanel();
    void pickedSwatchIsNotKeptForAnotherColour();
    void renamedPaletteShowsItsNameBesideItsCells();

private:
    PaletteEditor* open(bool singleColor, const QString& text);
    RecordingController* liveController(int outputs);
    void click(QDialogButtonBox::StandardButton which)
    {
        QTest::mouseClick(m_editor->buttonBox()->button(which), Qt::LeftButton);
    }
    // Clicks a colour of a library list in the editor's colour tree.
    void pickFromTree(const QString& list, int row);
    // The latest live frame's first three bytes of its first port.
    QByteArray lastLiveRgb() const { return m_live->frames.last().first().left(3); }

    // Stands for the program's folder; the directory is deleted together with the test object.
    QTemporaryDir m_bundle;
    std::unique_ptr<FakeTimers> m_timers;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<PaletteEditor> m_editor;
    // Set by liveController() and null again after cleanup(). lastLiveRgb() needs it set and at
    // least one frame recorded.
    RecordingController* m_live = nullptr;
};

void TestPaletteEditor::initTestCase()
{
    // No preset colours beside the program.
    ZqCommonUtils::AppPaths::setApplicationDir(m_bundle.filePath(QStringLiteral("bin")));
}

// Empties the shared state first, so window places and undo steps of an earlier test cannot show
// up here. The fake timers are installed before a test can open its editor, so live play can be
// driven with advance().
void TestPaletteEditor::init()
{
    QSettings().clear();
    UndoManager::Instance()->clear();
    ControllerModel::Instance()->clear(true);
    m_timers = std::make_unique<FakeTimers>();
    m_timers->install();
    m_prompts = std::make_unique<ScriptedPrompts>();
}

// The editor goes first, while the controllers, prompts and timers it may use still exist. m_live
// is dropped before the model is cleared, so it cannot dangle. The colour library is not reset
// here, which is why several tests remove the colours they made.
void TestPaletteEditor::cleanup()
{
    m_editor.reset();
    m_live = nullptr;
    ControllerModel::Instance()->clear(true);
    m_prompts.reset();
    m_timers.reset();
    UndoManager::Instance()->clear();
    PaletteLibrary::Instance()->clear();
}

// The mode is set before the text, and the window is shown last. A second call in the same test
// builds the new editor before the assignment destroys the old one, so pointers from an earlier
// call are then invalid. Returns null if the window does not appear; callers wrap the call in
// QVERIFY.
PaletteEditor* TestPaletteEditor::open(bool singleColor, const QString& text)
{
    m_editor = std::make_unique<PaletteEditor>(singleColor, nullptr, true);
    m_editor->setForEffects(false);
    m_editor->setText(text);
    m_editor->show();
    if (!QTest::qWaitForWindowExposed(m_editor.get()))
        return nullptr;
    return m_editor.get();
}

// Registers a recording controller and makes it the active one. Tests call this before open(), so
// the editor finds it there from the start and the first colour is already recorded.
RecordingController* TestPaletteEditor::liveController(int outputs)
{
    m_live = new RecordingController(outputs);
    ControllerModel::Instance()->appendController(m_live);
    ControllerModel::Instance()->setActiveController(m_live->uid());
    return m_live;
}

// A row in a collapsed list has no visual rectangle and a row out of view cannot be hit, hence
// expand and scroll before the click. Callers pass the position in getColorUids() as the row, so
// that order has to match the rows of the model.
void TestPaletteEditor::pickFromTree(const QString& list, int row)
{
    ZqColorPickerLib::ZqColorLibraryTreeView* tree = m_editor->colorTree()->getTreeView();
    const QModelIndex listIndex = lib()->getIndexOfListId(list);
    tree->expand(listIndex);
    const QModelIndex colour = lib()->index(row, 0, listIndex);
    tree->scrollTo(colour);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(colour).center());
}

// ---------------------------------------------------------------- the window and its outcome

void TestPaletteEditor::formFollowsTheMode()
{
    const QString red = rgb8Text(255, 0, 0);
    QVERIFY(open(false, red + "|" + rgb8Text(0, 0, 255)));
    QCOMPARE(m_editor->objectName(), QStringLiteral("PaletteEditor"));
    QCOMPARE(m_editor->windowTitle(), QStringLiteral("Palette Editor"));
    QCOMPARE(m_editor->minimumSize(), QSize(825, 630));
    QVERIFY(m_editor->colorList()->isVisible());
    QCOMPARE(m_editor->colorList()->count(), 2);
    // With several colours the picker starts on the first one, here red.
    QCOMPARE(m_editor->colorPicker()->getColor().aName(), red);
    // The favourites show first; the tab buttons swap the side panel.
    QVERIFY(m_editor->colorTree()->isVisible());
    QVERIFY(!m_editor->palettesTable()->isVisible());
    QTest::mouseClick(m_editor->findChild<QToolButton*>(QStringLiteral("toolButtonPalettes")), Qt::LeftButton);
    QVERIFY(m_editor->palettesTable()->isVisible());
    QVERIFY(!m_editor->colorTree()->isVisible());
    QTest::mouseClick(m_editor->findChild<QToolButton*>(QStringLiteral("toolButtonFavColors")), Qt::LeftButton);
    QVERIFY(m_editor->colorTree()->isVisible());

    // Replaces the palette editor from above. With a single colour there is no strip and no choice
    // of side panel, so the favourites stay in view.
    QVERIFY(open(true, red));
    QVERIFY(!m_editor->colorList()->isVisible());
    QVERIFY(!m_editor->findChild<QToolButton*>(QStringLiteral("toolButtonPalettes"))->isVisible());
    QVERIFY(!m_editor->findChild<QToolButton*>(QStringLiteral("toolButtonFavColors"))->isVisible());
    QVERIFY(m_editor->colorTree()->isVisible());
    QCOMPARE(m_editor->text(), red);
    QCOMPARE(m_editor->toColor().aName(), red);

    // Embedded in another panel, the editor has neither buttons nor live play.
    m_editor->hideOKCancelButtons();
    QVERIFY(!m_editor->buttonBox()->isVisible());
    QVERIFY(!m_editor->livePlayCheckBox()->isVisible());
    QVERIFY(m_editor->colorPicker()->isVisible());
}

// Two flags describe each way out. An OK that changed nothing counts as cancelled, and closing the
// window is the one way here that reports neither button.
void TestPaletteEditor::outcome_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("hitOkOrCancel");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("OK after a change") << "ok changed" << true << false;
    QTest::newRow("OK without a change") << "ok" << true << true;
    QTest::newRow("Cancel") << "cancel" << true << true;
    QTest::newRow("Escape") << "escape" << true << true;
    QTest::newRow("Return without a change") << "return" << true << true;
    QTest::newRow("window closed") << "close" << false << true;
}

void TestPaletteEditor::outcome()
{
    QFETCH(QString, how);
    QFETCH(bool, hitOkOrCancel);
    QFETCH(bool, cancelled);
    const QString text = rgb8Text(255, 0, 0) + "|" + rgb8Text(0, 255, 0);
    QVERIFY(open(false, text));
    // Key presses depend on focus, which needs the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    QSignalSpy accepted(m_editor.get(), &PaletteEditor::accepted);
    QSignalSpy canceled(m_editor.get(), &PaletteEditor::canceled);

    if (how == QLatin1String("ok changed")) {
        m_editor->colorPicker()->setColor(ZqColor::fromRgb8(0, 0, 255), QString());
        click(QDialogButtonBox::Ok);
    } else if (how == QLatin1String("ok")) {
        click(QDialogButtonBox::Ok);
    } else if (how == QLatin1String("cancel")) {
        click(QDialogButtonBox::Cancel);
    } else if (how == QLatin1String("escape") || how == QLatin1String("return")) {
        m_editor->colorPicker()->setFocus();
        // The key goes to the picker, not to the window, so this also checks that the picker lets
        // Escape and Return through to the editor.
        QTest::keyClick(m_editor->colorPicker(), how == QLatin1String("escape") ? Qt::Key_Escape : Qt::Key_Return);
    } else {
        m_editor->close();
    }

    QVERIFY(!m_editor->isVisible());
    QCOMPARE(m_editor->userHitOkOrCancel(), hitOkOrCancel);
    QCOMPARE(m_editor->userCanceled(), cancelled);
    if (cancelled) {
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(canceled.count(), 1);
        // Cancelling hands the original text back as the signal's argument, and the editor itself
        // returns to it.
        QCOMPARE(canceled.at(0).at(0).toString(), text);
        QCOMPARE(m_editor->text(), text);
    } else {
        QCOMPARE(canceled.count(), 0);
        QCOMPARE(accepted.count(), 1);
        const QString edited = rgb8Text(0, 0, 255) + "|" + rgb8Text(0, 255, 0);
        // The accepted text is the second argument, hence index 1. Only the first colour has
        // become blue, as the picker edits the strip's current item.
        QCOMPARE(accepted.at(0).at(1).toString(), edited);
        QCOMPARE(m_editor->text(), edited);
    }
    // The close let every owner go.
    QVERIFY(!QObject::disconnect(m_editor.get(), &PaletteEditor::canceled, nullptr, nullptr));
}

void TestPaletteEditor::closingIsRefusedWhileLivePlaySwitches()
{
    auto* controller = new SwitchingController;
    ControllerModel::Instance()->appendController(controller);
    ControllerModel::Instance()->setActiveController(controller->uid());
    QVERIFY(open(true, rgb8Text(255, 0, 0)));
    controller->editor = m_editor.get();

    // The click runs into isConnected() before it returns, so the attempts to close the editor
    // have already been made by the next line.
    QTest::mouseClick(m_editor->livePlayCheckBox(), Qt::LeftButton);
    // stayedOpen starts out true, so without this check the test would pass even if the controller
    // had not been asked at all.
    QVERIFY(controller->asked >= 1);
    QVERIFY(controller->stayedOpen);
    QVERIFY(m_editor->isVisible());
    // The refusal lasts only as long as the switching: afterwards closing is allowed and the
    // buttons work again.
    QVERIFY(m_editor->isClosingAllowed());
    QVERIFY(m_editor->buttonBox()->isEnabled());
    QVERIFY(controller->live);
    QVERIFY(m_editor->livePlayOn());
    QVERIFY(!m_editor->userHitOkOrCancel());
    // The editor is destroyed in cleanup() before the controller model is cleared, so the
    // controller must not keep a pointer to it.
    controller->editor = nullptr;
}

void TestPaletteEditor::livePlayThatCannotConnectIsCleared()
{
    auto* controller = new SwitchingController;
    // Set before the click, so the link stays down throughout. The editor then has to take back
    // its own tick and leave the controller's live play off.
    controller->connected = false;
    ControllerModel::Instance()->appendController(controller);
    ControllerModel::Instance()->setActiveController(controller->uid());
    QVERIFY(open(true, rgb8Text(255, 0, 0)));

    QTest::mouseClick(m_editor->livePlayCheckBox(), Qt::LeftButton);
    QVERIFY(!m_editor->livePlayCheckBox()->isChecked());
    QVERIFY(!m_editor->livePlayOn());
    QVERIFY(!controller->live);
    QVERIFY(m_editor->isClosingAllowed());
    QVERIFY(m_prompts->calls.isEmpty()); // quietly
}

// ---------------------------------------------------------------- texts

void TestPaletteEditor::singleColourWorkingText_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("copied");
    QTest::newRow("project swatch") << ZqColorLibrary::kProjectSwatches << false;
    QTest::newRow("user list colour") << kUserList << true;
    QTest::newRow("colour without uid") << QString() << false;
}

void TestPaletteEditor::singleColourWorkingText()
{
    QFETCH(QString, source);
    QFETCH(bool, copied);
    const ZqColor orange = ZqColor::fromRgb8(255, 128, 0);
    QString uid;
    // Without a source the uid stays empty, so the expected texts below shrink to the plain value
    // without a separate case.
    if (!source.isEmpty()) {
        lib()->createColorList(kUserList, true);
        uid = lib()->createColor(orange, QString(), source, QString(), QString());
    }
    QVERIFY(open(true, rgb8Text(255, 0, 0)));
    QSignalSpy changed(m_editor.get(), &PaletteEditor::colorChanged);
    QSignalSpy accepted(m_editor.get(), &PaletteEditor::accepted);
    if (source.isEmpty())
        m_editor->colorPicker()->setColor(orange, QString());
    else
        pickFromTree(source, lib()->getColorUids(source).indexOf(uid));

    // A working text is the uid followed directly by the value, with no separator.
    // UidAndValueToUid() and UidAndValueToValue() take the two apart again further down.
    const QString expected = uid + orange.aName();
    QCOMPARE(m_editor->workingText(), expected);
    QCOMPARE(changed.last().at(0).toString(), expected);

    // Taken before OK, to tell a copy made by accepting from swatches that were already there.
    const QStringList projectBefore = lib()->getColorUids(ZqColorLibrary::kProjectSwatches);
    click(QDialogButtonBox::Ok);
    QCOMPARE(accepted.count(), 1);
    const QString result = accepted.at(0).at(1).toString();
    QCOMPARE(ZqColorLibrary::UidAndValueToValue(result), orange.aName());
    const QString resultUid = ZqColorLibrary::UidAndValueToUid(result);
    if (copied) {
        // A colour of another list is first copied into the project.
        QVERIFY(resultUid != uid);
        QVERIFY(!projectBefore.contains(resultUid));
        QVERIFY(lib()->getColorUids(ZqColorLibrary::kProjectSwatches).contains(resultUid));
    } else {
        QCOMPARE(resultUid, uid);
    }
    lib()->remove(uid);
}

// The picker hands back what the editor loaded into it with each later
// change: a value loaded as such stays one value, not two run together.
void TestPaletteEditor::changedOpacityKeepsOneValue()
{
    QVERIFY(open(true, rgb8Text(255, 0, 0)));
    auto* opacity = m_editor->colorPicker()->findChild<QSpinBox*>(QStringLiteral("opacitySpinBox"));
    QVERIFY(opacity);
    // Setting the spin box makes the picker report a change of its own, which is the route on
    // which a doubled value would appear.
    opacity->setValue(128);
    ZqColor expected = ZqColor::fromRgb8(255, 0, 0);
    expected.setAlpha8(128);
    QCOMPARE(m_editor->workingText(), expected.aName());
    // Reading the working text back has to give the same colour, which a text of two values run
    // together would not.
    QCOMPARE(lib()->get(m_editor->workingText()).aName(), expected.aName());
}

void TestPaletteEditor::adjustedUids_data()
{
    const QString red = rgb8Text(255, 0, 0);
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain value") << red << red;
    QTest::newRow("empty") << QString() << QString();
    // A uid the library does not know is dropped. What follows it is kept, so this gives plain
    // red, while the bare uid in the next row leaves an empty text.
    QTest::newRow("unknown uid with value") << "{no-such-colour}" + red << red;
    QTest::newRow("bare unknown uid") << "{no-such-colour}" << QString();
}

void TestPaletteEditor::adjustedUids()
{
    QFETCH(QString, reference);
    QFETCH(QString, expected);
    QCOMPARE(PaletteEditor::textWithAdjustedUid(reference), expected);
}

void TestPaletteEditor::paletteModeAcceptsTheStripWithExposableUids()
{
    lib()->createColorList(kUserList, true);
    const QString user = lib()->createColor(ZqColor::fromRgb8(200, 0, 0), QString(), kUserList, QString(), QString());
    const QString project = lib()->createColor(ZqColor::fromRgb8(0, 200, 0), QString(),
                                               ZqColorLibrary::kProjectSwatches, QString(), QString());
    const QString plain = rgb8Text(0, 0, 255);
    // Joined, this is the user uid, blue, an empty item and the project uid, with two separators
    // side by side around the gap. The empty item has to survive, or the colours after it would
    // move up.
    const QString text = QStringList{user, plain, QString(), project}.join('|');
    // Opened with a different text, so that the setText() below is a change and OK accepts instead
    // of cancelling.
    QVERIFY(open(false, rgb8Text(1, 2, 3) + "|" + plain));
    QSignalSpy accepted(m_editor.get(), &PaletteEditor::accepted);
    // The owner's text arrives as a palette chosen in the table would.
    m_editor->colorList()->setText(text);
    click(QDialogButtonBox::Ok);
    QCOMPARE(accepted.count(), 1);
    const QStringList parts = accepted.at(0).at(1).toString().split('|');
    QCOMPARE(parts.size(), 4);
    // The colour of the user list comes back under a new uid, one that belongs to the project's
    // swatches. The other three items are passed on as they were.
    QVERIFY(parts.at(0) != user);
    QVERIFY(lib()->getColorUids(ZqColorLibrary::kProjectSwatches).contains(parts.at(0)));
    QCOMPARE(parts.mid(1), QStringList({plain, QString(), project}));
    // The second conversion of the same text has to find the copy that OK made. A fresh copy would
    // carry another uid and the texts would differ.
    QCOMPARE(PaletteEditor::colorlistWithAdjustedUids(text), accepted.at(0).at(1).toString());
    // The project copy was made from this colour, but the source is the test's own and is taken
    // out of the user list again.
    lib()->remove(user);
}

void TestPaletteEditor::copiesOnOkGoWithTheOwnersStep_data()
{
    QTest::addColumn<bool>("singleColor");
    QTest::addColumn<bool>("recorded"); // the owner records the accepted text
    QTest::newRow("one colour, recorded") << true << true;
    QTest::newRow("one colour, recorded by none") << true << false;
    QTest::newRow("a palette of two, recorded") << false << true;
    QTest::newRow("a palette of two, recorded by none") << false << false;
}

void TestPaletteEditor::copiesOnOkGoWithTheOwnersStep()
{
    QFETCH(bool, singleColor);
    QFETCH(bool, recorded);
    // From here on edits of the project's swatches run through undo steps. The guard takes the
    // editor out again even when a failed check returns early, so later tests do not inherit it.
    ProjectSwatchCommands::install();
    const auto uninstall = qScopeGuard([] { lib()->setProjectSwatchEditor(nullptr); });
    // No copy made earlier to reuse.
    lib()->clear(ZqColorLibrary::kProjectSwatches);
    lib()->createColorList(kUserList, true);
    const QString red = lib()->createColor(ZqColor::fromRgb8(200, 0, 0), QString(), kUserList, QString(), QString());
    const QString rose = lib()->createColor(ZqColor::fromRgb8(255, 0, 128), QString(), kUserList, QString(), QString());
    const auto removeSources = qScopeGuard([&] {
        lib()->remove(red);
        lib()->remove(rose);
    });
    // Copies are appended, so after OK everything past this length is new.
    const QStringList before = lib()->getColorUids(ZqColorLibrary::kProjectSwatches);
    UndoManager* undo = UndoManager::Instance();
    // The palette the owner will overwrite; its old colours equal the text that the two-colour
    // editor opens with.
    const QString palette = PaletteLibrary::Instance()->createPalette({rgb8Text(1, 2, 3), rgb8Text(4, 5, 6)});

    QVERIFY(open(singleColor, rgb8Text(1, 2, 3) + (singleColor ? QString() : "|" + rgb8Text(4, 5, 6))));
    if (singleColor)
        pickFromTree(kUserList, lib()->getColorUids(kUserList).indexOf(red));
    else
        m_editor->colorList()->setText(red + lib()->get(red).aName() + "|" + rose + lib()->get(rose).aName());
    if (recorded) {
        // Runs while OK is still emitting accepted. The command executed here is what the copies
        // join, which is why one undo step later covers the palette and the new swatches together.
        connect(m_editor.get(), &PaletteEditor::accepted, this, [palette](const QString&, const QString& text) {
            PaletteLibrary::Instance()->createSetPaletteCommand(nullptr, palette, text.split('|'))->execute();
        });
    }
    click(QDialogButtonBox::Ok);
    QVERIFY(!m_editor->userCanceled());
    const QStringList copies = lib()->getColorUids(ZqColorLibrary::kProjectSwatches).mid(before.size());
    // With no owner's step to belong to, the copies must be gone again after OK and the undo list
    // must be empty.
    if (!recorded) {
        QCOMPARE(lib()->getColorUids(ZqColorLibrary::kProjectSwatches), before);
        QCOMPARE(undo->undoCount(), 0);
        return;
    }
    QCOMPARE(copies.size(), singleColor ? 1 : 2);
    QCOMPARE(undo->undoCount(), 1);
    QCOMPARE(undo->lastCommand()->description(), QStringLiteral("Modify Palette"));
    const QStringList stored = PaletteLibrary::Instance()->get(palette);
    // The stored palette refers to the copies, in the order of the colours in the strip.
    for (int i = 0; i < copies.size(); ++i)
        QCOMPARE(ZqColorLibrary::UidAndValueToUid(stored.at(i)), copies.at(i));
    undo->undo();
    QCOMPARE(lib()->getColorUids(ZqColorLibrary::kProjectSwatches), before);
    undo->redo();
    // Redo has to bring the copies back under their old uids. The palette stores uids, so new ones
    // would leave its items pointing at nothing.
    QCOMPARE(lib()->getColorUids(ZqColorLibrary::kProjectSwatches), before + copies);
    QCOMPARE(PaletteLibrary::Instance()->get(palette), stored);
    // Leaves the project's swatches as they were before the editor opened.
    undo->undo();
}

void TestPaletteEditor::colourCountLimits()
{
    QVERIFY(open(false, rgb8Text(255, 0, 0) + "|" + rgb8Text(0, 255, 0)));
    QCOMPARE(m_editor->colorList()->minColors(), 2);
    QCOMPARE(m_editor->colorList()->maxColors(), 6);

    // For an effect the editable effect sets them.
    ShowTestBed bed;
    // The limits come from the selection's editable effect, so the test needs an active show with
    // a group, an effect placed in it and a selection that holds that effect.
    Show* show = bed.show();
    ShowModel::Instance()->setActiveShow(show);
    QVERIFY(show->prependShowGroup(bed.group("G")->uid()));
    TestEffect* effect = ShowTestBed::place(show, 0, 0, 100);
    effect->setMinColors(3);
    effect->setMaxColors(4);
    EffectSelection selection(nullptr);
    selection.setShow(show);
    QVERIFY(selection.removeAllAndAddEffects({effect}, QStringLiteral("Select")));
    // Checks the setup itself: if another effect were the editable one, limits of 3 and 4 could
    // not be expected.
    QCOMPARE(selection.editableEffect(), effect);
    // Same order as in open(), the mode before the text. Three colours lie within the new bounds
    // of 3 to 4.
    m_editor->setForEffects(true);
    m_editor->setText(rgb8Text(1, 1, 1) + "|" + rgb8Text(2, 2, 2) + "|" + rgb8Text(3, 3, 3));
    QCOMPARE(m_editor->colorList()->minColors(), 3);
    QCOMPARE(m_editor->colorList()->maxColors(), 4);
    // The show and the selection are local and end with this function, before cleanup() runs, so
    // the editor has to go now.
    m_editor.reset();
}

void TestPaletteEditor::paletteChosenInTheTableFillsTheStrip()
{
    const QStringList colours = {rgb8Text(10, 20, 30), rgb8Text(40, 50, 60), rgb8Text(70, 80, 90)};
    PaletteLibrary::Instance()->createPalette({rgb8Text(1, 1, 1)}); // too few for the strip
    PaletteLibrary::Instance()->createPalette(colours);
    QVERIFY(open(false, rgb8Text(255, 0, 0) + "|" + rgb8Text(0, 255, 0)));
    QSignalSpy colours2(m_editor.get(), &PaletteEditor::colorsChanged);
    QTest::mouseClick(m_editor->findChild<QToolButton*>(QStringLiteral("toolButtonPalettes")), Qt::LeftButton);
    PalettesTableWidget* table = m_editor->palettesTable();
    // Row 0 holds the palette of one colour. The strip takes at least two, so the click changes
    // nothing; row 1 has three and is taken over.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
    QCOMPARE(m_editor->colorList()->count(), 2);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(1, 0)).center());
    QCOMPARE(m_editor->colorList()->text(), colours.join('|'));
    QVERIFY(!colours2.isEmpty());
    QCOMPARE(colours2.last().at(0).toString(), colours.join('|'));
    // Taking over a palette also restarts the edit at its first colour, which the picker then
    // shows.
    QCOMPARE(m_editor->colorPicker()->getColor().aName(), colours.first());

    // selectPaletteInTable marks a row without choosing it.
    const QString uid = table->model()->index(1, 0).data().toString();
    m_editor->selectPaletteInTable(uid);
    // value(0) gives an invalid index when nothing is selected, so a missing selection fails the
    // comparison instead of reading past the end.
    QCOMPARE(table->selectionModel()->selectedIndexes().value(0).data().toString(), uid);
    QCOMPARE(m_editor->colorList()->text(), colours.join('|'));
}

void TestPaletteEditor::comparisonOnlyChangesTheLiveOutput()
{
    liveController(1)->live = true;
    QVERIFY(open(true, rgb8Text(255, 0, 0)));
    ZqColorPickerLib::ZqColorPickerWidget* surface = m_editor->colorPicker()->pickerWidget();
    // Moves the selection from the main field to a comparison field, so the colour set below lands
    // there and not in the edited colour.
    surface->findChild<ColorViewWidget*>(QStringLiteral("mainColorView"))->setSelected(false);
    surface->findChild<ColorViewWidget*>(QStringLiteral("colorComparison1"))->setSelected(true);
    QSignalSpy changed(m_editor.get(), &PaletteEditor::colorChanged);
    // Counted after the editor opened and the fields were switched, so the check below sees the
    // frame of the comparison colour alone.
    const int sent = m_live->frames.size();

    m_editor->colorPicker()->setColor(ZqColor::fromRgb8(0, 0, 255), QString());
    QCOMPARE(changed.count(), 0);
    // The two results part here: the text keeps red, while the lighting shows blue.
    QCOMPARE(m_editor->workingText(), rgb8Text(255, 0, 0));
    QCOMPARE(m_live->frames.size(), sent + 1);
    QCOMPARE(lastLiveRgb(), QByteArray::fromHex("0000ff"));
    click(QDialogButtonBox::Ok);
    QVERIFY(m_editor->userCanceled()); // nothing was edited
}

void TestPaletteEditor::favouritesButtonIsOneStep()
{
    const ZqColor teal = ZqColor::fromRgb8(0, 128, 128);
    QVERIFY(open(true, teal.aName()));
    // The check is made against this list and not against a fixed count, since swatches of earlier
    // tests may still be in the library.
    const QStringList before = lib()->getColorUids(ZqColorLibrary::kProjectSwatches);
    auto* button = m_editor->pickerButtons()->findChild<QToolButton*>(QStringLiteral("addToFavoritesButton"));
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    const QStringList after = lib()->getColorUids(ZqColorLibrary::kProjectSwatches);
    QCOMPARE(after.size(), before.size() + 1);
    QCOMPARE(lib()->get(after.last()).aName(), teal.aName());
    // init() cleared the undo list, so a count of one means that adding the swatch took a single
    // step.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Add Color to Favorites"));
    UndoManager::Instance()->undo();
    QCOMPARE(lib()->getColorUids(ZqColorLibrary::kProjectSwatches), before);
}

// ---------------------------------------------------------------- keys and windows

void TestPaletteEditor::returnInTextFieldsKeepsTheEditor_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("spin box") << "spin box";
    QTest::newRow("line edit") << "line edit";
    QTest::newRow("combo box") << "combo box";
}

void TestPaletteEditor::returnInTextFieldsKeepsTheEditor()
{
    QFETCH(QString, field);
    QVERIFY(open(true, rgb8Text(255, 0, 0)));
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    // Stays null if a field cannot be found, which the QVERIFY below turns into a failure before
    // the pointer is used.
    QWidget* target = nullptr;
    if (field == QLatin1String("spin box"))
        target = m_editor->colorPicker()->findChild<QSpinBox*>(QStringLiteral("opacitySpinBox"));
    else if (field == QLatin1String("line edit"))
        target = m_editor->colorTree()->getFilterBox();
    else {
        // The channel panel's profile choice.
        m_editor->colorPicker()->setNChannnelPickerDisplayed(true);
        // The picker may hold combo boxes of panels that are not displayed. The channel panel was
        // switched on just above, so its box is among the visible ones; with several visible, the
        // last one found is used.
        for (QComboBox* box : m_editor->colorPicker()->findChildren<QComboBox*>())
            if (box->isVisible())
                target = box;
    }
    QVERIFY(target);
    target->setFocus();
    // If the field had refused the focus, the key below would not test what a user typing there
    // meets.
    QCOMPARE(QApplication::focusWidget(), target);
    QSignalSpy canceled(m_editor.get(), &PaletteEditor::canceled);
    // In a dialog Return commonly triggers the default button. Here it has to end the typing in
    // the field and leave the editor open.
    QTest::keyClick(target, Qt::Key_Return);
    QVERIFY(m_editor->isVisible());
    QCOMPARE(canceled.count(), 0);
    QVERIFY(!m_editor->userHitOkOrCancel());
}

void TestPaletteEditor::shiftTabFromThePickerReachesCancel()
{
    QVERIFY(open(false, rgb8Text(255, 0, 0) + "|" + rgb8Text(0, 255, 0)));
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    m_editor->colorPicker()->setFocus();
    QVERIFY(m_editor->colorPicker()->hasFocus());
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier. Going back from the picker has
    // to wrap round to the end of the tab order, the Cancel button.
    QTest::keyClick(m_editor->colorPicker(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), m_editor->buttonBox()->button(QDialogButtonBox::Cancel));
}

void TestPaletteEditor::windowPlacement()
{
    QWidget window;
    // init() cleared the settings, so nothing is stored yet and the defaults apply.
    PaletteEditor::restoreSize(&window);
    // Until the user sizes it, as large as its form.
    QCOMPARE(window.size(), QSize(1070, 630));
    QCOMPARE(window.pos(), QPoint(100, 100));

    // A position on a screen that is gone is ignored.
    QSettings().setValue(PaletteEditor::kPosKey, QPoint(30000, 30000));
    QSettings().setValue(PaletteEditor::kSizeKey, QSize(420, 300));
    // A known position other than the default shows that the bad one is skipped, not replaced. The
    // size stored next to it is still used.
    window.move(20, 30);
    PaletteEditor::restoreSize(&window);
    QCOMPARE(window.pos(), QPoint(20, 30));
    QCOMPARE(window.size(), QSize(420, 300));

    // What the editor leaves is what the next one takes.
    QVERIFY(open(true, rgb8Text(255, 0, 0)));
    m_editor->move(60, 40);
    // Closing is what writes the position, size and splitter state, so the comparisons with the
    // settings come after it.
    m_editor->close();
    QCOMPARE(QSettings().value(PaletteEditor::kPosKey).toPoint(), m_editor->pos());
    QCOMPARE(QSettings().value(PaletteEditor::kSizeKey).toSize(), m_editor->size());
    QVERIFY(!QSettings().value(PaletteEditor::kSplitterKey).toByteArray().isEmpty());
    PaletteEditor::restoreSize(&window);
    QCOMPARE(window.pos(), m_editor->pos());
}

// ---------------------------------------------------------------- live play

void TestPaletteEditor::liveChangesAreThrottled()
{
    liveController(1);
    QVERIFY(open(true, rgb8Text(255, 0, 0)));
    QVERIFY(m_editor->livePlayCheckBox()->isChecked());
    // Opening already sends one frame, so the lighting shows the starting colour before the first
    // change.
    QCOMPARE(m_live->frames.size(), 1); // the colour the edit began with
    QCOMPARE(lastLiveRgb(), QByteArray::fromHex("ff0000"));
    // Lets the interval started by that first frame run out. Otherwise the first change below
    // would be held back as well.
    m_timers->advance(PaletteEditor::kLiveIntervalMs);
    const int sent = m_live->frames.size();

    // Three changes within one interval: green goes out at once, blue is overtaken while waiting,
    // and 9, 9, 9 is sent when the interval ends. That makes two frames, not three.
    for (const ZqColor& c : {ZqColor::fromRgb8(0, 255, 0), ZqColor::fromRgb8(0, 0, 255), ZqColor::fromRgb8(9, 9, 9)})
        m_editor->colorPicker()->setColor(c, QString());
    QCOMPARE(m_live->frames.size(), sent + 1);
    QCOMPARE(lastLiveRgb(), QByteArray::fromHex("00ff00"));
    m_timers->advance(PaletteEditor::kLiveIntervalMs);
    QCOMPARE(m_live->frames.size(), sent + 2);
    QCOMPARE(lastLiveRgb(), QByteArray::fromHex("090909"));
    // A further interval without a change sends nothing, so the throttle does not repeat the last
    // colour.
    m_timers->advance(PaletteEditor::kLiveIntervalMs);
    QCOMPARE(m_live->frames.size(), sent + 2);

    // Live play off: nothing goes out.
    QTest::mouseClick(m_editor->livePlayCheckBox(), Qt::LeftButton);
    QVERIFY(!m_editor->livePlayOn());
    m_editor->colorPicker()->setColor(ZqColor::fromRgb8(1, 2, 3), QString());
    // Three intervals, to show that the change is dropped and not merely delayed.
    m_timers->advance(PaletteEditor::kLiveIntervalMs * 3);
    QCOMPARE(m_live->frames.size(), sent + 2);
}

void TestPaletteEditor::liveWaitsWhileTheShowSimulates()
{
    ShowTestBed bed;
    ShowModel::Instance()->setActiveShow(bed.show());
    liveController(1);
    QVERIFY(open(true, rgb8Text(255, 0, 0)));
    // The frame sent on opening and its interval are over before the count is taken.
    m_timers->advance(PaletteEditor::kLiveIntervalMs);
    const int sent = m_live->frames.size();

    bed.show()->setSimulating(true);
    m_editor->colorPicker()->setColor(ZqColor::fromRgb8(0, 255, 0), QString());
    m_editor->colorPicker()->setColor(ZqColor::fromRgb8(0, 0, 255), QString());
    // Four intervals pass without a frame. The colours are held, not queued: after the simulation
    // one frame goes out, with blue, the later of the two.
    m_timers->advance(PaletteEditor::kLiveIntervalMs * 4);
    QCOMPARE(m_live->frames.size(), sent);

    bed.show()->setSimulating(false);
    m_timers->advance(PaletteEditor::kLiveIntervalMs);
    QCOMPARE(m_live->frames.size(), sent + 1);
    QCOMPARE(lastLiveRgb(), QByteArray::fromHex("0000ff"));
    // The show belongs to the local test bed, so the editor is destroyed before it goes out of
    // scope.
    m_editor.reset();
}

void TestPaletteEditor::directLiveBuffersRepeatTheColour()
{
    liveController(3);
    QVERIFY(open(true, rgb8Text(10, 200, 30)));
    const QList<QByteArray> frame = m_live->frames.last();
    QCOMPARE(frame.size(), 3);
    // 10, 200, 30 is 0a c8 1e in hex. Repeated 170 times it fills 510 bytes, and two zero bytes
    // complete 512, as a further whole colour would not fit. The three ports carry the same
    // buffer.
    QByteArray expected;
    for (int i = 0; i < 170; ++i)
        expected += QByteArray::fromHex("0ac81e");
    expected += QByteArray(2, 0);
    for (const QByteArray& port : frame)
        QCOMPARE(port, expected);
}

// The colour list of the popup as it first opens shows every name whole,
// lists and colours, next to the whole picker.
void TestPaletteEditor::colourNamesFitTheSidePanel()
{
    const QString longName = QStringLiteral("Warm white of the north stage truss, second bar");
    lib()->createColorWithName(ZqColor(QColor(250, 240, 220)), longName,
                               QStringLiteral("{00000000-0000-4000-8000-0000000000a1}"),
                               ZqColorLibrary::kProjectSwatches, QString());
    QVERIFY(open(false, rgb8Text(255, 0, 0) + "|" + rgb8Text(0, 255, 0)));
    // The settings are empty, so this gives the default size of a first opening, 1070 by 630, on
    // which the widths below depend.
    PaletteEditor::restoreSize(m_editor.get());
    ZqColorPickerLib::ZqColorLibraryTreeView* tree = m_editor->colorTree()->getTreeView();
    const QModelIndex root = lib()->rootIndex();
    // The layout settles through events after the resize, so the check is retried until the picker
    // has its width.
    QTRY_VERIFY(m_editor->colorPicker()->width() >= 610);
    // Every list opened as the user opens it, with a click.
    for (int row = 0; row < lib()->rowCount(root); ++row) {
        const QModelIndex list = lib()->index(row, 0, root);
        // A click on a list that is already open would close it again, and an empty one has
        // nothing to show.
        if (tree->isRowHidden(row, root) || tree->isExpanded(list) || !lib()->rowCount(list))
            continue;
        tree->scrollTo(list);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(list).center());
        QVERIFY(tree->isExpanded(list));
    }
    int checked = 0;
    // A second pass, once the lists are open, because opening one moves the rows below it. The
    // texts are measured in the final layout.
    for (int row = 0; row < lib()->rowCount(root); ++row) {
        const QModelIndex list = lib()->index(row, 0, root);
        if (tree->isRowHidden(row, root))
            continue;
        for (int c = 0; c < lib()->rowCount(list); ++c) {
            const QModelIndex colour = lib()->index(c, 0, list);
            const QString name = colour.data(Qt::DisplayRole).toString();
            if (tree->isRowHidden(c, list) || name.isEmpty())
                continue;
            tree->scrollTo(colour);
            const QRect rect = tree->visualRect(colour);
            // The rectangle has to be as wide as the delegate asks for and, by the next check, lie
            // wholly inside the viewport. Either alone would let a name be cut off.
            QVERIFY2(rect.width() >= tree->sizeHintForIndex(colour).width(), qPrintable(name));
            QVERIFY2(rect.left() >= 0 && rect.right() < tree->viewport()->width(), qPrintable(name));
            ++checked;
        }
    }
    QVERIFY(checked >= 11); // the default whites and the long name among them
    // Takes the long name out again, since cleanup() does not touch the colour library.
    lib()->clear(ZqColorLibrary::kProjectSwatches);
}

// A swatch picked in the colour list stays highlighted only while it is the
// colour being edited: neither the next edit nor another colour keeps it.
void TestPaletteEditor::pickedSwatchIsNotKeptForAnotherColour()
{
    QVERIFY(open(false, rgb8Text(255, 0, 0) + "|" + rgb8Text(0, 255, 0)));
    ZqColorPickerLib::ZqColorLibraryTreeView* tree = m_editor->colorTree()->getTreeView();
    // Found by its position under the root, so the test depends on the order of the lists. The
    // next line makes sure that it has the rows 12 and 14 picked below.
    const QModelIndex defaults = lib()->index(2, 0, lib()->rootIndex());
    QVERIFY(lib()->rowCount(defaults) > 14);
    const auto picked = [tree]() {
        QStringList uids;
        for (const QModelIndex& index : tree->selectionModel()->selectedIndexes()) {
            // A selected row may give one index per column; taking column 0 alone yields one uid
            // per row.
            if (index.column() == 0)
                uids << index.data(ZqColorLibraryItem::UidRole).toString();
        }
        return uids;
    };
    // Clicks as a user would and returns the uid of the row, for comparison with picked().
    const auto pick = [&](int row) {
        const QModelIndex colour = lib()->index(row, 0, defaults);
        tree->expand(defaults);
        tree->scrollTo(colour);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(colour).center());
        return colour.data(ZqColorLibraryItem::UidRole).toString();
    };

    const QString first = pick(12);
    QCOMPARE(picked(), QStringList{first});
    const QString second = pick(14);
    QCOMPARE(picked(), QStringList{second});
    // Tuned away on the picker: no swatch is that colour now.
    m_editor->colorPicker()->setColor(ZqColor::fromRgb8(1, 2, 3), QString());
    QVERIFY(picked().isEmpty());

    // Another edit in the same editor, as the shared popup is reused.
    pick(14);
    QCOMPARE(picked(), QStringList{second});
    // Cancel hides the editor but does not destroy it, so the new text meets the tree in the state
    // the last edit left.
    click(QDialogButtonBox::Cancel);
    m_editor->setText(rgb8Text(0, 0, 255) + "|" + rgb8Text(0, 255, 0));
    m_editor->show();
    QVERIFY(picked().isEmpty());
    // The current index has to go too. Clearing just the selection would leave the old row as the
    // one the keyboard starts from.
    QVERIFY(!tree->currentIndex().isValid());
}

// A palette renamed in the palettes list is measured again: its row shows
// the new name beside its colour cells, over none of them.
void TestPaletteEditor::renamedPaletteShowsItsNameBesideItsCells()
{
    const QStringList colours = {rgb8Text(255, 0, 0), rgb8Text(255, 128, 0), rgb8Text(255, 255, 0),
                                 rgb8Text(0, 255, 0), rgb8Text(0, 255, 255), rgb8Text(0, 0, 255)};
    const QString uid = PaletteLibrary::Instance()->createPalette(colours);
    QVERIFY(open(false, rgb8Text(255, 0, 0) + "|" + rgb8Text(0, 255, 0)));
    QTest::mouseClick(m_editor->findChild<QToolButton*>(QStringLiteral("toolButtonPalettes")), Qt::LeftButton);
    PalettesTableWidget* table = m_editor->palettesTable();
    const QModelIndex row = table->model()->index(0, 0);
    QCOMPARE(row.data().toString(), uid);
    QCOMPARE(table->grab().isNull(), false); // laid out with the unnamed row

    // Both answers are queued before the event, because the menu and the name prompt run inside
    // sendEvent() and nothing could answer them later.
    m_prompts->answerMenuEntry(QStringLiteral("Rename"));
    m_prompts->answerText(QStringLiteral("Rainbow copy"));
    const QPoint at = table->visualRect(row).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &menu);
    QCOMPARE(PaletteLibrary::Instance()->getName(uid), QStringLiteral("Rainbow copy"));

    // The row as wide as its new description; the cells and their frame
    // untouched by it.
    const QImage image = table->viewport()->grab().toImage();
    const QRect rect = table->visualRect(row);
    QVERIFY(rect.width() >= table->itemDelegate()->sizeHint(QStyleOptionViewItem(), row).width());
    // The cells start 4 pixels from the left in a block 19 high at the bottom of the row. QRect's
    // bottom() is the last row inside, hence the + 1.
    const QPoint cells(rect.left() + 4, rect.bottom() + 1 - 19);
    for (int i = 0; i < colours.size(); ++i) {
        const QColor colour = ZqColorLibrary::Instance()->get(colours.at(i)).getQColor(true);
        for (int y = 2; y <= 14; ++y) {
            // Cells repeat every 15 pixels and 13 of them are compared: cell 0 covers x 2 to 14,
            // cell 1 covers 17 to 29. A name painted over a cell would change at least one of
            // these pixels.
            for (int x = 15 * i + 2; x <= 15 * i + 14; ++x)
                QCOMPARE(image.pixelColor(cells + QPoint(x, y)), colour);
        }
    }
    // Six cells put the right edge of the frame at 2 + 15 * 6 = 92, directly after the last cell.
    // It is 17 pixels high, y 0 to 16.
    const int frameRight = 2 + 15 * int(colours.size());
    for (int y = 0; y <= 16; ++y)
        QCOMPARE(image.pixelColor(cells + QPoint(frameRight, y)), QColor(Qt::darkGray));
    // And the name whole, not cut short.
    int left = rect.right();
    // left starts at the far right and right at zero, so the first dark pixel sets both. If none
    // is found the width comes out too small and the check fails.
    int right = 0;
    for (int x = cells.x() + frameRight + 1; x <= rect.right(); ++x) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            // Gray values below 160 count as text; the scan begins right of the frame, so the
            // cells and their border do not add to it.
            if (qGray(image.pixel(x, y)) < 160) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // The row shows the name in quotation marks, so they are measured with it. The painted glyphs
    // are a little narrower than their advance, which the 4 pixels of tolerance allow for.
    const int name = QFontMetrics(table->font()).horizontalAdvance(QStringLiteral("\"Rainbow copy\""));
    QVERIFY2(right - left + 1 >= name - 4, qPrintable(QStringLiteral("%1 of %2").arg(right - left + 1).arg(name)));
}

LP_TEST_MAIN(TestPaletteEditor)
#include "tst_paletteeditor.moc"
