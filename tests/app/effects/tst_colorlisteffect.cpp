/*
 * Checks which palette an effect holds, how many effects use it, and what live swatch edits,
 * palette commands, clipboard export and block painting do with its colours. A typical test places
 * effects with wash() or placeEffect(), gives them colours, sends mouse or menu events at
 * swatchCentre() and then calls the edit handlers directly. An edit runs in a set order: a press
 * on a swatch, onSetColor() for live changes, then onEditAccepted() or onEditCanceled().
 * PaletteLibrary and UndoManager are process-wide, so results are read back from them and
 * cleanup() empties both after a test.
 */
#include "support/placeeffect.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "effects/colorlistwithbgeffect.h"
#include "effects/colorwasheffect.h"
#include "effects/effectfactory.h"
#include "groups/group.h"
#include "undo/brancheffectpalettecommand.h"
#include "undo/seteffectpropertycommand.h"
#include "undo/undomanager.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

// The palette side of the palette effects: colour reads, use counts, the
// swatch strip's live editing with its branch, and palette commands.
class TestColorListEffect : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void colourReadsNeverWrap();
    void defaultPalettesAreShared();
    void useCountsFollowTheEffect();
    // QtTest pairs a slot with the one of the same name plus _data: that one runs first, then the
    // test runs once for each row it added.
    void editingASharedPaletteBranchesIt_data();
    void editingASharedPaletteBranchesIt();
    void acceptingAnExistingPaletteSwitchesToIt_data();
    void acceptingAnExistingPaletteSwitchesToIt();
    void pressPastTheLastSwatchEditsTheLastColour();
    void deleteColorFromTheSwatchMenu_data();
    void deleteColorFromTheSwatchMenu();
    void paletteOfTheWrongSizeIsRefused();
    void clipboardCarriesTheColours();
    void backgroundBlockShowsSwatches();
    void zeroRepeatNeverReachesThePainters();
};

namespace {
// The text forms a palette made from colour values holds.
QString text(const char* hex) { return ZqColor(QColor(QLatin1String(hex))).aName(); }
// Red, green and blue, passed through text() so that they compare equal to what the effects and
// the library hand back. With three entries, index 3 is the first one past the end.
const QStringList kABC = {text("#ff0000"), text("#00ff00"), text("#0000ff")};

// Gives the scene position of a swatch from the group's outline: a margin of 3, a pitch of 15 and
// 7 to reach the middle. Index 1 lands 3 + 15 + 7 = 25 right of the outline's left edge and 10
// above its bottom. The index is not checked against the palette, so tests can aim past the last
// swatch.
QPointF swatchCentre(Group* g, int index)
{
    const QRectF box = g->getPainterPath().boundingRect();
    return QPointF(g->xApparent() + box.x() + 2 + 1 + 15 * index + 7,
                   g->yApparent() + box.y() + box.height() - 2 - 15 + 7);
}

// Sends a full click, as an edit begins with a press and the handler must also take the release.
// It has to stay a void function, because QVERIFY returns without a value when it fails.
void leftPress(Effect* e, const QPointF& at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(e->handleMousePress(&press));
    // On a release the button that caused the event is still named, but the set of buttons held
    // down is already empty.
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QVERIFY(e->handleMouseRelease(&release));
}

// The block painters alone, without the outline and handles laid over them.
struct BlockBg : ColorListWithBGEffect
{
    // The using line below makes the block painter public, so a test can call it on a painter of
    // its own.
    explicit BlockBg(IPanAndScale* map) : ColorListWithBGEffect(nullptr, map, QStringLiteral("Test Bg Effect")) {}
    using ColorListWithBGEffect::paintTimeline_impl;
};

struct BlockWash : ColorWashEffect
{
    explicit BlockWash(IPanAndScale* map) : ColorWashEffect(nullptr, map) {}
    using ColorWashEffect::paintTimeline_impl;
};

// A length of 20 lets tests put effects at 0 and 30 on the same scene without overlap.
ColorWashEffect* wash(EffectScene& scene, qint64 start)
{
    return placeEffect(scene, new ColorWashEffect(nullptr, &scene.map), start, 20);
}

// Looks the colours up in the shared library, since setPaletteColors() takes colour objects where
// the tests hold text.
QList<ZqColor> zq(const QStringList& colors)
{
    QList<ZqColor> list;
    for (const QString& c : colors)
        list << ZqColorLibrary::Instance()->get(c);
    return list;
}
} // namespace

