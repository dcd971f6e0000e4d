/*
 * Checks four library effects, ids 3, 20, 9 and 14, at the points where the application meets
 * them: the factory, the saved DOM element, the edit widget list, the property table and a
 * rendered show. The first tests build a bare effect on a fake map and compare its texts and
 * values. The later ones build a PatchedShow, render frames and read each node's three bytes back
 * from its output port. Expected values sit in the _data slots, so one test body serves all four
 * types.
 */
#include "support/domdescribe.h"
#include "support/messagecatcher.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "effects/colorlisteffect.h"
#include "effects/effectfactory.h"
#include "map/fixturelayer.h"
#include "project/fixture.h"
#include "project/node.h"


// What the chasing, chasing node, burst and spiral effects share as effects
// of the library: how the factory makes them, their file element, the
// entries and rows they offer for editing, and real show frames down to the
// port bytes.
class TestPatternEffects : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot after every test, once per data row. The palette library is a
    // process-wide singleton, so without the clearing one row could see what an earlier row left
    // in it.
    void cleanup();

    // Qt Test finds the rows of a test by name: the slot with the suffix _data runs first and
    // fills the table that QFETCH reads. Renaming one of a pair without the other leaves the test
    // without its rows.
    void madeWithTheirDefaultColours_data();
    void madeWithTheirDefaultColours();
    void elementRoundTripIsEqual_data();
    void elementRoundTripIsEqual();
    void editWidgetEntriesInOrder_data();
    void editWidgetEntriesInOrder();
    void propertyTableRows_data();
    void propertyTableRows();
    void redPaletteGivesRedBytes_data();
    void redPaletteGivesRedBytes();
    void staticFrameHoldsItsBytes_data();
    void staticFrameHoldsItsBytes();
    void pointsFromAFileAreHeld_data();
    void pointsFromAFileAreHeld();
};

namespace {
// Shared by the two byte tests, which need only the effect id. The column name must stay "id",
// because QFETCH looks the value up by the name of its variable.
void addEffectRows()
{
    QTest::addColumn<int>("id");
    QTest::newRow("chasing") << 3;
    QTest::newRow("chasing node") << 20;
    QTest::newRow("burst") << 9;
    QTest::newRow("spiral") << 14;
}

// Ten patched 8-bit RGB nodes in two rows inside a 100 x 60 group, and the
// effect of the type on its row from frame 0 for 100 frames.
struct PatchedShow
{
    // Nodes are laid out five to a row: i = 7 gives x = 5 + 20 * 2 = 45 and y = 10 + 30 * 1 = 40.
    // The effect may come back null, so tests check it before use.
    explicit PatchedShow(int id)
    {
        Show::setEffectCreator(nullptr); // the real effect classes
        ControllerModel::Instance()->createFakeController();
        for (int i = 0; i < 10; ++i)
            fixtures << bed.patchedFixture(5 + 20 * (i % 5), 10 + 30 * (i / 5));
        bed.group("A", 0, 0, 100, 60);
        show = bed.show();
        ShowModel::Instance()->setShowActive(show->uid());
        effect = show->addEffect(id, 0, 100, 0, true, false);
    }

    // The bytes of every node after the show rendered the frame.
    QList<QByteArray> frame(qint64 f)
    {
        // The show is rendered first, and only then are the port buffers read, so the bytes belong
        // to frame f.
        show->paintSimulation(nullptr, f, false);
        QList<QByteArray> out;
        for (Fixture* fixture : std::as_const(fixtures)) {
            // Declared anew for each fixture: a fixture whose port is not found adds an empty
            // array, which keeps list index i on fixture i and makes a comparison with real bytes
            // fail.
            QByteArray got;
            // The port is matched by uid, and the fixture's first node address is the offset into
            // its buffer. QByteArray copies the three bytes, so a list taken at one frame stays as
            // it was when a later frame overwrites the port.
            for (PowerSupplyPort* port : Fixture::projectSupplyPorts()) {
                if (port->uid() == fixture->portUid())
                    got = QByteArray(reinterpret_cast<const char*>(port->buffer()) + fixture->nodeAddress(0), 3);
            }
            out << got;
        }
        return out;
    }

