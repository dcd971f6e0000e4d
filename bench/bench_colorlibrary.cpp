// Resolving colour references as a frame does: every palette entry of every
// effect goes through ZqColorLibrary::get. A library of a few lists with a
// few hundred colours each, resolved by uid, by uid and value, and by bare
// value (served from the explicit colours after the first lookup).
#include "zqcolor/zqcolorlibrary.h"

#include <QGuiApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {
QStringList fillLibrary()
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    QStringList uids;
    for (int list = 0; list < 6; ++list) {
        const QString name = QStringLiteral("List %1").arg(list);
        for (int i = 0; i < 300; ++i)
            uids << library->createColor(ZqColor::fromRgb8(i % 256, list * 40, 0), QString(), name, QString(),
                                         QString());
    }
    return uids;
}
}

static void BM_GetByUid(benchmark::State& state)
{
    static const QStringList uids = fillLibrary();
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(library->get(uids.at(i)));
        i = (i + 37) % uids.size();
    }
}
BENCHMARK(BM_GetByUid);

static void BM_GetByBareValue(benchmark::State& state)
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    QStringList values;
    for (int i = 0; i < 64; ++i)
        values << ZqColor::fromRgb8(i, 255 - i, 7).aName();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(library->get(values.at(i)));
        i = (i + 1) % values.size();
    }
}
BENCHMARK(BM_GetByBareValue);

// Colour items hold pictures, which need the GUI application.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ZqColorLibrary::cleanup();
    return 0;
}
