/*
 * Checks three kinds of colour modifier: a fade of brightness, saturation or hue over time, a clip
 * or expand of the RGB channels, and a threshold that turns colours green. The usual path is to
 * build a local EffectScene, put one modifier in it, set its limits and hand colorAtPoint a frame
 * and an underlying colour, then compare the result with a value worked out by hand. Other tests
 * paint the timeline block or the map preview into a QImage and read single pixels, or go through
 * EffectFactory to check ids, saving and texts. Limits constrain one another, so the order of the
 * setter calls matters.
 */
#include "support/modifierscene.h"
#include "support/testmain.h"

#include "effects/blackwhitemodifier.h"
#include "effects/fadeinoutmodifier.h"
#include "effects/thresholdmodifier.h"

#include <QDomDocument>
#include <QPainter>

// The fade in/out, RGB range and green-screen modifiers.
class TestLevelModifiers : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs a slot ending in _data first and then calls its namesake once per row. The
    // names and types in QFETCH have to match those given to addColumn.
    void fadeRamp_data();
    void fadeRamp();
    void fadeKeepsBlackAndFadesSaturation();
    void fadeLimits_data();
    void fadeLimits();
    void fadeTimelineShapes();
    void rangeChannels_data();
    void rangeChannels();
    void rangeLimits_data();
    void rangeLimits();
    void rangeKeepsColourKindsInside();
    void rangeTimelineBars();
    void greenScreenThresholds_data();
    void greenScreenThresholds();
    void greenScreenSavesAndLoadsBack();
    void greenScreenStaysOutOfTheLibrary();
    void greenScreenPicturesAreFlatGrey();
    void fadePreviewRestartsWithEveryRepeat();
    void toolTipsAreProperUnicode();
};

// The effect starts at frame 10 and lasts 100 frames, so the ramp position is (frame - 10) / 100.
// The last frame, 109, gives 0.99 and stops just short of the far limit. Fading out from 0.8 to
// 0.2 gives 0.8 - 0.6 * 0.99 = 0.206 there.
void TestLevelModifiers::fadeRamp_data()
{
    QTest::addColumn<int>("fadeMode");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<double>("brightness");

    QTest::newRow("in, first frame") << 0 << 0.0 << 1.0 << qint64(10) << 0.0;
    QTest::newRow("in, middle") << 0 << 0.0 << 1.0 << qint64(60) << 0.5;
    QTest::newRow("in, last frame") << 0 << 0.0 << 1.0 << qint64(109) << 0.99;
    QTest::newRow("out, first frame") << 1 << 0.2 << 0.8 << qint64(10) << 0.8;
    QTest::newRow("out, last frame") << 1 << 0.2 << 0.8 << qint64(109) << 0.206;
    // A mode other than 0 or 1 is accepted and fades out, hence the same 0.206 as in the row
    // above.
    QTest::newRow("mode 7 acts as out") << 7 << 0.2 << 0.8 << qint64(109) << 0.206;
}

void TestLevelModifiers::fadeRamp()
{
    QFETCH(int, fadeMode);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(qint64, frame);
    QFETCH(double, brightness);
    EffectScene scene;
    auto* e = addModifier<FadeInOutModifier>(scene, 24, 10, 100);
    e->setEffectRepeat(2); // the ramp spans the whole effect all the same
    e->setFadeMode(fadeMode);
    // The maximum goes in before the minimum, because a minimum is cut down to the maximum in
    // force when it is set.
    e->setMax(max);
    e->setMin(min);
    // White has a value of 1, so the value of the result is the ramp level itself.
    QVERIFY(qAbs(e->colorAtPoint(frame, 0, QPointF(), ZqColor(Qt::white)).valueF() - brightness) < 1e-6);
}

