/*
 * Checks how palette washes turn a frame number into a colour, and how white wash themes behave
 * under editing, undo, saving and loading. Colour tests place an effect in a scene, ask for its
 * colour at a frame and compare that with a blend worked out by hand or with a newly built effect.
 * Theme tests run commands and follow the theme, palette and fade colours through undo and redo.
 * Palettes and undo history live in shared singletons, so both are cleared after each test run to
 * keep counts and palette lists independent.
 */
#include "support/messagecatcher.h"
#include "support/placeeffect.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "effects/colorwasheffect.h"
#include "effects/effectfactory.h"
#include "effects/whitewasheffect.h"
#include "undo/seteffectfadecommand.h"
#include "undo/seteffectpropertycommand.h"
#include "undo/undomanager.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QPainter>

// Washes through a palette, cross fades, and the white wash with its themes.
class TestWashEffects : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void washBlendsThroughThePalette_data();
    void washBlendsThroughThePalette();
    void shortPalettes();
    void editsNeverLeaveAStaleColour_data();
    void editsNeverLeaveAStaleColour();
    void loopedTimelineBlockRepeatsTheGradient();
    void crossFadeWithThreeColoursLoadsAsColourWash();
    void newWhiteWashIsBlackBody();
    void choosingAThemeIsOneStep_data();
    void choosingAThemeIsOneStep();
    void handEditsMarkTheThemeModified_data();
    void handEditsMarkTheThemeModified();
    void storedThemeComesBackAsSaved();
};

namespace {
const QStringList kABC = {QStringLiteral("#ff0000"), QStringLiteral("#00ff00"), QStringLiteral("#0000ff")};

ZqColor lib(const QString& c) { return ZqColorLibrary::Instance()->get(c); }

// Blends are computed in floating point, so each channel, alpha included, may differ by less than
// 1e-6 instead of having to match exactly.
bool sameColor(const ZqColor& a, const ZqColor& b)
{
    double r1, g1, b1, a1, r2, g2, b2, a2;
    a.getRgbF(&r1, &g1, &b1, &a1);
    b.getRgbF(&r2, &g2, &b2, &a2);
    return qAbs(r1 - r2) < 1e-6 && qAbs(g1 - g2) < 1e-6 && qAbs(b1 - b2) < 1e-6 && qAbs(a1 - a2) < 1e-6;
}

QString rgbaText(const ZqColor& c)
{
    double r, g, b, a;
    c.getRgbF(&r, &g, &b, &a);
    return QStringLiteral("%1 %2 %3 %4").arg(r).arg(g).arg(b).arg(a);
}

// The effect starts at frame 0 and gets a new palette registered in the shared library. Loop and
// repeat keep their defaults, so a test that depends on other values sets them afterwards.
ColorWashEffect* wash(EffectScene& scene, const QStringList& colors, qint64 duration = 30)
{
    auto* e = placeEffect(scene, new ColorWashEffect(nullptr, &scene.map), 0, duration);
    e->setPalette(PaletteLibrary::Instance()->createPalette(colors));
    return e;
}

// The block painter alone, without the outline and handles laid over it.
struct BlockWash : ColorWashEffect
{
    explicit BlockWash(IPanAndScale* map) : ColorWashEffect(nullptr, map) {}
    using ColorWashEffect::paintTimeline_impl;
};

// The base colour is white, so a result that merely passed the base through would not match the
// palette colours expected here.
ZqColor colorAt(Effect* e, qint64 frame) { return e->colorAtPoint(frame, 0, QPointF(), ZqColor(Qt::white)); }
} // namespace

void TestWashEffects::cleanup()
{
    // This runs after every data row too, which is what lets a test expect an exact undo count
    // without clearing the history first.
    UndoManager::Instance()->clear();
    PaletteLibrary::Instance()->clear();
}

