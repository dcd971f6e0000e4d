/*
 * Checks the five colour action editors, both through their shared base class and through real
 * clicks and keys. A table of factories builds an action for each kind, whose editor must show its
 * values and build an equal action back. The other tests open the embedded picker from a colour
 * frame, then close it by a click, Escape or Return, watching the frame colours, the editor's
 * height and the sizeChanged signal. Times are kept in frames, 40 to a second and 2400 to a
 * minute, and shown as whole minutes and seconds. Settings are cleared before each test because
 * some tests check which keys the picker has written.
 */
#include "support/namedcontroller.h"
#include "support/testmain.h"
#include "support/widgetvalues.h"

#include "colorlib/paletteeditor.h"
#include "config/fadeconfigactioneditwidget.h"
#include "config/fixedconfigactioneditwidget.h"
#include "config/sparkleconfigactioneditwidget.h"
#include "config/streakconfigactioneditwidget.h"
#include "config/sweepconfigactioneditwidget.h"
#include "controllers/fadeconfigaction.h"
#include "controllers/fixedconfigaction.h"
#include "controllers/sparkleconfigaction.h"
#include "controllers/streakconfigaction.h"
#include "controllers/sweepconfigaction.h"
#include "shell/clickableframe.h"
#include "zqcolor/zqcolor.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpicker.h"
#include "zqcolorpicker/zqcolorpickerutils.h"
#include "zqcommon/apppaths.h"

#include <QDialogButtonBox>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {
// Gives a colour in the text form that the action and editor setters take, so that tests can
// compare colour texts directly.
QString value(int r, int g, int b) { return ZqColor::fromRgb8(r, g, b).aName(); }

QColor frameColor(const ClickableFrame* frame)
{
    // The group is named so that the result does not depend on whether the window is active at
    // that moment.
    return frame->palette().color(QPalette::Active, QPalette::Window);
}

// A frame paints the screen representation of its colour, so expected frame colours for stored
// values go through the same conversion.
QColor screenColor(const QString& text)
{
    return ZqColorPickerLib::ZqColorPickerUtils::getScreenRepresentationColor(text);
}

// One member of the family: its action filled with values, and what its
// editor shows of them and builds back.
struct Member
{
    // Factories instead of objects: the rows are built before the test function runs, and each
    // call gives a new object that the caller owns.
    std::function<ColorConfigAction*()> action;
    std::function<ColorActionEditWidget*()> blank;
    QStringList frameNames;
    // Runs parallel to frameNames: entry i is the text frame i has before any setter is called.
    QStringList startingTexts;
};
} // namespace
// Needed for Member to be a test data column, and has to stand outside the unnamed namespace and
// before the first use.
Q_DECLARE_METATYPE(Member)

// The five action editors with colours: their frames and the picker they
// open inside themselves, their times in whole seconds, and the actions they
// build.
class TestColorActionEditors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void members_data();
    void members();
    void framesFollowTheSetters();
    void clicksOpenMoveAndCloseThePicker();
    void fixedColourClicksToggleThePicker();
    void pickedColourShowsAndEscapePutsItBack();
    void returnWithoutChangeIsACancel();
    void returnAfterAChangeKeepsIt();
    void timesShowInWholeSeconds_data();
    void timesShowInWholeSeconds();

private:
    // Takes ownership and destroys the editor shown before. Returns null if the window does not
    // become active, so callers check the result before sending keys.
    template <typename Editor>
    Editor* show(Editor* editor)
    {
        m_editor.reset(editor);
        editor->show();
        return QTest::qWaitForWindowActive(editor) ? editor : nullptr;
    }

    QTemporaryDir m_bundle;
    // Declared before the editor, so the editor is destroyed first here as well as in cleanup().
    std::unique_ptr<NamedController> m_controller;
    std::unique_ptr<QWidget> m_editor;
};

void TestColorActionEditors::initTestCase()
{
    // Points the application directory into a temporary folder that is removed with this object,
    // so the tests do not depend on the real installation.
    ZqCommonUtils::AppPaths::setApplicationDir(m_bundle.filePath(QStringLiteral("bin")));
}

