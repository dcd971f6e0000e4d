// Saving and opening a whole project: 500 Velta Tile fixtures (72,000 nodes)
// and a background image of about 5 MB, which the file carries inside. The
// target is under 3 s for each on one core.
#include "support/benchapplication.h"

#include "controllers/controllermodel.h"
#include "map/backgroundlayer.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "project/project.h"
#include "shows/showmodel.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

struct Scene
{
    QTemporaryDir dir;
    MapWidget map;
    QByteArray file;

    Scene()
    {
        Project* project = Project::Instance();
        ShowModel::setMapWidget(&map);
        project->setMapWidget(&map);
        project->clear(true);
        project->createDefaultConfiguration(false);
        map.setActiveLayer(FixtureLayerType);

        // Noise does not compress: the PNG stays near its raw size.
        QImage picture(1500, 1150, QImage::Format_RGB32);
        QRandomGenerator random(500);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = 0xff000000u | random.bounded(0x1000000u);
        }
        const QString path = dir.filePath("plan.png");
        picture.save(path);
        map.backgroundLayer()->setImage(path, 0, 0);

        FixtureLayer* layer = map.fixtureLayer();
        const int tile = FixtureFactory::fixtureNameIndex(QStringLiteral("Velta Tile FX"));
        // Added as one batch, as a paste or a clone adds them.
        layer->aboutToAddOrDeleteMultipleFixtures();
        for (int i = 0; i < 500; ++i) {
            Fixture* fixture = FixtureFactory::CreateFixture(layer, *layer, tile, 0);
            fixture->setLocation(40.0 * (i % 25), 40.0 * (i / 25));
            layer->addFixture(fixture);
        }
        file = save();
        QCoreApplication::processEvents();
    }

    ~Scene()
    {
        Project::Instance()->clear(false);
        ShowModel::Instance()->deleteUnusedShows();
        ShowModel::setMapWidget(nullptr);
        Project::Instance()->setMapWidget(nullptr);
    }

    QByteArray save()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!Project::Instance()->save(&buffer, QStringLiteral("bench.proj"), false))
            qFatal("saving the project failed");
        return buffer.data();
    }

    void open()
    {
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        QString error;
        if (!Project::Instance()->open(&buffer, error))
            qFatal("opening the project failed: %s", qPrintable(error));
    }
};

} // namespace

static void BM_ProjectSave(benchmark::State& state)
{
    ensureBenchApplication("bench_projectfile");
    Scene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.save());
    state.counters["fileMB"] = double(scene.file.size()) / (1024 * 1024);
    state.counters["nodes"] = double(scene.map.fixtureLayer()->fixtures().size() * 144);
}
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond);

static void BM_ProjectOpen(benchmark::State& state)
{
    ensureBenchApplication("bench_projectfile");
    Scene scene;
    for (auto _ : state) {
        scene.open();
        // What the window does as soon as the project is in: the event loop
        // readies the new cells of the address map for drawing.
        QCoreApplication::processEvents();
    }
    state.counters["fixtures"] = double(scene.map.fixtureLayer()->fixtures().size());
}
BENCHMARK(BM_ProjectOpen)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
