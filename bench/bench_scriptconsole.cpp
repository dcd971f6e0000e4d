// The script console showing what a command gave, as the user meets it:
// the command typed at the prompt, then Return, timed until the console has
// shown the result and the next prompt and painted itself.
// A one-line result of 1,000,000 characters ('y'.repeat(1e6)). Target:
// within 100 ms.
// 'x'.repeat(2e8) shown, with the most memory the process held meanwhile
// (peak_MB, and added_MB above what it held before). Target: a peak within
// 1.5 GB.
#include "script/scriptinterpreter.h"
#include "script/scriptinterpreteredit.h"
#include "script/scriptinterpreterwidget.h"

#include "support/benchapplication.h"
#include "support/peakmemory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJSEngine>
#include <QKeyEvent>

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

BENCHMARK_MAIN();
