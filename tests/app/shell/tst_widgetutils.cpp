/*
 * Checks the small dialog, file filter, window and cursor helpers. The prompt tests put a
 * ScriptedPrompts in place, queue an answer, call the helper and read back the request it made;
 * the test of names as typed lets the real message box open and reads its texts through ShownBox.
 * An answer has to be queued before the call it is for, and a question with none queued comes back
 * as declined. Settings are cleared before each test, so a remembered folder does not carry over.
 */
#include "support/scriptedprompts.h"
#include "support/shownbox.h"
#include "support/testmain.h"

#include "shell/preferences.h"
#include "shell/widgetutils.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

class TestWidgetUtils : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void boxTitlesAndIcons_data();
    void boxTitlesAndIcons();
    void yesNoQuestion();
    void replaceFileQuestion();
    void boxesShowNamesAsTyped_data();
    void boxesShowNamesAsTyped();
    void listChooser();
    void inputDialogKeepsPresetOnEmptyOrCancel();
    void browseRemembersTheChosenFolder();
    void ensureWindowIsOnDesktop();
    void imageFilterEndsEveryPatternWithABlank();
    void waitCursorsNest();
};

void TestWidgetUtils::init()
{
    QSettings().clear();
}

void TestWidgetUtils::boxTitlesAndIcons_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::newRow("info") << 0 << "Lumaplot 3 Info" << int(QMessageBox::Information);
    QTest::newRow("error") << 1 << "Lumaplot 3 Error" << int(QMessageBox::Critical);
    QTest::newRow("success") << 2 << "Lumaplot 3 Success" << int(QMessageBox::NoIcon);
    QTest::newRow("detailed") << 3 << "Lumaplot 3 Info" << int(QMessageBox::Information);
}

void TestWidgetUtils::boxTitlesAndIcons()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(int, icon);
    ScriptedPrompts prompts;
    switch (kind) {
    case 0: WidgetUtils::msg("Hello", "More"); break;
    case 1: WidgetUtils::errorMsg("Hello"); break;
    case 2: WidgetUtils::successMsg("Hello"); break;
    default: WidgetUtils::detailedMessage("Hello", "Details"); break;
    }
    // One call of a helper opens one box; a second would otherwise go unnoticed, since lastCall()
    // tells of the last alone.
    QCOMPARE(prompts.calls.size(), 1);
    const PromptRequest r = prompts.lastCall().request;
    QCOMPARE(r.title, title);
    QCOMPARE(int(r.icon), icon);
    QCOMPARE(r.text, QString("Hello"));
    QCOMPARE(r.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    if (kind == 0)
        QCOMPARE(r.informativeText, QString("More"));
    if (kind == 2) {
        QCOMPARE(r.iconPixmap, QString(":/images/src/checkMark.png"));
        // The picture is ours, in the program's resources.
        const QPixmap icon(r.iconPixmap);
        // A path to a picture that is not in the resources would still compare equal above, so the
        // picture is loaded as well: a missing one gives a null pixmap.
        QVERIFY(!icon.isNull());
        QVERIFY(icon.width() >= 32 && icon.height() == icon.width());
    }
    if (kind == 3)
        QCOMPARE(r.detailedText, QString("Details"));
}

void TestWidgetUtils::yesNoQuestion()
{
    ScriptedPrompts prompts;
    prompts.answerButton(QMessageBox::Yes);
    QVERIFY(WidgetUtils::yesNoQuestion("Sure?"));
    QCOMPARE(prompts.lastCall().title, QString("Lumaplot 3 Confirmation"));
    QVERIFY(!prompts.lastCall().parent);
    prompts.answerButton(QMessageBox::No);
    // This uses up the queued No, so the same question on the next line runs with nothing queued
    // and has to be declined as well.
    QVERIFY(!WidgetUtils::yesNoQuestion("Sure?"));
    QVERIFY(!WidgetUtils::yesNoQuestion("Sure?")); // Escape
}

void TestWidgetUtils::replaceFileQuestion()
{
    ScriptedPrompts prompts;
    // The file need not exist for this test: the texts take the name a.lp3 and the folder name
    // Shows from the path, without the /tmp before them.
    QFileInfo file("/tmp/Shows/a.lp3");
    QVERIFY(!WidgetUtils::replaceFileQuestion(nullptr, file)); // Return: the default Cancel
    const PromptRequest r = prompts.lastCall().request;
    QCOMPARE(r.text, QString("\"a.lp3\" already exists. Do you want to replace it?"));
    QCOMPARE(r.informativeText, QString("A file or folder with the same name already exists in the folder Shows. "
                                        "Replacing it will overwrite its current contents."));
    QCOMPARE(r.defaultButton, QMessageBox::Cancel);
    QCOMPARE(r.customButtons.size(), 1);
    QCOMPARE(r.customButtons.first().text, QString("Replace"));
    // Custom buttons count from 0, so this presses Replace, the one custom button found above.
    prompts.answerCustomButton(0);
    QVERIFY(WidgetUtils::replaceFileQuestion(nullptr, file));
}

void TestWidgetUtils::boxesShowNamesAsTyped_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informative");
    // Holds tags and an entity: a box that took it for rich text would show bold letters and a
    // bare ampersand, and the comparison with the typed text would fail.
    const QString named = QStringLiteral("Show <b>Finale</b> &amp; <i>more</i> could not be read.");
    QTest::newRow("error") << 0 << named << QString();
    QTest::newRow("information with more") << 1 << named << QStringLiteral("Group A <b>&amp; was kept.");
    QTest::newRow("question") << 2 << named << QString();
    QTest::newRow("replace a file")
        << 3 << QStringLiteral("\"a <i>b.lp3\" already exists. Do you want to replace it?")
        << QStringLiteral("A file or folder with the same name already exists in the folder Sh<b>ows &amp;. "
                          "Replacing it will overwrite its current contents.");
}

