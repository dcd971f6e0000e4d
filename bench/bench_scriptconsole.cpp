// The script console showing what a command gave, as the user meets it:
// the command typed at the prompt, then Return, timed until the console has
// shown the result and the next prompt and painted itself.
// A one-line result of 1,000,000 characters ('y'.repeat(1e6)). Target:
// within 100 ms.
// 'x'.repeat(2e8) shown, with the most memory the process held meanwhile
// (peak_MB, and added_MB above what it held before). Target: a peak within
// 1.5 GB.
// new Array(3e8).fill(1.5) left to run until the memory bound stops it:
// the time until the console answers, the most memory the process held
// (peak_MB, added_MB), whether it grew on after the answer (grown_after_MB,
// a second later) and whether its engine had to be let go (let_go, 0 or 1).
// Target: stopped by the bound, the engine kept, no growth after.
// The same fill stopped with Stop a quarter second in: the time from Stop to
// the console's answer, and let_go. Target: within the ordinary stop, well
// under the half second after which an engine is let go.
// A list nested 100,000 deep made and shown ("var a = []; for (...) a = [a];
// a"), and the same list turned into text by the script (String(a), which
// is refused): the console back with its answer. Target: within 1 s.
// After Reset Environment and `var keep = []`, four commands each keeping
// 6e7 numbers (keep.push(new Array(6e7).fill(1.5)), typed four times): the
// most memory the process held meanwhile (peak_MB, and added_MB above what it
// held before), how many of the four the memory bound stopped (stopped), and
// the time they took. Target: a peak under 1.6 GB.
// Markup written to the output pane, timed from Return until the console has
// answered and both panes are painted: 330 tables nested in each other
// (output.setHtml('<table><tr><td>'.repeat(330)), 4,950 characters), shown
// as plain text with a note. Target: within 100 ms. And the costliest markup
// found that the pane still lays out, one shape an argument (shape names
// it): tables at the bound of their cost, deep lists, many blocks.
// The output pane holding all the tables it takes (tables of one shape,
// each at or near the bound of one, appended until the next is shown as
// plain text), laid out again as the console window is resized, timed from
// the resize until the pane is laid out whole and painted; one shape an
// argument (shape names it, tables counts them). Target: well under a
// second.
#include "script/scriptinterpreter.h"
#include "script/scriptinterpreteredit.h"
#include "script/scriptinterpreterwidget.h"

#include "support/benchapplication.h"
#include "support/peakmemory.h"
#include "support/texttables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QKeyEvent>
#include <QPushButton>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// One console on its interpreter, made once.
struct Console
{
    Console()
    {
        interpreter.initialize();
        widget.reset(interpreter.createScriptInterpreterWidget(nullptr, true));
        widget->show();
        QCoreApplication::processEvents();
    }

    ScriptInterpreterEdit* edit() const { return widget->console(); }

    // A fresh transcript and no value of the last command left in the engine.
    void clear()
    {
        QJSEngine* engine = interpreter.engine();
        QMetaObject::invokeMethod(engine, [engine] { engine->collectGarbage(); }, Qt::BlockingQueuedConnection);
        edit()->reset(engine);
        QCoreApplication::processEvents();
    }

    // A fresh engine and transcript, as Reset Environment gives: the memory
    // bound counts what the console's scripts hold, and nothing that ran
    // before is counted against what is measured next.
    void resetEnvironment()
    {
        widget->ui().resetButton->click();
        QCoreApplication::processEvents();
    }

    void type(const QString& command) { edit()->insertPlainText(command); }

    // Return, as the user presses it, and the console painted after it.
    void pressReturn()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(edit(), &press);
        edit()->viewport()->repaint();
    }

    // Whether the console answered the command with a result line and the next prompt.
    bool answered() const { return edit()->promptNumber() == 2; }
    // The line that answered the command.
    QString answer() const
    {
        const QTextDocument* document = edit()->document();
        return document->findBlockByNumber(document->blockCount() - 2).text();
    }

    ScriptInterpreter interpreter;
    std::unique_ptr<ScriptInterpreterWidget> widget;
};

Console& console()
{
    ensureBenchApplication("bench_scriptconsole");
    static Console* instance = new Console;
    return *instance;
}

