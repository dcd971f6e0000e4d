/*
 * Presses the mouse on a shown map and follows a colour from the popup's picker through the effect
 * to the map's pixels and the undo history. place puts an effect on its group's row ready for
 * editing, swatchCentre works out where to press, and finish closes the popup with one of its
 * buttons. The two popups are shared by all effects and outlive each test, so cleanup resets them
 * before the show is deleted. Clock and timers are faked once, before the first popup is asked
 * for, and the clock moves on only in the preview test.
 */
#include "support/fakeclock.h"
#include "support/faketimers.h"
#include "support/mapevents.h"
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/testmain.h"
#include "support/undotext.h"

#include "colorlib/colorlistpicker2.h"
#include "colorlib/paletteeditor.h"
#include "colorlib/palettelibrary.h"
#include "effects/colorlisteffect.h"
#include "effects/colorlistwithbgeffect.h"
#include "effects/fixedcolorwithbgeffect.h"
#include "map/effectlayer.h"
#include "shell/preferences.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpicker.h"
#include "zqcommon/apppaths.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTest>

namespace {

// Expected colours go through the same naming as the effects' own, because the tests compare
// colours as strings.
QString value(int r, int g, int b) { return ZqColor::fromRgb8(r, g, b).aName(); }
// Looks each name up in the colour library, since setPaletteColors takes colours while getColors
// gives names back.
QList<ZqColor> zq(const QStringList& colours)
{
    QList<ZqColor> list;
    for (const QString& c : colours)
        list << ZqColorLibrary::Instance()->get(c);
    return list;
}

// Effect types of the factory.
enum { FixedColor = 0, Streak = 2, ColorWash = 4, Strobe = 12 };

} // namespace

// Colours edited on the effect page of a shown map: a press on a palette
// effect's swatch opens the shared palette popup on that swatch, a press in
// the group of an effect with a background opens the single-colour popup on
// the background, and each popup answers only the effect that opened it.
class TestEffectColorPopups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void swatchPressEditsThePalette_data();
    void swatchPressEditsThePalette();
    void sharedPaletteIsBranchedOnce();
    void fixedColourSwatchOpensTheSingleColourPopup();
    void backgroundPressOpensTheSingleColourPopup_data();
    void backgroundPressOpensTheSingleColourPopup();
    void anotherEffectsSwatchTakesThePopupOver_data();
    void anotherEffectsSwatchTakesThePopupOver();
    void swatchesAndOutlineStayThroughThePreview_data();
    void swatchesAndOutlineStayThroughThePreview();

private:
    Effect* place(int type, Group* group, qint64 start);
    // Swatches are 15 pixels apart and start at the lower left of the group's box. For a box from
    // (0, 0) to (200, 200) in a group at (100, 100), swatch 1 is pressed at x = 100 + 3 + 15 + 7 =
    // 125 and y = 100 + 200 - 17 + 7 = 290. The numbers have to follow the layer's drawing, or the
    // presses miss.
    QPoint swatchCentre(Group* group, int index) const
    {
        const QRectF box = group->getPainterPath().boundingRect();
        return QPointF(group->xApparent() + box.x() + 2 + 1 + 15 * index + 7,
                       group->yApparent() + box.y() + box.height() - 2 - 15 + 7)
            .toPoint();
    }
    // The colour the map shows in the middle of a group.
    QColor shownAt(Group* group)
    {
        // grab renders the widget anew, so the pixel shows the present state without waiting for a
        // repaint. The middle of the group is well clear of the swatches along its lower edge.
        const QImage image = m_bed->map.grab().toImage();
        return image.pixelColor(QPointF(group->xApparent() + group->widthApparent() / 2,
                                        group->yApparent() + group->heightApparent() / 2)
                                    .toPoint());
    }
    // Sends the release as well, so that no button is still held when the next press comes.
    void press(const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
    {
        MapEvents::press(&m_bed->map, at, button);
        MapEvents::release(&m_bed->map, at, button);
    }
    // A failed check in here returns from this helper only; the calling test is marked as failed
    // but runs on. The popup must have the button asked for.
    void finish(PaletteEditor* popup, QDialogButtonBox::StandardButton which)
    {
        QTest::mouseClick(popup->buttonBox()->button(which), Qt::LeftButton);
        QVERIFY(!popup->isVisible());
    }

    QTemporaryDir m_bundle;
    FakeClock m_clock;
    // Created in initTestCase rather than with the object, because the fake clock has to be
    // installed first.
    std::unique_ptr<FakeTimers> m_timers;
    ShowTestBed* m_bed = nullptr;
    QScrollArea* m_area = nullptr;
    ScriptedPrompts* m_prompts = nullptr;
    Group* m_group = nullptr;
    // Ordered as the swatches are, so an index into this list is also a swatch index.
    const QStringList m_colours = {value(255, 0, 0), value(0, 255, 0), value(0, 0, 255)};
};