void TestColorActionEditors::init()
{
    // Settings outlast a single test, and the later checks for missing keys would fail on what an
    // earlier test had saved.
    QSettings().clear();
    m_controller = std::make_unique<NamedController>(QStringLiteral("Ostrel3 Controller"));
}

void TestColorActionEditors::cleanup()
{
    // The editor goes before the controller so that it does not outlive it.
    m_editor.reset();
    m_controller.reset();
}

void TestColorActionEditors::members_data()
{
    QTest::addColumn<Member>("member");
    QTest::addColumn<QString>("madeName");
    // The expected spin box values in the order boxValues returns them; an editor without spin
    // boxes has an empty list.
    QTest::addColumn<QList<int>>("shownNumbers");

    const QString red = value(200, 0, 0);
    const QString blue = value(0, 0, 200);
    // The lambdas copy the colour texts because they are called after this function has returned.
    QTest::newRow("fixed") << Member{[=] {
        auto* a = new FixedConfigAction(nullptr);
        a->setColorUid(red);
        return a;
    },
        [] { return new FixedConfigActionEditWidget(QString(), nullptr); },
        {"frame"},
        {"#0000ff"}}
        << "Fixed Action" << QList<int>{};
    QTest::newRow("fade") << Member{[=] {
        auto* a = new FadeConfigAction(nullptr);
        a->setStartColorUid(red);
        a->setEndColorUid(blue);
        // 4920 frames are 2 minutes and 3 seconds, and the hold of 2360 frames is 0 minutes and 59
        // seconds. The offset is shown as the plain number 700, not as a time.
        a->setFade(2400 * 2 + 40 * 3);
        a->setHold(40 * 59);
        a->setOffset(700);
        return a;
    },
        [] { return new FadeConfigActionEditWidget(QString(), nullptr); },
        {"frameS", "frameE"},
        {"#ff0000", "#ffff00"}}
        << "Fade Action" << QList<int>{2, 3, 0, 59, 700};
    QTest::newRow("sparkle") << Member{[=] {
        auto* a = new SparkleConfigAction(nullptr);
        a->setFgColorUid(red);
        a->setBgColorUid(blue);
        // The density box comes before the two time boxes, hence 55, 1, 0.
        a->setDensity(55);
        a->setFade(2400);
        return a;
    },
        [] { return new SparkleConfigActionEditWidget(QString(), nullptr); },
        {"frameFg", "frameBg"},
        {"#ff0000", "#ffff00"}}
        << "Sparkle Action" << QList<int>{55, 1, 0};
    QTest::newRow("streak") << Member{[=] {
        auto* a = new StreakConfigAction(nullptr);
        a->setFgColorUid(red);
        a->setBgColorUid(blue);
        // 80 frames are 2 seconds, shown as 0 and 2, with the width after them.
        a->setTime(80);
        a->setWidth(12);
        return a;
    },
        [] { return new StreakConfigActionEditWidget(QString(), nullptr); },
        {"frameFg", "frameBg"},
        {"#ff0000", "#ffff00"}}
        << "Streak Action" << QList<int>{0, 2, 12};
    QTest::newRow("sweep") << Member{[=] {
        auto* a = new SweepConfigAction(nullptr);
        a->setFgColorUid(red);
        a->setBgColorUid(blue);
        a->setTime(2400 * 10);
        return a;
    },
        [] { return new SweepConfigActionEditWidget(QString(), nullptr); },
        {"frameFg", "frameBg"},
        {"#ff0000", "#ffff00"}}
        << "Sweep Action" << QList<int>{10, 0};
}