void showResult(benchmark::State& state, const QString& command)
{
    Console& c = console();
    for (auto _ : state) {
        state.PauseTiming();
        c.clear();
        c.type(command);
        state.ResumeTiming();
        c.pressReturn();
        if (!c.answered()) {
            state.SkipWithError("the console gave no answer");
            return;
        }
    }
}

} // namespace

static void BM_ShowMillionCharacterResult(benchmark::State& state)
{
    showResult(state, QStringLiteral("'y'.repeat(1e6)"));
}
BENCHMARK(BM_ShowMillionCharacterResult)->Unit(benchmark::kMillisecond);

static void BM_ShowTwoHundredMillionCharacterResult(benchmark::State& state)
{
    Console& c = console();
    c.clear();
    // The most the process held over every run.
    static double peak = 0.0;
    static double added = 0.0;
    const double before = residentMemoryMB();
    resetPeakMemory();
    showResult(state, QStringLiteral("'x'.repeat(2e8)"));
    peak = std::max(peak, stepPeakMemoryMB());
    added = std::max(added, stepPeakMemoryMB() - before);
    state.counters["peak_MB"] = peak;
    state.counters["added_MB"] = added;
}
BENCHMARK(BM_ShowTwoHundredMillionCharacterResult)->Unit(benchmark::kMillisecond);

static void BM_ShowDeeplyNestedList(benchmark::State& state)
{
    showResult(state, QStringLiteral("var a = []; for (var i = 0; i < 1e5; i++) a = [a]; a"));
    state.counters["answer_chars"] = double(console().answer().size());
}
BENCHMARK(BM_ShowDeeplyNestedList)->Unit(benchmark::kMillisecond);

static void BM_DeeplyNestedListAsText(benchmark::State& state)
{
    showResult(state, QStringLiteral("var a = []; for (var i = 0; i < 1e5; i++) a = [a]; String(a)"));
}
BENCHMARK(BM_DeeplyNestedListAsText)->Unit(benchmark::kMillisecond);

namespace {

const QString kLongFill = QStringLiteral("new Array(3e8).fill(1.5)");

// The answer of a fill that was stopped, as the user reads it; an error when
// the fill was not stopped as script code is, its engine kept.
bool stoppedAsScriptCode(benchmark::State& state, const Console& c, QJSEngine* engine, const char* expected)
{
    if (!c.answered()) {
        state.SkipWithError("the console gave no answer");
        return false;
    }
    const QString answer = c.answer();
    state.counters["let_go"] = c.interpreter.engine() != engine ? 1 : 0;
    if (!answer.startsWith(QLatin1String(expected))) {
        state.SkipWithError(qPrintable(QStringLiteral("unexpected answer: ") + answer));
        return false;
    }
    return true;
}

} // namespace