    // Declared first, so the bed is ready before the constructor body uses it and is destroyed
    // last. The pointers below are plain views; this struct deletes none of them.
    ShowTestBed bed;
    QList<Fixture*> fixtures;
    Show* show = nullptr;
    Effect* effect = nullptr;
};
} // namespace

void TestPatternEffects::cleanup() { PaletteLibrary::Instance()->clear(); }

void TestPatternEffects::madeWithTheirDefaultColours_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typeName");
    QTest::newRow("chasing") << 3 << "Chasing Effect";
    QTest::newRow("chasing node") << 20 << "Chasing Node Effect";
    QTest::newRow("burst") << 9 << "Burst Effect";
    QTest::newRow("spiral") << 14 << "Spiral Effect";
}

void TestPatternEffects::madeWithTheirDefaultColours()
{
    QFETCH(int, id);
    QFETCH(QString, typeName);
    // Declared before the effect, which is given its address, so the effect is destroyed first and
    // never outlives its map.
    FakePanAndScale map;
    std::unique_ptr<Effect> e(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, id));
    QVERIFY(e);
    QCOMPARE(e->effectTypeName(), typeName);
    // The name has to lead back to the same id, so the two directions of the factory's mapping are
    // checked against each other.
    QCOMPARE(EffectFactory::translateEffectTypeNameToInt(e->effectTypeName()), id);
    auto* palette = qobject_cast<ColorListEffect*>(e.get());
    QVERIFY(palette);
    QStringList got;
    // Each stored colour string goes through ZqColor to the form #rrggbb, so the comparison does
    // not depend on how the palette spells its colours. Alpha is left out by HexRgb.
    for (const QString& c : palette->getColors())
        got << ZqColor(c).getQColor().name(QColor::HexRgb);
    QCOMPARE(got, (QStringList{"#ff0000", "#ff7f00", "#ffff00", "#00ff00", "#00ffff", "#0000ff", "#8b00ff",
                               "#ff00ff"}));
}

void TestPatternEffects::elementRoundTripIsEqual_data()
{
    // The values are keyed by property name, and the same key is used to set the property and to
    // find its child element, so the two names must agree.
    QTest::addColumn<int>("id");
    QTest::addColumn<QVariantMap>("values");
    QTest::newRow("chasing") << 3
                             << QVariantMap{{"staticEffect", true}, {"staticFrame", 17}, {"repeat", 75},
                                            {"angle", 33.5}};
    QTest::newRow("chasing node") << 20
                                  << QVariantMap{{"staticEffect", true},  {"staticFrame", 4}, {"reverseEffect", true},
                                                 {"reverseColors", true}, {"repeat", 12.5}};
    QTest::newRow("burst") << 9
                           << QVariantMap{{"staticEffect", true}, {"staticFrame", 8},    {"radius", 120.5},
                                          {"centerX", -14},       {"centerY", 22.25},    {"focalPointX", 3},
                                          {"focalPointY", -7},    {"reverse", true}};
    QTest::newRow("spiral") << 14
                            << QVariantMap{{"staticEffect", true}, {"staticFrame", 9}, {"radius", 64},
                                           {"centerX", 11.5},      {"centerY", -3},    {"armCount", 5},
                                           {"reverse", true}};
}

