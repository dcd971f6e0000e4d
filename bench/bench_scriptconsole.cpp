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
#include "script/scriptinterpreter.h"
#include "script/scriptinterpreteredit.h"
#include "script/scriptinterpreterwidget.h"

#include "support/benchapplication.h"
#include "support/peakmemory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBlock>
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

BENCHMARK_MAIN();