// One effect is taken through its modes in turn, and the settings carry over: from the switch to
// Fade Out on, that mode stays in force. With limits 0 and 1, frame 60 is the middle of the ramp
// in both directions, so 0.5 is expected either way.
void TestLevelModifiers::fadeKeepsBlackAndFadesSaturation()
{
    EffectScene scene;
    auto* e = addModifier<FadeInOutModifier>(scene, 24, 10, 100);
    e->setMin(0.5);
    QCOMPARE(e->colorAtPoint(10, 0, QPointF(), ZqColor(Qt::black)).rgba(), ZqColor(Qt::black).rgba());
    // The level scales the brightness instead of replacing it: at the first frame the factor is
    // the minimum, 0.5, and 20/255 becomes about 0.039.
    const ZqColor dark = e->colorAtPoint(10, 0, QPointF(), ZqColor::fromRgb8(20, 0, 0));
    QVERIFY(qAbs(dark.valueF() - 0.5 * 20 / 255.0) < 1e-4);

    e->setMin(0.0);
    e->setHSVMode(1);
    // In mode 1 the level acts on the saturation. At level 0 red loses its colour but keeps its
    // full value, which gives white and not black.
    QCOMPARE(e->colorAtPoint(10, 0, QPointF(), ZqColor(Qt::red)).getQColor(), QColor(Qt::white));
    QVERIFY(qAbs(e->colorAtPoint(60, 0, QPointF(), ZqColor(Qt::red)).saturationF() - 0.5) < 1e-6);

    // Hue under Fade Out: a grey has no hue and stays a valid grey.
    e->setHSVMode(0);
    e->setFadeMode(FadeInOutModifier::FadeOut);
    const ZqColor grey = e->colorAtPoint(60, 0, QPointF(), ZqColor::fromRgb8(90, 90, 90));
    QVERIFY(grey.isValid());
    QCOMPARE(grey.getQColor(), QColor(90, 90, 90));

    e->setHSVMode(3); // any other value fades the brightness
    QVERIFY(qAbs(e->colorAtPoint(60, 0, QPointF(), ZqColor(Qt::white)).valueF() - 0.5) < 1e-6);
    // A Yxy colour carries its brightness in Y, so the fade halves Y and leaves the colour in its
    // own form.
    const ZqColor xy(0.3127, 0.329);
    const ZqColor faded = e->colorAtPoint(60, 0, QPointF(), xy);
    QCOMPARE(faded.spec(), ZqColor::Yxy);
    QVERIFY(qAbs(faded.getY() - 0.5 * xy.getY()) < 1e-6);
}

// Both limits are held within 0 to 1, and the minimum also stops at the maximum: 0.7 against a
// maximum of 0.4 is stored as 0.4.
void TestLevelModifiers::fadeLimits_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<double>("preMin");
    QTest::addColumn<double>("preMax");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    QTest::newRow("min above 1") << "min" << 0.0 << 1.0 << 1.5 << 1.0;
    QTest::newRow("max below 0") << "max" << 0.0 << 1.0 << -1.0 << 0.0;
    QTest::newRow("min above max") << "min" << 0.0 << 0.4 << 0.7 << 0.4;
}

void TestLevelModifiers::fadeLimits()
{
    QFETCH(QString, property);
    QFETCH(double, preMin);
    QFETCH(double, preMax);
    QFETCH(double, value);
    QFETCH(double, stored);
    EffectScene scene;
    auto* e = addModifier<FadeInOutModifier>(scene, 24, 0, 100);
    e->setMax(preMax);
    e->setMin(preMin);
    // Going through the property name lets one body serve both limits. A value out of range is
    // adjusted, not refused, so only reading it back shows what was kept.
    e->setProperty(property.toLatin1(), value);
    QCOMPARE(e->property(property.toLatin1()).toDouble(), stored);
}

void TestLevelModifiers::fadeTimelineShapes()
{
    EffectScene scene;
    // 101 frames make a block 100 pixels wide, from x 10 to 110, the same as the rectangle r
    // below.
    auto* e = addModifier<FadeInOutModifier>(scene, 24, 0, 101);
    e->setMin(0.2);
    PainterInfo info = timelineWindow();
    const QRectF r(10, 1, 100, 24);
    const QPainterPath in = e->fadeInTimeLine(info, r);
    QCOMPARE(in.elementAt(0).x, 110.0);
    QCOMPARE(in.elementAt(0).y, 1.0);
    // The shape is centred on the block's height. At the minimum of 0.2 it is 4.8 of 24 pixels
    // tall, so its upper corner lies 9.6 below the top, at y 10.6.
    QCOMPARE(in.elementAt(1).y, 1 + 0.5 * 24 * 0.8);
    const QPainterPath out = e->fadeOutTimeLine(info, r);
    QCOMPARE(out.elementAt(0).x, 10.0);
    QCOMPARE(out.elementAt(1).x, 110.0);

    e->setFadeMode(FadeInOutModifier::FadeOut);
    const QImage image = paintedTimeline(e);
    QCOMPARE(image.pixel(20, 12), qRgb(255, 255, 255)); // tall white on the left
    // At x 100 the fade is 90 percent through, at level 1 - 0.8 * 0.9 = 0.28. The shape there
    // spans roughly y 9.6 to 16.4, so y 3 lies outside it and y 13 inside.
    QCOMPARE(image.pixel(100, 3), qRgb(0, 0, 0)); // black above the narrow end
    QCOMPARE(image.pixel(100, 13), qRgb(255, 255, 255));
}

