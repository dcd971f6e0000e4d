// The image fade and the text effect: the node colours of one frame for a
// group of 10,000 nodes (each iteration a new frame, the pictures built, as
// while a show plays), and the blurs of a 4000 x 3000 picture, which run when
// a picture or its softness changes.
// A text of 200,000 characters pasted into a text effect's "Text": the edit,
// its undo and its redo, each with what the window then draws of the effect
// (the node colours of the frame shown, its map picture, its timeline bar
// and its "Text" cell in the property table). Target: each under 100 ms.
// A text effect on a group 10,000 units tall at the largest Text Height, 100:
// the node colours of its frames, with the most memory the effect takes
// (peak_MB). Target: within 100 MB.
#include "support/benchapplication.h"
#include "support/nodeline.h"
#include "support/peakmemory.h"
#include "support/showtestbed.h"

#include "effects/effectfactory.h"
#include "effects/imagefadeeffect.h"
#include "effects/painterinfo.h"
#include "effects/texteffect.h"
#include "selection/effectselection.h"
#include "selection/propertyitemdelegate.h"
#include "undo/seteffectpropertycommand.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>

static constexpr int kNodes = 10000;

static NodeLine& line()
{
    ensureBenchApplication("bench_pictureeffects");
    static NodeLine* instance = new NodeLine(kNodes, 100);
    return *instance;
}

static void nodeColoursOfAFrame(benchmark::State& state, Effect* effect, NodeLine& l = line())
{
    Effect* e = l.put(effect, 0, 100000);
    const int count = int(l.nodes.size());
    if (l.group->numberOfNodes() != count) {
        state.SkipWithError("the group does not cover every node");
        return;
    }
    // The points the group hands over: node centres from its corner, in map units.
    QVector<QPointF> points;
    for (Node* node : l.nodes)
        points << QPointF(node->x() + node->width() / 2 - 5, node->y() + node->height() / 2 - 5);
    const ZqColor under(Qt::black);
    // The pictures are built by the first frame asked for, as when a show starts.
    for (int i = 0; i < count; ++i)
        benchmark::DoNotOptimize(e->colorAtPoint(999, i, points.at(i), under));
    qint64 frame = 1000;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            ZqColor c = e->colorAtPoint(frame, i, points.at(i), under);
            benchmark::DoNotOptimize(c);
        }
        frame = frame == 1000 ? 1001 : 1000;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

static void BM_ImageFadeNodeColours(benchmark::State& state)
{
    NodeLine& l = line();
    auto* e = new ImageFadeEffect(nullptr, &l.rig.map);
    // A cross-fade into a moving, shrinking frame.
    e->setEndImage(ImageFadeEffect::kDefaultImage);
    e->setEndX(300);
    e->setEndWidth(600);
    e->setEndHeight(400);
    nodeColoursOfAFrame(state, e);
}
BENCHMARK(BM_ImageFadeNodeColours)->Unit(benchmark::kMicrosecond);

static void BM_TextNodeColours(benchmark::State& state)
{
    Effect* e = EffectFactory::CreateEffectWithDefaultPalette(nullptr, &line().rig.map, 15);
    e->setProperty("fontFamily", QStringLiteral("DejaVu Sans"));
    e->setProperty("text", QStringLiteral("Lumaplot lights the night"));
    nodeColoursOfAFrame(state, e);
}
BENCHMARK(BM_TextNodeColours)->Unit(benchmark::kMicrosecond);