void TestWashEffects::washBlendsThroughThePalette_data()
{
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("weight");

    // With loop on, the last colour blends back to the first, so three colours make three
    // stretches. Over 30 frames each takes 10: frame 15 is 1.5 stretches in, halfway from B to C,
    // and frame 29 is 2.9 in, so 0.9 of the way from C to A.
    QTest::newRow("loop: first frame is A") << true << 1 << qint64(0) << 0 << 1 << 0.0;
    QTest::newRow("loop: frame 5 half A to B") << true << 1 << qint64(5) << 0 << 1 << 0.5;
    QTest::newRow("loop: frame 15 half B to C") << true << 1 << qint64(15) << 1 << 2 << 0.5;
    QTest::newRow("loop: frame 29 C to A at 0.9") << true << 1 << qint64(29) << 2 << 0 << 0.9;
    // Without loop there are only two stretches, A to B and B to C, of 15 frames each. Frame 29 is
    // 14 frames into the second, so the last frame stops just short of pure C.
    QTest::newRow("no loop: frame 14 A to B") << false << 1 << qint64(14) << 0 << 1 << 14.0 / 15.0;
    QTest::newRow("no loop: frame 15 is B") << false << 1 << qint64(15) << 1 << 2 << 0.0;
    QTest::newRow("no loop: frame 29 B to C at 14/15") << false << 1 << qint64(29) << 1 << 2 << 14.0 / 15.0;
    QTest::newRow("two repeats: frame 14 C to A at 0.9") << true << 2 << qint64(14) << 2 << 0 << 0.9;
    // Two repeats split the 30 frames into 15 each, so frame 15 opens the second pass and must be
    // pure A again.
    QTest::newRow("two repeats: frame 15 starts at A") << true << 2 << qint64(15) << 0 << 1 << 0.0;
}

void TestWashEffects::washBlendsThroughThePalette()
{
    QFETCH(bool, loop);
    QFETCH(int, repeat);
    QFETCH(qint64, frame);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, weight);

    EffectScene scene;
    ColorWashEffect* e = wash(scene, kABC);
    e->setLoop(loop);
    e->setEffectRepeat(repeat);
    // The weight is the share of the second colour: 0.0 gives the first one unchanged, which is
    // how the rows for a pure A or B are written.
    const ZqColor expected = ZqColor::blend(lib(kABC.at(from)), lib(kABC.at(to)), weight);
    const ZqColor got = colorAt(e, frame);
    QVERIFY2(sameColor(got, expected), qPrintable(rgbaText(got) + QStringLiteral(" / ") + rgbaText(expected)));
    // The list form gives every point the same colour.
    const QVector<ZqColor> list = e->colorAtPointList(frame, {QPointF(1, 1), QPointF(5, 5)}, {ZqColor(), ZqColor()}, {});
    // The size is checked first because the next line indexes both entries.
    QCOMPARE(list.size(), 2);
    QVERIFY(sameColor(list.at(0), expected) && sameColor(list.at(1), expected));
}

void TestWashEffects::shortPalettes()
{
    EffectScene scene;
    // A single colour has no neighbour to blend with, so the first, a middle and the last frame
    // must all show it unchanged.
    ColorWashEffect* one = wash(scene, {QStringLiteral("#336699")});
    for (qint64 f : {0, 13, 29})
        QVERIFY(sameColor(colorAt(one, f), lib(QStringLiteral("#336699"))));

    EffectScene other;
    // This effect is never given a palette. Its point colour is then black even over the white
    // base, while getColor reports black with zero alpha.
    auto* empty = placeEffect(other, new ColorWashEffect(nullptr, &other.map), 0, 30);
    QVERIFY(sameColor(colorAt(empty, 7), ZqColor(Qt::black)));
    QCOMPARE(empty->getColor(0), QStringLiteral("#00000000"));
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    // Starting from a fully transparent image means that any alpha found at the centre afterwards
    // was painted by the effect.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QPainterPath outline;
    outline.addRect(0, 0, 40, 40);
    empty->paintMapImage(7, outline, nullptr, nullptr, &painter);
    painter.end();
    QCOMPARE(qAlpha(image.pixel(20, 20)), 0);
}