// Limits are 8-bit levels and results 16-bit ones, a factor of 257 apart: 100 becomes 25700 and
// 255 becomes 65535.
void TestLevelModifiers::rangeChannels_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<uint>("level");
    QTest::addColumn<QColor>("under");
    QTest::addColumn<uint>("red");
    QTest::addColumn<uint>("green");
    QTest::addColumn<uint>("blue");

    QTest::newRow("clip min red") << 0 << "minRed" << 100u << QColor(50, 0, 0) << 25700u << 0u << 0u;
    // Clip moves a channel to the limit it passed, while Expand moves it to the end of the scale:
    // 50 under a minimum of 100 becomes 0, and 201 over a maximum of 200 becomes 65535.
    QTest::newRow("expand min red") << 1 << "minRed" << 100u << QColor(50, 0, 0) << 0u << 0u << 0u;
    QTest::newRow("clip max green") << 0 << "maxGreen" << 200u << QColor(0, 255, 0) << 0u << 51400u << 0u;
    QTest::newRow("expand max green") << 1 << "maxGreen" << 200u << QColor(0, 201, 0) << 0u << 65535u << 0u;
    QTest::newRow("clip lights black blue") << 0 << "minBlue" << 50u << QColor(Qt::black) << 0u << 0u << 12850u;
    QTest::newRow("expand keeps black") << 1 << "minBlue" << 50u << QColor(Qt::black) << 0u << 0u << 0u;
    QTest::newRow("unknown mode clips") << 4 << "minRed" << 100u << QColor(50, 0, 0) << 25700u << 0u << 0u;
}

void TestLevelModifiers::rangeChannels()
{
    QFETCH(int, mode);
    QFETCH(QString, limit);
    QFETCH(uint, level);
    QFETCH(QColor, under);
    QFETCH(uint, red);
    QFETCH(uint, green);
    QFETCH(uint, blue);
    EffectScene scene;
    auto* e = addModifier<BlackWhiteModifier>(scene, 26, 0, 100);
    e->setRangeMode(mode);
    // setProperty returns false for a name that is not a declared property. Without the check, a
    // misspelt limit would only add a dynamic property and leave the range as it was.
    QVERIFY(e->setProperty(limit.toLatin1(), level));
    unsigned int r, g, b;
    e->colorAtPoint(5, 0, QPointF(), ZqColor(under)).getRgb16(&r, &g, &b);
    QCOMPARE(r, red);
    QCOMPARE(g, green);
    QCOMPARE(b, blue);
}

void TestLevelModifiers::rangeLimits_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<uint>("value");
    QTest::addColumn<uint>("stored");
    QTest::newRow("min above 255") << "minRed" << 300u << 255u;
    // Values with the top bit set count as negative. All bits set is -1 as a signed int and ends
    // at 0; 2147483648 also falls below the range, and as a maximum it is then lifted to the
    // minimum of 50.
    QTest::newRow("all bits set") << "minRed" << 4294967295u << 0u;
    QTest::newRow("negative as signed") << "maxBlue" << 2147483648u << 50u;
    QTest::newRow("max below min") << "maxRed" << 10u << 50u;
}

void TestLevelModifiers::rangeLimits()
{
    QFETCH(QString, property);
    QFETCH(uint, value);
    QFETCH(uint, stored);
    EffectScene scene;
    auto* e = addModifier<BlackWhiteModifier>(scene, 26, 0, 100);
    // These minimums give the two rows that set a maximum a floor of 50 to stop at.
    e->setMinRed(50);
    e->setMinBlue(50);
    e->setProperty(property.toLatin1(), value);
    QCOMPARE(e->property(property.toLatin1()).toUInt(), stored);
}