void TestPatternEffects::elementRoundTripIsEqual()
{
    QFETCH(int, id);
    QFETCH(QVariantMap, values);
    FakePanAndScale map;
    std::unique_ptr<Effect> e(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, id));
    e->setDuration(50);
    // QObject::setProperty returns true only for a declared property. A misspelt or removed name
    // therefore fails here with its key, instead of passing as a dynamic property that is never
    // saved.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QVERIFY2(e->setProperty(it.key().toLatin1().constData(), it.value()), qPrintable(it.key()));
    QDomDocument doc;
    bool ok = false;
    const QDomElement first = e->createElement(doc, ok, QString(), false);
    QVERIFY(ok);
    // The text must match QVariant's own spelling: true is saved as "true", 33.5 as "33.5" and 75
    // as "75". A missing child gives a null element with empty text, which fails too.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QCOMPARE(first.firstChildElement(it.key()).text(), it.value().toString());
    // The element lists the effect's own values first, in declared order.
    QCOMPARE(first.firstChildElement().tagName(), QStringLiteral("staticEffect"));

    // The second effect comes from CreateEffect, not from the default palette variant, so its
    // colours as well as its values have to be restored from the element.
    std::unique_ptr<Effect> back(EffectFactory::CreateEffect(nullptr, &map, id));
    QDomElement copy = first;
    QString error;
    // The return value and the message are checked separately, since a load could succeed and
    // still report something.
    QVERIFY(back->loadElement(copy, error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QDomElement second = back->createElement(doc, ok, QString(), false);
    QVERIFY(ok);
    // Comparing whole saved elements also covers what the value table does not name, such as the
    // duration of 50 set above.
    QCOMPARE(savedElementText(second), savedElementText(first));
}

void TestPatternEffects::editWidgetEntriesInOrder_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("entries");
    // Kind 12 is a toggle with an on and an off icon. The other kind used here, 4, has a single
    // icon and a numeric value.
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QStringList>("icons"); // the icon, or the on and off icons joined by '|'
    QTest::addColumn<QStringList>("labels");
    const QString width = ":/effectIcons/changeRepeatLineIcon.svg";
    const QString radius = ":/effectIcons/changeRadiusIcon.svg";
    const QString still = ":/effectIcons/unpauseEffect.svg|:/effectIcons/pauseEffect.svg";
    const QString reverse = ":/effectIcons/reverseEffectOn.svg|:/effectIcons/reverseEffectOff.svg";
    QTest::newRow("chasing") << 3 << QStringList{"repeat", "staticEffect"} << QList<int>{4, 12}
                             << QStringList{width, still} << QStringList{"Color Width", "Static"};
    QTest::newRow("chasing node")
        << 20 << QStringList{"repeat", "staticEffect", "reverseEffect", "reverseColors"} << QList<int>{4, 12, 12, 12}
        << QStringList{width, still, reverse, ":/effectIcons/reverseColorsOn.svg|:/effectIcons/reverseColorsOff.svg"}
        << QStringList{"Color Width", "Static", "Reverse Effect", "Reverse Colors"};
    QTest::newRow("burst") << 9 << QStringList{"radius", "staticEffect", "reverse"} << QList<int>{4, 12, 12}
                           << QStringList{radius, still, reverse} << QStringList{"Burst Radius", "Static", "Reverse"};
    QTest::newRow("spiral") << 14 << QStringList{"radius", "armCount", "staticEffect", "reverse"}
                            << QList<int>{4, 4, 12, 12}
                            << QStringList{radius, ":/effectIcons/changeSpiralArmCountIcon.svg", still, reverse}
                            << QStringList{"Spiral Radius", "Spiral Arm Count", "Static", "Reverse"};
}