// Through the real boxes: names that look like markup show as typed.
void TestWidgetUtils::boxesShowNamesAsTyped()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, informative);
    QString shown;
    QString shownMore;
    bool opened = false;
    // Registered before the helper is called, because the box holds up that call until it is
    // closed. The texts are copied out while the box is open, for the checks that follow.
    ShownBox::whenOpen([&](QMessageBox* box) {
        opened = true;
        shown = ShownBox::mainText(box);
        shownMore = ShownBox::informativeText(box);
    });
    QFileInfo file(QStringLiteral("/tmp/Sh<b>ows &amp;/a <i>b.lp3"));
    switch (kind) {
    case 0: WidgetUtils::errorMsg(text); break;
    case 1: WidgetUtils::msg(text, informative); break;
    case 2: QVERIFY(!WidgetUtils::yesNoQuestion(text)); break;
    default: QVERIFY(!WidgetUtils::replaceFileQuestion(nullptr, file)); break;
    }
    // Tells a box that never opened from one that showed the wrong text; the informative text is
    // empty in two of the rows and would match without a box.
    QVERIFY(opened);
    QCOMPARE(shown, text);
    QCOMPARE(shownMore, informative);
}

void TestWidgetUtils::listChooser()
{
    ScriptedPrompts prompts;
    // Starts with a value, so that the check after the cancel shows it being cleared and not
    // merely left alone.
    QString choice = "stale";
    WidgetUtils::listChooser({"A", "B"}, "Pick", choice); // cancelled
    QVERIFY(choice.isEmpty());
    QCOMPARE(prompts.lastCall().items, QStringList({"A", "B"}));
    QCOMPARE(prompts.lastCall().label, QString("Pick"));
    prompts.answerText("B");
    WidgetUtils::listChooser({"A", "B"}, "Pick", choice);
    QCOMPARE(choice, QString("B"));
}

void TestWidgetUtils::inputDialogKeepsPresetOnEmptyOrCancel()
{
    ScriptedPrompts prompts;
    // An empty answer and a cancel both return the preset Show1, so a caller cannot tell the two
    // apart.
    prompts.answerText("");
    QCOMPARE(WidgetUtils::inputDialog("Name", "Show name", "Show1"), QString("Show1"));
    prompts.answerCancel();
    QCOMPARE(WidgetUtils::inputDialog("Name", "Show name", "Show1"), QString("Show1"));
    prompts.answerText("Finale");
    QCOMPARE(WidgetUtils::inputDialog("Name", "Show name", "Show1"), QString("Finale"));
}

void TestWidgetUtils::browseRemembersTheChosenFolder()
{
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString before = Preferences::Instance()->lastAccessedDirectoryPath();
    QVERIFY(WidgetUtils::browseForDirectory("Output").isEmpty());
    QCOMPARE(Preferences::Instance()->lastAccessedDirectoryPath(), before);

    prompts.answerText(dir.path());
    QCOMPARE(WidgetUtils::browseForDirectory("Output"), dir.path());
    QCOMPARE(Preferences::Instance()->lastAccessedDirectoryPath(), dir.path());
    // Called for its request alone: nothing is queued, so it is cancelled, and the recorded text
    // is the folder it opened with.
    WidgetUtils::browseForDirectory("Output");
    QCOMPARE(prompts.lastCall().text, dir.path()); // the next call starts there
}

void TestWidgetUtils::ensureWindowIsOnDesktop()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget inside;
    // Lies ten pixels inside the free area of the screen, so nothing has to move and the helper
    // answers false.
    inside.setGeometry(area.left() + 10, area.top() + 10, 100, 80);
    const QPoint where = inside.pos();
    QVERIFY(!WidgetUtils::ensureWindowIsOnDesktop(&inside));
    QCOMPARE(inside.pos(), where);

    QWidget overhanging;
    // Hangs 25 pixels out to the left. The helper answers true and shifts the window until its
    // frame meets the edge, keeping its top at ten pixels down.
    overhanging.setGeometry(area.left() - 25, area.top() + 10, 100, 80);
    QVERIFY(WidgetUtils::ensureWindowIsOnDesktop(&overhanging));
    QCOMPARE(overhanging.frameGeometry().left(), area.left());
    QCOMPARE(overhanging.frameGeometry().top(), area.top() + 10);
}

void TestWidgetUtils::imageFilterEndsEveryPatternWithABlank()
{
    const QString filter = WidgetUtils::supportedImageFileTypes();
    QVERIFY(filter.startsWith("Image Files (*."));
    // The blank before the closing bracket shows that the last pattern ends with one too; the
    // check for *.png looks at one pattern by name.
    QVERIFY(filter.contains(" );;All Files (*.* *)"));
    QVERIFY(filter.contains("*.png "));
    QCOMPARE(WidgetUtils::supportedVideoFileTypes(), QString("Movie Files (*.mov *.mpg *.mp4);;All Files (*.* *)"));
}

void TestWidgetUtils::waitCursorsNest()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        StWaitCursor outer;
        {
            StWaitCursor inner;
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // Override cursors stack in Qt: the end of the inner object takes one off, and the outer
        // object's wait cursor has to be left.
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

LP_TEST_MAIN(TestWidgetUtils)
#include "tst_widgetutils.moc"