// With the range still at its defaults a colour comes back unchanged and in its own form, be it
// HSV or Yxy. Only a channel that really gets limited turns the result into RGB.
void TestLevelModifiers::rangeKeepsColourKindsInside()
{
    EffectScene scene;
    auto* e = addModifier<BlackWhiteModifier>(scene, 26, 0, 100);
    const ZqColor hsv = ZqColor::fromHsvF(0.3, 0.5, 0.5);
    QCOMPARE(e->colorAtPoint(1, 0, QPointF(), hsv), hsv);
    const ZqColor xy(0.3, 0.32);
    QCOMPARE(e->colorAtPoint(1, 0, QPointF(), xy), xy);

    e->setMaxGreen(128);
    QCOMPARE(e->previewLevel(), float(128 / 255.0));
    // This colour is about 0.6 red, 1.0 green and 0.5 blue, so only green passes the maximum of
    // 128/255, about 0.502. Red and blue must come through with their 16-bit values intact.
    const ZqColor bright = ZqColor::fromHsvF(0.3, 0.5, 1.0);
    unsigned int r0, g0, b0;
    bright.getRgb16(&r0, &g0, &b0);
    const ZqColor c = e->colorAtPoint(1, 0, QPointF(), bright);
    QCOMPARE(c.spec(), ZqColor::Rgb);
    unsigned int r, g, b;
    c.getRgb16(&r, &g, &b);
    QCOMPARE(r, r0);
    QCOMPARE(g, 128u * 257u);
    QCOMPARE(b, b0);
}

void TestLevelModifiers::rangeTimelineBars()
{
    EffectScene scene;
    auto* e = addModifier<BlackWhiteModifier>(scene, 26, 0, 256); // block 255 pixels wide from x 10
    e->setMinRed(100);
    e->setMaxBlue(200);
    // The dark grey background tells pixels left unpainted from those covered by a bar.
    auto paint = [&]() { return paintedTimeline(e, Qt::darkGray); };
    // Rows of 8 pixels: red from y 1, green from 9, blue from 17.
    QImage clip = paint();
    // One pixel stands for one level, with level 0 at x 10: x 60 is level 50 and x 240 is level
    // 230. Clip fills the levels that are kept, red from 100 up and blue up to 200.
    QCOMPARE(clip.pixel(60, 4), QColor(Qt::darkGray).rgb());
    QCOMPARE(clip.pixel(200, 4), qRgb(255, 0, 0));
    QCOMPARE(clip.pixel(60, 12), qRgb(0, 255, 0));
    QCOMPARE(clip.pixel(180, 20), qRgb(0, 0, 255));
    QCOMPARE(clip.pixel(240, 20), QColor(Qt::darkGray).rgb());

    // Expand fills the opposite part, the levels pushed to an end of the scale. Green has its full
    // range, so its bar is empty.
    e->setRangeMode(BlackWhiteModifier::Expand);
    QImage expand = paint();
    QCOMPARE(expand.pixel(60, 4), qRgb(255, 0, 0));
    QCOMPARE(expand.pixel(200, 4), QColor(Qt::darkGray).rgb());
    QCOMPARE(expand.pixel(60, 12), QColor(Qt::darkGray).rgb());
    QCOMPARE(expand.pixel(240, 20), qRgb(0, 0, 255));
}

// Only the value differs between the rows: 230/255 is about 0.90, 10/255 about 0.04 and 128/255
// about 0.50, against limits of 0.2 and 0.8. Hue (200/360) and saturation (100/255) lie inside the
// limits, so they cannot cause the green.
void TestLevelModifiers::greenScreenThresholds_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("above") << 230 << QColor(Qt::green);
    QTest::newRow("below") << 10 << QColor(Qt::green);
    QTest::newRow("between passes") << 128 << QColor::fromHsv(200, 100, 128);
}

