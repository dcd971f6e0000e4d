#include "script/scriptbuiltins.h"
#include "script/scriptinterpreter.h"
#include "script/scriptinterpreteredit.h"
#include "script/scriptinterpreterwidget.h"

#include "support/fakeclock.h"
#include "support/filereadwatch.h"
#include "support/faketimers.h"
#include "support/scriptedprompts.h"
#include "support/scriptwatchdog.h"
#include "support/texttables.h"
#include "support/stubbornbuiltin.h"
#include "support/testmain.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <sys/stat.h>

namespace {

class Greeter : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QString hello() const { return QStringLiteral("hello"); }
    Q_INVOKABLE void begin() { emit began(); }
    Q_INVOKABLE void move() { emit moved(); }
signals:
    void began();
    // Something in the program happened that scripts may listen to.
    void moved();
};

// Holds a new engine back, on its thread, while closed: the GUI thread goes
// on handling what was queued in the same turn as the engine's replacement,
// and meets the engine half made. Open, engines are made as ever.
class EngineBirthGate
{
public:
    // alsoSetUp: the rest of each new engine's set-up, once the gate lets it through.
    explicit EngineBirthGate(std::function<void(QJSEngine*)> alsoSetUp = {}) : m_state(std::make_shared<State>())
    {
        ScriptInterpreter::setEngineSetUp([state = m_state, alsoSetUp](QJSEngine* engine) {
            {
                std::unique_lock<std::mutex> locked(state->lock);
                // Bounded: a failed test never hangs for good.
                state->opened.wait_for(locked, std::chrono::minutes(1), [&] { return state->open; });
            }
            if (alsoSetUp)
                alsoSetUp(engine);
        });
    }
    ~EngineBirthGate()
    {
        ScriptInterpreter::setEngineSetUp(nullptr);
        open(m_state);
    }

    void close()
    {
        std::lock_guard<std::mutex> locked(m_state->lock);
        m_state->open = false;
    }
    // Opens once the GUI thread has handled everything queued before now.
    void openAfterWhatIsQueued()
    {
        QMetaObject::invokeMethod(qApp, [state = m_state] { open(state); }, Qt::QueuedConnection);
    }

private:
    struct State
    {
        std::mutex lock;
        std::condition_variable opened;
        bool open = true;
    };
    static void open(const std::shared_ptr<State>& state)
    {
        {
            std::lock_guard<std::mutex> locked(state->lock);
            state->open = true;
        }
        state->opened.notify_all();
    }
    std::shared_ptr<State> m_state;
};

// The memory in use as the test sets it, read by the interpreter while this lives.
struct FakeMemory
{
    FakeMemory() { ScriptInterpreter::setMemoryInUse([this] { return used; }); }
    ~FakeMemory() { ScriptInterpreter::setMemoryInUse(nullptr); }
    qint64 used = qint64(200) << 20;
};

// What a command stopped by the memory bound shows; the bound depends on the machine's memory.
QString overBoundText()
{
    return QStringLiteral("Stopped: The script was stopped: the console's scripts hold more than %1 of memory. "
                          "Reset Environment frees it, with the variables defined before.")
        .arg(ScriptInterpreter::memoryBoundText());
}

// How deep the tables of a frame nest.
int tableDepth(const QTextFrame* frame)
{
    int depth = 0;
    const QList<QTextFrame*> children = frame->childFrames();
    for (const QTextFrame* child : children)
        depth = std::max(depth, tableDepth(child) + (qobject_cast<const QTextTable*>(child) ? 1 : 0));
    return depth;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The document laid out whole and painted, its images loaded.
void layOutWhole(QTextEdit* pane)
{
    pane->document()->documentLayout()->documentSize();
    pane->viewport()->repaint();
}

// The images the document shows, in order.
QList<QImage> shownImages(QTextDocument* document)
{
    QList<QImage> images;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.isImageFormat()) {
                const QVariant image =
                    document->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
                images.append(qvariant_cast<QImage>(image).convertToFormat(QImage::Format_ARGB32));
            }
        }
    }
    return images;
}

// A small picture of three colours.
QImage smallPicture()
{
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(QColor(200, 30, 40));
    picture.setPixelColor(1, 0, QColor(10, 220, 30));
    picture.setPixelColor(2, 1, QColor(0, 0, 250));
    return picture;
}

QByteArray asPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The script console as a user types into it: prompts, continued lines,
// results and errors, the history keys, the scripts folder and the reset.
class TestScriptConsole : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void promptsAndContinuedLines();
    void keysNeverReachIntoThePrompt();
    void theTranscriptCannotBeEdited();
    void stopEndsAnEndlessScript_data();
    void stopEndsAnEndlessScript();
    void stopEndsAnEndlessHandler_data();
    void stopEndsAnEndlessHandler();
    void handlerFailureIsNotedAboveThePrompt_data();
    void handlerFailureIsNotedAboveThePrompt();
    void stopEndsTheHandlersItsCommandQueued_data();
    void stopEndsTheHandlersItsCommandQueued();
    void engineReplacedAsASignalWaits_data();
    void engineReplacedAsASignalWaits();
    void stopGivesTheConsoleBack_data();
    void stopGivesTheConsoleBack();
    void stopEndsALongFillBetweenSlices_data();
    void stopEndsALongFillBetweenSlices();
    void memoryBoundCountsWhatTheConsoleHolds();
    void whatAStoppedCommandLeftIsNotHeld();
    void aHandlerStoppedByTheBoundSaysHowToFreeMemory();
    void memoryBoundCountsCodeLetGo();
    void letGoMemoryStillGrowingIsWarnedOnce();
    void stillRunningBoxTellsWhatIsTrueAsItShows_data();
    void stillRunningBoxTellsWhatIsTrueAsItShows();
    void aHandlerLetGoIsToldAsItIs();
    void promiseReactionsRunWithTheirCommand();
    void outputOffersOnlyItsOwnMembers();
    void longTextsAreShownShortened_data();
    void longTextsAreShownShortened();
    void longBacktraceShowsBothEnds();
    void deepInputsEndInAnErrorAtTheUsersLine_data();
    void deepInputsEndInAnErrorAtTheUsersLine();
    void valuesAreShownAsFarAsTheyGo_data();
    void valuesAreShownAsFarAsTheyGo();
    void historyKeys();
    void uncaughtExceptionIsRed();
    void scriptsFolderListing_data();
    void scriptsFolderListing();
    void runningAScriptFromTheFolder();
    void runningAnyScriptFile();
    void choosingAnotherScriptsFolder();
    void resetEnvironment();
    void costlyTablesAreShownAsPlainText_data();
    void costlyTablesAreShownAsPlainText();
    void markdownIsLaidOutOnce();
    void outputPaneReadsNoFileThatNeverEnds_data();
    void outputPaneReadsNoFileThatNeverEnds();
    void outputPaneShowsSmallFilesAndResources_data();
    void outputPaneShowsSmallFilesAndResources();
    void tablesThePaneHoldsAreBounded_data();
    void tablesThePaneHoldsAreBounded();

private:
    void type(const QString& text);
    void typeLine(const QString& text);
    // Stops the script code running now as the user does: "stop" (the
    // button), "escape" or "close" (the console).
    void stopAs(const QString& how);
    // Once hold() has begun, Stop, and the time to stop runs out: it is let go.
    void letGoOnceHeld(StubbornBuiltin& builtin, FakeTimers& timers);
    // A command that keeps share more bytes of memory (used) as it runs,
    // where the memory is looked at; answers the console's line for it.
    QString keepingCommand(qint64& used, qint64 share, FakeTimers& timers);
    QString lastLine() const;
    QStringList lines() const;

    QTemporaryDir m_dir;
    std::unique_ptr<ScriptInterpreter> m_interpreter;
    std::unique_ptr<ScriptInterpreterWidget> m_widget;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    Greeter m_greeter;
    ScriptInterpreterEdit* m_console = nullptr;
};

void TestScriptConsole::init()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("Scripts"));
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_interpreter = std::make_unique<ScriptInterpreter>();
    m_interpreter->initialize();
    m_interpreter->addObject(&m_greeter, QStringLiteral("LP3"));
    m_interpreter->setScriptsFolder(QDir(m_dir.filePath(QStringLiteral("Scripts"))));
    m_widget.reset(m_interpreter->createScriptInterpreterWidget(nullptr, true));
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    m_console = m_widget->console();
}

void TestScriptConsole::cleanup()
{
    m_widget.reset();
    m_interpreter.reset();
    m_prompts.reset();
    QDir(m_dir.filePath(QStringLiteral("Scripts"))).removeRecursively();
}

void TestScriptConsole::type(const QString& text)
{
    QTest::keyClicks(m_console, text);
}

void TestScriptConsole::typeLine(const QString& text)
{
    type(text);
    QTest::keyClick(m_console, Qt::Key_Return);
}