void TestWashEffects::editsNeverLeaveAStaleColour_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("palette colours") << "palette";
    QTest::newRow("loop") << "loop";
    QTest::newRow("start frame") << "start";
    QTest::newRow("duration") << "duration";
    QTest::newRow("repeat") << "repeat";
    QTest::newRow("live resize") << "resize";
}

void TestWashEffects::editsNeverLeaveAStaleColour()
{
    QFETCH(QString, edit);
    EffectScene scene;
    ColorWashEffect* e = wash(scene, kABC);
    // At 10 frames a colour, frame 12 is 0.2 of the way from B to C. A duration of 60 makes the
    // stretches 20 frames long and moves it to 0.6 from A to B, so a colour kept from before the
    // edit would be noticed.
    const qint64 frame = 12;
    colorAt(e, frame); // fills the cache
    if (edit == QLatin1String("palette"))
        PaletteLibrary::Instance()->set(e->getPalette(), {QStringLiteral("#ffffff"), QStringLiteral("#000000")});
    else if (edit == QLatin1String("loop"))
        e->setLoop(false);
    else if (edit == QLatin1String("start"))
        e->setStartFrame(4);
    else if (edit == QLatin1String("duration"))
        e->setDuration(60);
    else if (edit == QLatin1String("repeat"))
        e->setEffectRepeat(3);
    else {
        // A live resize changes the length through a delta, without a call to setDuration. The
        // comparison effect below takes its length from duration(), so the colour has to agree
        // with what that getter reports during the drag.
        e->setRightResizing(true);
        e->setRightResizeDelta(30);
    }
    // A fresh effect with the same values has no cache to go wrong.
    EffectScene fresh;
    // Every value is read back from the edited effect, so one comparison serves all the edits and
    // no expected colour has to be listed for each.
    ColorWashEffect* f = wash(fresh, e->getColors(), e->duration());
    f->setStartFrame(e->startFrame());
    f->setLoop(e->getLoop());
    f->setEffectRepeat(e->effectRepeat());
    QVERIFY2(sameColor(colorAt(e, frame), colorAt(f, frame)),
             qPrintable(rgbaText(colorAt(e, frame)) + QStringLiteral(" / ") + rgbaText(colorAt(f, frame))));
}