void TestPatternEffects::editWidgetEntriesInOrder()
{
    QFETCH(int, id);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, kinds);
    QFETCH(QStringList, icons);
    QFETCH(QStringList, labels);
    FakePanAndScale map;
    std::unique_ptr<Effect> e(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, id));
    // Toggles carry their own values: one on, the others off.
    e->setProperty("reverseColors", true);
    // Read after the toggle was switched on, so the list must carry the effect's current values.
    // For a type that does not declare the property, the call above only stores a dynamic one,
    // which is why its result is not checked.
    const QList<EffectPropertyEditWidget::Property> list = e->propertyList();
    QStringList names;
    for (const auto& p : list)
        names << p.name;
    // Has to come before the loop: a failed QCOMPARE leaves the function, so past this line the
    // list and the expected columns have the same length and at(i) stays in range.
    QCOMPARE(names, entries);
    for (int i = 0; i < list.size(); ++i) {
        const EffectPropertyEditWidget::Property& p = list.at(i);
        QCOMPARE(p.kind, kinds.at(i));
        QCOMPARE(p.label, labels.at(i));
        // A toggle is compared as "on|off", the form used in the icons column, and any other kind
        // by its one icon. The next check makes sure that the unused icon fields are empty.
        QCOMPARE(p.kind == 12 ? p.iconOn + '|' + p.iconOff : p.icon, icons.at(i));
        QVERIFY(p.kind == 12 ? p.icon.isEmpty() : p.iconOn.isEmpty() && p.iconOff.isEmpty());
        QCOMPARE(p.value.toDouble(), e->property(p.name.toLatin1().constData()).toDouble());
        // The paths start with ":/", so they are Qt resources: this fails when the icon is not
        // built into the test binary. For a toggle it looks at the on icon.
        QVERIFY(QFile::exists(p.kind == 12 ? p.iconOn : p.icon));
    }
    // Only chasing has an angle to turn, burst and spiral have a centre, and only burst has a
    // focal point as well.
    QCOMPARE(e->needsRotateWidget(), id == 3);
    QCOMPARE(e->needsCenterPointWidget(), id == 9 || id == 14);
    QCOMPARE(e->needsFocalPointWidget(), id == 9);
}

void TestPatternEffects::propertyTableRows_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<int>("editor");
    // An invalid QVariant means that the effect reports no limit. The chasing width, for example,
    // has a minimum of 10 and no maximum.
    QTest::addColumn<QVariant>("minimum");
    QTest::addColumn<QVariant>("maximum");
    QTest::addColumn<QString>("toolTipStart");
    const QString still = "The same frame is displayed";
    const QString index = "The frame in the effect that is displayed";
    // These three rows are the same for every type. The id goes into the row name, as in "20
    // palette", to keep the names apart in the results.
    for (int id : {3, 20, 9, 14}) {
        const QByteArray type = QByteArray::number(id);
        QTest::newRow(type + " static") << id << "staticEffect" << "Static" << 0 << QVariant() << QVariant() << still;
        QTest::newRow(type + " static index")
            << id << "staticFrame" << "Static Index" << 5 << QVariant() << QVariant() << index;
        QTest::newRow(type + " palette") << id << "palette" << "Palette" << 2 << QVariant() << QVariant()
                                         << "The sequence of display colors.";
    }
    QTest::newRow("chasing width") << 3 << "repeat" << "Color Width" << 8 << QVariant(10) << QVariant()
                                   << "The apparent width of the palette in the effect, in pixels.";
    QTest::newRow("chasing angle") << 3 << "angle" << "Angle (deg)" << 3 << QVariant() << QVariant()
                                   << "The apparent angle and direction";
    QTest::newRow("node width") << 20 << "repeat" << "Color Width" << 8 << QVariant() << QVariant()
                                << "The apparent width of the palette in the effect, in nodes.";
    QTest::newRow("node reverse") << 20 << "reverseEffect" << "Reverse Direction" << 0 << QVariant() << QVariant()
                                  << "If true, colors chase in the opposite direction.";
    QTest::newRow("node reverse colours") << 20 << "reverseColors" << "Reverse Colors" << 0 << QVariant()
                                          << QVariant() << "If true, colors chase through the node pattern";
    QTest::newRow("burst radius") << 9 << "radius" << "Radius" << 8 << QVariant(-35000) << QVariant(35000)
                                  << "The apparent width of the burst rings";
    QTest::newRow("burst centre") << 9 << "centerY" << "Center Y" << 27 << QVariant(-35000) << QVariant(35000)
                                  << "The Y coordinate of the center of the effect.";
    QTest::newRow("burst focal point") << 9 << "focalPointX" << "Focal Point X" << 27 << QVariant(-35000)
                                       << QVariant(35000) << "The X coordinate of the focal point.";
    QTest::newRow("burst reverse") << 9 << "reverse" << "Reverse" << 0 << QVariant() << QVariant()
                                   << "If true, the burst pattern appears to converge";
    QTest::newRow("spiral radius") << 14 << "radius" << "Radius" << 8 << QVariant() << QVariant()
                                   << "The apparent width of the spiral arms.";
    // The table reports no limits for the spiral's centre, yet a centre read from a file is still
    // held to 35000 either way, as pointsFromAFileAreHeld checks.
    QTest::newRow("spiral centre") << 14 << "centerX" << "Center X" << 9 << QVariant() << QVariant()
                                   << "The X coordinate of the point out of which";
    QTest::newRow("spiral arms") << 14 << "armCount" << "Arm Count" << 8 << QVariant() << QVariant(100)
                                 << "The number of arms in the spiral, per color.";
    QTest::newRow("spiral reverse") << 14 << "reverse" << "Reverse" << 0 << QVariant() << QVariant()
                                    << "If true, the spiral turns counterclockwise.";
}