// Each member shows its action, and builds a new one of the same values under
// its own fixed name; a new editor starts on the family's starting colours.
void TestColorActionEditors::members()
{
    QFETCH(Member, member);
    QFETCH(QString, madeName);
    QFETCH(QList<int>, shownNumbers);
    std::unique_ptr<ColorConfigAction> action(member.action());
    // The built action must carry its fixed name, so this one is given a different name to show
    // that it is not copied.
    action->setName(QStringLiteral("Whatever the user called it"));

    std::unique_ptr<AbstractActionEditWidget> editor(action->createEditor(nullptr));
    auto* colours = qobject_cast<ColorActionEditWidget*>(editor.get());
    QVERIFY(colours);
    QCOMPARE(colours->colorCount(), member.frameNames.size());
    // Frame i, its text and entry i of getAllColors must all mean the same colour, so the order of
    // the frames matters.
    for (int i = 0; i < colours->colorCount(); ++i) {
        QCOMPARE(colours->colorFrame(i)->objectName(), member.frameNames.at(i));
        QCOMPARE(colours->colorFrame(i)->height(), 30);
        QCOMPARE(colours->colorText(i), action->getAllColors().at(i));
        QCOMPARE(frameColor(colours->colorFrame(i)), screenColor(action->getAllColors().at(i)));
    }
    QCOMPARE(colours->picker()->objectName(), QStringLiteral("cp"));
    QVERIFY(colours->picker()->isHidden());
    QCOMPARE(boxValues(editor.get()), shownNumbers);
    // The action hears the editor's colours.
    QVERIFY(QObject::disconnect(colours, &ColorActionEditWidget::colorChanged, action.get(),
                                &ColorConfigAction::handle_editWidget_colorChanged));

    // The new action belongs to this object and is deleted with it, which is why it is held by a
    // plain pointer.
    QObject owner;
    AbstractConfigAction* made = editor->createAction(&owner);
    QCOMPARE(made->parent(), &owner);
    QCOMPARE(made->type(), action->type());
    QCOMPARE(made->name(), madeName);
    QCOMPARE(made->getAllColors(), action->getAllColors());
    // Equal rendering also covers values that neither the colours nor the boxes show.
    QCOMPARE(made->render(true), action->render(true));

    // Before any setter the starting colours show, plain values, not uids.
    std::unique_ptr<ColorActionEditWidget> blank(member.blank());
    // The starting texts are plain colour names, so QColor reads them directly and no screen
    // conversion is expected.
    for (int i = 0; i < blank->colorCount(); ++i) {
        QCOMPARE(blank->colorText(i), member.startingTexts.at(i));
        QCOMPARE(frameColor(blank->colorFrame(i)), QColor(member.startingTexts.at(i)));
    }
}

void TestColorActionEditors::framesFollowTheSetters()
{
    auto* editor = new FadeConfigActionEditWidget(QStringLiteral("Fade Action..."), nullptr);
    QCOMPARE(editor->colorText(0), QStringLiteral("#ff0000"));
    QCOMPARE(editor->colorText(1), QStringLiteral("#ffff00"));
    QCOMPARE(frameColor(editor->colorFrame(0)), QColor(Qt::red));
    const QString green = value(0, 255, 0);
    // Only the end colour is set, and the start frame must keep its red.
    editor->setEndColorUid(green);
    QCOMPARE(editor->colorText(1), green);
    QCOMPARE(frameColor(editor->colorFrame(1)), screenColor(green));
    QCOMPARE(frameColor(editor->colorFrame(0)), QColor(Qt::red));
    delete editor;
}

void TestColorActionEditors::clicksOpenMoveAndCloseThePicker()
{
    auto* editor = show(new FadeConfigActionEditWidget(QString(), nullptr));
    QVERIFY(editor);
    const QString start = value(10, 20, 30);
    const QString end = value(200, 100, 50);
    editor->setStartColorUid(start);
    editor->setEndColorUid(end);
    // Created after the colours are set, so only what the clicks cause is counted.
    QSignalSpy sized(editor, &AbstractActionEditWidget::sizeChanged);
    PaletteEditor* picker = editor->picker();

    QTest::mouseClick(editor->colorFrame(0), Qt::LeftButton);
    QVERIFY(picker->isVisible());
    // The picker starts on the colour of the clicked frame; a click on the other frame loads that
    // colour while the picker stays open.
    QCOMPARE(picker->startColor(), start);
    QCOMPARE(picker->height(), ColorActionEditWidget::kPickerHeight);
    // The open picker adds its full height to the 30 of the closed editor, and closing takes it
    // away again.
    QCOMPARE(editor->minimumHeight(), 30 + ColorActionEditWidget::kPickerHeight);
    // Embedded, the picker has no buttons of its own.
    QVERIFY(!picker->buttonBox()->isVisible());

    QTest::mouseClick(editor->colorFrame(1), Qt::LeftButton);
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->startColor(), end);

    QTest::mouseClick(editor->colorFrame(1), Qt::LeftButton);
    QVERIFY(!picker->isVisible());
    QCOMPARE(editor->minimumHeight(), 30);
    // Three signals for three clicks: opening, moving to the other frame and closing.
    QCOMPARE(sized.count(), 3);
    // Nothing was picked: both frames keep their colours.
    QCOMPARE(editor->colorText(0), start);
    QCOMPARE(editor->colorText(1), end);
}