void TestLevelModifiers::greenScreenThresholds()
{
    QFETCH(int, value);
    QFETCH(QColor, expected);
    EffectScene scene;
    Effect* made = EffectFactory::CreateEffect(scene.show, &scene.map, 25);
    // The cast gives null both for a failed creation and for another class, so one check covers
    // the two.
    auto* e = qobject_cast<ThresholdModifier*>(made);
    QVERIFY(e);
    e->setStartFrame(0);
    e->setDuration(100);
    scene.row->addEffect(e);
    e->setMin(0.2f);
    e->setMax(0.8f);
    // An alpha of 90 going in shows that the result does not inherit it.
    QColor under = QColor::fromHsv(200, 100, value, 90);
    // Both colour forms apply the thresholds; the result is always opaque.
    QCOMPARE(e->colorAtPoint(3, 0, QPointF(), under).rgba(), expected.rgba());
    const ZqColor rendered = e->colorAtPoint(3, 0, QPointF(), ZqColor(under));
    QCOMPARE(rendered.alpha8(), 255);
    QCOMPARE(rendered.getQColor().rgba(), expected.rgba());

    // Mode 0 tests the hue. The grey's value, 90/255 or about 0.35, would pass, but a grey has no
    // hue and so turns green.
    e->setHSVMode(0);
    QCOMPARE(e->colorAtPoint(3, 0, QPointF(), ZqColor(QColor(90, 90, 90))).getQColor(), QColor(Qt::green));
}

// Takes the effect through XML and back: the id is found from the saved type name, as a loader
// must do, and a second effect made from that id reads the element.
void TestLevelModifiers::greenScreenSavesAndLoadsBack()
{
    EffectScene scene;
    Effect* e = EffectFactory::CreateEffect(scene.show, &scene.map, 25);
    QVERIFY(e);
    e->setStartFrame(4);
    e->setDuration(40);
    e->setProperty("minColor", QStringLiteral("#ff0000"));
    e->setProperty("hsvMode", 1);
    e->setProperty("max", 0.75f);
    QDomDocument doc;
    bool ok = false;
    const QDomElement element = e->createElement(doc, ok, QString(), false);
    QVERIFY(ok);
    QCOMPARE(element.firstChildElement(QStringLiteral("minColor")).text(), QStringLiteral("#ff0000"));
    const int id = EffectFactory::translateEffectTypeNameToInt(element.attribute(QStringLiteral("effectType")));
    QCOMPARE(id, 25);
    QScopedPointer<Effect> back(EffectFactory::CreateEffect(nullptr, &scene.map, id));
    // A QDomElement copy is shallow, so this is a non-const handle to the same node.
    QDomElement copy = element;
    QString error;
    QVERIFY(back->loadElement(copy, error));
    QCOMPARE(back->effectTypeName(), QStringLiteral("Green Screen Modifier Effect"));
    QCOMPARE(back->startFrame(), qint64(4));
    QCOMPARE(back->property("minColor").toString(), QStringLiteral("#ff0000"));
    QCOMPARE(back->property("hsvMode").toInt(), 1);
    QCOMPARE(back->property("max").toFloat(), 0.75f);
    // This effect never joined a row, so the test deletes it itself.
    delete e;
}

// The factory can create type 25, but its list of types leaves it out. The 25 compared here is the
// number of listed rows and only happens to equal that id, so a newly listed type changes the
// count and not the id.
void TestLevelModifiers::greenScreenStaysOutOfTheLibrary()
{
    FakePanAndScale map;
    QCOMPARE(EffectFactory::numEffectTypes(), 25);
    for (int i = 0; i < EffectFactory::numEffectTypes(); ++i)
        QVERIFY(EffectFactory::effectTypeRow(i).id != 25);
    // For these ids the type name must lead back to the same id, since saved effects are
    // identified by name.
    for (int id : {16, 17, 22, 24, 26}) {
        QScopedPointer<Effect> e(EffectFactory::CreateEffect(nullptr, &map, id));
        QVERIFY(e);
        QVERIFY(e->isModifierEffect());
        QCOMPARE(EffectFactory::translateEffectTypeNameToInt(e->effectTypeName()), id);
    }
}