static void BM_LongFillStoppedByMemoryBound(benchmark::State& state)
{
    Console& c = console();
    for (auto _ : state) {
        state.PauseTiming();
        c.resetEnvironment();
        QJSEngine* engine = c.interpreter.engine();
        const double before = residentMemoryMB();
        resetPeakMemory();
        c.type(kLongFill);
        state.ResumeTiming();
        c.pressReturn();
        state.PauseTiming();
        const double atAnswer = residentMemoryMB();
        const double peak = stepPeakMemoryMB();
        // A second for a built-in still at work to show.
        QThread::msleep(1000);
        state.counters["grown_after_MB"] = residentMemoryMB() - atAnswer;
        state.counters["peak_MB"] = peak;
        state.counters["added_MB"] = peak - before;
        state.counters["bound_MB"] = double(ScriptInterpreter::memoryBound()) / 1e6;
        if (!stoppedAsScriptCode(state, c, engine, "Stopped: The script was stopped: the console's scripts hold more than"))
            return;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LongFillStoppedByMemoryBound)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_StopDuringLongFill(benchmark::State& state)
{
    Console& c = console();
    for (auto _ : state) {
        c.resetEnvironment();
        QJSEngine* engine = c.interpreter.engine();
        c.type(kLongFill);
        QElapsedTimer sinceStop;
        // The user presses Stop once the fill is well under way.
        QTimer::singleShot(250, c.widget.get(), [&] {
            sinceStop.start();
            c.widget->ui().stopButton->click();
        });
        c.pressReturn();
        state.SetIterationTime(double(sinceStop.nsecsElapsed()) / 1e9);
        if (!stoppedAsScriptCode(state, c, engine, "Stopped: The script was stopped."))
            return;
    }
}
BENCHMARK(BM_StopDuringLongFill)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

static void BM_FourCommandsKeepingMemory(benchmark::State& state)
{
    Console& c = console();
    const QString keep = QStringLiteral("keep.push(new Array(6e7).fill(1.5))");
    for (auto _ : state) {
        state.PauseTiming();
        c.resetEnvironment();
        c.type(QStringLiteral("var keep = []"));
        c.pressReturn();
        const double before = residentMemoryMB();
        resetPeakMemory();
        int stopped = 0;
        state.ResumeTiming();
        for (int i = 0; i < 4; ++i) {
            const int prompt = c.edit()->promptNumber();
            c.type(keep);
            c.pressReturn();
            if (c.edit()->promptNumber() != prompt + 1) {
                state.SkipWithError("the console gave no answer");
                return;
            }
            if (c.answer().startsWith(QLatin1String("Stopped:")))
                ++stopped;
        }
        state.PauseTiming();
        const double peak = stepPeakMemoryMB();
        state.counters["peak_MB"] = peak;
        state.counters["added_MB"] = peak - before;
        state.counters["stopped"] = stopped;
        state.counters["bound_MB"] = double(ScriptInterpreter::memoryBound()) / 1e6;
        // What they kept goes, for whatever runs next.
        c.resetEnvironment();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FourCommandsKeepingMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
namespace {

// Whether the output pane shows the markup written as plain text, with the
// note why.
bool shownAsPlainText(const Console& c)
{
    return c.widget->ui().outputEdit->toPlainText().endsWith(QLatin1String("to show quickly)"));
}

void showMarkup(benchmark::State& state, const QString& command, bool asPlainText)
{
    Console& c = console();
    QTextEdit* pane = c.widget->ui().outputEdit;
    for (auto _ : state) {
        state.PauseTiming();
        pane->clear();
        c.clear();
        c.type(command);
        state.ResumeTiming();
        c.pressReturn();
        pane->viewport()->repaint();
        state.PauseTiming();
        if (!c.answered()) {
            state.SkipWithError("the console gave no answer");
            return;
        }
        if (shownAsPlainText(c) != asPlainText) {
            state.SkipWithError(asPlainText ? "the markup was laid out" : "the markup was shown as plain text");
            return;
        }
        state.ResumeTiming();
    }
}

struct Shape
{
    const char* name;
    const char* command;
};

// Each below the cost bound of tables, or without tables, and within 5,000
// characters.
const Shape kShapes[] = {
    {"tables nested 9 deep", "output.setHtml('<table><tr><td>'.repeat(9) + 'x')"},
    {"600 rows of a table", "output.setHtml('<table>' + '<tr>'.repeat(600))"},
    {"555 rows with text", "output.setHtml('<table>' + '<tr><td>x'.repeat(555))"},
    {"600 cells with text", "output.setHtml('<table><tr>' + '<td>x'.repeat(600))"},
    {"a row padded to 24 cells, 25 rows", "output.setHtml('<table><tr>' + '<td>'.repeat(24) + '<tr>'.repeat(24))"},
    {"299 cells 2 deep", "output.setHtml('<table><tr><td><table><tr>' + '<td>x'.repeat(299))"},
    {"150 rows each holding a table",
     "output.setHtml('<table>' + '<tr><td><table><tr><td>x</table>'.repeat(150))"},
    {"a table of 4 cells in each of 66 cells",
     "output.setHtml('<table><tr>' + '<td><table><tr><td>a<td>b<td>c<td>d</table>'.repeat(66))"},
    {"appended, 600 cells", "output.append('<table><tr>' + '<td>x'.repeat(600))"},
    {"markdown pipe table of 300 rows", "output.setMarkdown('|a|\\n|---|\\n' + '|x|\\n'.repeat(298))"},
    {"markdown pipe table of 150 rows, 2 columns", "output.setMarkdown('|a|b|\\n|---|---|\\n' + '|x|y|\\n'.repeat(148))"},
    {"markdown pipe table of 18 rows, 16 columns",
     "output.setMarkdown('|' + 'a|'.repeat(16) + '\\n|' + '---|'.repeat(16) + '\\n' + ('|' + 'x|'.repeat(16) + '\\n').repeat(16))"},
    {"markdown list of 1,240 items", "output.setMarkdown('- x\\n'.repeat(1240))"},
    {"markdown lists nested 2,490 deep", "output.setMarkdown('- '.repeat(2490) + 'x')"},
    {"markdown quotes nested 2,490 deep", "output.setMarkdown('> '.repeat(2490) + 'x')"},
    {"HTML lists nested 550 deep", "output.setHtml('<ol><li>x'.repeat(550))"},
    {"HTML quotes nested 380 deep", "output.setHtml('<blockquote>x'.repeat(380))"},
    {"1,250 paragraphs", "output.setHtml('<p>x'.repeat(1250))"},
};

} // namespace

static void BM_ShowThreeHundredThirtyNestedTables(benchmark::State& state)
{
    showMarkup(state, QStringLiteral("output.setHtml('<table><tr><td>'.repeat(330))"), true);
}
BENCHMARK(BM_ShowThreeHundredThirtyNestedTables)->Unit(benchmark::kMillisecond);

static void BM_ShowCostliestMarkupWithinBound(benchmark::State& state)
{
    const Shape& shape = kShapes[state.range(0)];
    state.SetLabel(shape.name);
    showMarkup(state, QString::fromUtf8(shape.command), false);
}
BENCHMARK(BM_ShowCostliestMarkupWithinBound)
    ->DenseRange(0, int(std::size(kShapes)) - 1)
    ->Unit(benchmark::kMillisecond);

namespace {

// Tables written to the pane, as script expressions, each at or near the
// bound of one.
const Shape kHeldShapes[] = {
    {"600 cells with text", "'<table><tr>' + '<td>x'.repeat(600)"},
    {"554 rows with text", "'<table>' + '<tr><td>x'.repeat(554)"},
    {"a row padded to 24 cells, 25 rows", "'<table><tr>' + '<td>'.repeat(24) + '<tr>'.repeat(24)"},
    {"150 rows each holding a table", "'<table>' + '<tr><td><table><tr><td>x</table>'.repeat(150)"},
    {"a table of 4 cells in each of 66 cells",
     "'<table><tr>' + '<td><table><tr><td>a<td>b<td>c<td>d</table>'.repeat(66)"},
    {"tables nested 9 deep", "'<table><tr><td>'.repeat(9) + 'x'"},
};

} // namespace

static void BM_RelayOutPaneHoldingAllItTakes(benchmark::State& state)
{
    const Shape& shape = kHeldShapes[state.range(0)];
    state.SetLabel(shape.name);
    Console& c = console();
    QTextEdit* pane = c.widget->ui().outputEdit;
    pane->clear();
    c.clear();
    c.type(QStringLiteral("var table = %1; var i = 0;"
                          " while (i++ < 100 && !output.plainText.endsWith('empties it)')) output.append(table)")
               .arg(QString::fromUtf8(shape.command)));
    c.pressReturn();
    if (!c.answered()) {
        state.SkipWithError("the console gave no answer");
        return;
    }
    if (!pane->toPlainText().endsWith(QLatin1String("empties it)"))) {
        state.SkipWithError("the pane took every table");
        return;
    }
    pane->document()->documentLayout()->documentSize();
    QWidget* window = c.widget.get();
    const QSize size = window->size();
    bool wider = false;
    for (auto _ : state) {
        const int before = pane->viewport()->width();
        wider = !wider;
        window->resize(size.width() + (wider ? 40 : 0), size.height());
        QCoreApplication::processEvents();
        pane->document()->documentLayout()->documentSize();
        pane->viewport()->repaint();
        state.PauseTiming();
        if (pane->viewport()->width() == before) {
            state.SkipWithError("the pane kept its width");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["tables"] = tableCount(pane->document()->rootFrame());
    window->resize(size);
    pane->clear();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_RelayOutPaneHoldingAllItTakes)
    ->DenseRange(0, int(std::size(kHeldShapes)) - 1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
