/*
 * Checks three effects, chosen by factory ids 2, 13 and 23, through one set of data-driven tests.
 * The first four tests each build an effect straight from the factory on a fake map and query it,
 * with no show behind it. The last one builds a real show with a fake controller, ten fixtures and
 * a group, paints one frame and reads the colours back from the port buffers. Expected values sit
 * in the _data functions, while a few rules that hold for one id only are written into the test
 * bodies. Singletons are shared between tests, so the palette library is emptied after each run.
 */
#include "support/domdescribe.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "effects/colorlistwithbgeffect.h"
#include "effects/effectfactory.h"
#include "effects/streakeffect.h"
#include "effects/sweepeffect.h"
#include "effects/sweepnodeeffect.h"
#include "map/fixturelayer.h"
#include "project/fixture.h"
#include "project/node.h"


// What the streak, the sweep and the sweep node share as effects of the
// library: how the factory makes them, their file element, the entries and
// rows they offer for editing, and real show frames down to the port bytes.
class TestSweepStreakFamily : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    // Qt Test pairs a slot with its data by name, so a renamed test needs its _data slot renamed
    // too.
    void madeWithTheirDefaultColours_data();
    void madeWithTheirDefaultColours();
    void elementRoundTripIsEqual_data();
    void elementRoundTripIsEqual();
    void editWidgetEntriesInOrder_data();
    void editWidgetEntriesInOrder();
    void propertyTableRows_data();
    void propertyTableRows();
    void showFrameBytes_data();
    void showFrameBytes();
};

namespace {
QStringList names(const QList<EffectPropertyEditWidget::Property>& list)
{
    // Keeps the order of the list, so comparing the result checks the order of the entries as well
    // as which ones exist.
    QStringList out;
    for (const auto& p : list)
        out << p.name;
    return out;
}
} // namespace

// Qt Test calls this after each data row, not just after each function, so palettes registered by
// one row are gone before the next.
void TestSweepStreakFamily::cleanup()
{
    PaletteLibrary::Instance()->clear();
}

void TestSweepStreakFamily::madeWithTheirDefaultColours_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QStringList>("palette");
    // Colours are written alpha first: "#ff00ff00" is opaque green. The order counts, since the
    // lists are compared element by element.
    QTest::newRow("streak") << 2 << "Streak Effect"
                            << QStringList{"#ff00ff00", "#ffffff00", "#ffff0000", "#ff0000ff"};
    QTest::newRow("sweep") << 13 << "Sweep Effect" << QStringList{"#ff00ff00"};
    QTest::newRow("sweep node") << 23 << "Sweep Node Effect" << QStringList{"#ff00ff00"};
}

void TestSweepStreakFamily::madeWithTheirDefaultColours()
{
    QFETCH(int, id);
    QFETCH(QString, typeName);
    QFETCH(QStringList, palette);
    // The effect is handed a pointer to the map. Locals are destroyed in reverse order, so
    // declaring the map first keeps it alive until the effect is gone.
    FakePanAndScale map;
    std::unique_ptr<Effect> e(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, id));
    QVERIFY(e);
    QCOMPARE(e->effectTypeName(), typeName);
    // The name must lead back to the same id, so a type added to one direction of the factory's
    // mapping but not the other fails here.
    QCOMPARE(EffectFactory::translateEffectTypeNameToInt(e->effectTypeName()), id);
    auto* palettes = qobject_cast<ColorListWithBGEffect*>(e.get());
    QVERIFY(palettes);
    // Stored colours go through ZqColor and are written out again as #AARRGGBB, so the comparison
    // does not depend on how the effect spells them. The background below is compared as the plain
    // stored string.
    QStringList got;
    for (const QString& c : palettes->getColors())
        got << ZqColor(c).getQColor().name(QColor::HexArgb);
    QCOMPARE(got, palette);
    QCOMPARE(palettes->getBackgroundColor(), QStringLiteral("#000000"));
}

void TestSweepStreakFamily::elementRoundTripIsEqual_data()
{
    // Each key serves twice: as the property to set and as the name of the child element to look
    // up. QVariantMap sorts its keys, so the streak's "loop" is set before "wrap" whatever the
    // order written here.
    QTest::addColumn<int>("id");
    QTest::addColumn<QVariantMap>("values");
    QTest::newRow("streak") << 2
                            << QVariantMap{{"streakWidth", 7},     {"streakCount", 2},    {"wrap", true},
                                           {"reverse", true},      {"leadingEdge", false}, {"trailingEdge", false},
                                           {"loop", true},         {"transparentFg", false}};
    QTest::newRow("sweep") << 13
                           << QVariantMap{{"angle", 33.5}, {"bgFadePercentage", 40}, {"fadePercentage", 20},
                                          {"transparentFg", false}};
    QTest::newRow("sweep node") << 23
                                << QVariantMap{{"bgFadePercentage", 25}, {"fadePercentage", 60},
                                               {"reverseEffect", true},   {"reverseColors", true},
                                               {"transparentFg", false}};
}

