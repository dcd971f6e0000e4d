/*
 * Checks how the constant modifier changes a colour beneath it, and how its properties, timeline
 * block and map preview answer. Each of six channels has an action (none, scale, replace or
 * offset) and an operand, and the action decides the operand's range, so tests set the action
 * first. Colours go in through colorAtPoint() and are compared as RGB, with alpha expected to pass
 * unchanged. A new modifier already scales brightness, so tests of a single operation clear that
 * with allNone().
 */
#include "support/modifierscene.h"
#include "support/testmain.h"

#include "effects/intensitymodifiereffect.h"
#include "zqcommon/random.h"

#include <QPainter>

// The constant modifier: fixed operations on HSV and then RGB of the colour beneath.
class TestConstantModifier : public QObject
{
    Q_OBJECT
private slots:
    void defaultsHalveTheBrightness();
    void singleOperations_data();
    void singleOperations();
    void operandsFollowTheirAction();
    void transparencyGoesThrough();
    void randomInputsGiveValidColours();
    void timelineBodyShowsTheLastOperand_data();
    void timelineBodyShowsTheLastOperand();
    void sharedModifierAnswers();
};

namespace {
// Brightness is the one channel that starts with an action, so clearing it leaves a modifier that
// changes nothing. Returns its argument so that it can wrap addModifier().
IntensityModifierEffect* allNone(IntensityModifierEffect* e)
{
    e->setVAction(IntensityModifierEffect::None);
    return e;
}
} // namespace

void TestConstantModifier::defaultsHalveTheBrightness()
{
    EffectScene scene;
    auto* e = addModifier<IntensityModifierEffect>(scene, 16, 0, 100);
    QVERIFY(e->isModifierEffect());
    QVERIFY(!e->hasPaletteProperty());
    QVERIFY(e->supportsOptimizedRendering());
    QCOMPARE(e->effectTypeName(), QStringLiteral("Constant Modifier Effect"));

    // Yellow has full brightness: 255 * 0.5 = 127.5, rounded to 128 for red and green, while blue
    // stays 0.
    const ZqColor half = e->colorAtPoint(5, 0, QPointF(), ZqColor(Qt::yellow));
    QCOMPARE(half.spec(), ZqColor::Rgb);
    QCOMPARE(half.red8(), 128);
    QCOMPARE(half.green8(), 128);
    QCOMPARE(half.blue8(), 0);
    // Black tells scaling from replacing: 0 * 0.5 stays 0, where a replace with 0.5 would give
    // grey.
    const ZqColor black = e->colorAtPoint(5, 0, QPointF(), ZqColor(Qt::black));
    QCOMPARE(black.rgba(), ZqColor(Qt::black).rgba());
}

void TestConstantModifier::singleOperations_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("actionValue");
    QTest::addColumn<QString>("operand");
    QTest::addColumn<double>("value");
    QTest::addColumn<QColor>("under");
    QTest::addColumn<QColor>("expected");

    // The action values are 1 for scale, 2 for replace and 3 for offset. Here 200 * 2 = 400 is
    // held at 255.
    QTest::newRow("red scale 2 saturates") << "redAction" << 1 << "redValue" << 2.0 << QColor(200, 10, 20)
                                           << QColor(255, 10, 20);
    // 200 - 255 = -55 is held at 0, not wrapped round as a hue would be.
    QTest::newRow("red offset -255") << "redAction" << 3 << "redValue" << -255.0 << QColor(200, 10, 20)
                                     << QColor(0, 10, 20);
    QTest::newRow("red replace 200") << "redAction" << 2 << "redValue" << 200.0 << QColor(0, 40, 60)
                                     << QColor(200, 40, 60);
    // A hue offset is in degrees: red at 0 moves to 180, which is cyan.
    QTest::newRow("hue offset +180") << "hueAction" << 3 << "hueValue" << 180.0 << QColor(Qt::red)
                                     << QColor(Qt::cyan);
    // 0 - 180 comes round the colour circle to 180, so both directions meet at cyan.
    QTest::newRow("hue offset -180 wraps") << "hueAction" << 3 << "hueValue" << -180.0 << QColor(Qt::red)
                                           << QColor(Qt::cyan);
    // Red's hue of 0 would stay 0 under any factor. It is taken as a full turn instead, so 1 * 0.5
    // gives half a turn, cyan.
    QTest::newRow("hue scale takes red as 1") << "hueAction" << 1 << "hueValue" << 0.5 << QColor(Qt::red)
                                              << QColor(Qt::cyan);
    // Replace ignores the old brightness, so even black becomes grey: 0.5 * 255 = 127.5, rounded
    // to 128.
    QTest::newRow("brightness replace lights black") << "vAction" << 2 << "vValue" << 0.5 << QColor(Qt::black)
                                                     << QColor(128, 128, 128);
    QTest::newRow("green scale 0") << "greenAction" << 1 << "greenValue" << 0.0 << QColor(10, 200, 30)
                                   << QColor(10, 0, 30);
}