void TestEffectColorPopups::initTestCase()
{
    // The application directory is put under the temporary one, which is removed together with the
    // test object.
    ZqCommonUtils::AppPaths::setApplicationDir(m_bundle.filePath(QStringLiteral("bin")));
    // Drops settings stored by an earlier run, which could otherwise change what the tests see.
    QSettings().clear();
    // The map's preview stays on the effects' first frame. The popups are
    // made once for the whole program, their timers with them.
    m_clock.install();
    m_timers = std::make_unique<FakeTimers>();
    m_timers->install();
}

void TestEffectColorPopups::init()
{
    // Set before the bed builds its map. The size leaves room for both groups, up to x = 600, and
    // for a press beside them at (600, 600).
    Preferences::Instance()->setMapWidth(1000);
    Preferences::Instance()->setMapHeight(800);
    m_bed = new ShowTestBed;
    Show::setEffectCreator(nullptr); // the factory's own effects
    ShowModel::Instance()->setActiveShow(m_bed->show());
    m_area = MapEvents::show(&m_bed->map);
    QVERIFY(QTest::qWaitForWindowExposed(m_area));
    m_group = m_bed->group("G", 100, 100, 200, 200);
    // Gives the group a row in the show; place searches for that row and relies on finding it.
    QVERIFY(m_bed->show()->prependShowGroup(m_group->uid()));
    m_bed->map.setActiveLayer(EffectLayerType);
    m_prompts = new ScriptedPrompts;
    // The setup above may have recorded steps; from here on undoCount counts what the test itself
    // does.
    UndoManager::Instance()->clear();
}

void TestEffectColorPopups::cleanup()
{
    // A test may end with either popup still open on an effect. Resetting and closing both comes
    // first, while that effect still exists.
    for (PaletteEditor* popup : {Effect::picker(), Effect::singlePicker()}) {
        popup->reset();
        popup->close();
    }
    delete m_prompts;
    m_bed->map.setActiveLayer(NoLayer);
    // A scroll area deletes the widget it holds. Taking the map out leaves it to the bed, which
    // deletes it further down.
    m_area->takeWidget();
    delete m_area;
    delete m_bed;
    m_bed = nullptr;
    // The library is shared by the whole program, so one test's palettes would still be there for
    // the next.
    PaletteLibrary::Instance()->clear();
}

// Adds an effect of 100 frames from the given start and returns it; the show keeps it. The group
// must already have a row.
Effect* TestEffectColorPopups::place(int type, Group* group, qint64 start)
{
    Show* show = m_bed->show();
    // The row is looked up by the group's uid because prepending another group shifts the rows:
    // once H is added in front, G is no longer at row 0.
    int row = 0;
    while (show->showGroupAtRow(row)->groupUid() != group->uid())
        ++row;
    Effect* effect = show->addEffect(type, start, 100, row, true, false);
    // As the timeline leaves an effect chosen for editing.
    effect->setActive(true);
    effect->setEditable(true);
    return effect;
}

void TestEffectColorPopups::swatchPressEditsThePalette_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("accept");
    // The column is declared as int and Qt Test checks the type of each value streamed in, so the
    // enum value needs the cast.
    QTest::newRow("wash, OK") << int(ColorWash) << true;
    QTest::newRow("wash, Cancel") << int(ColorWash) << false;
    QTest::newRow("with background, OK") << int(Streak) << true;
}