void TestSweepStreakFamily::elementRoundTripIsEqual()
{
    QFETCH(int, id);
    QFETCH(QVariantMap, values);
    FakePanAndScale map;
    std::unique_ptr<Effect> e(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, id));
    e->setProperty("backgroundColor", QStringLiteral("#203040"));
    // setProperty returns false for a name that is not a declared property, so a misspelled key
    // stops the test instead of quietly adding a dynamic property.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QVERIFY2(e->setProperty(it.key().toLatin1().constData(), it.value()), qPrintable(it.key()));
    QDomDocument doc;
    bool ok = false;
    const QDomElement first = e->createElement(doc, ok, QString(), false);
    QVERIFY(ok);
    // Compares with the text form of the value, so true must be saved as "true" and 33.5 as
    // "33.5". A missing child gives empty text and fails, as does a setter that altered the value.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QCOMPARE(first.firstChildElement(it.key()).text(), it.value().toString());

    // A second effect that has had none of the row's values set: whatever it writes back from the
    // row must have come through loadElement.
    std::unique_ptr<Effect> back(EffectFactory::CreateEffect(nullptr, &map, id));
    // Copying a QDomElement shares the node rather than cloning it, so a change made to it while
    // loading would appear in "first" too.
    QDomElement copy = first;
    QString error;
    QVERIFY(back->loadElement(copy, error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QDomElement second = back->createElement(doc, ok, QString(), false);
    QVERIFY(ok);
    QCOMPARE(savedElementText(second), savedElementText(first));
}

void TestSweepStreakFamily::editWidgetEntriesInOrder_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("entries");
    // The numbers are compared with Property::kind as they stand. The two fades are kind 3 on the
    // sweep but 11 on the sweep node, so the rows cannot be merged.
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QStringList>("labels");
    // These labels are separate from the property table's names: "wrap" is "Wrap Around" here and
    // "Wrap" there, and the sweep node's "reverseEffect" is "Reverse Effect" here and "Reverse
    // Direction" there.
    QTest::newRow("streak") << 2 << QStringList{"streakWidth", "streakCount", "wrap", "reverse", "transparentFg"}
                            << QList<int>{4, 4, 12, 12, 12}
                            << QStringList{"Streak Width", "Streak Count", "Wrap Around", "Reverse Direction",
                                           "FG Mixing Ignores BG"};
    // The angle has no entry in this list; the sweep is instead the one of the three that must ask
    // for the rotate widget.
    QTest::newRow("sweep") << 13 << QStringList{"bgFadePercentage", "fadePercentage", "transparentFg"}
                           << QList<int>{3, 3, 12}
                           << QStringList{"Background Fade Percentage", "Sweep Fade Percentage",
                                          "FG Mixing Ignores BG"};
    QTest::newRow("sweep node")
        << 23 << QStringList{"bgFadePercentage", "fadePercentage", "reverseEffect", "reverseColors", "transparentFg"}
        << QList<int>{11, 11, 12, 12, 12}
        << QStringList{"Background Fade Percentage", "Sweep Fade Percentage", "Reverse Effect", "Reverse Colors",
                       "FG Mixing Ignores BG"};
}

void TestSweepStreakFamily::editWidgetEntriesInOrder()
{
    QFETCH(int, id);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, kinds);
    QFETCH(QStringList, labels);
    FakePanAndScale map;
    std::unique_ptr<Effect> e(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, id));
    const QList<EffectPropertyEditWidget::Property> list = e->propertyList();
    // Must come before the loop: once the names match, the list is as long as "entries", which
    // keeps kinds.at(i) and labels.at(i) in range as long as a row's three lists have equal
    // length.
    QCOMPARE(names(list), entries);
    for (int i = 0; i < list.size(); ++i) {
        const EffectPropertyEditWidget::Property& p = list.at(i);
        QCOMPARE(p.kind, kinds.at(i));
        QCOMPARE(p.label, labels.at(i));
        // Each shows the value it edits; toggles draw the icon of their value.
        QCOMPARE(p.value, e->property(p.name.toLatin1().constData()));
        // An entry of kind 12 needs both the on and the off icon and must leave the single one
        // empty; the other kinds need the single icon.
        QVERIFY(p.kind == 12 ? !p.iconOn.isEmpty() && !p.iconOff.isEmpty() && p.icon.isEmpty()
                             : !p.icon.isEmpty());
    }
    QCOMPARE(e->needsRotateWidget(), id == 13);
}