void TestColorActionEditors::fixedColourClicksToggleThePicker()
{
    auto* editor = show(new FixedConfigActionEditWidget(QString(), nullptr));
    QVERIFY(editor);
    QSignalSpy sized(editor, &AbstractActionEditWidget::sizeChanged);
    QTest::mouseClick(editor->colorFrame(0), Qt::LeftButton);
    QVERIFY(editor->picker()->isVisible());
    // With no setter called, the picker is handed the starting text itself.
    QCOMPARE(editor->picker()->startColor(), QStringLiteral("#0000ff"));
    QTest::mouseClick(editor->colorFrame(0), Qt::LeftButton);
    QVERIFY(!editor->picker()->isVisible());
    QCOMPARE(sized.count(), 2);
}

void TestColorActionEditors::pickedColourShowsAndEscapePutsItBack()
{
    auto* editor = show(new SparkleConfigActionEditWidget(QString(), nullptr));
    QVERIFY(editor);
    QTest::mouseClick(editor->colorFrame(1), Qt::LeftButton);
    PaletteEditor* picker = editor->picker();
    // Created after the opening click, so the single signal expected below is the one for closing.
    QSignalSpy sized(editor, &AbstractActionEditWidget::sizeChanged);

    const QString picked = value(0, 0, 255);
    // Stands for the user picking a colour. The frame follows at once, before anything is
    // accepted.
    picker->colorPicker()->setColor(ZqColor::fromRgb8(0, 0, 255), QString());
    QCOMPARE(editor->colorText(1), picked);
    QCOMPARE(frameColor(editor->colorFrame(1)), screenColor(picked));
    QCOMPARE(editor->colorText(0), QStringLiteral("#ff0000"));

    // The keys go to the embedded colour picker, so it needs the focus first.
    picker->colorPicker()->setFocus();
    QTest::keyClick(picker->colorPicker(), Qt::Key_Escape);
    QVERIFY(!picker->isVisible());
    // Escape brings back the exact text from before the picker opened, not a converted form of the
    // same yellow.
    QCOMPARE(editor->colorText(1), QStringLiteral("#ffff00"));
    QCOMPARE(frameColor(editor->colorFrame(1)), QColor(Qt::yellow));
    QCOMPARE(sized.count(), 1);
    QCOMPARE(editor->minimumHeight(), 30);
    // A cancel keeps no picker settings, and the popup pickers' window place
    // is not taken from the embedded one.
    QVERIFY(!QSettings().contains(QStringLiteral("colorPickerRGBPickerDisplayed")));
    QVERIFY(!QSettings().contains(PaletteEditor::kPosKey));
    QVERIFY(!QSettings().contains(PaletteEditor::kSizeKey));

    // The picker answers again when it is opened the next time.
    QTest::mouseClick(editor->colorFrame(0), Qt::LeftButton);
    picker->colorPicker()->setColor(ZqColor::fromRgb8(0, 255, 0), QString());
    QCOMPARE(editor->colorText(0), value(0, 255, 0));
}