// The nodes 12 units apart in 12 columns, in a group 10,000 units tall. The
// text's picture is 100 times as tall: a million pixels, and wider still.
static void BM_TextTallGroupNodeColours(benchmark::State& state)
{
    ensureBenchApplication("bench_pictureeffects");
    static NodeLine* tall = [] {
        auto* l = new NodeLine(833 * 12, 12);
        l->group->setHeight(10000.0);
        return l;
    }();
    if (tall->group->height() != 10000.0) {
        state.SkipWithError("the group is not 10,000 units tall");
        return;
    }
    Effect* e = EffectFactory::CreateEffectWithDefaultPalette(nullptr, &tall->rig.map, 15);
    e->setProperty("fontFamily", QStringLiteral("DejaVu Sans"));
    e->setProperty("text", QStringLiteral("Lumaplot lights the night"));
    e->setProperty("textHeight", TextEffect::kMaxTextHeight);
    // The most the process held above what it held before the effect drew,
    // over every run: a later run may reuse memory an earlier one freed.
    static double most = 0.0;
    resetPeakMemory();
    const double before = residentMemoryMB();
    nodeColoursOfAFrame(state, e, *tall);
    // And its picture on a map 1200 x 1000 pixels large.
    {
        QImage map(1200, 1000, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&map);
        QPointF offset(0, 0);
        e->paintMapImage(1000, tall->group->getPainterPath(), nullptr, &offset, &painter);
    }
    most = std::max(most, stepPeakMemoryMB() - before);
    state.counters["peak_MB"] = most;
    // What the effect's pictures hold after the frames.
    state.counters["held_MB"] = double(static_cast<TextEffect*>(e)->pictureBytes()) / 1e6;
}
BENCHMARK(BM_TextTallGroupNodeColours)->Unit(benchmark::kMicrosecond);

namespace {

// A text effect on a 1200 x 1000 group of a show, with a text of 200,000
// characters, and the pictures the window draws it into.
struct LongText
{
    static constexpr qint64 kFrame = 2000; // half way: the text under the group

    ShowTestBed bed;
    Show* show = nullptr;
    Effect* effect = nullptr;
    QVector<QPointF> points;
    QImage map{1200, 1000, QImage::Format_ARGB32_Premultiplied};
    QImage timeline{1200, 42, QImage::Format_ARGB32_Premultiplied};
    EffectSelection selection{nullptr};
    PropertyItemDelegate delegate{&selection, nullptr};
    QModelIndex textCell;
    QImage cell{160, 24, QImage::Format_ARGB32_Premultiplied};
    QString pasted;
    QString edited;

    LongText()
    {
        Show::setEffectCreator([](QObject* parent, IPanAndScale* pan, int type, bool) -> Effect* {
            return EffectFactory::CreateEffectWithDefaultPalette(parent, pan, type);
        });
        bed.group(QStringLiteral("Marquee"), 0, 0, 1200, 1000);
        show = bed.show();
        ShowModel::Instance()->setShowActive(show->uid());
        effect = show->addEffect(15, 0, 2 * kFrame, 0, false, false);
        effect->setProperty("fontFamily", QStringLiteral("DejaVu Sans"));
        for (int i = 0; i < kNodes; ++i)
            points << QPointF(6 + 12 * (i % 100), 5 + 10 * (i / 100));
        const QString words[] = {QStringLiteral("Lumaplot "), QStringLiteral("lights "), QStringLiteral("the "),
                                 QStringLiteral("night, "), QStringLiteral("again "), QStringLiteral("and "),
                                 QStringLiteral("again. ")};
        for (int i = 0; pasted.size() < 200000; ++i)
            pasted += words[i % 7];
        pasted.truncate(200000);
        edited = pasted;
        edited[100000] = QLatin1Char('X');
        effect->setProperty("text", pasted);
        selection.setShow(show);
        selection.removeAllAndAddEffects({effect}, "Select Effect");
        for (int row = 0; row < selection.rowCount(); ++row) {
            if (selection.index(row, 0).data().toString() == QLatin1String("Text"))
                textCell = selection.index(row, 1);
        }
        UndoManager::Instance()->clear();
        redraw();
    }

