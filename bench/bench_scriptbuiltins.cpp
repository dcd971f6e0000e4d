// What the stand-ins (the stoppable fill and copyWithin, slice, repeat, the
// iterators' next that a for-of loop or a spread calls for each value, lists
// turned into text, regular expressions checked where they are used, and
// proxies whose operations pass through a handler of ours) cost on the sizes
// scripts ordinarily use, against the engine's own built-ins: one script
// that calls the method over and over on one array, timed per call
// (items_per_second counts the places worked through). The second argument
// is 0 for the engine's own, 1 for the stand-in. Target: the stand-in within
// a few per cent of the engine's own from a thousand places up, and a small
// fixed cost per call below.
#include "script/scriptbuiltins.h"

#include "support/benchapplication.h"

#include <benchmark/benchmark.h>

#include <QJSEngine>

#include <algorithm>
#include <memory>

namespace {

// One engine with the engine's own built-ins and one with the stand-ins,
// made once on the benchmark's thread.
QJSEngine& engine(bool standIns)
{
    ensureBenchApplication("bench_scriptbuiltins");
    static QJSEngine* own = new QJSEngine;
    static QJSEngine* withStandIns = [] {
        auto* made = new QJSEngine;
        ScriptBuiltins::install(made);
        return made;
    }();
    return standIns ? *withStandIns : *own;
}

// Calls of the method per timed run: some hundred thousand places, at least one call.
int callsFor(int places)
{
    return std::max(1, 100000 / places);
}

void run(benchmark::State& state, const char* prepare, const char* call)
{
    const int places = int(state.range(0));
    QJSEngine& e = engine(state.range(1) != 0);
    const int calls = callsFor(places);
    e.evaluate(QString::fromLatin1(prepare).arg(places));
    const QString program =
        QStringLiteral("(function () { for (var r = 0; r < %1; ++r) %2; return a.length; })()").arg(calls).arg(
            QString::fromLatin1(call));
    for (auto _ : state) {
        const QJSValue result = e.evaluate(program);
        if (result.isError()) {
            state.SkipWithError(qPrintable(result.toString()));
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * calls * places);
    state.counters["calls"] = calls;
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int places : {10, 1000, 100000})
        for (int standIn : {0, 1})
            b->Args({places, standIn});
}

} // namespace

// A dense array filled again and again.
static void BM_Fill(benchmark::State& state)
{
    run(state, "var a = new Array(%1).fill(0);", "a.fill(r & 7)");
}
BENCHMARK(BM_Fill)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// A part of a dense array, given from the end.
static void BM_FillPart(benchmark::State& state)
{
    run(state, "var a = new Array(%1).fill(0);", "a.fill(r & 7, -a.length / 2)");
}
BENCHMARK(BM_FillPart)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// A fresh array made and filled, as new Array(n).fill(x) is written.
static void BM_NewArrayFill(benchmark::State& state)
{
    run(state, "var a = [], n = %1;", "a = new Array(n).fill(r)");
}
BENCHMARK(BM_NewArrayFill)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// Places moved one ahead, the overlap read before it is written.
static void BM_CopyWithin(benchmark::State& state)
{
    run(state, "var a = []; for (var i = 0; i < %1; ++i) a[i] = i;", "a.copyWithin(0, 1)");
}
BENCHMARK(BM_CopyWithin)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// Places moved one back: the engine goes from the end.
static void BM_CopyWithinBack(benchmark::State& state)
{
    run(state, "var a = []; for (var i = 0; i < %1; ++i) a[i] = i;", "a.copyWithin(1, 0)");
}
BENCHMARK(BM_CopyWithinBack)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// A copy of all but the first place.
static void BM_Slice(benchmark::State& state)
{
    run(state, "var b, a = new Array(%1).fill(0);", "b = a.slice(1)");
}
BENCHMARK(BM_Slice)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// A text made of the array's length of copies.
static void BM_Repeat(benchmark::State& state)
{
    run(state, "var t, a = new Array(%1);", "t = 'ab'.repeat(a.length)");
}
BENCHMARK(BM_Repeat)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// Every value of an array through its iterator.
static void BM_ForOf(benchmark::State& state)
{
    run(state, "var s = 0, a = new Array(%1).fill(1);", "for (var x of a) s += x");
}
BENCHMARK(BM_ForOf)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// A call spread over an array.
static void BM_SpreadCall(benchmark::State& state)
{
    run(state, "var s = 0, a = new Array(%1).fill(1);", "s = Math.max(...a)");
}
BENCHMARK(BM_SpreadCall)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// An array turned into text.
static void BM_Join(benchmark::State& state)
{
    run(state, "var t, a = new Array(%1).fill(1.5);", "t = a.join()");
}
BENCHMARK(BM_Join)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// Lists of ten within a list, turned into text: each inner list by its own toString.
static void BM_NestedToString(benchmark::State& state)
{
    run(state, "var t, a = []; for (var i = 0; i < %1 / 10; ++i) a.push([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);",
        "t = String(a)");
}
BENCHMARK(BM_NestedToString)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// A regular expression tried on a text of that length (the places).
static void BM_RegExpTest(benchmark::State& state)
{
    run(state, "var t, a = new Array(%1), s = 'x'.repeat(%1) + 'abbc', re = /a(b+)c/;", "t = re.test(s)");
}
BENCHMARK(BM_RegExpTest)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// Each match in a text replaced.
static void BM_StringReplace(benchmark::State& state)
{
    run(state, "var t, a = new Array(%1), s = 'xb'.repeat(%1 / 2);", "t = s.replace(/b/g, '-')");
}
BENCHMARK(BM_StringReplace)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// A regular expression made from a text.
static void BM_NewRegExp(benchmark::State& state)
{
    run(state, "var t, a = new Array(%1), p = '(a|b)+c'.repeat(Math.max(1, %1 / 10));", "t = new RegExp(p)");
}
BENCHMARK(BM_NewRegExp)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// Reads through a proxy with no traps, one a place.
static void BM_ProxyRead(benchmark::State& state)
{
    run(state, "var t, a = new Array(%1), p = new Proxy({ x: 1 }, {});",
        "for (var i = 0; i < a.length; ++i) t = p.x");
}
BENCHMARK(BM_ProxyRead)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// Reads through a proxy whose handler has its own get.
static void BM_ProxyTrapRead(benchmark::State& state)
{
    run(state,
        "var t, a = new Array(%1), p = new Proxy({ x: 1 }, { get: function (target, key) { return target[key]; } });",
        "for (var i = 0; i < a.length; ++i) t = p.x");
}
BENCHMARK(BM_ProxyTrapRead)->Apply(sizes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