void TestWashEffects::loopedTimelineBlockRepeatsTheGradient()
{
    EffectScene scene;
    auto* e = placeEffect(scene, new BlockWash(&scene.map), 0, 200);
    e->setPalette(PaletteLibrary::Instance()->createPalette(kABC));
    e->setEffectRepeat(4);
    PainterInfo info;
    info.pixelsPerFrame = 1.0;
    // Sample positions are derived from the rectangle the effect itself reports, so the checks
    // follow the block if its place in the row changes.
    const QRectF r = e->effectRectangle(info);
    QImage image(300, 50, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    e->paintTimeline_impl(painter, info);
    painter.end();
    const int y = int(r.center().y());
    const double w = r.width() / 4.0;
    // Each of the four segments runs A, B, C and back to A.
    for (int i = 0; i < 4; ++i) {
        // Samples sit a pixel or two inside the segment edges, and the gradient has already moved
        // on there, hence thresholds instead of exact colours. In a segment 50 pixels wide each
        // colour stretch is about 17 pixels, so one pixel in, red has dropped by about 6 percent,
        // to roughly 240.
        const QColor start = image.pixelColor(int(r.x() + i * w + 1.0), y);
        QVERIFY2(start.red() > 200 && start.green() < 60 && start.blue() < 60, qPrintable(start.name()));
        // A looped segment has three equal stretches, so pure B falls at one third of its width.
        const QColor third = image.pixelColor(int(r.x() + i * w + w / 3.0), y);
        QVERIFY2(third.green() > 200 && third.red() < 60, qPrintable(third.name()));
        // Red at the end shows that the segment closes back to A; without the closing stretch it
        // would end in blue.
        const QColor end = image.pixelColor(int(r.x() + (i + 1) * w - 2.0), y);
        QVERIFY2(end.red() > 180 && end.green() < 60, qPrintable(end.name()));
    }
    // Without loop the block shows the palette gradient A, B, C once per repeat.
    e->setLoop(false);
    image.fill(Qt::white);
    QPainter again(&image);
    e->paintTimeline_impl(again, info);
    again.end();
    // With only two stretches left, B moves from one third to the middle of the segment, and the
    // segment now ends in C.
    const QColor middle = image.pixelColor(int(r.x() + w / 2.0), y);
    QVERIFY2(middle.green() > 200 && middle.red() < 60, qPrintable(middle.name()));
    const QColor end = image.pixelColor(int(r.x() + w - 2.0), y);
    QVERIFY2(end.blue() > 200 && end.red() < 60, qPrintable(end.name()));
}

void TestWashEffects::crossFadeWithThreeColoursLoadsAsColourWash()
{
    // Declared before the effects so that it is destroyed after them, as both are given a pointer
    // to it.
    FakePanAndScale map;
    std::unique_ptr<Effect> saved(EffectFactory::CreateEffect(nullptr, &map, 1));
    QCOMPARE(saved->effectTypeName(), QStringLiteral("Cross Fade Effect"));
    QCOMPARE(saved->maxColors(), 2);
    QCOMPARE(saved->minColors(), 2);
    // Three colours are more than the maximum of two just checked, which produces the saved
    // element that loading has to cope with.
    saved->setProperty("palette", PaletteLibrary::Instance()->createPalette(kABC));
    QDomDocument doc;
    bool ok = false;
    QDomElement element = saved->createElement(doc, ok, QString(), false);
    QVERIFY(ok);

    std::unique_ptr<Effect> loaded(EffectFactory::CreateEffect(nullptr, &map, 1));
    QString error;
    // The object is created as a cross fade and changes during loadElement: its type name and
    // colour limits become those of a colour wash. The palette uid must survive, so all three
    // colours are kept.
    QVERIFY(loaded->loadElement(element, error));
    QCOMPARE(loaded->effectTypeName(), QStringLiteral("Color Wash Effect"));
    QCOMPARE(loaded->property("palette").toString(), saved->property("palette").toString());
    QVERIFY(loaded->maxColors() > 2);
    QCOMPARE(loaded->minColors(), 1);
}

void TestWashEffects::newWhiteWashIsBlackBody()
{
    FakePanAndScale map;
    std::unique_ptr<Effect> e(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, 27));
    auto* w = qobject_cast<WhiteWashEffect*>(e.get());
    QVERIFY(w);
    QCOMPARE(w->getTheme(), 0);
    QCOMPARE(WhiteWashEffect::themeList().at(w->getTheme()), QStringLiteral("Black Body"));
    QCOMPARE(w->getLoop(), false);
    const WhiteWashEffect::ThemeAttributes black = WhiteWashEffect::getThemeAttributes(0);
    // A theme stores its colours as one string separated by bars, so it is split before comparing
    // with the effect's list.
    QCOMPARE(w->getColors(), black.palette.split(QLatin1Char('|')));
    QCOMPARE(w->getColors().size(), 8);
    QCOMPARE(w->fadeInColor(), black.fadeInColor);
    QCOMPARE(w->fadeOutColor(), black.fadeOutColor);
    // The expected fade colour is built here from its coordinates and not taken from the theme
    // table, so a wrong table entry cannot confirm itself.
    ZqColor dark(0.45766, 0.40983);
    dark.setY(0);
    QCOMPARE(w->fadeInColor(), dark.aName());
    // An index can yield attributes with empty strings, so code that applies a theme cannot assume
    // that it brings a palette.
    QCOMPARE(WhiteWashEffect::getThemeAttributes(5).palette, QString());
    QCOMPARE(WhiteWashEffect::getThemeAttributes(5).fadeInColor, QString());
    QCOMPARE(w->widgetFactoryForProperty(QStringLiteral("theme")), Effect::EditWhiteWashTheme);
}