void TestScriptConsole::stopAs(const QString& how)
{
    if (how == QLatin1String("stop"))
        QTest::mouseClick(m_widget->ui().stopButton, Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(m_console, Qt::Key_Escape);
    else
        m_widget->close();
}

void TestScriptConsole::letGoOnceHeld(StubbornBuiltin& builtin, FakeTimers& timers)
{
    connect(
        &builtin, &StubbornBuiltin::entered, this,
        [this, &timers] {
            QTest::mouseClick(m_widget->ui().stopButton, Qt::LeftButton);
            timers.advance(ScriptInterpreter::letGoAfterMs);
        },
        Qt::SingleShotConnection);
}

QString TestScriptConsole::keepingCommand(qint64& used, qint64 share, FakeTimers& timers)
{
    connect(
        &m_greeter, &Greeter::began, this,
        [&used, share, &timers] {
            used += share;
            timers.advance(100);
        },
        Qt::SingleShotConnection);
    typeLine(QStringLiteral("LP3.begin(); 'kept'"));
    return lines().value(lines().size() - 2);
}

QStringList TestScriptConsole::lines() const
{
    return m_console->toPlainText().split(QLatin1Char('\n'));
}

QString TestScriptConsole::lastLine() const
{
    return lines().last();
}

void TestScriptConsole::promptsAndContinuedLines()
{
    QCOMPARE(m_console->toPlainText(), QStringLiteral("1> "));
    QVERIFY(m_console->hasFocus());
    QCOMPARE(m_widget->ui().splitter->widget(0), static_cast<QWidget*>(m_console));

    typeLine(QStringLiteral("1 +"));
    QCOMPARE(m_console->toPlainText(), QStringLiteral("1> 1 +\n"));
    typeLine(QStringLiteral("2"));
    QCOMPARE(lines(), QStringList({"1> 1 +", "2", "3", "2> "}));

    // A blank line is only a new line.
    type(QStringLiteral("  "));
    QTest::keyClick(m_console, Qt::Key_Return);
    QCOMPARE(lines().mid(3), QStringList({"2>   ", ""}));
    QCOMPARE(m_console->promptNumber(), 2);

    typeLine(QStringLiteral("LP3.hello()"));
    QCOMPARE(lines().mid(5), QStringList({"hello", "3> "}));
    typeLine(QStringLiteral("output.append('to the pane')"));
    QCOMPARE(m_widget->ui().outputEdit->toPlainText(), QStringLiteral("to the pane"));
}

void TestScriptConsole::keysNeverReachIntoThePrompt()
{
    type(QStringLiteral("ab"));
    QTest::keyClick(m_console, Qt::Key_Backspace);
    QTest::keyClick(m_console, Qt::Key_Backspace);
    // The prompt's space may go, its ">" never.
    QTest::keyClick(m_console, Qt::Key_Backspace);
    QTest::keyClick(m_console, Qt::Key_Backspace);
    QTest::keyClick(m_console, Qt::Key_Backspace);
    QCOMPARE(m_console->toPlainText(), QStringLiteral("1>"));

    type(QStringLiteral(" xy"));
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(m_console, Qt::Key_Left);
    QCOMPARE(m_console->textCursor().position(), 2); // right after the ">"
    QTest::keyClick(m_console, Qt::Key_Delete);
    QCOMPARE(m_console->toPlainText(), QStringLiteral("1>xy"));
    QTest::keyClick(m_console, Qt::Key_Backspace);
    QCOMPARE(m_console->toPlainText(), QStringLiteral("1>xy"));

    // Control+A takes the command only.
    QTest::keyClick(m_console, Qt::Key_End);
    QTest::keyClick(m_console, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_console->textCursor().selectedText(), QStringLiteral("y"));
}

void TestScriptConsole::theTranscriptCannotBeEdited()
{
    typeLine(QStringLiteral("'first'"));
    const QString transcript = QStringLiteral("1> 'first'\nfirst\n");
    QCOMPARE(m_console->toPlainText(), transcript + QStringLiteral("2> "));
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));

    // A click into the first line, then every kind of edit there.
    QTextCursor inHistory(m_console->document());
    inHistory.setPosition(5);
    const QPoint click = m_console->cursorRect(inHistory).center();
    QTest::mouseClick(m_console->viewport(), Qt::LeftButton, {}, click);
    QCOMPARE(m_console->textCursor().position(), 5);
    QTest::keyClick(m_console, Qt::Key_Backspace);
    QTest::keyClick(m_console, Qt::Key_Delete);
    QCOMPARE(m_console->toPlainText(), transcript + QStringLiteral("2> "));
    type(QStringLiteral("x"));
    QTest::mouseClick(m_console->viewport(), Qt::LeftButton, {}, click);
    QTest::keyClick(m_console, Qt::Key_V, Qt::ControlModifier);
    // A selection in the history is copied, never cut or typed over.
    QTextCursor selection(m_console->document());
    selection.setPosition(3);
    selection.setPosition(8, QTextCursor::KeepAnchor);
    m_console->setTextCursor(selection);
    QTest::keyClick(m_console, Qt::Key_X, Qt::ControlModifier);
    m_console->setTextCursor(selection);
    m_console->cut();
    m_console->setTextCursor(selection);
    QTest::keyClick(m_console, Qt::Key_Return);

    // What was typed went to the command; the history is as it was.
    QVERIFY2(m_console->toPlainText().startsWith(transcript), qPrintable(m_console->toPlainText()));
    QCOMPARE(lines().value(2), QStringLiteral("2> xpasted"));
}

void TestScriptConsole::stopEndsAnEndlessScript_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Stop button") << false;
    QTest::newRow("Escape") << true;
}

void TestScriptConsole::stopEndsAnEndlessScript()
{
    // A stop is taken up however long it takes a loaded machine: nothing is let go meanwhile.
    FakeTimers timers;
    timers.install();
    QFETCH(bool, escape);
    QVERIFY(!m_widget->ui().stopButton->isEnabled());
    // Once the script runs, the user stops it.
    bool pressed = false;
    connect(
        &m_greeter, &Greeter::began, this,
        [&] {
            QVERIFY(m_widget->ui().stopButton->isEnabled());
            QVERIFY(!m_widget->ui().resetButton->isEnabled());
            // Typing meanwhile changes nothing.
            type(QStringLiteral("x"));
            if (escape)
                QTest::keyClick(m_console, Qt::Key_Escape);
            else
                QTest::mouseClick(m_widget->ui().stopButton, Qt::LeftButton);
            pressed = true;
        },
        Qt::SingleShotConnection);
    ScriptWatchdog watchdog(m_interpreter->engine());
    typeLine(QStringLiteral("LP3.begin(); while (true) {}"));
    QVERIFY(!watchdog.fired());
    QVERIFY(pressed);
    QCOMPARE(lines(), QStringList({"1> LP3.begin(); while (true) {}", "Stopped: The script was stopped.", "2> "}));
    QCOMPARE(m_console->document()->findBlockByNumber(1).begin().fragment().charFormat().foreground().color(),
             QColor(Qt::red));
    QVERIFY(!m_widget->ui().stopButton->isEnabled());
    QVERIFY(m_widget->ui().resetButton->isEnabled());
    typeLine(QStringLiteral("6 * 7"));
    QCOMPARE(lines().mid(3), QStringList({"42", "3> "}));
}

void TestScriptConsole::stopEndsAnEndlessHandler_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Stop button") << "stop";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("console closed") << "close";
}

void TestScriptConsole::stopEndsAnEndlessHandler()
{
    // A stop is taken up however long it takes a loaded machine: nothing is let go meanwhile.
    FakeTimers timers;
    timers.install();
    QFETCH(QString, how);
    typeLine(QStringLiteral("LP3.moved.connect(function () { LP3.begin(); while (true) {} })"));
    const QStringList before = lines();
    bool pressed = false;
    connect(
        &m_greeter, &Greeter::began, this,
        [&] {
            // The console shows that script code runs, and takes nothing else.
            QVERIFY(m_widget->ui().stopButton->isEnabled());
            QVERIFY(!m_widget->ui().evaluateButton->isEnabled());
            typeLine(QStringLiteral("'typed meanwhile'"));
            stopAs(how);
            pressed = true;
        },
        Qt::SingleShotConnection);

    // The program's event runs the handler, which never ends by itself.
    ScriptWatchdog watchdog(m_interpreter->engine());
    QTest::ignoreMessage(QtDebugMsg, "Script: a signal handler was stopped.");
    emit m_greeter.moved();
    QVERIFY(watchdog.serveEventsUntil([&] { return pressed && !m_interpreter->isEvaluating(); }));
    QVERIFY(!watchdog.fired());
    QVERIFY(!m_widget->ui().stopButton->isEnabled());
    // The transcript tells it, in red, above the prompt.
    QStringList noted = before;
    noted.insert(noted.size() - 1, QStringLiteral("Stopped: a function connected to a signal was stopped."));
    QCOMPARE(lines(), noted);
    QCOMPARE(m_console->document()->findBlockByNumber(int(before.size()) - 1).begin().fragment().charFormat()
                 .foreground().color(),
             QColor(Qt::red));

    // The next command runs as any other.
    if (how == QLatin1String("close")) {
        m_widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    }
    typeLine(QStringLiteral("6 * 7"));
    QVERIFY(!watchdog.fired());
    QCOMPARE(lines().mid(noted.size() - 1), QStringList({"2> 6 * 7", "42", "3> "}));
}

void TestScriptConsole::handlerFailureIsNotedAboveThePrompt_data()
{
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QString>("shown");
    QTest::newRow("an error") << QStringLiteral("new Error('no light')") << QStringLiteral("Error: no light");
    // Not an Error, thrown all the same.
    QTest::newRow("a text") << QStringLiteral("'no light'") << QStringLiteral("no light");
    QTest::newRow("a number") << QStringLiteral("404") << QStringLiteral("404");
}

void TestScriptConsole::handlerFailureIsNotedAboveThePrompt()
{
    QFETCH(QString, thrown);
    QFETCH(QString, shown);
    typeLine(QStringLiteral("LP3.moved.connect(function () { throw %1 })").arg(thrown));
    // Half a command typed when the program's event comes.
    type(QStringLiteral("6 *"));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Script: a signal handler failed: ") + shown));
    emit m_greeter.moved();
    const QString note = QStringLiteral("A function connected to a signal failed: ") + shown;
    QVERIFY(ScriptWatchdog(m_interpreter->engine()).serveEventsUntil([&] {
        return lines().contains(note) && !m_interpreter->isEvaluating();
    }));
    QCOMPARE(lines().mid(1), QStringList({"undefined", note, "2> 6 *"}));
    // What was typed goes on where it stood.
    typeLine(QStringLiteral(" 7"));
    QCOMPARE(lines().mid(3), QStringList({"2> 6 * 7", "42", "3> "}));
}

void TestScriptConsole::stopEndsTheHandlersItsCommandQueued_data()
{
    stopEndsAnEndlessHandler_data();
}

void TestScriptConsole::stopEndsTheHandlersItsCommandQueued()
{
    QFETCH(QString, how);
    // Nothing is let go on the way: the one stop alone ends it all.
    FakeTimers timers;
    timers.install();
    typeLine(QStringLiteral("LP3.moved.connect(function () { LP3.begin(); while (true) {} }); 'connected'"));
    // The command raises the signal twice, then runs on until stopped. Each
    // time script code begins the user acts: once for the command; a handler
    // it queued that begins after it is one Stop too many.
    int began = 0;
    const QMetaObject::Connection acts = connect(&m_greeter, &Greeter::began, this, [&] {
        if (++began > 1)
            m_interpreter->stop();
        else
            stopAs(how);
    });
    const auto unhook = qScopeGuard([acts] { disconnect(acts); });
    ScriptWatchdog watchdog(m_interpreter->engine());
    const QString command = QStringLiteral("LP3.move(); LP3.move(); LP3.begin(); while (true) {}");
    typeLine(command);
    QCoreApplication::processEvents();
    QVERIFY(!watchdog.fired());
    QCOMPARE(began, 1);
    QVERIFY(!m_interpreter->isEvaluating());
    QCOMPARE(lines().mid(2), QStringList({"2> " + command, "Stopped: The script was stopped.", "3> "}));

    if (how == QLatin1String("close")) {
        m_widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    }
    QVERIFY(m_widget->ui().resetButton->isEnabled());
    typeLine(QStringLiteral("6 * 7"));
    QCOMPARE(lines().mid(5), QStringList({"42", "4> "}));
    QCOMPARE(began, 1);
}