void TestEffectColorPopups::swatchPressEditsThePalette()
{
    QFETCH(int, type);
    QFETCH(bool, accept);
    auto* effect = qobject_cast<ColorListEffect*>(place(type, m_group, 0));
    QVERIFY(effect);
    effect->setPaletteColors(zq(m_colours));
    // No other effect uses this palette, so it is edited in place and its uid has to be the same
    // after the popup closes. A shared palette behaves differently, see
    // sharedPaletteIsBranchedOnce.
    const QString uid = effect->getPalette();
    PaletteEditor* popup = Effect::picker();

    press(swatchCentre(m_group, 0));
    QVERIFY(popup->isVisible());
    QVERIFY(!popup->singleColor());
    // The popup gets the whole palette, joined with '|', and the pressed swatch becomes the entry
    // being edited.
    QCOMPARE(popup->colorList()->text(), m_colours.join('|'));
    QCOMPARE(popup->colorList()->editIndex(), 0);
    QCOMPARE(popup->colorPicker()->getColor().aName(), m_colours.at(0));

    // Live: the palette and the map follow the picker.
    if (type == ColorWash)
        QCOMPARE(shownAt(m_group), QColor(Qt::red));
    const ZqColor white = ZqColor::fromRgb8(255, 255, 255);
    // Stands for the user's pick. It reaches the effect at once, yet nothing is recorded until the
    // popup is accepted.
    popup->colorPicker()->setColor(white, QString());
    QCOMPARE(effect->getColor(0), white.aName());
    if (type == ColorWash)
        QCOMPARE(shownAt(m_group), QColor(Qt::white));
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);

    finish(popup, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    QCOMPARE(effect->getPalette(), uid);
    // Cancel has to take back the live change and leave the history empty.
    if (!accept) {
        QCOMPARE(effect->getColors(), m_colours);
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
        if (type == ColorWash)
            QCOMPARE(shownAt(m_group), QColor(Qt::red));
        return;
    }
    const QStringList edited = {white.aName(), m_colours.at(1), m_colours.at(2)};
    QCOMPARE(effect->getColors(), edited);
    // The whole visit to the popup is a single step, so one undo brings back all three colours.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(lastUndoText(), QStringLiteral("Modify Palette"));
    UndoManager::Instance()->undo();
    QCOMPARE(effect->getColors(), m_colours);
}

void TestEffectColorPopups::sharedPaletteIsBranchedOnce()
{
    auto* a = qobject_cast<ColorListEffect*>(place(ColorWash, m_group, 0));
    // Starts at 200, past the 100 frames of the first effect, so both fit on the same row. Both
    // are editable, and the press below goes to the first.
    auto* b = qobject_cast<ColorListEffect*>(place(ColorWash, m_group, 200));
    a->setPaletteColors(zq(m_colours));
    b->setPaletteColors(zq(m_colours));
    const QString shared = a->getPalette();
    // Equal colour lists lead to the same palette, which is what makes the two effects share it.
    QCOMPARE(b->getPalette(), shared);
    const int palettes = PaletteLibrary::Instance()->list().size();
    PaletteEditor* popup = Effect::picker();

    press(swatchCentre(m_group, 2));
    QCOMPARE(popup->colorList()->editIndex(), 2);
    // The first pick makes a copy of the shared palette, the second goes into that same copy. The
    // library therefore grows by one, not by two, and the other effect keeps its colours.
    popup->colorPicker()->setColor(ZqColor::fromRgb8(1, 1, 1), QString());
    popup->colorPicker()->setColor(ZqColor::fromRgb8(2, 2, 2), QString());
    const QString copy = a->getPalette();
    QVERIFY(copy != shared);
    QCOMPARE(PaletteLibrary::Instance()->list().size(), palettes + 1);
    QCOMPARE(b->getColors(), m_colours);

    finish(popup, QDialogButtonBox::Ok);
    QCOMPARE(a->getPalette(), copy);
    QCOMPARE(a->getColors(), QStringList({m_colours.at(0), m_colours.at(1), value(2, 2, 2)}));
    QCOMPARE(b->getColors(), m_colours);
    QCOMPARE(PaletteLibrary::Instance()->list().size(), palettes + 1);
    // Two picks and a new palette still come to one step.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(lastUndoText(), QStringLiteral("Modify Palette"));
}