void TestWashEffects::choosingAThemeIsOneStep_data()
{
    QTest::addColumn<bool>("throughPropertyCommand");
    QTest::newRow("theme property") << false;
    QTest::newRow("generic property command") << true;
}

void TestWashEffects::choosingAThemeIsOneStep()
{
    QFETCH(bool, throughPropertyCommand);
    EffectScene scene;
    auto* w = placeEffect(scene, new WhiteWashEffect(nullptr, &scene.map), 0, 40);
    w->setPaletteColors({ZqColor(0.45766, 0.40983)});
    // The starting palette must leave no undo step behind, because the count is later expected to
    // be exactly 1.
    w->setPaletteNotThroughPropertySetter(
        PaletteLibrary::Instance()->fromEdit(WhiteWashEffect::getThemeAttributes(0).palette).toString());
    const QString oldUid = w->getPalette();
    const QString oldIn = w->fadeInColor();
    const QString oldOut = w->fadeOutColor();
    UndoManager* undo = UndoManager::Instance();

    PaletteLibrary* palettes = PaletteLibrary::Instance();
    // Taken after the starting palette exists, so the only later difference is the palette made
    // for the chosen theme.
    const QStringList listed = palettes->list();
    if (throughPropertyCommand) {
        // As the property table runs it, inside the action of the edit.
        UndoManager::Edit edit;
        // The surrounding edit closes at the end of this block, before the undo count is read.
        // Both ways of choosing a theme must then show the same single step.
        auto* c = new SetEffectPropertyCommand(w, 1, QStringLiteral("theme"), scene.show);
        QVERIFY(c->execute());
    } else {
        w->setProperty("theme", 1);
    }
    const WhiteWashEffect::ThemeAttributes white = WhiteWashEffect::getThemeAttributes(1);
    // One step has to cover the theme number, the palette and both fade colours; separate steps
    // would let a single undo leave a half applied theme.
    QCOMPARE(undo->undoCount(), 1);
    QCOMPARE(w->getTheme(), 1);
    QCOMPARE(w->getColors(), white.palette.split(QLatin1Char('|')));
    QCOMPARE(w->fadeInColor(), white.fadeInColor);
    QCOMPARE(w->fadeOutColor(), white.fadeOutColor);
    // The theme's palette was made for this step.
    const QString made = w->getPalette();
    QCOMPARE(palettes->list(), listed + QStringList{made});
    const QString name = palettes->getName(made);

    undo->undo();
    QCOMPARE(w->getTheme(), 0);
    QCOMPARE(w->getPalette(), oldUid);
    QCOMPARE(w->fadeInColor(), oldIn);
    QCOMPARE(w->fadeOutColor(), oldOut);
    // Undo also takes the new palette out of the library, otherwise each undone theme choice would
    // leave an unused entry in the list.
    QCOMPARE(palettes->list(), listed);
    // Undo itself records nothing.
    QCOMPARE(undo->undoCount(), 0);
    QCOMPARE(undo->redoCount(), 1);

    undo->redo();
    QCOMPARE(w->getTheme(), 1);
    // Redo has to bring back the same palette under its old uid and name. Making a fresh one would
    // break anything that refers to the first uid.
    QCOMPARE(w->getPalette(), made);
    QCOMPARE(palettes->getName(made), name);
    QCOMPARE(palettes->list(), listed + QStringList{made});
    // Theme 1 has six colours and theme 0 has eight, so the size alone shows which palette is in
    // use.
    QCOMPARE(w->getColors().size(), 6);
    QCOMPARE(w->fadeOutColor(), white.fadeOutColor);
    QCOMPARE(undo->undoCount(), 1);
}