void TestLevelModifiers::greenScreenPicturesAreFlatGrey()
{
    EffectScene scene;
    auto* e = qobject_cast<ThresholdModifier*>(EffectFactory::CreateEffect(scene.show, &scene.map, 25));
    QVERIFY(e);
    e->setShowUid(scene.show->uid());
    e->setStartFrame(0);
    e->setDuration(100);
    scene.row->addEffect(e);
    // No property is listed for editing, yet asking for the editor of a single property still
    // works.
    QVERIFY(e->propertyList().isEmpty());
    QCOMPARE(e->widgetFactoryForProperty(QStringLiteral("maxColor")), Effect::EditColorPicker);
    QCOMPARE(paintedTimeline(e).pixel(40, 12), QColor::fromHsvF(0, 0, 0.5, 1.0).rgb());
    QImage decoration(40, 40, QImage::Format_RGB32);
    decoration.fill(Qt::red);
    QPainter painter(&decoration);
    // Edit decoration must leave the picture alone: the red fill has to survive in the middle.
    e->paintEditDecoration(painter, QRectF(0, 0, 40, 40));
    painter.end();
    QCOMPARE(decoration.pixel(20, 20), qRgb(255, 0, 0));
}

// Two repeats over 100 frames last 50 frames each, so frames 25 and 75 are both halfway through a
// repeat and preview at about 0.5. Node colours ignore the repeats and stand at 0.75 by frame 75.
void TestLevelModifiers::fadePreviewRestartsWithEveryRepeat()
{
    EffectScene scene;
    auto* e = addModifier<FadeInOutModifier>(scene, 24, 0, 100);
    e->setEffectRepeat(2);
    QPainterPath outline;
    outline.addRect(0, 0, 20, 10);
    QImage target(40, 20, QImage::Format_RGB32);
    QPainter painter(&target);
    QPointF offset(0, 0);
    QRegion region(0, 0, 40, 20);
    e->paintMapImage(25, outline, &region, &offset, &painter);
    const float firstRepeat = e->previewLevel();
    e->paintMapImage(75, outline, &region, &offset, &painter);
    QCOMPARE(e->previewLevel(), firstRepeat);
    QVERIFY(qAbs(firstRepeat - 0.5f) < 0.05f);
    // The node colours ramp once over the whole effect.
    QVERIFY(e->colorAtPoint(75, 0, QPointF(), ZqColor(Qt::white)).valueF() > 0.7);
}

void TestLevelModifiers::toolTipsAreProperUnicode()
{
    FakePanAndScale map;
    QScopedPointer<Effect> range(EffectFactory::CreateEffect(nullptr, &map, 26));
    QCOMPARE(range->toolTipForProperty(QStringLiteral("minRed")),
             QStringLiteral("The minimum value for the red channel (0 \u2013 255)."));
    QScopedPointer<Effect> fade(EffectFactory::CreateEffect(nullptr, &map, 24));
    QVERIFY(fade->toolTipForProperty(QStringLiteral("max")).contains(QStringLiteral("color\u2019s")));
    QScopedPointer<Effect> perlin(EffectFactory::CreateEffect(nullptr, &map, 17));
    QVERIFY(perlin->toolTipForProperty(QStringLiteral("frequency")).contains(QStringLiteral("\u201croughness\u201d")));
    QVERIFY(perlin->toolTipForProperty(QStringLiteral("modeAction")).contains(QStringLiteral("group\u2019s")));
    QScopedPointer<Effect> screen(EffectFactory::CreateEffect(nullptr, &map, 25));
    // An empty tool tip is expected here, while the display name is still supplied.
    QCOMPARE(screen->toolTipForProperty(QStringLiteral("min")), QString());
    QCOMPARE(screen->displayNameForProperty(QStringLiteral("min")), QStringLiteral("Min Values"));
    for (Effect* e : {range.data(), fade.data(), perlin.data()}) {
        const QMetaObject* mo = e->metaObject();
        // Starting at propertyOffset skips the inherited properties and checks only those the
        // class declares itself.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QString tip = e->toolTipForProperty(QString::fromLatin1(mo->property(i).name()));
            // U+0080 to U+009F are control characters that appear when Windows-1252 text is read
            // as Latin-1: byte 0x92, a curly apostrophe, would turn into U+0092.
            for (QChar c : tip)
                QVERIFY2(c.unicode() < 0x80 || c.unicode() > 0x9f, qPrintable(tip));
        }
    }
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the meta-object code would be missing when linking.
LP_TEST_MAIN(TestLevelModifiers)
#include "tst_levelmodifiers.moc"