void TestColorListEffect::cleanup()
{
    // QtTest calls this after each test and each data row. Without it, undoCount() checks would
    // see steps from earlier tests, and a palette with the same colours could already exist with
    // use counts of its own.
    UndoManager::Instance()->clear();
    PaletteLibrary::Instance()->clear();
}

void TestColorListEffect::colourReadsNeverWrap()
{
    EffectScene scene;
    ColorWashEffect* e = wash(scene, 0);
    QCOMPARE(e->numColors(), 0);
    // An unknown palette id must read as an empty palette, the same as having none set.
    e->setPalette(QStringLiteral("{no-such-palette}"));
    QCOMPARE(e->numColors(), 0);
    e->setPalette(PaletteLibrary::Instance()->createPalette(kABC));
    // Both ends are tried: -1 and 3 lie just outside the valid range 0 to 2, and both give
    // transparent black rather than a colour from the other end.
    QCOMPARE(e->getColor(-1), QStringLiteral("#00000000"));
    QCOMPARE(e->getColor(3), QStringLiteral("#00000000"));
    QCOMPARE(e->getColor(2), kABC.at(2));
    // The palette's colours come after two other entries in usedColors(), hence the mid(2).
    QCOMPARE(e->usedColors().mid(2), kABC);
}

void TestColorListEffect::defaultPalettesAreShared()
{
    // Declared ahead of the effects so that it is destroyed after them, as they are given its
    // address.
    FakePanAndScale map;
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    std::unique_ptr<Effect> a(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, 4));
    std::unique_ptr<Effect> b(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, 4));
    const QString uid = a->property("palette").toString();
    QCOMPARE(b->property("palette").toString(), uid);
    // Two effects of one type share a single default palette, and each counts as one use of it.
    QCOMPARE(palettes->numInstances(uid), 2);
    QCOMPARE(palettes->get(uid).size(), 8);
    // A deleted palette with the same colours stays as the step that deleted
    // it left it: bringing it back would change what Save writes outside
    // the history. The new effect gets a listed palette of its own.
    a->setDeleted(true);
    // Both users are deleted before the palette is, so no live effect is left on a deleted
    // palette.
    b->setDeleted(true);
    palettes->setDeleted(uid, true);
    std::unique_ptr<Effect> c(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, 4));
    const QString made = c->property("palette").toString();
    QVERIFY(made != uid);
    QVERIFY(!palettes->list().contains(uid));
    QVERIFY(palettes->list().contains(made));
    // The ids differ but the colours match: the deleted palette can still be read through get(),
    // it is only missing from list().
    QCOMPARE(palettes->get(made), palettes->get(uid));
    QCOMPARE(palettes->numInstances(made), 1);
}

void TestColorListEffect::useCountsFollowTheEffect()
{
    EffectScene scene;
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    const QString first = palettes->createPalette(kABC);
    const QString second = palettes->createPalette({QStringLiteral("#ffffff")});
    ColorWashEffect* e = wash(scene, 0);
    e->setPalette(first);
    QCOMPARE(palettes->numInstances(first), 1);
    e->setDeleted(true);
    QCOMPARE(palettes->numInstances(first), 0);
    e->setDeleted(true); // no change, no count
    QCOMPARE(palettes->numInstances(first), 0);
    e->setDeleted(false);
    QCOMPARE(palettes->numInstances(first), 1);

    // Not deleted here, because a command that executes goes on the undo history; undo() and
    // redo() below work on it.
    auto* c = new SetEffectPropertyCommand(e, second, QStringLiteral("palette"), scene.show);
    QVERIFY(c->execute());
    QCOMPARE(palettes->numInstances(first), 0);
    QCOMPARE(palettes->numInstances(second), 1);
    // Each direction must move the use from one palette to the other: counts of 0 and 1 become 1
    // and 0, then 0 and 1 again.
    UndoManager::Instance()->undo();
    QCOMPARE(palettes->numInstances(first), 1);
    QCOMPARE(palettes->numInstances(second), 0);
    UndoManager::Instance()->redo();
    QCOMPARE(palettes->numInstances(first), 0);
    QCOMPARE(palettes->numInstances(second), 1);
}

void TestColorListEffect::editingASharedPaletteBranchesIt_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("cancel") << false;
    QTest::newRow("accept") << true;
}