void TestConstantModifier::singleOperations()
{
    QFETCH(QString, action);
    QFETCH(int, actionValue);
    QFETCH(QString, operand);
    QFETCH(double, value);
    QFETCH(QColor, under);
    QFETCH(QColor, expected);
    EffectScene scene;
    auto* e = allNone(addModifier<IntensityModifierEffect>(scene, 16, 0, 100));
    // setProperty() returns true only for a declared property, so a misspelt name in the table
    // fails here. The action goes first because it sets the range the operand is held to.
    QVERIFY(e->setProperty(action.toLatin1(), actionValue));
    QVERIFY(e->setProperty(operand.toLatin1(), float(value)));
    const ZqColor c = e->colorAtPoint(3, 0, QPointF(), ZqColor(under));
    QCOMPARE(c.getQColor(), expected);
}

void TestConstantModifier::operandsFollowTheirAction()
{
    EffectScene scene;
    auto* e = allNone(addModifier<IntensityModifierEffect>(scene, 16, 0, 100));
    // With no action set, the hue operand is held to 360.
    e->setHueValue(500);
    QCOMPARE(e->hueValue(), 360.0f);
    e->setHueAction(IntensityModifierEffect::Scale);
    // Changing the action leaves an operand alone when it already fits the new range.
    QCOMPARE(e->hueValue(), 360.0f);
    e->setHueValue(-3);
    QCOMPARE(e->hueValue(), 0.0f);
    // A scale factor has no practical upper limit: 5000 is kept, and the reported maximum is the
    // largest int. Only the lower end, 0, is enforced.
    e->setHueValue(5000);
    QCOMPARE(e->hueValue(), 5000.0f);
    QCOMPARE(e->maxValueForProperty(QStringLiteral("hueValue")), QVariant(int(2147483647)));
    QCOMPARE(e->widgetFactoryForProperty(QStringLiteral("hueValue")), Effect::EditFloat);

    // Offset is the action that allows negative operands, down to -1 for brightness.
    e->setVAction(IntensityModifierEffect::Offset);
    e->setVValue(-0.4f);
    QCOMPARE(e->vValue(), -0.4f);
    QCOMPARE(e->minValueForProperty(QStringLiteral("vValue")), QVariant(int(-1)));
    e->setVAction(IntensityModifierEffect::Replace);
    // Changing the action also corrects the stored operand: -0.4 is outside the range for Replace
    // and becomes 0 without a call to setVValue().
    QCOMPARE(e->vValue(), 0.0f);

    e->setRedAction(IntensityModifierEffect::Offset);
    // RGB operands are in 8-bit steps, so an offset stops at -255.
    e->setRedValue(-900);
    QCOMPARE(e->getRedValue(), -255.0f);
    QCOMPARE(e->minValueForProperty(QStringLiteral("redValue")), QVariant(int(-255)));
    QCOMPARE(e->widgetFactoryForProperty(QStringLiteral("hueAction")), Effect::EditNoneScaleReplaceOffset);

    // The map's edit widget drags each operand with the control of its action.
    const QList<EffectPropertyEditWidget::Property> list = e->propertyList();
    QCOMPARE(list.size(), 6);
    QCOMPARE(list.at(0).name, QStringLiteral("hueValue"));
    // Hue is still under Scale from above. The kind follows the action at the time of the call, so
    // the list has to be read after the actions are set.
    QCOMPARE(list.at(0).kind, 5);
    QCOMPARE(list.at(2).kind, 6); // brightness under Replace
    QCOMPARE(list.at(3).kind, 9); // red under Offset
    // This channel's action was never set, so it shows the control for no action.
    QCOMPARE(list.at(4).kind, 3);
    QCOMPARE(list.at(5).icon, QStringLiteral(":/effectIcons/changeBlueValue.svg"));
}

void TestConstantModifier::transparencyGoesThrough()
{
    EffectScene scene;
    auto* e = addModifier<IntensityModifierEffect>(scene, 16, 0, 100);
    ZqColor under(Qt::red);
    under.setAlpha8(0);
    // Alpha 0 must stay 0, or the modifier would make visible what is transparent beneath it.
    QCOMPARE(e->colorAtPoint(1, 0, QPointF(), under).alpha8(), 0);
    under.setAlpha8(77);
    QCOMPARE(e->colorAtPoint(1, 0, QPointF(), under).alpha8(), 77);
}