void TestScriptConsole::engineReplacedAsASignalWaits_data()
{
    QTest::addColumn<bool>("letGo");
    QTest::newRow("Reset Environment") << false;
    QTest::newRow("let go after Stop") << true;
}

void TestScriptConsole::engineReplacedAsASignalWaits()
{
    QFETCH(bool, letGo);
    StubbornBuiltin builtin;
    FakeTimers timers;
    timers.install();
    // Each new engine is held back until what was queued with its
    // replacement has been handled.
    EngineBirthGate gate([&builtin](QJSEngine* engine) { builtin.setUp(engine); });
    m_interpreter->reset();
    typeLine(QStringLiteral("var heard = 0; LP3.moved.connect(function () { heard++; }); 'connected'"));
    QCOMPARE(lines().mid(1), QStringList({"connected", "2> "}));
    QPointer<QJSEngine> before(m_interpreter->engine());

    // The program's event and the engine's replacement, in one turn.
    const auto signalAndReplace = [&] {
        gate.close();
        emit m_greeter.moved();
        gate.openAfterWhatIsQueued();
        if (letGo) {
            QTest::mouseClick(m_widget->ui().stopButton, Qt::LeftButton);
            timers.advance(ScriptInterpreter::letGoAfterMs);
        } else {
            QTest::mouseClick(m_widget->ui().resetButton, Qt::LeftButton);
        }
    };
    if (letGo) {
        connect(&builtin, &StubbornBuiltin::entered, this, signalAndReplace, Qt::SingleShotConnection);
        typeLine(QStringLiteral("hold()"));
        QVERIFY2(lines().value(3).startsWith(QStringLiteral("The script did not stop in time and was let go")),
                 qPrintable(lines().value(3)));
    } else {
        signalAndReplace();
        QCOMPARE(m_console->toPlainText(), QStringLiteral("1> "));
    }
    QVERIFY(m_interpreter->engine() != before);
    QVERIFY(!m_interpreter->isEvaluating());

    // The fresh engine takes the next command and the next signal, with
    // nothing of the old one.
    emit m_greeter.moved();
    QCoreApplication::processEvents();
    typeLine(QStringLiteral("typeof heard + ' ' + LP3.hello()"));
    QCOMPARE(lines().value(lines().size() - 2), QStringLiteral("undefined hello"));
    builtin.release();
    QVERIFY(ScriptInterpreter::waitForScriptThreads(60000));
}

void TestScriptConsole::stopGivesTheConsoleBack_data()
{
    QTest::addColumn<QString>("command");
    // Stopped by its memory growing past the bound, rather than by the user.
    QTest::addColumn<bool>("byMemory");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("keptVariables");

    const QString fresh = QStringLiteral(" A fresh engine takes the next command, without the variables defined before.");
    // Script code stops where the engine looks at the stop.
    QTest::newRow("loop, memory") << "LP3.begin(); while (true) {}" << true << overBoundText() << true;
    // A built-in of the engine looks at none: it is let go, and the words
    // say it may still run.
    QTest::newRow("built-in, Stop")
        << "hold()" << false
        << "The script did not stop in time and was let go: it may still run in the background until it ends." + fresh
        << false;
    QTest::newRow("built-in, memory")
        << "hold()" << true
        << QStringLiteral("The console's scripts held more than %1 of memory and the script did not stop in time, so it "
                          "was let go: it may still run in the background, and use more memory, until it ends.")
                   .arg(ScriptInterpreter::memoryBoundText())
               + fresh
        << false;
}

void TestScriptConsole::stopGivesTheConsoleBack()
{
    QFETCH(QString, command);
    QFETCH(bool, byMemory);
    QFETCH(QString, shown);
    QFETCH(bool, keptVariables);
    StubbornBuiltin builtin;
    FakeTimers timers;
    timers.install();
    qint64 used = qint64(200) << 20;
    ScriptInterpreter::setMemoryInUse([&used] { return used; });
    const auto restore = qScopeGuard([] { ScriptInterpreter::setMemoryInUse(nullptr); });
    // Engines made from now on have the built-in.
    m_interpreter->reset();
    typeLine(QStringLiteral("var kept = 1"));
    QPointer<QJSEngine> engine(m_interpreter->engine());

    bool acted = false;
    const auto act = [&] {
        if (acted)
            return;
        acted = true;
        if (byMemory) {
            used += ScriptInterpreter::memoryBound() + 1;
            timers.advance(100);
        } else {
            QTest::mouseClick(m_widget->ui().stopButton, Qt::LeftButton);
        }
        // A built-in never comes back by itself: its time runs out.
        if (command == QLatin1String("hold()"))
            timers.advance(ScriptInterpreter::letGoAfterMs);
    };
    // Whichever comes: the command began, or the built-in did.
    const QMetaObject::Connection began = connect(&m_greeter, &Greeter::began, this, act);
    const auto unhook = qScopeGuard([began] { disconnect(began); });
    connect(&builtin, &StubbornBuiltin::entered, this, act);
    {
        ScriptWatchdog watchdog(engine);
        typeLine(command);
        QVERIFY(!watchdog.fired());
    }
    QVERIFY(acted);
    QCOMPARE(lines().mid(2), QStringList({"2> " + command, shown, "3> "}));
    QVERIFY(!m_widget->ui().stopButton->isEnabled());

    // The next command runs, with the same objects; in a fresh engine when
    // the old one was let go.
    typeLine(QStringLiteral("typeof kept + ' ' + LP3.hello() + ' ' + typeof output.append"));
    QCOMPARE(lines().mid(5), QStringList({keptVariables ? "number hello function" : "undefined hello function", "4> "}));
    QCOMPARE(m_interpreter->engine() == engine, keptVariables);
    // The engine let go ends with its built-in, on its own thread.
    builtin.release();
    QVERIFY(ScriptInterpreter::waitForScriptThreads(60000));
    QVERIFY(keptVariables || !engine);
}

void TestScriptConsole::stopEndsALongFillBetweenSlices_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("command");
    // How many places of the long array the method had worked through.
    QTest::addColumn<QString>("done");
    QTest::addColumn<bool>("byMemory");
    QTest::addColumn<QString>("shown");
    const QString stopped = QStringLiteral("Stopped: The script was stopped.");
    const QString overBound = overBoundText();
    const QString fill = QStringLiteral("var a = new Array(1e6); a.fill(1.5)");
    const QString fillDone = QStringLiteral("a.lastIndexOf(1.5) + 1");
    // The second half filled first, then copied onto the first.
    const QString copy = QStringLiteral("var a = new Array(1e6); a.fill(1.5, 5e5); a.copyWithin(0, 5e5)");
    const QString copyDone = QStringLiteral("a.lastIndexOf(1.5, 499999) + 1");
    QTest::newRow("fill, Stop") << "fill" << fill << fillDone << false << stopped;
    QTest::newRow("fill, memory") << "fill" << fill << fillDone << true << overBound;
    QTest::newRow("copyWithin, Stop") << "copyWithin" << copy << copyDone << false << stopped;
    QTest::newRow("copyWithin, memory") << "copyWithin" << copy << copyDone << true << overBound;
}

void TestScriptConsole::stopEndsALongFillBetweenSlices()
{
    QFETCH(QString, method);
    QFETCH(QString, command);
    QFETCH(QString, done);
    QFETCH(bool, byMemory);
    QFETCH(QString, shown);
    FakeTimers timers;
    timers.install();
    qint64 used = qint64(200) << 20;
    ScriptInterpreter::setMemoryInUse([&used] { return used; });
    // The engine's own method tells when it is handed the second slice of
    // the long array: the work is under way then, and the user acts.
    ScriptInterpreter::setEngineSetUp([method](QJSEngine* engine) {
        engine->evaluate(QStringLiteral(
            "(function () { var own = Array.prototype.%1, handed = 0;"
            " Array.prototype.%1 = function (a, b, c) {"
            "   if (this.length === 1e6 && ++handed === 2) LP3.begin(); return own.call(this, a, b, c); }; })()")
                             .arg(method));
    });
    const auto restore = qScopeGuard([] {
        ScriptInterpreter::setMemoryInUse(nullptr);
        ScriptInterpreter::setEngineSetUp(nullptr);
    });
    m_interpreter->reset();
    typeLine(QStringLiteral("var kept = 1"));
    QPointer<QJSEngine> engine(m_interpreter->engine());

    bool acted = false;
    connect(
        &m_greeter, &Greeter::began, this,
        [&] {
            acted = true;
            if (byMemory) {
                used += ScriptInterpreter::memoryBound() + 1;
                timers.advance(100);
            } else {
                QTest::mouseClick(m_widget->ui().stopButton, Qt::LeftButton);
            }
        },
        Qt::SingleShotConnection);
    {
        ScriptWatchdog watchdog(engine);
        typeLine(command);
        QVERIFY(!watchdog.fired());
    }
    QVERIFY(acted);
    // Stopped as script code is, its engine kept with what it holds: the
    // method went no further than the slice it was in.
    QCOMPARE(lines().mid(2), QStringList({"2> " + command, shown, "3> "}));
    QCOMPARE(m_interpreter->engine(), engine.data());
    typeLine(QStringLiteral("[typeof kept, a[0], a.length, %1]").arg(done));
    const QStringList filled = lines().value(5).split(QLatin1Char(','));
    QCOMPARE(filled.mid(0, 3), QStringList({"number", "1.5", "1000000"}));
    const int slice = ScriptBuiltins::kSliceLength;
    QVERIFY2(filled.value(3).toInt() == slice || filled.value(3).toInt() == 2 * slice, qPrintable(lines().value(5)));
}

void TestScriptConsole::memoryBoundCountsWhatTheConsoleHolds()
{
    FakeTimers timers;
    timers.install();
    FakeMemory memory;
    qint64& used = memory.used;
    const qint64 bound = ScriptInterpreter::memoryBound();
    // Each command keeps two fifths of the bound.
    const qint64 share = bound / 5 * 2;
    QCOMPARE(keepingCommand(used, share, timers), QStringLiteral("kept"));
    // What the program does between commands is none of the scripts' doing.
    used += 2 * bound;
    QCOMPARE(keepingCommand(used, share, timers), QStringLiteral("kept"));
    // The third passes the bound with what the two before it keep.
    QCOMPARE(keepingCommand(used, share, timers), overBoundText());
    QVERIFY(!m_interpreter->isEvaluating());
    // Reset Environment frees what they held, and the count begins anew.
    QTest::mouseClick(m_widget->ui().resetButton, Qt::LeftButton);
    QCOMPARE(keepingCommand(used, share, timers), QStringLiteral("kept"));
    QCOMPARE(keepingCommand(used, share, timers), QStringLiteral("kept"));
}