void TestSweepStreakFamily::propertyTableRows_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("displayName");
    // Compared with the value of widgetFactoryForProperty cast to int, so renumbering that enum
    // means changing these rows. The rows using 8 and 10 are those with a maximum.
    QTest::addColumn<int>("editor");
    // An empty QVariant means that the property must report no maximum.
    QTest::addColumn<QVariant>("maximum");
    QTest::addColumn<QString>("toolTipStart");
    QTest::newRow("streak width") << 2 << "streakWidth" << "Streak Width" << 8 << QVariant(100)
                                  << "The number of nodes each streak covers.";
    QTest::newRow("streak count") << 2 << "streakCount" << "Streak Count" << 8 << QVariant(100)
                                  << "The number of streaks displayed";
    QTest::newRow("streak wrap") << 2 << "wrap" << "Wrap" << 0 << QVariant() << "Use Wrap when Repeat";
    QTest::newRow("streak leading edge") << 2 << "leadingEdge" << "Leading Edge" << 0 << QVariant()
                                         << "If true, the background color fades into the first streak";
    QTest::newRow("streak loop") << 2 << "loop" << "Loop" << 0 << QVariant() << "Applies the Wrap behavior";
    QTest::newRow("streak background") << 2 << "backgroundColor" << "Background Color" << 1 << QVariant()
                                       << "The background color across which";
    QTest::newRow("sweep angle") << 13 << "angle" << "Angle (deg)" << 3 << QVariant()
                                 << "The apparent angle and direction";
    QTest::newRow("sweep background fade") << 13 << "bgFadePercentage" << "Background Fade Percentage" << 10
                                           << QVariant(100) << "The degree of fade between the background";
    QTest::newRow("sweep fade") << 13 << "fadePercentage" << "Sweep Fade Percentage" << 10 << QVariant(100)
                                << "The degree of fade between each";
    QTest::newRow("sweep mixing") << 13 << "transparentFg" << "FG Mixing Ignores BG" << 0 << QVariant()
                                  << "When set to true, the foreground";
    QTest::newRow("sweep palette") << 13 << "palette" << "Palette" << 2 << QVariant() << "The sequence of display";
    QTest::newRow("node background fade") << 23 << "bgFadePercentage" << "Background Fade Percentage" << 10
                                          << QVariant(100) << "The degree of fade between the background";
    QTest::newRow("node fade") << 23 << "fadePercentage" << "Sweep Fade Percentage" << 10 << QVariant(100)
                               << "The degree of fade between each";
    QTest::newRow("node reverse") << 23 << "reverseEffect" << "Reverse Direction" << 0 << QVariant()
                                  << "If true, the foreground colors sweep in the opposite direction.";
    QTest::newRow("node reverse colours") << 23 << "reverseColors" << "Reverse Colors" << 0 << QVariant()
                                          << "If true, the foreground colors sweep through";
}

void TestSweepStreakFamily::propertyTableRows()
{
    QFETCH(int, id);
    QFETCH(QString, property);
    QFETCH(QString, displayName);
    QFETCH(int, editor);
    QFETCH(QVariant, maximum);
    QFETCH(QString, toolTipStart);
    FakePanAndScale map;
    std::unique_ptr<Effect> e(EffectFactory::CreateEffect(nullptr, &map, id));
    QCOMPARE(e->displayNameForProperty(property), displayName);
    QCOMPARE(int(e->widgetFactoryForProperty(property)), editor);
    QCOMPARE(e->maxValueForProperty(property), maximum);
    // Holds for every row, so there is no column for it: a property that gains a minimum needs
    // one.
    QVERIFY(!e->minValueForProperty(property).isValid());
    // Just the start is compared, so the rest of a tool tip can be reworded without touching the
    // rows.
    QVERIFY2(e->toolTipForProperty(property).startsWith(toolTipStart), qPrintable(e->toolTipForProperty(property)));
}

void TestSweepStreakFamily::showFrameBytes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<QList<int>>("nodes");   // order positions checked, the rest black
    QTest::addColumn<QStringList>("bytes");  // hex of each
    const QList<int> leftHalf{0, 1, 2, 3, 4};
    const QStringList red(5, QStringLiteral("ff0000"));
    // Empty lists are a real check, not a skipped one: every node is then expected to be black.
    QTest::newRow("sweep, first frame") << 13 << qint64(0) << QList<int>{} << QStringList{};
    QTest::newRow("sweep, last frame") << 13 << qint64(99) << leftHalf << red;
    QTest::newRow("sweep node, first frame") << 23 << qint64(0) << QList<int>{} << QStringList{};
    QTest::newRow("sweep node, last frame")
        << 23 << qint64(99) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << QStringList(10, QStringLiteral("ff0000"));
    // Width 3 over 10 nodes travels T = 12: frame 6 of 0 .. 12 has its head at 6.
    QTest::newRow("streak, mid-travel") << 2 << qint64(6) << QList<int>{3, 4, 5}
                                        << QStringList{"0000ff", "00ff00", "ff0000"};
}