void TestColorActionEditors::returnWithoutChangeIsACancel()
{
    auto* editor = show(new StreakConfigActionEditWidget(QString(), nullptr));
    QVERIFY(editor);
    QTest::mouseClick(editor->colorFrame(0), Qt::LeftButton);
    PaletteEditor* picker = editor->picker();
    QSignalSpy canceled(picker, &PaletteEditor::canceled);
    QSignalSpy accepted(picker, &PaletteEditor::accepted);
    QSignalSpy sized(editor, &AbstractActionEditWidget::sizeChanged);
    picker->colorPicker()->setFocus();
    QTest::keyClick(picker->colorPicker(), Qt::Key_Return);
    // Return on an untouched colour ends as a cancel, so accepted must stay silent and the
    // starting text stays as it was.
    QCOMPARE(canceled.count(), 1);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(!picker->isVisible());
    QCOMPARE(editor->colorText(0), QStringLiteral("#ff0000"));
    QCOMPARE(sized.count(), 1);
}

void TestColorActionEditors::returnAfterAChangeKeepsIt()
{
    auto* editor = show(new SweepConfigActionEditWidget(QString(), nullptr));
    QVERIFY(editor);
    QTest::mouseClick(editor->colorFrame(1), Qt::LeftButton);
    PaletteEditor* picker = editor->picker();
    QSignalSpy sized(editor, &AbstractActionEditWidget::sizeChanged);
    picker->colorPicker()->setColor(ZqColor::fromRgb8(0, 128, 255), QString());
    picker->colorPicker()->setFocus();
    QTest::keyClick(picker->colorPicker(), Qt::Key_Return);
    QVERIFY(!picker->isVisible());
    QCOMPARE(editor->colorText(1), value(0, 128, 255));
    QCOMPARE(sized.count(), 1);
    // An accepted change saves the picker's settings, unlike the cancel in
    // pickedColourShowsAndEscapePutsItBack.
    QVERIFY(QSettings().contains(QStringLiteral("colorPickerRGBPickerDisplayed")));

    // The next click on the same frame opens the picker again.
    QTest::mouseClick(editor->colorFrame(1), Qt::LeftButton);
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->startColor(), value(0, 128, 255));
}

void TestColorActionEditors::timesShowInWholeSeconds_data()
{
    QTest::addColumn<qulonglong>("frames");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<qulonglong>("back");
    QTest::newRow("a minute") << qulonglong(2400) << 1 << 0 << qulonglong(2400);
    // 2399 frames are just short of 60 seconds and are cut to 59, so the action built back has 59
    // * 40 = 2360 frames.
    QTest::newRow("just under") << qulonglong(2399) << 0 << 59 << qulonglong(2360);
    // 1200 minutes are limited to 1000 while the 30 seconds stay, so 2881200 frames come back as
    // 2401200.
    QTest::newRow("beyond the boxes") << qulonglong(2400 * 1200 + 40 * 30) << 1000 << 30
                                      << qulonglong(2400 * 1000 + 40 * 30);
}

void TestColorActionEditors::timesShowInWholeSeconds()
{
    QFETCH(qulonglong, frames);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(qulonglong, back);
    FadeConfigAction action(nullptr);
    action.setFade(frames);
    std::unique_ptr<AbstractActionEditWidget> editor(action.createEditor(nullptr));
    // Only direct children are wanted, which leaves out spin boxes nested deeper in the editor.
    // The fade time's minutes and seconds come first, before those of the hold.
    const QList<QSpinBox*> boxes = editor->findChildren<QSpinBox*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(boxes.at(0)->value(), minutes);
    QCOMPARE(boxes.at(0)->suffix(), QStringLiteral(" mins"));
    QCOMPARE(boxes.at(1)->value(), seconds);
    QCOMPARE(boxes.at(1)->suffix(), QStringLiteral(" secs"));
    // Nothing was edited, so any difference from the original frames comes from showing the time
    // in the boxes alone.
    std::unique_ptr<AbstractConfigAction> made(editor->createAction(nullptr));
    // The cast relies on a fade editor building a fade action, which members() checks by type.
    QCOMPARE(qulonglong(static_cast<FadeConfigAction*>(made.get())->fade()), back);
}

LP_TEST_MAIN(TestColorActionEditors)
#include "tst_coloractioneditors.moc"