void TestPatternEffects::propertyTableRows()
{
    QFETCH(int, id);
    QFETCH(QString, property);
    QFETCH(QString, displayName);
    QFETCH(int, editor);
    QFETCH(QVariant, minimum);
    QFETCH(QVariant, maximum);
    QFETCH(QString, toolTipStart);
    FakePanAndScale map;
    std::unique_ptr<Effect> e(EffectFactory::CreateEffect(nullptr, &map, id));
    QCOMPARE(e->displayNameForProperty(property), displayName);
    // Converted to int so that the rows can hold plain numbers instead of the enum type.
    QCOMPARE(int(e->widgetFactoryForProperty(property)), editor);
    QCOMPARE(e->minValueForProperty(property), minimum);
    QCOMPARE(e->maxValueForProperty(property), maximum);
    QVERIFY2(e->toolTipForProperty(property).startsWith(toolTipStart), qPrintable(e->toolTipForProperty(property)));
}

void TestPatternEffects::redPaletteGivesRedBytes_data() { addEffectRows(); }

void TestPatternEffects::redPaletteGivesRedBytes()
{
    QFETCH(int, id);
    PatchedShow scene(id);
    QVERIFY(scene.effect);
    // Guards the test itself: a node outside the group would not be drawn by the effect, and its
    // bytes would say nothing about the palette.
    QCOMPARE(scene.effect->group()->numberOfNodes(), 10);
    // With a single colour, each node must be pure red wherever it lies in the pattern. Any other
    // byte means that the effect mixed in something that is not in its palette.
    qobject_cast<ColorListEffect*>(scene.effect)->setPaletteColors({ZqColor(Qt::red)});
    // The first frame, one in between and the last of the 100 frames, which are numbered 0 to 99.
    for (qint64 f : {0, 37, 99}) {
        const QList<QByteArray> bytes = scene.frame(f);
        for (int i = 0; i < bytes.size(); ++i)
            QVERIFY2(bytes.at(i) == QByteArray::fromHex("ff0000"),
                     qPrintable(QStringLiteral("frame %1 node %2: %3").arg(f).arg(i).arg(QString(bytes.at(i).toHex()))));
    }
}

void TestPatternEffects::staticFrameHoldsItsBytes_data() { addEffectRows(); }