void TestConstantModifier::randomInputsGiveValidColours()
{
    EffectScene scene;
    auto* e = addModifier<IntensityModifierEffect>(scene, 16, 0, 100);
    // The fixed seed repeats the sequence on every run, so the round named in a failure can be
    // reproduced.
    ZqCommonUtils::Random random(20261212);
    const char* actions[] = {"hueAction", "satAction", "vAction", "redAction", "greenAction", "blueAction"};
    const char* operands[] = {"hueValue", "satValue", "vValue", "redValue", "greenValue", "blueValue"};
    for (int round = 0; round < 400; ++round) {
        for (int ch = 0; ch < 6; ++ch) {
            e->setProperty(actions[ch], random.range(0, 3));
            // Operands run from -700 to 700, well outside several of the ranges, so the limits are
            // tried along with the arithmetic.
            e->setProperty(operands[ch], float(random.unit() * 1400.0 - 700.0));
        }
        ZqColor under;
        switch (random.range(0, 2)) {
        case 0:
            under = ZqColor::fromRgb8(random.range(0, 255), random.range(0, 255), random.range(0, 255),
                                      random.range(0, 255));
            break;
        case 1:
            // Some colours get hue -1, which stands for a colour without a hue, as in QColor; the
            // hue arithmetic must cope with it.
            under = ZqColor::fromHsvF(random.range(0, 4) == 0 ? -1.0 : random.unit(), random.unit(), random.unit());
            break;
        default:
            under = ZqColor(0.2 + random.unit() * 0.3, 0.2 + random.unit() * 0.3);
            break;
        }
        const ZqColor c = e->colorAtPoint(2, 0, QPointF(), under);
        QVERIFY2(c.isValid(), qPrintable(QStringLiteral("round %1").arg(round)));
        // Whatever form the colour beneath was in, the result is RGB.
        QCOMPARE(c.spec(), ZqColor::Rgb);
        QCOMPARE(c.alpha8(), under.alpha8());
    }
}

void TestConstantModifier::timelineBodyShowsTheLastOperand_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("operand");
    QTest::addColumn<int>("actionValue");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("grey");

    // This row names no action, so the test leaves the modifier as created and the grey is that of
    // the default 0.5.
    QTest::newRow("defaults") << QString() << QString() << 0 << 0.0 << 128;
    // The grey is the operand as a share of its channel's range: 255 of 255 gives white.
    QTest::newRow("red replace 255") << "redAction" << "redValue" << 2 << 255.0 << 255;
    // 0.25 * 255 = 63.75, rounded to 64.
    QTest::newRow("brightness scale 0.25") << "vAction" << "vValue" << 1 << 0.25 << 64;
}

void TestConstantModifier::timelineBodyShowsTheLastOperand()
{
    QFETCH(QString, action);
    QFETCH(QString, operand);
    QFETCH(int, actionValue);
    QFETCH(double, value);
    QFETCH(int, grey);
    EffectScene scene;
    // Starting at 20 leaves room in front of the block, so one image shows both the body and the
    // untouched strip.
    auto* e = addModifier<IntensityModifierEffect>(scene, 16, 20, 100);
    if (!action.isEmpty()) {
        e->setProperty(action.toLatin1(), actionValue);
        e->setProperty(operand.toLatin1(), float(value));
    }
    const QImage image = paintedTimeline(e);
    // Column 35 lies inside the block, which starts at 20; column 5, checked last, lies before it
    // and keeps the blue behind.
    const QRgb mid = image.pixel(35, 12);
    QCOMPARE(qRed(mid), grey);
    QCOMPARE(qGreen(mid), grey);
    QCOMPARE(image.pixel(5, 12), QColor(Qt::blue).rgb());
}

void TestConstantModifier::sharedModifierAnswers()
{
    EffectScene scene;
    auto* e = addModifier<IntensityModifierEffect>(scene, 16, 0, 100);
    QCOMPARE(e->displayNameForProperty(QStringLiteral("blueAction")), QStringLiteral("Blue Action"));
    QCOMPARE(e->toolTipForProperty(QStringLiteral("blueAction")),
             QStringLiteral("The type of operation to perform on the blue."));
    // An unknown property name gets a fixed text rather than an empty one.
    QCOMPARE(e->displayNameForProperty(QStringLiteral("nonsense")), QStringLiteral("Not Implemented"));
    QVERIFY(!e->needsRotateWidget() && !e->needsCenterPointWidget() && !e->needsFocalPointWidget());

    // The map preview fills the group's outline with the preview grey and
    // leaves the painter as it found it.
    const QPainterPath outline = [] {
        QPainterPath p;
        p.addRect(0, 0, 20, 10);
        return p;
    }();
    QImage target(40, 20, QImage::Format_ARGB32);
    target.fill(Qt::red);
    QPainter painter(&target);
    // The offset moves the 20 by 10 outline to columns 10 to 29 and rows 5 to 14 of the target.
    QPointF offset(10, 5);
    QRegion region(0, 0, 40, 20);
    e->paintMapImage(0, outline, &region, &offset, &painter);
    // The preview must undo any clip it sets, or later drawing with the same painter would be cut
    // off.
    QVERIFY(!painter.hasClipping());
    painter.end();
    QCOMPARE(target.pixel(15, 8), QColor::fromHsvF(0, 0, 0.5, 1.0).rgba());
    // Pixel (5, 2) would be inside the outline if the offset were ignored, so its red shows that
    // the offset was applied.
    QCOMPARE(target.pixel(5, 2), QColor(Qt::red).rgba());
}

LP_TEST_MAIN(TestConstantModifier)
#include "tst_constantmodifier.moc"