void TestColorListEffect::editingASharedPaletteBranchesIt()
{
    QFETCH(bool, accept);
    EffectScene scene;
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    ColorWashEffect* a = wash(scene, 0);
    ColorWashEffect* b = wash(scene, 30);
    // Setting equal colours on both effects leads to one palette with two uses, which is the
    // condition for a branch.
    a->setPaletteColors(zq(kABC));
    b->setPaletteColors(zq(kABC));
    const QString shared = a->getPalette();
    QCOMPARE(b->getPalette(), shared);
    QCOMPARE(palettes->numInstances(shared), 2);

    leftPress(a, swatchCentre(scene.group, 1));
    QCOMPARE(a->editSwatch(), 1);
    // The first live change moves this effect to a copy, and the second one goes into that same
    // copy. Branching again would leave a stray palette behind and give a different id.
    a->onSetColor(QStringLiteral("#ffffff"));
    a->onSetColor(QStringLiteral("#808080")); // still one branch
    const QString copy = a->getPalette();
    QVERIFY(copy != shared);
    QCOMPARE(a->getColors().at(1), QStringLiteral("#808080"));
    // The other effect must not see the live change: the shared palette keeps its colours and
    // drops to one use.
    QCOMPARE(b->getColors(), kABC);
    QCOMPARE(palettes->numInstances(shared), 1);
    QCOMPARE(palettes->numInstances(copy), 1);

    // The edit handlers take a colour list as one string joined with '|'. This one has the middle
    // colour replaced by the last live value.
    const QString edited = QStringList{kABC.at(0), QStringLiteral("#808080"), kABC.at(2)}.join(QLatin1Char('|'));
    if (!accept) {
        // Cancelling puts the effect back on the shared palette, takes the copy off the list and
        // leaves no undo step, so the use count is 2 again.
        a->onEditCanceled(kABC.join(QLatin1Char('|')));
        QCOMPARE(a->getPalette(), shared);
        QCOMPARE(a->getColors(), kABC);
        QCOMPARE(b->getColors(), kABC);
        QCOMPARE(palettes->numInstances(shared), 2);
        QVERIFY(!palettes->list().contains(copy));
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
        return;
    }
    // Two live changes and the branch end up as a single undo step.
    a->onEditAccepted(QString(), edited);
    QCOMPARE(a->getPalette(), copy);
    QCOMPARE(a->getColors(), edited.split(QLatin1Char('|')));
    QCOMPARE(b->getColors(), kABC);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Modify Palette"));
    // The copy goes with the step and comes back with it.
    UndoManager::Instance()->undo();
    QCOMPARE(a->getPalette(), shared);
    QVERIFY(!palettes->list().contains(copy));
    QCOMPARE(palettes->numInstances(shared), 2);
    QCOMPARE(a->getColors(), kABC);
    QCOMPARE(b->getColors(), kABC);
    UndoManager::Instance()->redo();
    QCOMPARE(a->getPalette(), copy);
    QVERIFY(palettes->list().contains(copy));
    QCOMPARE(a->getColors(), edited.split(QLatin1Char('|')));
}

void TestColorListEffect::acceptingAnExistingPaletteSwitchesToIt_data()
{
    QTest::addColumn<bool>("listed");
    QTest::newRow("listed palette") << true;
    // Deleted, as a palette whose making was undone: Save leaves it out.
    QTest::newRow("deleted palette") << false;
}

void TestColorListEffect::acceptingAnExistingPaletteSwitchesToIt()
{
    QFETCH(bool, listed);
    EffectScene scene;
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    // Two colours against the effect's three, so accepting them cannot be mistaken for a change to
    // one swatch.
    const QStringList chosen{QStringLiteral("#111111"), QStringLiteral("#222222")};
    const QString other = palettes->createPalette(chosen);
    if (!listed)
        palettes->setDeleted(other, true);
    ColorWashEffect* e = wash(scene, 0);
    e->setPaletteColors(zq(kABC));
    const QString own = e->getPalette();
    leftPress(e, swatchCentre(scene.group, 0));
    // A live change comes first, so that accepting also has to deal with a palette that is already
    // altered.
    e->onSetColor(QStringLiteral("#111111"));
    e->onEditAccepted(QString(), chosen.join(QLatin1Char('|')));
    if (!listed) {
        // Not taken up behind the file's back: the effect's own palette
        // takes the colours.
        QCOMPARE(e->getPalette(), own);
        // The palette has one user, so it is changed in place under the same id and no branch is
        // made.
        QCOMPARE(palettes->get(own), chosen);
        QVERIFY(palettes->list().contains(own));
        QVERIFY(!palettes->list().contains(other));
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Modify Palette"));
        UndoManager::Instance()->undo();
        QCOMPARE(palettes->get(own), kABC);
        return;
    }
    QCOMPARE(e->getPalette(), other);
    QCOMPARE(palettes->get(own), kABC); // the live change was taken back
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Set Palette"));
    UndoManager::Instance()->undo();
    QCOMPARE(e->getPalette(), own);
    // Undo also gives the uses back: none for the chosen palette, one for the effect's own.
    QCOMPARE(palettes->numInstances(other), 0);
    QCOMPARE(palettes->numInstances(own), 1);
}