    // What the window draws of the effect after a change.
    void redraw()
    {
        const ZqColor under(Qt::black);
        for (int i = 0; i < kNodes; ++i)
            benchmark::DoNotOptimize(effect->colorAtPoint(kFrame, i, points.at(i), under));
        {
            QPainter painter(&map);
            QPointF offset(0, 0);
            effect->paintMapImage(kFrame, effect->group()->getPainterPath(), nullptr, &offset, &painter);
        }
        {
            QPainter painter(&timeline);
            PainterInfo info;
            info.pixelsPerFrame = double(timeline.width()) / double(2 * kFrame);
            info.pixelsPerRow = 21.0;
            info.viewportWidth = timeline.width();
            info.viewportHeight = timeline.height();
            effect->paintTimeline(painter, info, false);
        }
        if (textCell.isValid()) {
            QPainter painter(&cell);
            QStyleOptionViewItem option;
            option.rect = cell.rect();
            option.font = QApplication::font();
            option.fontMetrics = QFontMetrics(option.font);
            option.palette = QApplication::palette();
            option.state = QStyle::State_Enabled;
            delegate.paint(&painter, option, textCell);
        }
        benchmark::DoNotOptimize(map.constBits());
        benchmark::DoNotOptimize(timeline.constBits());
        benchmark::DoNotOptimize(cell.constBits());
    }

    // The pasted text, drawn, and no step to undo.
    void reset()
    {
        UndoManager::Instance()->clear();
        effect->setProperty("text", pasted);
        redraw();
    }

    // The edit as the property table makes it.
    void edit()
    {
        auto* command = new SetEffectPropertyCommand(effect, edited, QStringLiteral("text"), nullptr);
        if (!command->execute())
            delete command;
        redraw();
    }
};

LongText& longText()
{
    ensureBenchApplication("bench_pictureeffects");
    static LongText* scene = new LongText;
    return *scene;
}

} // namespace

// Times step alone: before readies the scene untimed, and afterwards the
// pasted text comes back untimed, with nothing left to undo.
template <typename Before, typename Step>
static void longTextStep(benchmark::State& state, Before before, Step step)
{
    LongText& s = longText();
    for (auto _ : state) {
        state.PauseTiming();
        before(s);
        state.ResumeTiming();
        step(s);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}

static void BM_LongTextEdit(benchmark::State& state)
{
    longTextStep(state, [](LongText&) {}, [](LongText& s) { s.edit(); });
}
BENCHMARK(BM_LongTextEdit)->Unit(benchmark::kMillisecond);

static void BM_LongTextEditUndo(benchmark::State& state)
{
    longTextStep(
        state, [](LongText& s) { s.edit(); },
        [](LongText& s) {
            UndoManager::Instance()->undo();
            s.redraw();
        });
}
BENCHMARK(BM_LongTextEditUndo)->Unit(benchmark::kMillisecond);

static void BM_LongTextEditRedo(benchmark::State& state)
{
    longTextStep(
        state,
        [](LongText& s) {
            s.edit();
            UndoManager::Instance()->undo();
            s.redraw();
        },
        [](LongText& s) {
            UndoManager::Instance()->redo();
            s.redraw();
        });
}
BENCHMARK(BM_LongTextEditRedo)->Unit(benchmark::kMillisecond);

// A photograph-like picture: noise, so no pass can skip work.
static const QImage& bigPicture()
{
    static const QImage picture = [] {
        QImage image(4000, 3000, QImage::Format_ARGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = random.generate() | 0xff000000u;
        }
        return image;
    }();
    return picture;
}

// One blur of the picture per iteration, on a fresh copy.
template <typename Blur>
static void blurOfABigPicture(benchmark::State& state, Blur blur)
{
    ensureBenchApplication("bench_pictureeffects");
    for (auto _ : state) {
        state.PauseTiming();
        QImage picture = bigPicture().copy();
        state.ResumeTiming();
        blur(picture);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

static void BM_ImageFadeBlur4000x3000(benchmark::State& state)
{
    blurOfABigPicture(state, [](QImage& picture) { ImageFadeEffect::blur(picture, 0.5f); });
}
BENCHMARK(BM_ImageFadeBlur4000x3000)->Unit(benchmark::kMillisecond);

static void BM_TextBlur4000x3000(benchmark::State& state)
{
    // The largest radius the softness and detail allow.
    blurOfABigPicture(state, [](QImage& picture) { TextEffect::blur(picture, 12); });
}
BENCHMARK(BM_TextBlur4000x3000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