void TestScriptConsole::whatAStoppedCommandLeftIsNotHeld()
{
    // The real memory in use, against a bound small enough for a test.
    FakeTimers timers;
    timers.install();
    const qint64 bound = qint64(64) << 20;
    ScriptInterpreter::setMemoryBound(bound);
    const auto restore = qScopeGuard([] { ScriptInterpreter::setMemoryBound(0); });
    m_interpreter->reset();
    // The memory is looked at once the command is well under way.
    QObject whileThisTestRuns;
    connect(&m_greeter, &Greeter::began, &whileThisTestRuns, [&timers] { timers.advance(100); });
    // Stopped with three times the bound in a list that nothing keeps once it is.
    typeLine(QStringLiteral("(function () { var x = new Array(2.5e7).fill(1.5); LP3.begin(); return x.length; })()"));
    QVERIFY2(lines().value(1).startsWith(QStringLiteral("Stopped: The script was stopped: the console's scripts hold more than 64 MB")),
             qPrintable(lines().value(1)));
    // The next command holds nothing more: the list went when the engine collected it.
    typeLine(QStringLiteral("LP3.begin(); 'ran'"));
    QCOMPARE(lines().mid(lines().size() - 2), QStringList({"ran", "3> "}));
    // What a variable keeps is still held.
    typeLine(QStringLiteral("var kept = new Array(2.5e7).fill(2.5); 'kept'"));
    typeLine(QStringLiteral("LP3.begin(); 'ran'"));
    QVERIFY2(lines().value(lines().size() - 2).startsWith(QStringLiteral("Stopped: The script was stopped")),
             qPrintable(lines().value(lines().size() - 2)));
}

void TestScriptConsole::aHandlerStoppedByTheBoundSaysHowToFreeMemory()
{
    FakeTimers timers;
    timers.install();
    FakeMemory memory;
    typeLine(QStringLiteral("var held = []; LP3.moved.connect(function () { held.push(1); LP3.begin(); while (true) {} })"));
    QObject whileThisTestRuns;
    connect(&m_greeter, &Greeter::began, &whileThisTestRuns, [&memory, &timers] {
        memory.used += ScriptInterpreter::memoryBound() + 1;
        timers.advance(100);
    });
    ScriptWatchdog watchdog(m_interpreter->engine());
    QTest::ignoreMessage(QtDebugMsg, "Script: a signal handler was stopped.");
    emit m_greeter.moved();
    QVERIFY(watchdog.serveEventsUntil([&] { return !m_interpreter->isEvaluating() && lines().size() == 4; }));
    QVERIFY(!watchdog.fired());
    QCOMPARE(lines().value(2), QStringLiteral("Stopped: a function connected to a signal was stopped: the console's scripts "
                                               "hold more than %1 of memory. Reset Environment frees it, with the "
                                               "variables defined before.")
                                   .arg(ScriptInterpreter::memoryBoundText()));
}

void TestScriptConsole::memoryBoundCountsCodeLetGo()
{
    StubbornBuiltin builtin;
    FakeTimers timers;
    timers.install();
    FakeMemory memory;
    qint64& used = memory.used;
    const qint64 bound = ScriptInterpreter::memoryBound();
    m_interpreter->reset();
    letGoOnceHeld(builtin, timers);
    typeLine(QStringLiteral("hold()"));
    QVERIFY2(lines().value(1).startsWith(QStringLiteral("The script did not stop in time and was let go")),
             qPrintable(lines().value(1)));

    // It runs on in the background and holds more: seven tenths of the bound.
    const qint64 letGoHolds = bound / 10 * 7;
    used += letGoHolds;
    const qint64 share = bound / 5 * 2;
    QCOMPARE(keepingCommand(used, share, timers), overBoundText());
    // It ends, and its engine goes with what it held: the console's commands have that room again.
    used -= letGoHolds;
    builtin.release();
    QVERIFY(ScriptInterpreter::waitForScriptThreads(60000));
    QCoreApplication::processEvents();
    QCOMPARE(keepingCommand(used, share, timers), QStringLiteral("kept"));
}

void TestScriptConsole::letGoMemoryStillGrowingIsWarnedOnce()
{
    FakeTimers timers;
    timers.install();
    const qint64 start = qint64(200) << 20;
    const qint64 bound = ScriptInterpreter::memoryBound();
    qint64 used = start;
    ScriptInterpreter::setMemoryInUse([&used] { return used; });
    const auto restore = qScopeGuard([] { ScriptInterpreter::setMemoryInUse(nullptr); });
    const auto boxes = [this] {
        QCoreApplication::processEvents();
        return m_prompts->messageBoxes().size();
    };
    // hold() stopped as it holds 100 MB more; it does not come back, and is let go.
    const auto letGoHold = [&](StubbornBuiltin& builtin) {
        m_interpreter->reset();
        connect(
            &builtin, &StubbornBuiltin::entered, this,
            [&] {
                used = start + (qint64(100) << 20);
                QTest::mouseClick(m_widget->ui().stopButton, Qt::LeftButton);
                timers.advance(ScriptInterpreter::letGoAfterMs);
            },
            Qt::SingleShotConnection);
        typeLine(QStringLiteral("hold()"));
        return lines().value(lines().size() - 2);
    };

    {
        // A built-in let go that has ended is watched no more, however the memory goes.
        StubbornBuiltin builtin;
        QVERIFY(letGoHold(builtin).startsWith(QStringLiteral("The script did not stop in time and was let go")));
        builtin.release();
        QVERIFY(ScriptInterpreter::waitForScriptThreads(60000));
        used = start + 4 * bound;
        timers.advance(1000);
        QCOMPARE(boxes(), 0);
    }

    StubbornBuiltin builtin;
    used = start;
    QVERIFY(letGoHold(builtin).startsWith(QStringLiteral("The script did not stop in time and was let go")));
    // Up to the bound, and a little past it, the user is not troubled.
    used = start + bound;
    timers.advance(1000);
    QCOMPARE(boxes(), 0);
    used = start + bound + (qint64(32) << 20);
    timers.advance(100);
    QCOMPARE(boxes(), 0);
    // Growing on past the bound: told once, with what to do.
    used = start + bound + (qint64(100) << 20);
    timers.advance(100);
    QCOMPARE(boxes(), 1);
    const ScriptedPrompts::Call warned = m_prompts->lastCall();
    QCOMPARE(warned.request.icon, QMessageBox::Warning);
    QCOMPARE(warned.request.title, QStringLiteral("Script Still Running"));
    QVERIFY2(warned.request.text.startsWith(QStringLiteral(
                 "A script that was let go still runs in the background, and the program's memory grew with it: at ")),
             qPrintable(warned.request.text));
    QVERIFY2(warned.request.informativeText.startsWith(QStringLiteral("Save your project now.")),
             qPrintable(warned.request.informativeText));
    used += bound;
    timers.advance(1000);
    QCOMPARE(boxes(), 1);
    // The console takes commands meanwhile, in a fresh engine.
    typeLine(QStringLiteral("6 * 7"));
    QCOMPARE(lines().value(lines().size() - 2), QStringLiteral("42"));
}

void TestScriptConsole::stillRunningBoxTellsWhatIsTrueAsItShows_data()
{
    QTest::addColumn<bool>("ended");
    QTest::newRow("memory fell back") << false;
    QTest::newRow("code ended") << true;
}

void TestScriptConsole::stillRunningBoxTellsWhatIsTrueAsItShows()
{
    QFETCH(bool, ended);
    FakeClock clock(QDateTime(QDate(2020, 1, 1), QTime(10, 0)));
    clock.install();
    FakeTimers timers(&clock);
    timers.install();
    StubbornBuiltin builtin;
    FakeMemory memory;
    const qint64 start = memory.used;
    m_interpreter->reset();
    letGoOnceHeld(builtin, timers);
    typeLine(QStringLiteral("hold()"));

    // Let go, it grows well past the bound: the box is on its way.
    memory.used = start + ScriptInterpreter::memoryBound() + (qint64(100) << 20);
    timers.advance(100);
    // Before it comes up, the memory falls back, or the code has ended.
    memory.used = start + (qint64(50) << 20);
    clock.advance(5000);
    if (ended) {
        builtin.release();
        QVERIFY(ScriptInterpreter::waitForScriptThreads(60000));
    }
    QCoreApplication::processEvents();
    if (ended) {
        QCOMPARE(m_prompts->messageBoxes().size(), 0);
        return;
    }
    QCOMPARE(m_prompts->messageBoxes().size(), 1);
    QCOMPARE(m_prompts->lastCall().request.text,
             QStringLiteral("A script that was let go still runs in the background, and the program's memory grew with "
                            "it: at 10:00:05 it was 50.0 MB more than when the script began."));
}