void TestColorListEffect::pressPastTheLastSwatchEditsTheLastColour()
{
    EffectScene scene;
    ColorWashEffect* e = wash(scene, 0);
    e->setPaletteColors(zq(kABC));
    // With three colours, the slot just after the last swatch still counts as a hit and answers 3;
    // one slot further answers -1.
    QCOMPARE(e->overSwatch(swatchCentre(scene.group, 3)), 3);
    QCOMPARE(e->overSwatch(swatchCentre(scene.group, 4)), -1);
    // A press on slot 3 is brought back to index 2, the last colour, so the edit never points
    // outside the palette.
    leftPress(e, swatchCentre(scene.group, 3));
    QCOMPARE(e->editSwatch(), 2);
    QCOMPARE(e->originalColorList(), kABC);
    const QPointF at = swatchCentre(scene.group, 0);
    // A right press on a swatch is taken by the effect as well.
    QMouseEvent right(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QVERIFY(e->handleMousePress(&right));
}

void TestColorListEffect::deleteColorFromTheSwatchMenu_data()
{
    QTest::addColumn<QStringList>("colors");
    QTest::addColumn<int>("swatch");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("middle colour") << kABC << 1 << true << QStringList{kABC.at(0), kABC.at(2)};
    // The slot after the last swatch opens the menu with the action enabled, yet index 3 matches
    // no colour and the list stays as it was.
    QTest::newRow("past the last swatch removes nothing") << kABC << 3 << true << kABC;
    // A palette keeps at least one colour, so with a single colour the action is shown but
    // disabled.
    QTest::newRow("the last colour stays") << QStringList{kABC.at(0)} << 0 << false << QStringList{kABC.at(0)};
}

void TestColorListEffect::deleteColorFromTheSwatchMenu()
{
    QFETCH(QStringList, colors);
    QFETCH(int, swatch);
    QFETCH(bool, enabled);
    QFETCH(QStringList, after);

    EffectScene scene;
    ColorWashEffect* e = wash(scene, 0);
    ColorWashEffect* other = wash(scene, 30);
    e->setPaletteColors(zq(colors));
    other->setPaletteColors(zq(colors));
    // Must exist before the menu opens, since it records the menu's items and their enabled
    // states.
    ScriptedPrompts prompts;
    const QPoint at = swatchCentre(scene.group, swatch).toPoint();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, at);
    QVERIFY(e->handleContextMenu(&menu));
    QCOMPARE(prompts.calls.size(), 1);
    QCOMPARE(prompts.calls.first().items, QStringList{"Delete Color"});
    QCOMPARE(prompts.calls.first().enabled.first(), enabled);
    if (!enabled)
        return;
    // The handler takes no position, so the menu event above has to come first to tell it which
    // swatch is meant.
    e->onContextMenuDelete();
    QCOMPARE(e->getColors(), after);
    QCOMPARE(other->getColors(), colors); // the shared palette was branched first
}

void TestColorListEffect::paletteOfTheWrongSizeIsRefused()
{
    EffectScene scene;
    FakePanAndScale map;
    auto* fade = placeEffect(scene, EffectFactory::CreateEffectWithDefaultPalette(nullptr, &scene.map, 1), 0, 20);
    const QString before = fade->property("palette").toString();
    const QString three = PaletteLibrary::Instance()->createPalette(kABC);
    // Building the command for a palette of three colours is allowed; the size is checked when it
    // executes.
    Command* c = PaletteLibrary::Instance()->createSetPaletteUidCommand(scene.show, *fade, three);
    ScriptedPrompts prompts;
    QVERIFY(!c->execute());
    QCOMPARE(c->getLastError(), QStringLiteral("Cross Fade Effect cannot use a palette with 3 colors."));
    // The refusal is reported twice with the same text: as the command's last error and in one
    // prompt. The effect keeps its palette and the history stays empty.
    QCOMPARE(prompts.calls.size(), 1);
    QCOMPARE(prompts.lastCall().title, QStringLiteral("Lumaplot 3 Error"));
    QCOMPARE(prompts.lastCall().text, c->getLastError());
    QCOMPARE(fade->property("palette").toString(), before);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    // A refused command was not put on the undo history, so it still belongs to the caller.
    delete c;
}