void TestSweepStreakFamily::showFrameBytes()
{
    QFETCH(int, id);
    QFETCH(qint64, frame);
    QFETCH(QList<int>, nodes);
    QFETCH(QStringList, bytes);

    ShowTestBed bed;
    // Has to happen before addEffect below, which creates the effect under test.
    Show::setEffectCreator(nullptr); // the real effect classes
    ControllerModel::Instance()->createFakeController();
    // Ten patched 8-bit RGB nodes in a line across a 200 x 100 group: five
    // in its left half, five in its right.
    FixtureLayer* layer = bed.map.fixtureLayer();
    QList<Fixture*> fixtures;
    for (int i = 0; i < 10; ++i) {
        auto* fixture = new Fixture(layer, *layer, -1, "RectangularFixture", 0);
        // Gives x = 5, 25, .. 185. Node 4 starts at 85 and node 5 at 105, either side of the
        // group's middle at 100.
        fixture->setLocation(5 + 20 * i, 40);
        fixture->addNode(*new Node(bed.map, fixture, 0, 0, 0, 10, 10, Node::Rectangle));
        layer->addFixture(fixture);
        QVERIFY(ControllerModel::Instance()->insertFixture(fixture));
        fixtures << fixture;
    }
    bed.group("A", 0, 0, 200, 100);
    Show* show = bed.show();
    ShowModel::Instance()->setShowActive(show->uid());
    // Frames run from 0 to duration - 1. With 13 the streak's travel of 12 is one node a frame, so
    // frame 6 is 6/12 of the way, its head at 6 and nodes 3 to 5 lit. With 100 the last frame is
    // 99.
    const qint64 duration = id == 2 ? 13 : 100;
    Effect* e = show->addEffect(id, 0, duration, 0, true, false);
    QVERIFY(e);
    // Confirms that the group's rectangle caught all ten nodes; otherwise the order positions in
    // the rows would not match the fixtures.
    QCOMPARE(e->group()->numberOfNodes(), 10);
    e->setProperty("backgroundColor", QStringLiteral("#000000"));
    QList<ZqColor> palette{ZqColor(Qt::red)};
    // Three colours for a streak three nodes wide give each node a colour of its own. The first,
    // red, leads at node 5 and blue trails at node 3, so a reversed order would be seen.
    if (id == 2)
        palette << ZqColor(Qt::green) << ZqColor(Qt::blue);
    qobject_cast<ColorListEffect*>(e)->setPaletteColors(palette);
    if (id == 2) {
        e->setProperty("streakWidth", 3);
        // With both edges off there is no fade into the background, so the bytes are the pure
        // palette colours.
        e->setProperty("leadingEdge", false);
        e->setProperty("trailingEdge", false);
    }

    show->paintSimulation(nullptr, frame, false);
    for (int i = 0; i < 10; ++i) {
        Fixture* fixture = fixtures.at(i);
        // Stays empty when no port has the fixture's uid. An empty array differs from three zero
        // bytes, so an unpatched fixture does not pass as a black node.
        QByteArray got;
        for (PowerSupplyPort* port : Fixture::projectSupplyPorts()) {
            if (port->uid() == fixture->portUid())
                got = QByteArray(reinterpret_cast<const char*>(port->buffer()) + fixture->nodeAddress(0), 3);
        }
        // The position in "nodes" is also the index into "bytes": for the streak, node 4 is found
        // at 1 and must be 00ff00. A node not listed gives -1.
        const int checked = nodes.indexOf(i);
        // Unlisted nodes must be black, with one exception: on the sweep's later frame the right
        // half is compared with itself, so nodes 5 to 9 are left open there.
        const QByteArray expected = checked >= 0 ? QByteArray::fromHex(bytes.at(checked).toLatin1())
                                                 : (id == 13 && frame > 0 && i >= 5 ? got : QByteArray(3, '\0'));
        QVERIFY2(got == expected, qPrintable(QStringLiteral("node %1: %2").arg(i).arg(QString(got.toHex()))));
    }
}

// The moc include after this is needed because the Q_OBJECT class is declared in a .cpp file.
LP_TEST_MAIN(TestSweepStreakFamily)
#include "tst_sweepstreakfamily.moc"