void TestScriptConsole::aHandlerLetGoIsToldAsItIs()
{
    StubbornBuiltin builtin;
    FakeTimers timers;
    timers.install();
    m_interpreter->reset();
    typeLine(QStringLiteral("LP3.moved.connect(function () { hold(); })"));
    const QStringList before = lines();
    connect(
        &builtin, &StubbornBuiltin::entered, this,
        [&] {
            QTest::mouseClick(m_widget->ui().stopButton, Qt::LeftButton);
            timers.advance(ScriptInterpreter::letGoAfterMs);
        },
        Qt::SingleShotConnection);
    emit m_greeter.moved();
    QVERIFY(ScriptWatchdog(m_interpreter->engine()).serveEventsUntil([&] {
        return lines().size() > before.size() && !m_interpreter->isEvaluating();
    }));
    // Told at once, above the prompt, that it may still run.
    QStringList noted = before;
    noted.insert(noted.size() - 1,
                 QStringLiteral("A function connected to a signal did not stop in time and was let go: it may still run "
                                "in the background until it ends. A fresh engine takes the next command, without the "
                                "variables defined before."));
    QCOMPARE(lines(), noted);
    // Its end, later, is no stop to tell of.
    builtin.release();
    QVERIFY(ScriptInterpreter::waitForScriptThreads(60000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(lines(), noted);
}

void TestScriptConsole::promiseReactionsRunWithTheirCommand()
{
    // A stop is taken up however long it takes a loaded machine: nothing is let go meanwhile.
    FakeTimers timers;
    timers.install();
    // What a command leaves queued runs before it counts as ended.
    typeLine(QStringLiteral("var seen = []; Promise.resolve(1).then(function (v) { seen.push(v); return v + 1; })"
                            ".then(function (v) { output.append('then ' + v); }); seen.length"));
    QCOMPARE(lines().mid(1), QStringList({"0", "2> "}));
    QCOMPARE(m_widget->ui().outputEdit->toPlainText(), QStringLiteral("then 2"));

    // So Stop reaches one that never ends, and the next command runs at once.
    connect(
        &m_greeter, &Greeter::began, this,
        [&] {
            QVERIFY(m_widget->ui().stopButton->isEnabled());
            QTest::mouseClick(m_widget->ui().stopButton, Qt::LeftButton);
        },
        Qt::SingleShotConnection);
    ScriptWatchdog watchdog(m_interpreter->engine());
    typeLine(QStringLiteral("Promise.resolve().then(function () { LP3.begin(); while (true) {} }); 'queued'"));
    QCOMPARE(lines().mid(2), QStringList({"2> Promise.resolve().then(function () { LP3.begin(); while (true) {} }); 'queued'",
                                          "Stopped: The script was stopped.", "3> "}));
    typeLine(QStringLiteral("seen.join()"));
    QVERIFY(!watchdog.fired());
    QCOMPARE(lines().mid(5), QStringList({"1", "4> "}));
}

void TestScriptConsole::outputOffersOnlyItsOwnMembers()
{
    // Not the parts Qt builds a text edit from, nor what its base classes
    // offer, nor its document.
    typeLine(QStringLiteral("[typeof output.qt_scrollarea_viewport, typeof output.qt_scrollarea_vcontainer,"
                            " typeof output.hide, typeof output.document, typeof output.append].join()"));
    QCOMPARE(lines().mid(1), QStringList({"undefined,undefined,undefined,undefined,function", "2> "}));

    // The pane stays read-only for the user.
    typeLine(QStringLiteral("output.readOnly = false"));
    QCOMPARE(lines().mid(3), QStringList({"Uncaught exception at line 1 : TypeError: readOnly can only be read.",
                                          "\t%entry@:1", "3> "}));
    QTextEdit* pane = m_widget->ui().outputEdit;
    QVERIFY(pane->isReadOnly());
    typeLine(QStringLiteral("output.plainText = 'first'; output.append('second'); [output.readOnly, output.plainText]"));
    QCOMPARE(lines().mid(6), QStringList({"true,first", "second", "4> "}));
    QCOMPARE(pane->toPlainText(), QStringLiteral("first\nsecond"));
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(pane, QStringLiteral("typed"));
    QCOMPARE(pane->toPlainText(), QStringLiteral("first\nsecond"));
}

void TestScriptConsole::longTextsAreShownShortened_data()
{
    QTest::addColumn<QString>("command");
    // Where the text shows: the console's line after the command, or the output pane.
    QTest::addColumn<bool>("inOutputPane");
    QTest::addColumn<QString>("shown");
    const auto start = [](const char* text, int times) { return QString::fromUtf8(text).repeated(times); };
    QTest::newRow("a million characters") << "'y'.repeat(1e6)" << false
                                          << start("y", 5000) + "… (995000 more characters)";
    QTest::newRow("two hundred million characters")
        << "'x'.repeat(2e8)" << false << start("x", 5000) + "… (199995000 more characters)";
    QTest::newRow("many lines") << "'ab\\n'.repeat(1e5)" << false
                                << start("ab\n", 1666) + "ab… (295000 more characters)";
    QTest::newRow("never half a character")
        << "'a' + '\\ud83d\\ude00'.repeat(3000)" << false
        << "a" + start("\U0001F600", 2499) + "… (1002 more characters)";
    QTest::newRow("at the bound, whole") << "'z'.repeat(5000)" << false << start("z", 5000);
    QTest::newRow("thrown text") << "throw 'e'.repeat(1e6)" << false
                                 << "Uncaught exception at line 1 : " + start("e", 5000) + "… (995000 more characters)";
    QTest::newRow("error message")
        << "throw new Error('m'.repeat(1e6))" << false
        << "Uncaught exception at line 1 : Error: " + start("m", 4993) + "… (995007 more characters)";
    QTest::newRow("written to the pane") << "output.append('o'.repeat(1e6))" << true
                                         << start("o", 5000) + "… (995000 more characters)";
    QTest::newRow("markup written to the pane")
        << "output.setHtml('<b>' + 'h'.repeat(1e6) + '</b>')" << true
        << "<b>" + start("h", 4997) + "… (995007 more characters)";
    QTest::newRow("inserted in the pane") << "output.insertPlainText('i'.repeat(1e6))" << true
                                          << start("i", 5000) + "… (995000 more characters)";
}

void TestScriptConsole::longTextsAreShownShortened()
{
    QFETCH(QString, command);
    QFETCH(bool, inOutputPane);
    QFETCH(QString, shown);
    ScriptWatchdog watchdog(m_interpreter->engine());
    typeLine(command);
    QVERIFY(!watchdog.fired());
    if (inOutputPane) {
        QCOMPARE(m_widget->ui().outputEdit->toPlainText(), shown);
        return;
    }
    // The value's lines, then the next prompt.
    const QStringList shownLines = shown.split(QLatin1Char('\n'));
    QStringList after = lines().mid(1);
    if (command.startsWith(QLatin1String("throw")))
        after.removeAt(1); // the frame
    QCOMPARE(after, shownLines + QStringList{QStringLiteral("2> ")});
}

void TestScriptConsole::longBacktraceShowsBothEnds()
{
    typeLine(QStringLiteral("function deeper(n) { return deeper(n + 1) + 1; } deeper(0)"));
    const QStringList shown = lines();
    QVERIFY2(shown.value(1).startsWith(QStringLiteral("Uncaught exception at line 1 : RangeError: ")),
             qPrintable(shown.value(1)));
    // The innermost five frames, how many were left out, the outermost five.
    const QStringList frames = shown.mid(2, shown.size() - 3);
    QCOMPARE(frames.size(), 11);
    for (int i = 0; i < 9; ++i) {
        if (i != 5)
            QCOMPARE(frames.at(i), QStringLiteral("\tdeeper@:1"));
    }
    const QRegularExpressionMatch leftOut =
        QRegularExpression(QStringLiteral("^\t… \\((\\d+) more frames\\)$")).match(frames.at(5));
    QVERIFY2(leftOut.hasMatch(), qPrintable(frames.at(5)));
    QVERIFY2(leftOut.captured(1).toInt() > 100, qPrintable(frames.at(5)));
    QCOMPARE(frames.last(), QStringLiteral("\t%entry@:1"));
    QCOMPARE(shown.last(), QStringLiteral("2> "));
}

void TestScriptConsole::deepInputsEndInAnErrorAtTheUsersLine_data()
{
    // A command that makes d (or p), then the expression that used to crash
    // the program, on the second line of a function that the third calls.
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("error");
    const QString lists = QStringLiteral("var d = []; for (var i = 0; i < 1e5; ++i) d = [d];");
    const QString tooDeep = QStringLiteral("RangeError: The value is nested too deeply to be turned into text");
    const QString stack = QStringLiteral("RangeError: Maximum call stack size exceeded.");
    const QString groups = QStringLiteral("RangeError: The regular expression /");
    QTest::addRow("text of a list") << lists << "String(d)" << tooDeep;
    QTest::addRow("a list added to a text") << lists << "'' + d" << tooDeep;
    QTest::addRow("a list in a template") << lists << "`${d}`" << tooDeep;
    QTest::addRow("join") << lists << "d.join('-')" << tooDeep;
    QTest::addRow("toLocaleString") << lists << "d.toLocaleString()" << tooDeep;
    QTest::addRow("array-likes")
        << "var d = {}; for (var i = 0; i < 1e5; ++i) d = { length: 1, 0: d, toString: Array.prototype.toString, join: Array.prototype.join };"
        << "String(d)" << tooDeep;
    QTest::addRow("spreadable objects")
        << "var d = []; for (var i = 0; i < 1e5; ++i) { var s = { length: 1, 0: d, toString: Array.prototype.toString,"
           " join: Array.prototype.join }; s[Symbol.isConcatSpreadable] = true; d = s; }"
        << "String([].concat(d))" << tooDeep;
    QTest::addRow("errors within errors")
        << "var d = new Error('first'); for (var i = 0; i < 1e5; ++i) { var e = new Error(); e.message = d; d = e; }"
        << "String(d)" << tooDeep;
    QTest::addRow("a regular expression's source")
        << "var d = {}; for (var i = 0; i < 1e5; ++i) d = { source: d, toString: RegExp.prototype.toString };"
        << "String(d)" << tooDeep;
    QTest::addRow("JSON of lists") << lists << "JSON.stringify(d)" << stack;
    QTest::addRow("JSON of objects") << "var d = {}; for (var i = 0; i < 1e5; ++i) d = { a: d };" << "JSON.stringify(d)" << stack;
    QTest::addRow("JSON read") << "var d = '['.repeat(1e5) + ']'.repeat(1e5);" << "JSON.parse(d)" << "SyntaxError: JSON.parse";
    QTest::addRow("proxies, read") << "var d = {}; for (var i = 0; i < 1e5; ++i) d = new Proxy(d, {});" << "d.x" << stack;
    QTest::addRow("proxies, written") << "var d = {}; for (var i = 0; i < 1e5; ++i) d = new Proxy(d, {});" << "d.x = 1" << stack;
    QTest::addRow("proxies, asked") << "var d = {}; for (var i = 0; i < 1e5; ++i) d = new Proxy(d, {});" << "'x' in d" << stack;
    QTest::addRow("proxies, keys") << "var d = {}; for (var i = 0; i < 1e5; ++i) d = new Proxy(d, {});" << "Object.keys(d)" << stack;
    QTest::addRow("proxies, called")
        << "var d = function () {}; for (var i = 0; i < 1e5; ++i) d = new Proxy(d, {});" << "d()" << stack;
    QTest::addRow("proxies as handlers")
        << "var d = {}; for (var i = 0; i < 1e5; ++i) d = new Proxy({}, d);" << "d.x" << stack;
    // A read goes round the ring of an object, a proxy as its prototype, and
    // the proxy's target, with the object as its prototype, to any depth.
    QTest::addRow("proxies as prototypes")
        << "var t = {}, d = Object.create(new Proxy(t, {})); Object.setPrototypeOf(t, d);" << "d.x" << stack;
    QTest::addRow("generators handing on")
        << "function* g(n) { if (n) yield* g(n - 1); else yield 1; }" << "g(1e5).next()" << stack;
    QTest::addRow("a pattern of groups") << "var p = '('.repeat(1e5) + ')'.repeat(1e5);" << "new RegExp(p).test('')" << groups;
    QTest::addRow("a pattern, called") << "var p = '(?:'.repeat(1e5) + ')'.repeat(1e5);" << "RegExp(p)" << groups;
    const QString repeats = QStringLiteral("var p = 'a?'; for (var i = 0; i < 20; ++i) p = '(?:' + p + '){2}';");
    QTest::addRow("repeated groups") << repeats << "new RegExp(p).test('')" << groups;
    QTest::addRow("repeated groups, match") << repeats << "''.match(p)" << groups;
    QTest::addRow("repeated groups, search") << repeats << "''.search(p)" << groups;
    QTest::addRow("repeated groups, compile") << repeats << "/a/.compile(p)" << groups;
    QTest::addRow("a literal in eval, test") << repeats << "eval('/' + p + '/').test('')" << groups;
    QTest::addRow("a literal in eval, exec") << repeats << "eval('/' + p + '/').exec('')" << groups;
    QTest::addRow("a literal in eval, replace") << repeats << "''.replace(eval('/' + p + '/'), '')" << groups;
    QTest::addRow("a literal in eval, split") << repeats << "''.split(eval('/' + p + '/'))" << groups;
    QTest::addRow("a literal in eval, match") << repeats << "''.match(eval('/' + p + '/'))" << groups;
    QTest::addRow("a literal in Function") << repeats << "Function('return /' + p + '/')().test('')" << groups;
    QTest::addRow("a deep literal in eval")
        << "var p = '('.repeat(5e4) + ')'.repeat(5e4);" << "eval('/' + p + '/').test('')" << groups;
    // Typed at the prompt, the literal is refused before anything of the command runs.
    QString literal = QStringLiteral("a?");
    for (int i = 0; i < 20; ++i)
        literal = QStringLiteral("(?:%1){2}").arg(literal);
    QTest::addRow("a literal typed") << QString() << QStringLiteral("/%1/").arg(literal) << groups;
    QTest::addRow("a deep literal typed")
        << QString() << QStringLiteral("/%1%2/").arg(QString(101, QLatin1Char('(')), QString(101, QLatin1Char(')'))) << groups;
}

void TestScriptConsole::deepInputsEndInAnErrorAtTheUsersLine()
{
    QFETCH(QString, setUp);
    QFETCH(QString, expression);
    QFETCH(QString, error);
    ScriptWatchdog watchdog(m_interpreter->engine());
    if (setUp.isEmpty()) {
        // The literal on the second line of a command whose first runs nothing before it.
        typeLine(QStringLiteral("var ran = true, l = ["));
        typeLine(QStringLiteral("%1]").arg(expression));
        QVERIFY2(lines().value(2).startsWith(QStringLiteral("Uncaught exception at line 2 : %1").arg(error)),
                 qPrintable(lines().value(2)));
        QCOMPARE(lines().mid(3), QStringList({"\t%entry@:2", "2> "}));
        typeLine(QStringLiteral("typeof ran"));
        QCOMPARE(lines().mid(lines().size() - 2), QStringList({"undefined", "3> "}));
        return;
    }
    typeLine(setUp);
    const int before = int(lines().size()) - 1;
    typeLine(QStringLiteral("(function f() {"));
    typeLine(QStringLiteral("return %1;").arg(expression));
    typeLine(QStringLiteral("})()"));
    QVERIFY(!watchdog.fired());
    const QStringList shown = lines().mid(before);
    // The error at the user's line (a generator's own, where it hands on),
    // the user's own frames, and the next prompt.
    const int line = setUp.startsWith(QLatin1String("function*")) ? 1 : 2;
    const QString message = QStringLiteral("Uncaught exception at line %1 : %2").arg(line).arg(error);
    QVERIFY2(shown.value(3).startsWith(message), qPrintable(shown.join(QLatin1Char('\n')).left(2000)));
    QCOMPARE(shown.mid(shown.size() - 3), QStringList({"\tf@:2", "\t%entry@:1", "3> "}));
    if (line == 2)
        QCOMPARE(shown.size(), 7);
    // The console goes on as before.
    typeLine(QStringLiteral("6 * 7"));
    QCOMPARE(lines().mid(lines().size() - 2), QStringList({"42", "4> "}));
}

void TestScriptConsole::valuesAreShownAsFarAsTheyGo_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a list") << "[1, [2, [3, null, undefined]], 'x']" << "1,2,3,,,x";
    QTest::newRow("a list that holds itself") << "var a = [1, 2]; a.push(a); a" << "1,2,";
    QTest::newRow("lists within lists, deeper than shown")
        << "var d = []; for (var i = 0; i < 1e5; ++i) d = [i, d]; d"
        << [] {
               QStringList first;
               for (int i = 99999; i > 99999 - 100; --i)
                   first << QString::number(i);
               return first.join(QLatin1Char(',')) + QStringLiteral(",… (lists within lists more than 100 deep are not shown)");
           }();
    QTest::newRow("lists within lists, a hundred deep")
        << "var d = ['end']; for (var i = 1; i < 100; ++i) d = [d]; d" << "end";
    QTest::newRow("a long list") << "new Array(3e7).fill(7)"
                                 << QStringLiteral("7,").repeated(2450) + QStringLiteral("… (the rest is not shown)");
    QTest::newRow("a long sparse list") << "new Array(4e9)"
                                        << QString(4900, QLatin1Char(',')) + QStringLiteral("… (the rest is not shown)");
    QTest::newRow("long texts in a list") << "['a'.repeat(1e7), 'b']"
                                          << QString(4900, QLatin1Char('a')) + QStringLiteral("… (the rest is not shown)");
    QTest::newRow("an object") << "({})" << "[object Object]";
    QTest::newRow("an object's own text") << "({ toString: function () { return 'mine'; } })" << "mine";
    QTest::newRow("an object that fails to be text")
        << "({ toString: function () { throw new Error('boom'); } })" << "Error: boom";
    QTest::newRow("a list of objects") << "[{}, { toString: function () { return 'o'; } }]" << "[object Object],o";
    QTest::newRow("a list with a symbol") << "[Symbol('s')]" << "TypeError: Type error";
    QTest::newRow("a proxy of a list") << "new Proxy([1, [2]], {})" << "1,2";
    QTest::newRow("a list with its own join") << "var j = [1, 2]; j.join = function () { return 'own'; }; j" << "own";
}

void TestScriptConsole::valuesAreShownAsFarAsTheyGo()
{
    QFETCH(QString, command);
    QFETCH(QString, shown);
    ScriptWatchdog watchdog(m_interpreter->engine());
    typeLine(command);
    QVERIFY(!watchdog.fired());
    QCOMPARE(lines().mid(1), QStringList({shown, QStringLiteral("2> ")}));
}

void TestScriptConsole::historyKeys()
{
    // Nothing to recall before the first command.
    QTest::keyClick(m_console, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_console->toPlainText(), QStringLiteral("1> "));
    for (const char* command : {"'a'", "'b'", "'c'"})
        typeLine(QString::fromLatin1(command));
    QCOMPARE(m_console->history(), QStringList({"'a'", "'b'", "'c'"}));

    QStringList recalled;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(m_console, Qt::Key_P, Qt::ControlModifier);
        recalled << lastLine();
    }
    QCOMPARE(recalled, QStringList({"4> 'c'", "4> 'b'", "4> 'a'", "4> 'a'"}));
    recalled.clear();
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(m_console, Qt::Key_N, Qt::ControlModifier);
        recalled << lastLine();
    }
    QCOMPARE(recalled, QStringList({"4> 'b'", "4> 'c'", "4> 'c'"}));
    QTest::keyClick(m_console, Qt::Key_Return);
    QCOMPARE(lines().mid(lines().size() - 2), QStringList({"c", "5> "}));
}