void TestEffectColorPopups::fixedColourSwatchOpensTheSingleColourPopup()
{
    auto* effect = qobject_cast<FixedColorEffect*>(place(FixedColor, m_group, 0));
    QVERIFY(effect);
    const QString before = effect->getBaseColor();
    PaletteEditor* popup = Effect::singlePicker();

    press(swatchCentre(m_group, 0), Qt::RightButton); // takes the press, opens nothing
    QVERIFY(!popup->isVisible());
    press(swatchCentre(m_group, 0));
    QVERIFY(popup->isVisible());
    QVERIFY(popup->singleColor());
    // The popup remembers the colour it was opened with, and undo has to lead back to the same
    // one.
    QCOMPARE(popup->startColor(), before);
    popup->colorPicker()->setColor(ZqColor::fromRgb8(0, 0, 255), QString());
    QCOMPARE(effect->getBaseColor(), value(0, 0, 255)); // live
    finish(popup, QDialogButtonBox::Ok);
    QCOMPARE(effect->getBaseColor(), value(0, 0, 255));
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    UndoManager::Instance()->undo();
    QCOMPARE(effect->getBaseColor(), before);
}

void TestEffectColorPopups::backgroundPressOpensTheSingleColourPopup_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("accept");
    QTest::newRow("fixed colour with background, OK") << int(Strobe) << true;
    QTest::newRow("fixed colour with background, Cancel") << int(Strobe) << false;
    QTest::newRow("palette with background, OK") << int(Streak) << true;
}

void TestEffectColorPopups::backgroundPressOpensTheSingleColourPopup()
{
    QFETCH(int, type);
    QFETCH(bool, accept);
    Effect* effect = place(type, m_group, 0);
    // Read by property name, so the test needs no cast to the differing classes of the two effect
    // types.
    const QString before = effect->property("backgroundColor").toString();
    PaletteEditor* single = Effect::singlePicker();

    // Inside the group, which spans 100 to 300 both ways, but far above the swatches at about y =
    // 290, so the press counts as one on the background.
    press(QPoint(200, 180));
    QVERIFY(single->isVisible());
    QVERIFY(!Effect::picker()->isVisible());
    QCOMPARE(single->startColor(), before);
    QCOMPARE(single->text(), before);
    // The stored background need not be written the way aName writes it, so it goes through the
    // library before the names are compared.
    QCOMPARE(single->colorPicker()->getColor().aName(), ZqColorLibrary::Instance()->get(before).aName());

    single->colorPicker()->setColor(ZqColor::fromRgb8(0, 128, 0), QString());
    QCOMPARE(effect->property("backgroundColor").toString(), value(0, 128, 0)); // live
    finish(single, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    if (!accept) {
        QCOMPARE(effect->property("backgroundColor").toString(), before);
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
        return;
    }
    QCOMPARE(effect->property("backgroundColor").toString(), value(0, 128, 0));
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    UndoManager::Instance()->undo();
    QCOMPARE(effect->property("backgroundColor").toString(), before);

    // Outside the group the press is not the effect's.
    press(QPoint(600, 600));
    QVERIFY(!single->isVisible());
}

void TestEffectColorPopups::anotherEffectsSwatchTakesThePopupOver_data()
{
    QTest::addColumn<bool>("closed");
    // Cancelling ends the first edit properly. Hiding sends neither an accept nor a cancel, so the
    // second press has to detach the first effect by itself.
    QTest::newRow("first popup cancelled") << true;
    QTest::newRow("first popup only hidden") << false;
}

void TestEffectColorPopups::anotherEffectsSwatchTakesThePopupOver()
{
    QFETCH(bool, closed);
    // Lies beside the first group, 400 to 600 against 100 to 300, so each press falls into one
    // group only.
    Group* other = m_bed->group("H", 400, 100, 200, 200);
    QVERIFY(m_bed->show()->prependShowGroup(other->uid()));
    auto* a = qobject_cast<ColorListEffect*>(place(ColorWash, m_group, 0));
    auto* b = qobject_cast<ColorListEffect*>(place(ColorWash, other, 0));
    a->setPaletteColors(zq(m_colours));
    b->setPaletteColors(zq({value(9, 9, 9), value(8, 8, 8)}));
    PaletteEditor* popup = Effect::picker();

    press(swatchCentre(m_group, 1));
    QVERIFY(popup->isVisible());
    if (closed)
        finish(popup, QDialogButtonBox::Cancel);
    else
        popup->hide();
    press(swatchCentre(other, 0));
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->colorList()->text(), b->getColors().join('|'));

    popup->colorPicker()->setColor(ZqColor::fromRgb8(7, 7, 7), QString());
    QCOMPARE(b->getColor(0), value(7, 7, 7));
    QCOMPARE(a->getColors(), m_colours);
    // disconnect returns false when there is nothing to disconnect, which shows that the first
    // effect no longer listens to the popup.
    QVERIFY(!disconnect(popup, &PaletteEditor::colorChanged, a, &ColorListEffect::onSetColor));
    QVERIFY(!disconnect(popup, &PaletteEditor::accepted, a, &ColorListEffect::onEditAccepted));
    // Counted here so that the check below concerns just the step added by OK, whatever came
    // before.
    const int steps = UndoManager::Instance()->undoCount();
    finish(popup, QDialogButtonBox::Ok);
    QCOMPARE(a->getColors(), m_colours);
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
}