void TestWashEffects::handEditsMarkTheThemeModified_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("palette colours edited") << "colours";
    QTest::newRow("another palette chosen") << "palette";
    QTest::newRow("fade colour changed") << "fade";
}

void TestWashEffects::handEditsMarkTheThemeModified()
{
    QFETCH(QString, edit);
    EffectScene scene;
    auto* w = placeEffect(scene, new WhiteWashEffect(nullptr, &scene.map), 0, 40);
    w->setProperty("theme", 1);
    QCOMPARE(w->getTheme(), 1);
    // Clearing here leaves the hand edit as the only step in the history, so the undo below cannot
    // touch the choice of theme.
    UndoManager::Instance()->clear();

    Command* c = nullptr;
    // The three edits reach the effect differently: new colours inside its own palette, a switch
    // to another palette, and a fade command that leaves the palette alone. The fade command gets
    // the current fade out colour back, so only the other colour is new.
    if (edit == QLatin1String("colours"))
        c = PaletteLibrary::Instance()->createSetPaletteCommand(w, w->getPalette(), kABC);
    else if (edit == QLatin1String("palette"))
        c = new SetEffectPropertyCommand(w, PaletteLibrary::Instance()->createPalette(kABC),
                                         QStringLiteral("palette"), scene.show);
    else
        c = new SetEffectFadeCommand(w, 5, 5, QStringLiteral("#000000"), w->fadeOutColor(), scene.show);
    QVERIFY(c->execute());
    // A theme of -1 stands for modified. The mark belongs to the same step as the edit, so undo
    // restores theme 1 together with the old values and redo sets -1 again.
    QCOMPARE(w->getTheme(), -1);
    UndoManager::Instance()->undo();
    QCOMPARE(w->getTheme(), 1);
    UndoManager::Instance()->redo();
    QCOMPARE(w->getTheme(), -1);

    // The same colours again change nothing, so the theme stays as it is.
    w->setTheme(1);
    Command* same = PaletteLibrary::Instance()->createSetPaletteCommand(w, w->getPalette(), w->getColors());
    QVERIFY(same->execute());
    QCOMPARE(w->getTheme(), 1);
}

void TestWashEffects::storedThemeComesBackAsSaved()
{
    EffectScene scene;
    auto* w = placeEffect(scene, new WhiteWashEffect(nullptr, &scene.map), 0, 40);
    w->setProperty("theme", 1);
    // The effect now has the colours of theme 1 but is marked as modified, a state that loading
    // must keep and not turn back into a plain theme.
    w->setTheme(-1);
    QDomDocument doc;
    bool ok = false;
    QDomElement element = w->createElement(doc, ok, QString(), false);
    QStringList order;
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        order << c.tagName();
    // The order of the children is checked as well as their names: the theme is written ahead of
    // the palette.
    QCOMPARE(order, QStringList({"theme", "loop", "palette"}));
    // Emptied before loading, so the count of 0 below proves that loading recorded no undo step.
    UndoManager::Instance()->clear();

    // The first effect covers 40 frames from 0, so starting at 50 keeps the two from overlapping
    // in the shared scene.
    auto* loaded = placeEffect(scene, new WhiteWashEffect(nullptr, &scene.map), 50, 40);
    QString error;
    QVERIFY(loaded->loadElement(element, error));
    QCOMPARE(loaded->getTheme(), -1);
    // Equal uids show that the saved palette was taken over and that the stored theme did not
    // cause another one to be made.
    QCOMPARE(loaded->getPalette(), w->getPalette());
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);

    // Outside loading a negative theme is not a choice.
    loaded->setProperty("theme", -1);
    // The theme is already -1 here, so the undo count is what reveals whether the property setter
    // treated the value as an edit.
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QCOMPARE(loaded->getTheme(), -1);
}

LP_TEST_MAIN(TestWashEffects)
#include "tst_washeffects.moc"