void TestPatternEffects::staticFrameHoldsItsBytes()
{
    QFETCH(int, id);
    PatchedShow scene(id);
    QVERIFY(scene.effect);
    const QList<QByteArray> at40 = scene.frame(40);
    const QList<QByteArray> at90 = scene.frame(90);
    // The effect must really move between the two frames, or the comparisons below would pass even
    // if holding did nothing.
    QVERIFY(at40 != at90);
    // Another frame is drawn just before the switch. The bytes of frame 40 expected next show that
    // the first frame drawn after the switch is held, not the last one drawn before it.
    scene.frame(10);
    scene.effect->setProperty("staticEffect", true);
    QCOMPARE(scene.frame(40), at40);
    QCOMPARE(scene.frame(41), at40);
    QCOMPARE(scene.frame(90), at40);
    scene.effect->setProperty("staticEffect", false);
    // Once released, the effect shows frame 90 as it was before the hold; it does not carry on
    // from frame 40.
    QCOMPARE(scene.frame(90), at90);
}

void TestPatternEffects::pointsFromAFileAreHeld_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("read");
    const QList<QPair<int, QString>> points{
        {9, "centerX"}, {9, "centerY"}, {9, "focalPointX"}, {9, "focalPointY"}, {14, "centerX"}, {14, "centerY"}};
    // One value in range, which must pass unchanged, then values beyond either end, which stop at
    // 35000 or -35000, and nan, which has no nearer end and becomes 0. Six points times six values
    // make 36 rows.
    const QList<QPair<QString, double>> values{
        {"-1234.5", -1234.5}, {"1e300", 35000.0}, {"-1e300", -35000.0},
        {"inf", 35000.0},     {"-inf", -35000.0}, {"nan", 0.0}};
    for (const auto& point : points) {
        for (const auto& value : values)
            QTest::addRow("%s %s %s", point.first == 9 ? "burst" : "spiral", qPrintable(point.second),
                          qPrintable(value.first))
                << point.first << point.second << value.first << value.second;
    }
}

// A file may hold any number where a point of the effect is kept: it is read
// held within the map's reach, with a warning, and the show draws it as the
// held value.
void TestPatternEffects::pointsFromAFileAreHeld()
{
    QFETCH(int, id);
    QFETCH(QString, property);
    QFETCH(QString, stored);
    QFETCH(double, read);
    PatchedShow scene(id);
    QVERIFY(scene.effect);
    QDomDocument doc;
    // The two-argument form of arg fills both markers in one pass and uses %1 twice, giving for
    // example <centerX>1e300</centerX> as the only child.
    QVERIFY(doc.setContent(QStringLiteral("<Effect uid=\"{p}\" startFrame=\"0\" duration=\"100\"><%1>%2</%1></Effect>")
                               .arg(property, stored)));
    // Created after the scene and just before the load, so that messages from building the show
    // are not counted.
    MessageCatcher catcher;
    QString error;
    QVERIFY(scene.effect->loadElement(doc.documentElement(), error));
    QCOMPARE(scene.effect->property(property.toLatin1().constData()).toDouble(), read);
    const QStringList warnings = catcher.warnings();
    // A warning is due exactly when the value was changed. "-1234.5" reads back equal and expects
    // none; "inf" differs from 35000, and nan is unequal to everything, so each of these expects
    // one.
    QCOMPARE(warnings.size(), read == stored.toDouble() ? 0 : 1);
    if (!warnings.isEmpty())
        QVERIFY2(warnings.first().contains(property) && warnings.first().contains(QLatin1String("clamped")),
                 qPrintable(warnings.first()));

    // Frame 37 is drawn with the loaded value, then with 0, then with the held value set directly.
    // The draw in between moves the effect away, so the last match cannot come from a picture left
    // over from the load.
    const QList<QByteArray> drawn = scene.frame(37);
    scene.effect->setProperty(property.toLatin1().constData(), 0.0);
    scene.frame(37);
    scene.effect->setProperty(property.toLatin1().constData(), read);
    QCOMPARE(scene.frame(37), drawn);
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
LP_TEST_MAIN(TestPatternEffects)
#include "tst_patterneffects.moc"