void TestEffectColorPopups::swatchesAndOutlineStayThroughThePreview_data()
{
    QTest::addColumn<int>("fadeIn");
    QTest::addColumn<int>("fadeOut");
    QTest::newRow("no fades") << 0 << 0;
    // The fades are percentages of the effect's length. In the last row 60 of 100 frames at 40 a
    // second make 1.5 seconds, so the samples from 0 to 1250 ms all fall within the fade-in.
    QTest::newRow("fades of a third each") << 33 << 33;
    QTest::newRow("fade-in only") << 60 << 0;
}

// The preview loops through the effect while the designer edits it; the
// swatches to press and the group's outline stay drawn at every moment of
// it, fades included.
void TestEffectColorPopups::swatchesAndOutlineStayThroughThePreview()
{
    QFETCH(int, fadeIn);
    QFETCH(int, fadeOut);
    auto* effect = qobject_cast<ColorListEffect*>(place(ColorWash, m_group, 0));
    QVERIFY(effect);
    effect->setPaletteColors(zq(m_colours));
    effect->setFadeIn(fadeIn);
    effect->setFadeOut(fadeOut);
    // A white fade painted over the swatches or the outline would show up as a wrong colour in the
    // samples.
    effect->setFadeInColor(value(255, 255, 255));
    effect->setFadeOutColor(value(255, 255, 255));
    const QList<QColor> swatches = {Qt::red, Qt::green, Qt::blue};
    const QRectF box = m_group->getPainterPath().boundingRect();
    // Just outside the left edge of the outline, halfway down: half of the
    // antialiased one-pixel line falls there.
    const QPoint outline = QPointF(m_group->xApparent() + box.x() - 1, m_group->yApparent() + box.center().y()).toPoint();

    // The 100 frames at 40 a second, sampled every quarter of a second, twice round.
    for (int ms = 0; ms < 5000; ms += 250) {
        const QImage image = m_bed->map.grab().toImage();
        for (int i = 0; i < swatches.size(); ++i)
            QCOMPARE(image.pixelColor(swatchCentre(m_group, i)), swatches.at(i));
        // A half-covered line has no exact colour to compare with, so the check asks only for
        // something clearly darker than white.
        QVERIFY2(image.pixelColor(outline).lightness() < 200, qPrintable(QStringLiteral("no outline at %1 ms").arg(ms)));
        m_clock.advance(250);
    }
}

LP_TEST_MAIN(TestEffectColorPopups)
#include "tst_effectcolorpopups.moc"