void TestScriptConsole::uncaughtExceptionIsRed()
{
    typeLine(QStringLiteral("null.x"));
    const QStringList shown = lines();
    QCOMPARE(shown.value(1), QStringLiteral("Uncaught exception at line 1 : TypeError: Cannot read property 'x' of null"));
    QCOMPARE(shown.value(2), QStringLiteral("\t%entry@:1"));
    QCOMPARE(shown.last(), QStringLiteral("2> "));

    const QTextDocument* doc = m_console->document();
    QCOMPARE(doc->findBlockByNumber(1).begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
    QCOMPARE(doc->findBlockByNumber(2).begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
    // The next prompt and what is typed after it are in the normal colour again.
    type(QStringLiteral("7"));
    const QTextBlock prompt = doc->lastBlock();
    QVERIFY(prompt.begin().fragment().charFormat().foreground().color() != QColor(Qt::red));
    QTest::keyClick(m_console, Qt::Key_Return);
    QVERIFY(doc->findBlockByNumber(doc->blockCount() - 2).begin().fragment().charFormat().foreground().color()
            != QColor(Qt::red));
    QCOMPARE(lines().mid(lines().size() - 2), QStringList({"7", "3> "}));

    // An error the program raises is at the user's line, among the user's frames.
    typeLine(QStringLiteral("LP3.hello(1)"));
    QCOMPARE(lines().mid(lines().size() - 3),
             QStringList({"Uncaught exception at line 1 : TypeError: hello does not take these arguments",
                          "\t%entry@:1", "4> "}));
}

void TestScriptConsole::scriptsFolderListing_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("scripts among other files") << QStringList({"c.txt", "B.qs", "a.js"}) << true
                                               << QStringList({"a.js", "B.qs"}) << true;
    QTest::newRow("no scripts") << QStringList({"c.txt"}) << true << QStringList({"No scripts found"}) << false;
    QTest::newRow("no folder") << QStringList() << false << QStringList({"No scripts directory"}) << false;
}

void TestScriptConsole::scriptsFolderListing()
{
    QFETCH(QStringList, files);
    QFETCH(bool, folderExists);
    QFETCH(QStringList, listed);
    QFETCH(bool, enabled);
    const QString folder = m_dir.filePath(QStringLiteral("Scripts"));
    if (!folderExists)
        QDir(folder).removeRecursively();
    for (const QString& name : files)
        writeFile(folder + QLatin1Char('/') + name, "1");
    QDir(folder).mkpath(QStringLiteral("d.js")); // a folder, not a script
    if (!folderExists)
        QDir(folder).removeRecursively();
    m_widget->populateScriptComboBox();

    QComboBox* box = m_widget->ui().scriptComboBox;
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    QCOMPARE(items, listed);
    QCOMPARE(box->isEnabled(), enabled);
    QCOMPARE(m_widget->ui().evaluateButton->isEnabled(), enabled);
    QCOMPARE(m_widget->ui().scriptsPathLabel->text(), QDir::toNativeSeparators(QDir(folder).absolutePath()));
}

void TestScriptConsole::runningAScriptFromTheFolder()
{
    const QString folder = m_dir.filePath(QStringLiteral("Scripts"));
    writeFile(folder + QStringLiteral("/a.js"), "var fromFile = 20;\nfromFile + 1");
    writeFile(folder + QStringLiteral("/b.js"), "output.append('written by b'); 'done'");
    m_widget->populateScriptComboBox();
    type(QStringLiteral("typed"));

    QTest::mouseClick(m_widget->ui().evaluateButton, Qt::LeftButton);
    QCOMPARE(lines(), QStringList({"1> Evaluating script a.js...", "21", "2> "}));
    QVERIFY(m_console->history().isEmpty());
    QVERIFY(m_console->hasFocus());

    m_widget->ui().scriptComboBox->setCurrentIndex(1);
    QTest::mouseClick(m_widget->ui().evaluateButton, Qt::LeftButton);
    QCOMPARE(m_widget->ui().outputEdit->toPlainText(), QStringLiteral("written by b"));
    QCOMPARE(lines().mid(2), QStringList({"2> Evaluating script b.js...", "done", "3> "}));
    // The script chosen stays chosen, also when a handler of a signal ran meanwhile.
    QCOMPARE(m_widget->ui().scriptComboBox->currentText(), QStringLiteral("b.js"));
    typeLine(QStringLiteral("LP3.moved.connect(function () { output.append('moved'); })"));
    emit m_greeter.moved();
    QVERIFY(ScriptWatchdog(m_interpreter->engine()).serveEventsUntil([&] {
        return m_widget->ui().outputEdit->toPlainText().endsWith(QLatin1String("moved"))
               && !m_interpreter->isEvaluating();
    }));
    QCOMPARE(m_widget->ui().scriptComboBox->currentText(), QStringLiteral("b.js"));
    QVERIFY(m_widget->ui().evaluateButton->isEnabled());
}

void TestScriptConsole::runningAnyScriptFile()
{
    const QString path = m_dir.filePath(QStringLiteral("elsewhere.qs"));
    writeFile(path, "6 * 7");
    m_prompts->answerText(path);
    QTest::mouseClick(m_widget->ui().runScriptFromFileButton, Qt::LeftButton);
    QCOMPARE(m_prompts->lastCall().kind, QStringLiteral("open"));
    QCOMPARE(m_prompts->lastCall().title, QStringLiteral("Run Script"));
    QCOMPARE(lines(), QStringList({"1> Evaluating script " + path + "...", "42", "2> "}));

    // Cancelled: nothing happens.
    m_prompts->answerCancel();
    QTest::mouseClick(m_widget->ui().runScriptFromFileButton, Qt::LeftButton);
    QCOMPARE(lines().size(), 3);

    // A file that cannot be read is told in the output pane; the console stays.
    m_widget->runScript(QStringLiteral("gone.js"), m_dir.filePath(QStringLiteral("gone.js")));
    QCOMPARE(m_widget->ui().outputEdit->toPlainText(),
             QStringLiteral("Failed to open script file: ") + m_dir.filePath(QStringLiteral("gone.js")));
    QCOMPARE(lines().size(), 3);
}

void TestScriptConsole::choosingAnotherScriptsFolder()
{
    QTemporaryDir other;
    writeFile(other.filePath(QStringLiteral("z.js")), "1");
    m_prompts->answerText(other.path());
    QTest::mouseClick(m_widget->ui().setScriptsFolderButton, Qt::LeftButton);
    QCOMPARE(m_prompts->lastCall().kind, QStringLiteral("directory"));
    QCOMPARE(m_interpreter->scriptsFolder(), QDir(other.path()));
    QCOMPARE(m_widget->ui().scriptComboBox->currentText(), QStringLiteral("z.js"));
    QCOMPARE(m_widget->ui().scriptsPathLabel->text(), QDir(other.path()).absolutePath());
}

void TestScriptConsole::resetEnvironment()
{
    typeLine(QStringLiteral("var defined = 1"));
    typeLine(QStringLiteral("'second'"));
    typeLine(QStringLiteral("output.append('old')"));
    QTest::mouseClick(m_widget->ui().resetButton, Qt::LeftButton);

    QCOMPARE(m_console->toPlainText(), QStringLiteral("1> "));
    QVERIFY(m_widget->ui().outputEdit->toPlainText().isEmpty());
    QVERIFY(m_console->hasFocus());
    QTest::keyClick(m_console, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(lastLine(), QStringLiteral("1> output.append('old')"));
    QTest::keyClick(m_console, Qt::Key_A, Qt::ControlModifier);
    typeLine(QStringLiteral("typeof defined + ' ' + typeof LP3.hello + ' ' + typeof output.append"));
    QCOMPARE(lines().mid(1), QStringList({"undefined function function", "2> "}));
}

void TestScriptConsole::costlyTablesAreShownAsPlainText_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("markup");
    // How deep the tables shown nest; none when the markup is too costly.
    QTest::addColumn<int>("depth");
    const auto times = [](const char* text, int count) { return QString::fromUtf8(text).repeated(count); };

    // Each nesting doubles the time Qt takes; 12 deep is past the bound, and
    // still quick enough to show a missing bound as a failure, not a hang.
    QTest::newRow("setHtml, tables left open")
        << "output.setHtml('<table><tr><td>'.repeat(12))" << times("<table><tr><td>", 12) << 0;
    QTest::newRow("setHtml, tables closed")
        << "output.setHtml('<table><tr><td>'.repeat(12) + 'x' + '</td></tr></table>'.repeat(12))"
        << times("<table><tr><td>", 12) + "x" + times("</td></tr></table>", 12) << 0;
    QTest::newRow("append, end tags left out") << "output.append('<table><tr><td>a<td>'.repeat(11))"
                                               << times("<table><tr><td>a<td>", 11) << 0;
    QTest::newRow("insertHtml, capitals and spaces")
        << "output.insertHtml('< TABLE border=2><TR><Td>'.repeat(12))" << times("< TABLE border=2><TR><Td>", 12) << 0;
    // Qt makes a table around a cell outside any row, nested in the table
    // whose row was closed: tables no tag names.
    QTest::newRow("setText, stray cells") << "output.setText('<td></tr>'.repeat(12))" << times("<td></tr>", 12) << 0;
    QTest::newRow("setMarkdown, HTML tables")
        << "output.setMarkdown('<table><tr><td>'.repeat(12) + 'x' + '</td></tr></table>'.repeat(12))"
        << times("<table><tr><td>", 12) + "x" + times("</td></tr></table>", 12) << 0;
    // Not nested, but as costly: Qt pads each row to the widest.
    QTest::newRow("append, rows padded to the widest")
        << "output.append('<table><tr>' + '<td>'.repeat(100) + '<tr>'.repeat(20))"
        << "<table><tr>" + times("<td>", 100) + times("<tr>", 20) << 0;
    QTest::newRow("setHtml, a table in each cell of a table")
        << "output.setHtml('<table><tr>' + ('<td><table><tr>' + '<td>'.repeat(6) + '</table>').repeat(100))"
        << "<table><tr>" + ("<td><table><tr>" + times("<td>", 6) + "</table>").repeated(100) << 0;
    QTest::newRow("setMarkdown, a wide pipe table")
        << "output.setMarkdown('|' + 'a|'.repeat(40) + '\\n|' + '---|'.repeat(40) + '\\n' + '|x|\\n'.repeat(40))"
        << "|" + times("a|", 40) + "\n|" + times("---|", 40) + "\n" + times("|x|\n", 40) << 0;
    // Shown as plain text, each "\\r\\n" ends one line.
    QTest::newRow("setMarkdown, a wide pipe table, lines ended by \\r\\n")
        << "output.setMarkdown('|' + 'a|'.repeat(40) + '\\r\\n|' + '---|'.repeat(40) + '\\r\\n' + '|x|\\r\\n'.repeat(40))"
        << "|" + times("a|", 40) + "\n|" + times("---|", 40) + "\n" + times("|x|\n", 40) << 0;

    // Within the bound, markup shows as it is.
    QTest::newRow("setHtml, 9 deep") << "output.setHtml('<table><tr><td>'.repeat(9))" << times("<table><tr><td>", 9)
                                     << 9;
    QTest::newRow("append, 600 cells") << "output.append('<table>' + ('<tr>' + '<td>'.repeat(30)).repeat(20))"
                                       << "<table>" + ("<tr>" + times("<td>", 30)).repeated(20) << 1;
    QTest::newRow("setMarkdown, a pipe table") << "output.setMarkdown('|a|b|\\n|---|---|\\n|1|2|\\n')"
                                               << "|a|b|\n|---|---|\n|1|2|\n" << 1;
}

void TestScriptConsole::costlyTablesAreShownAsPlainText()
{
    QFETCH(QString, command);
    QFETCH(QString, markup);
    QFETCH(int, depth);
    QTextEdit* pane = m_widget->ui().outputEdit;
    typeLine(command);
    QCOMPARE(lines().mid(1), QStringList({"undefined", "2> "}));
    QCOMPARE(tableDepth(pane->document()->rootFrame()), depth);
    const QString note =
        QStringLiteral(" (shown as plain text: its tables nest too deeply or have too many cells to show quickly)");
    if (depth == 0)
        QCOMPARE(pane->toPlainText(), markup + note);
    else
        QVERIFY(!pane->toPlainText().contains(note));

    // The pane goes on as before.
    typeLine(QStringLiteral("output.append('<b>after</b>')"));
    QVERIFY2(pane->toPlainText().endsWith(QLatin1String("\nafter")), qPrintable(pane->toPlainText()));
    QCOMPARE(tableDepth(pane->document()->rootFrame()), depth);
    typeLine(QStringLiteral("output.clear(); output.setHtml('<table><tr><td>a<td>b</table>')"));
    QCOMPARE(pane->toPlainText(), QStringLiteral("\na\nb\n"));
    QCOMPARE(tableDepth(pane->document()->rootFrame()), 1);
}

void TestScriptConsole::markdownIsLaidOutOnce()
{
    // Laid out after each item, a list of 1,000 items took seconds.
    QTextEdit* pane = m_widget->ui().outputEdit;
    int layouts = 0;
    connect(pane->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [&layouts] { ++layouts; });
    typeLine(QStringLiteral("output.setMarkdown('- item\\n'.repeat(300))"));
    QCOMPARE(pane->document()->blockCount(), 300);
    QCOMPARE(pane->document()->lastBlock().text(), QStringLiteral("item"));
    QVERIFY2(layouts < 10, qPrintable(QString::number(layouts)));
}

void TestScriptConsole::outputPaneReadsNoFileThatNeverEnds_data()
{
    // %1 is the file's path.
    QTest::addColumn<QString>("command");
    // "fifo", "zero" (/dev/zero) or "large" (a picture past the bound of a
    // file's size).
    QTest::addColumn<QString>("file");
    // Whether the command shows the file as an image.
    QTest::addColumn<bool>("image");

    QTest::newRow("image, a FIFO") << "output.setHtml('<img src=\"%1\">')" << "fifo" << true;
    QTest::newRow("image, /dev/zero") << "output.setHtml('a <img src=\"%1\"> b')" << "zero" << true;
    QTest::newRow("image, a large file") << "output.append('<img src=\"%1\">')" << "large" << true;
    QTest::newRow("image as a file URL, a FIFO") << "output.insertHtml('<img src=\"file://%1\">')" << "fifo" << true;
    QTest::newRow("markdown image, /dev/zero") << "output.setMarkdown('![zero](%1)')" << "zero" << true;
    QTest::newRow("table background, a FIFO")
        << "output.setHtml('<table background=\"%1\"><tr><td>x</table>')" << "fifo" << false;
    QTest::newRow("style sheet, a FIFO")
        << "output.setHtml('<link rel=stylesheet type=text/css href=\"%1\"></link>x')" << "fifo" << false;
    QTest::newRow("style sheet imported, /dev/zero")
        << "output.append('<style>@import url(%1);</style>x')" << "zero" << false;
    // The tables of markup are weighed in a document of its own first.
    QTest::newRow("style sheet beside a table, /dev/zero")
        << "output.setHtml('<table><tr><td>x</table><link rel=stylesheet type=text/css href=\"%1\"></link>')" << "zero"
        << false;
    // Qt keeps what it loaded for a name, whatever it was asked for as, and
    // answers every later request for the name with it. A style sheet before
    // an image of the same name, in the same write or an earlier one:
    const QString styleThenImage = QStringLiteral("output.setHtml('<style>@import url(%1);</style><img src=\"%1\">')");
    QTest::newRow("style sheet, then an image of its name, a FIFO") << styleThenImage << "fifo" << true;
    QTest::newRow("style sheet, then an image of its name, /dev/zero") << styleThenImage << "zero" << true;
    QTest::newRow("style sheet, then an image of its name, a large file") << styleThenImage << "large" << true;
    QTest::newRow("linked style sheet, then an image of its name, a FIFO")
        << "output.setHtml('<link rel=stylesheet type=text/css href=\"%1\"></link><img src=\"%1\">')" << "fifo" << true;
    QTest::newRow("style sheet, then an image of its name written later, a FIFO")
        << "output.append('<style>@import url(%1);</style>x'); output.insertHtml('<img src=\"%1\">')" << "fifo" << true;
    QTest::newRow("markdown, style sheet then an image of its name, /dev/zero")
        << "output.setMarkdown('<style>@import url(%1);</style>\\n\\n![zero](%1)')" << "zero" << true;
    // An image (a background, loaded as the markup is read) before a style
    // sheet of the same name.
    const QString imageThenStyle = QStringLiteral(
        "output.setHtml('<p style=\"background-image: url(%1)\">x</p><style>@import url(%1);</style><img src=\"%1\">')");
    QTest::newRow("image, then a style sheet of its name, a FIFO") << imageThenStyle << "fifo" << true;
    QTest::newRow("image, then a style sheet of its name, /dev/zero") << imageThenStyle << "zero" << true;
    QTest::newRow("image, then a style sheet of its name, a large file") << imageThenStyle << "large" << true;
    QTest::newRow("image shown, then a style sheet of its name written later, a large file")
        << "output.setHtml('<img src=\"%1\">'); output.append('<style>@import url(%1);</style>x')" << "large" << true;
}

void TestScriptConsole::outputPaneReadsNoFileThatNeverEnds()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(bool, image);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A picture with 16 MiB after it, taking no room on the disk.
    const QString large = dir.filePath(QStringLiteral("large.png"));
    writeFile(large, asPng(smallPicture()));
    QVERIFY(QFile::resize(large, (qint64(16) << 20) + 1));
    const QString path = file == QLatin1String("fifo") ? fifo
                         : file == QLatin1String("zero") ? QStringLiteral("/dev/zero")
                                                          : large;

    QTextEdit* pane = m_widget->ui().outputEdit;
    {
        FileReadWatch watch({fifo, QStringLiteral("/dev/zero")});
        typeLine(command.arg(path));
        layOutWhole(pane);
        QCOMPARE(watch.opens(), 0);
    }
    QCOMPARE(lines().mid(1), QStringList({"undefined", "2> "}));
    if (!image) {
        QVERIFY2(pane->toPlainText().contains(QLatin1Char('x')), qPrintable(pane->toPlainText()));
    } else {
        // Shown as a file that is not there.
        typeLine(QStringLiteral("output.append('<img src=\"%1\">')").arg(dir.filePath(QStringLiteral("none.png"))));
        layOutWhole(pane);
        const QList<QImage> shown = shownImages(pane->document());
        QCOMPARE(shown.size(), 2);
        QVERIFY(!shown.first().isNull());
        QCOMPARE(shown.first(), shown.last());
    }

    // The pane goes on as before.
    typeLine(QStringLiteral("output.append('<b>after</b>')"));
    QVERIFY2(pane->toPlainText().endsWith(QLatin1String("after")), qPrintable(pane->toPlainText()));
}