void TestColorListEffect::clipboardCarriesTheColours()
{
    EffectScene scene;
    ColorWashEffect* e = wash(scene, 0);
    e->setPaletteColors(zq(kABC));
    QDomDocument doc;
    bool ok = false;
    // The last argument decides whether the colours are written out. They are joined with ':'
    // here, not with the '|' of the edit handlers.
    QCOMPARE(e->createElement(doc, ok, QString(), true).attribute(QStringLiteral("ColorList")),
             kABC.join(QLatin1Char(':')));
    QVERIFY(!e->createElement(doc, ok, QString(), false).hasAttribute(QStringLiteral("ColorList")));
}

void TestColorListEffect::backgroundBlockShowsSwatches()
{
    EffectScene scene;
    // The width is picked to fit: 46 less 3 on either side leaves 40, which is four swatches of
    // 10.
    auto* e = placeEffect(scene, new BlockBg(&scene.map), 0, 47); // a block 46 pixels wide
    e->setPaletteColors(zq({"#ff0000", "#00ff00", "#0000ff", "#ffffff"}));
    e->setBackgroundColor(QStringLiteral("#000000"));
    QCOMPARE(e->usedColors().last(), QStringLiteral("#000000"));
    PainterInfo info;
    const QRectF r = e->effectRectangle(info);
    QCOMPARE(r.width(), 46.0);
    // White to start with, so the black pixels checked below can only come from the painter.
    QImage image(80, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    e->paintTimeline_impl(painter, info);
    painter.end();
    const int y = int(r.y()) + 10;
    const int left = int(r.x()) + 3;
    // Swatches of 10 pixels from 3 pixels in, then background up to the edge.
    QCOMPARE(image.pixelColor(left + 5, y), QColor(Qt::red));
    QCOMPARE(image.pixelColor(left + 15, y), QColor(Qt::green));
    QCOMPARE(image.pixelColor(left + 25, y), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(left + 35, y), QColor(Qt::white));
    // The swatches span 3 to 43 from the block's left edge. This sample is at 3 + 41 = 44, past
    // the last swatch but still inside the 46.
    QCOMPARE(image.pixelColor(left + 41, y), QColor(Qt::black));
    QCOMPARE(image.pixelColor(int(r.x()) + 1, y), QColor(Qt::black));
}

void TestColorListEffect::zeroRepeatNeverReachesThePainters()
{
    EffectScene scene;
    auto* w = placeEffect(scene, new BlockWash(&scene.map), 0, 40);
    auto* bg = placeEffect(scene, new BlockBg(&scene.map), 50, 40);
    w->setPaletteColors(zq(kABC));
    bg->setPaletteColors(zq(kABC));
    QDomDocument doc;
    bool ok = false;
    QDomElement element = w->createElement(doc, ok, QString(), false);
    // Zero is tried by both ways in, a loaded attribute and the setter. Loading succeeds with it,
    // and the value read back at the end is 1.
    element.setAttribute(QStringLiteral("effectRepeat"), QStringLiteral("0"));
    QString error;
    QVERIFY(w->loadElement(element, error));
    w->setEffectRepeat(0);
    bg->setEffectRepeat(0);
    QCOMPARE(w->effectRepeat(), 1);
    QCOMPARE(bg->effectRepeat(), 1);
    PainterInfo info;
    // Left unfilled because no pixel is read; the painters only have to get through.
    QImage image(200, 30, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Runs the painter both with and without looping.
    for (bool loop : {true, false}) {
        w->setLoop(loop);
        w->paintTimeline_impl(painter, info);
    }
    bg->paintTimeline_impl(painter, info);
    w->paintTimeLineGradients(painter, info, QRectF(0, 0, 0.5, 20)); // under a pixel: nothing
}

// A Q_OBJECT class defined in a .cpp file needs its moc file included after the class, which is
// why the include below comes last.
LP_TEST_MAIN(TestColorListEffect)
#include "tst_colorlisteffect.moc"