void TestScriptConsole::outputPaneShowsSmallFilesAndResources_data()
{
    // %1 is the source.
    QTest::addColumn<QString>("command");
    // A small file's "path" or "file URL", the small picture as a "data:
    // URL", or a resource of the program.
    QTest::addColumn<QString>("source");
    // Whether the small file is a style sheet that makes bold text #123456,
    // not a picture.
    QTest::addColumn<bool>("styleSheet");

    QTest::newRow("path") << "output.setHtml('<img src=\"%1\">')" << "path" << false;
    QTest::newRow("file URL") << "output.append('<img src=\"%1\">')" << "file URL" << false;
    QTest::newRow("markdown") << "output.setMarkdown('![small](%1)')" << "file URL" << false;
    QTest::newRow("data: URL") << "output.insertHtml('<img src=\"%1\">')" << "data: URL" << false;
    QTest::newRow("the program's resource")
        << "output.setHtml('<img src=\"%1\">')" << ":/images/picker_transparent.png" << false;
    QTest::newRow("style sheet") << "output.setHtml('<link rel=stylesheet type=text/css href=\"%1\"></link><b>styled</b>')"
                                 << "path" << true;
    QTest::newRow("style sheet as a data: URL")
        << "output.setHtml('<style>@import url(\"%1\");</style><b>styled</b>')" << "data: URL" << true;
}

void TestScriptConsole::outputPaneShowsSmallFilesAndResources()
{
    QFETCH(QString, command);
    QFETCH(QString, source);
    QFETCH(bool, styleSheet);
    const QString path = m_dir.filePath(QStringLiteral("small"));
    const QByteArray styleSheetBytes("b { color: #123456 }");
    writeFile(path, styleSheet ? styleSheetBytes : asPng(smallPicture()));
    const bool resource = source.startsWith(QLatin1Char(':'));
    // A picture in base64, a style sheet percent-encoded.
    const QString dataUrl = styleSheet
                                ? "data:text/css," + QString::fromLatin1(styleSheetBytes.toPercentEncoding())
                                : "data:image/png;base64," + QString::fromLatin1(asPng(smallPicture()).toBase64());
    const QString shown = source == QLatin1String("path")        ? path
                          : source == QLatin1String("file URL")  ? QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded())
                          : source == QLatin1String("data: URL") ? dataUrl
                                                                 : source;

    QTextEdit* pane = m_widget->ui().outputEdit;
    typeLine(command.arg(shown));
    QCOMPARE(lines().mid(1), QStringList({"undefined", "2> "}));
    layOutWhole(pane);
    if (styleSheet) {
        QCOMPARE(pane->toPlainText(), QStringLiteral("styled"));
        QCOMPARE(pane->document()->begin().begin().fragment().charFormat().foreground().color(),
                 QColor(0x12, 0x34, 0x56));
        return;
    }
    const QImage expected = (resource ? QImage(source) : smallPicture()).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!expected.isNull());
    const QList<QImage> images = shownImages(pane->document());
    QCOMPARE(images.size(), 1);
    QCOMPARE(images.first(), expected);
}

void TestScriptConsole::tablesThePaneHoldsAreBounded_data()
{
    // How the pane is filled with tables: %1 writes one.
    QTest::addColumn<QString>("fill");
    // What starts the count afresh: a command, or "reset" for Reset Environment.
    QTest::addColumn<QString>("restart");
    // How many tables at the bound of one the pane takes after the restart.
    QTest::addColumn<int>("taken");

    const QString append = QStringLiteral("output.append(%1)");
    QTest::newRow("appended, then cleared") << append << "output.clear()" << 10;
    QTest::newRow("inserted, then cleared") << "output.insertHtml(%1)" << "output.clear()" << 10;
    QTest::newRow("appended, then Reset Environment") << append << "reset" << 10;
    QTest::newRow("appended, then plain text set") << append << "output.plainText = 'plain'" << 10;
    QTest::newRow("appended, then a table set") << append << "output.setHtml(table)" << 9;
    QTest::newRow("appended, then text set") << append << "output.setText('<b>bold</b>')" << 10;
    QTest::newRow("appended, then markdown set") << append << "output.setMarkdown('*x*')" << 10;
}

void TestScriptConsole::tablesThePaneHoldsAreBounded()
{
    QFETCH(QString, fill);
    QFETCH(QString, restart);
    QFETCH(int, taken);
    QTextEdit* pane = m_widget->ui().outputEdit;
    const QString note = QStringLiteral(" (shown as plain text: the output pane holds too many tables to show more "
                                        "quickly; output.clear() empties it)");
    // Each table at the bound of one; the pane holds ten of them.
    const QString makeTable = QStringLiteral("var table = '<table><tr>' + '<td>x'.repeat(600) + '</table>'");
    typeLine(makeTable);
    const QString fillOnce = fill.arg(QStringLiteral("table"));
    typeLine(QStringLiteral("for (var i = 0; i < 11; i++) %1").arg(fillOnce));
    QCOMPARE(tableCount(pane->document()->rootFrame()), 10);
    QVERIFY2(pane->toPlainText().contains(QStringLiteral("<table><tr>") + QStringLiteral("<td>x").repeated(600)
                                          + QStringLiteral("</table>") + note),
             qPrintable(pane->toPlainText().right(200)));
    // Markup without tables still shows as markup.
    typeLine(QStringLiteral("output.append('<b>bold</b>')"));
    QCOMPARE(pane->document()->lastBlock().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));

    if (restart == QLatin1String("reset")) {
        QTest::mouseClick(m_widget->ui().resetButton, Qt::LeftButton);
        typeLine(makeTable);
    } else {
        typeLine(restart);
    }
    typeLine(QStringLiteral("for (var i = 0; i < 11; i++) %1").arg(fillOnce));
    QCOMPARE(tableCount(pane->document()->rootFrame()), 10);
    QCOMPARE(pane->toPlainText().count(note), 11 - taken);
}

LP_TEST_MAIN(TestScriptConsole)
#include "tst_scriptconsole.moc"
