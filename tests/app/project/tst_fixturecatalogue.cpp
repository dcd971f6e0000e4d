/*
 * Checks the fixture catalogue end to end: the static lookup tables, the picker tree with its drag
 * payloads, and the fixtures that CreateFixture builds from a type number. Tests that build
 * fixtures set up their own test bed and pass its layer to the factory, usually with a null parent
 * so that a unique_ptr owns the result. Expected values are literals or come from the factory's
 * own tables, so changing a table or a layout means changing the numbers here too. The global
 * random source is shared by the whole process, so tests that depend on drawn addresses reseed it
 * right before each build.
 */
#include "support/fixturetestbed.h"
#include "support/testmain.h"

#include "map/mapitemtypemodel.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "project/fixturetype.h"
#include "project/node.h"
#include "project/nodeprofile.h"
#include "zqcommon/random.h"

#include <QDataStream>
#include <QMimeData>

#include <memory>

namespace {
// Captures what one picker item writes for a MIME type. When mimeData() returns false the word
// "none" comes back instead, so a refused type can be told apart from one that was accepted but
// wrote nothing.
QByteArray dragRecord(const FixtureType& item, const QString& type)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    if (!item.mimeData(type, stream))
        return QByteArray("none");
    return bytes;
}

// Walks the tree depth first and gathers the childless items whose type is zero or above, which
// leaves out categories. Results are appended, so the caller passes in an empty list.
void collectModels(MapItem* item, QList<FixtureType*>& models)
{
    for (int i = 0; i < item->childCount(); ++i) {
        // The cast is unchecked, so every item below the starting one has to be a FixtureType; the
        // starting item itself may be any MapItem.
        auto* child = static_cast<FixtureType*>(item->child(i));
        if (child->childCount() == 0 && child->type() >= 0)
            models.append(child);
        // For a leaf this call does nothing, since its child loop runs zero times.
        collectModels(child, models);
    }
}
} // namespace

// Qt Test runs the private slots in declaration order, except that a slot ending in _data is
// called just before its namesake to supply rows. No fixture is kept between slots.
class TestFixtureCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void tables();
    void allowedProfiles();
    void names();
    void pickerTreeAndDragRecords();
    void everyModelBuildsItsNodeCount();
    void veltaTile();
    void moduleAndStripLayouts();
    void singleNodeLayouts_data();
    void singleNodeLayouts();
    void addressesComeFromTheRandomSource();
    void genericFixtureAndRangeLimits();
    void ioModeFallbackStaysInTheAllowedModes();
};

// Pins the per-type tables, including the numbers just outside the valid range 0 to 46. Both -1
// and 47 must yield zero nodes and profile 0 instead of reading past the table.
void TestFixtureCatalogue::tables()
{
    QCOMPARE(FixtureFactory::nodeCountForFixtureType(-1), 0);
    QCOMPARE(FixtureFactory::nodeCountForFixtureType(47), 0);
    QCOMPARE(FixtureFactory::nodeCountForFixtureType(2), 144);
    QCOMPARE(FixtureFactory::nodeCountForFixtureType(17), 144);
    QCOMPARE(FixtureFactory::nodeCountForFixtureType(16), 20);
    for (int i = -1; i <= 47; ++i)
        QCOMPARE(FixtureFactory::defaultProfileForFixtureType(i), i == 21 ? 5 : 0);
    QCOMPARE(int(FixtureFactory::huelockProfileID(17)), 0);
    QCOMPARE(int(FixtureFactory::huelockProfileID(46)), 31);
    QCOMPARE(int(FixtureFactory::huelockProfileID(19)), 1);
    QCOMPARE(int(FixtureFactory::huelockProfileID(99)), 0);
    // With 5 as first argument the second one decides the result: 19 gives 1, the same value
    // huelockProfileID(19) returns above, while 0 gives 4.
    QCOMPARE(int(FixtureFactory::defaultHuelockProfileID(5, 19)), 1);
    QCOMPARE(int(FixtureFactory::defaultHuelockProfileID(5, 0)), 4);
    QCOMPARE(int(FixtureFactory::defaultHuelockProfileID(9, 0)), 0);
    QCOMPARE(int(FixtureFactory::defaultHuelockProfileID(2, 1)), 1);
    QCOMPARE(FixtureFactory::defaultFixtureUid(), QString("RectangularFixture"));
    QVERIFY(FixtureFactory::CreateFixtureTypes(nullptr).isEmpty());
}

void TestFixtureCatalogue::allowedProfiles()
{
    const auto generic = FixtureFactory::availableHuelockProfileIDs(14);
    QCOMPARE(generic.size(), 28);
    QVERIFY(!generic.contains(ColorUtils::SINGLE_CHANNEL));
    QVERIFY(!generic.contains(ColorUtils::TENSILELITE_RGBA));
    // An unknown type still gets a list with one usable profile, not an empty one.
    QCOMPARE(FixtureFactory::availableHuelockProfileIDs(99), QList<ColorUtils::HuelockProfileID>{ColorUtils::GENERIC_RGB});
    // Asking again must give the same list, so a query may not add to or reorder what an earlier
    // one returned.
    QCOMPARE(FixtureFactory::availableHuelockProfileIDs(14), generic);
    QCOMPARE(FixtureFactory::availableHuelockProfileIDs(12),
             (QList<ColorUtils::HuelockProfileID>{ColorUtils::TESMOR_MV4_RGBA, ColorUtils::TESMOR_MV4_RGBW,
                                                  ColorUtils::TESMOR_SPECTRANE_DYNAFIL, ColorUtils::GENERIC_RGB}));
    QCOMPARE(int(FixtureFactory::huelockProfileIDFromIndex(29, 1)), 0);
    QCOMPARE(int(FixtureFactory::huelockProfileIDFromIndex(46, 2)), 33);
}

// Name lookup is exact and case sensitive: "Niche 12" is found at 9, "niche 12" is not, and a miss
// returns -1.
void TestFixtureCatalogue::names()
{
    QCOMPARE(FixtureFactory::fixtureNameIndex("Niche 12"), 9);
    QCOMPARE(FixtureFactory::fixtureNameIndex("niche 12"), -1);
    QCOMPARE(FixtureFactory::fixtureNameIndex("Vessra (4 channel)"), -1);
    QCOMPARE(FixtureFactory::fixtureTypeName(46), QString("TensilElite"));
    QCOMPARE(FixtureFactory::fixtureTypeName(17), QString("Engineering Module"));
}

void TestFixtureCatalogue::pickerTreeAndDragRecords()
{
    // Declared first so that it is destroyed last. The tree hangs off this object, and the item
    // model further down still points into the tree until it is destroyed itself.
    QObject owner;
    FixtureFactory factory;
    MapItem* root = factory.createItemTree(&owner);
    factory.createItemTree(&owner); // a second tree adds no names
    QCOMPARE(FixtureFactory::fixtureNames.size(), 47);
    // The returned root is not the top item: it sits alone under a holder, and the holder is what
    // the owner object has as its child.
    MapItem* holder = root->parentItem();
    QVERIFY(holder);
    QCOMPARE(holder->parent(), &owner);
    QCOMPARE(holder->childCount(), 1);
    QCOMPARE(holder->child(0), root);
    QCOMPARE(root->childCount(), 7);
    QCOMPARE(root->data(Qt::DisplayRole).toString(), QString("Fixtures"));
    QCOMPARE(root->child(0)->data(Qt::DisplayRole).toString(), QString("Generic Fixtures"));
    QVERIFY(!root->child(-1));
    QCOMPARE(root->child(3)->row(), 3);

    QList<FixtureType*> models;
    collectModels(root, models);
    // One fewer than the 47 names, because type 17 has a name and a node count but no place in the
    // picker; the loop below checks that it is absent.
    QCOMPARE(models.size(), 46);
    FixtureType* tile = nullptr;
    FixtureType* single = nullptr;
    for (FixtureType* m : models) {
        QVERIFY(m->type() != 17);
        QVERIFY(!m->pixmap().isNull());
        if (m->type() == 2)
            tile = m;
        if (m->type() == 21)
            single = m;
        if (m->type() == 29)
            QCOMPARE(m->data(Qt::ToolTipRole).toString(), QString("Umbrisk Velta Dynafil"));
        if (m->type() == 35)
            QCOMPARE(m->displayName(), QString("Orlen Tube 4 pixel (4 Foot)"));
        // The picker item carries its own default profile, which can differ from the factory
        // table: tables() expects 0 for type 19, and here it is 2.
        if (m->type() == 19)
            QCOMPARE(m->defaultProfile(), 2);
    }
    QVERIFY(tile && single);
    QCOMPARE(tile->mimeTypes(), QStringList({"data/x-fixture-type", "fixture/x-fixture"}));
    QCOMPARE(dragRecord(*tile, "data/x-fixture-type"), QByteArray::fromHex("00000002"));
    // Twelve bytes that read as three big-endian 32-bit numbers: 0, 0 and 0x1b0 = 432, which is
    // 144 nodes times 3. The single channel item ends in 1 instead.
    QCOMPARE(dragRecord(*tile, "fixture/x-fixture"), QByteArray::fromHex("0000000000000000000001b0"));
    QCOMPARE(dragRecord(*single, "fixture/x-fixture"), QByteArray::fromHex("000000000000000000000001"));
    QCOMPARE(dragRecord(*single, "text/plain"), QByteArray("none"));
    QCOMPARE(tile->pixmap().size(), QSize(33, 33)); // 235 at zoom 0.125, plus the margin
    QCOMPARE(single->defaultProfile(), 5);

    // Through the picker's item model: both leaves in one drag, categories skipped.
    MapItemTypeModel model;
    model.setRootItem(root);
    const QModelIndex generic = model.index(0, 0);
    const QModelIndex singleIndex = model.index(2, 0, generic);
    QCOMPARE(model.rowCount(generic), 3);
    QCOMPARE(model.data(singleIndex, Qt::DisplayRole).toString(), QString("Single Channel"));
    QVERIFY(!model.data(singleIndex, Qt::UserRole).isValid());
    QCOMPARE(model.parent(singleIndex), generic);
    QVERIFY(model.flags(singleIndex) & Qt::ItemIsDragEnabled);
    QVERIFY(!(model.flags(generic) & Qt::ItemIsDragEnabled));
    QCOMPARE(model.mimeTypes(), tile->mimeTypes());
    // The payload follows the order of the index list, not the tree: type 21 (0x15) comes first,
    // then type 0, though type 0 is the earlier row. The category in front adds no bytes. The
    // caller owns the returned object, hence the unique_ptr.
    std::unique_ptr<QMimeData> drag(model.mimeData({generic, singleIndex, model.index(0, 0, generic)}));
    QCOMPARE(drag->data("data/x-fixture-type"), QByteArray::fromHex("0000001500000000"));
    // A selection holding just a category gives a null pointer, not an empty payload.
    QVERIFY(!model.mimeData({generic}));
}

// Builds each catalogue type once with the default profile (-1) and compares the result with the
// factory tables, so a table entry and its layout code cannot drift apart.
void TestFixtureCatalogue::everyModelBuildsItsNodeCount()
{
    FixtureTestBed bed;
    for (int type = 0; type < FixtureFactory::ModelCount; ++type) {
        std::unique_ptr<Fixture> f(FixtureFactory::CreateFixture(nullptr, bed.layer, type, -1));
        QVERIFY(f);
        QCOMPARE(f->nodeCount(), FixtureFactory::nodeCountForFixtureType(type));
        QCOMPARE(f->type(), type);
        QCOMPARE(f->name(), FixtureFactory::fixtureTypeName(type));
        QCOMPARE(f->vectorUid(), FixtureFactory::artworkKeyForFixtureType(type));
        // Node type 5 is demanded where the table's default profile is 5, which is type 21
        // according to tables(). For other types both sides are the fixture's own value.
        QCOMPARE(f->nodeType(), FixtureFactory::defaultProfileForFixtureType(type) == 5 ? 5 : f->nodeType());
        QVERIFY(ColorUtils::ioModesForHuelockProfileID(f->huelockProfileID())
                    .contains(static_cast<ColorUtils::IOModeID>(f->ioMode())));
        for (int i = 0; i < f->nodeCount(); ++i) {
            QVERIFY(f->nodeAddress(i) >= 0 && f->nodeAddress(i) < 512);
            QVERIFY(f->node(i)->width() > 0);
        }
    }
}

// The tile is two halves of 72 nodes, led by nodes 0 and 72. Each half is numbered towards the
// origin: node 0 sits at (101, 221) and node 71 at (1, 1).
void TestFixtureCatalogue::veltaTile()
{
    FixtureTestBed bed;
    std::unique_ptr<Fixture> f(FixtureFactory::CreateFixture(nullptr, bed.layer, 2, -1));
    QCOMPARE(f->nodeCount(), 144);
    QCOMPARE(f->editableNodeCount(), 2);
    QCOMPARE(f->editableNode(0), f->node(0));
    QCOMPARE(f->editableNode(1), f->node(72));
    Node* corner = f->node(71);
    QCOMPARE(corner->nodeX(), 1.0);
    QCOMPARE(corner->nodeY(), 1.0);
    QCOMPARE(f->node(0)->nodeX(), 101.0);
    QCOMPARE(f->node(0)->nodeY(), 221.0);
    // Dependents are stored as offsets from their master and the master itself is not listed, so
    // entry 70 holds offset 71. Both halves use the same offsets.
    QCOMPARE(f->dependentNodes(*f->node(0)).at(70).offset, 71);
    QCOMPARE(f->dependentNodes(*f->node(72)).at(70).offset, 71);
    // Addresses run on across the halves at three per node: 72 * 3 = 216 and 143 * 3 = 429.
    QCOMPARE(f->nodeAddress(72), 216);
    QCOMPARE(f->nodeAddress(143), 429);
    int shown = 0;
    for (int i = 0; i < 144; ++i)
        shown += f->node(i)->addressVisible() ? 1 : 0;
    QCOMPARE(shown, 4);
    QVERIFY(f->node(143)->addressVisible());

    // Moving the second master carries its half along.
    f->node(72)->setAddress(300);
    QCOMPARE(f->nodeAddress(143), 300 + 71 * 3);
    // The first half keeps its place: node 71 is still at 71 * 3 = 213.
    QCOMPARE(f->nodeAddress(71), 213);
}

// Covers fixtures with several nodes, checking a few positions for each layout and how many nodes
// can be edited on their own.
void TestFixtureCatalogue::moduleAndStripLayouts()
{
    FixtureTestBed bed;
    std::unique_ptr<Fixture> module(FixtureFactory::CreateFixture(nullptr, bed.layer, 3, -1));
    QCOMPARE(module->node(0)->nodeX(), 16.0);
    QCOMPARE(module->node(0)->nodeY(), 96.0);
    QCOMPARE(module->node(8)->nodeX(), 96.0);
    QCOMPARE(module->node(8)->nodeY(), 16.0);
    for (int i = 0; i < 9; ++i)
        QCOMPARE(module->nodeAddress(i), 3 * i);
    QCOMPARE(module->editableNodeCount(), 1);

    std::unique_ptr<Fixture> kestova(FixtureFactory::CreateFixture(nullptr, bed.layer, 6, -1));
    // Twelve nodes of width 30 fill the strip exactly: node 11 starts at 11 * 30 = 330 and ends at
    // 360.
    QCOMPARE(kestova->width(), 360.0);
    QCOMPARE(kestova->node(11)->nodeX(), 330.0);
    QCOMPARE(kestova->node(11)->width(), 30.0);
    QCOMPARE(kestova->node(11)->height(), 30.0);
    QCOMPARE(kestova->node(0)->nodeY(), 0.0);
    QCOMPARE(kestova->editableNodeCount(), 1);

    std::unique_ptr<Fixture> tesmor(FixtureFactory::CreateFixture(nullptr, bed.layer, 28, -1));
    QCOMPARE(tesmor->editableNodeCount(), 3);
    QCOMPARE(tesmor->node(2)->width(), 60.0);

    std::unique_ptr<Fixture> torvan(FixtureFactory::CreateFixture(nullptr, bed.layer, 44, -1));
    QCOMPARE(torvan->node(0)->width(), 72.0);
    QCOMPARE(torvan->node(0)->height(), 20.0);
    QCOMPARE(torvan->node(1)->nodeY(), 26.0);

    std::unique_ptr<Fixture> parvane(FixtureFactory::CreateFixture(nullptr, bed.layer, 11, -1));
    QCOMPARE(parvane->editableNodeCount(), 1);
    QCOMPARE(parvane->node(1)->nodeY(), 5 + 20.0 + 10);
}

// The column names and types must match the QFETCH lines in singleNodeLayouts(). The shape travels
// as an int, which needs no metatype declaration for the enum.
void TestFixtureCatalogue::singleNodeLayouts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<int>("shape");
    QTest::newRow("Ondrix") << 15 << QRectF(1, 1, 43, 43) << int(Node::Ellipse);
    QTest::newRow("Ambrel 12") << 1 << QRectF(6, 6, 48, 18) << int(Node::Rectangle);
    QTest::newRow("TensilElite") << 46 << QRectF(15.5, 1, 10, 10) << int(Node::Ellipse);
    QTest::newRow("Umbrisk") << 29 << QRectF(8, 8, 35, 35) << int(Node::Ellipse);
    QTest::newRow("TorvanElite 100") << 43 << QRectF(1, 0, 72, 23) << int(Node::Rectangle);
    QTest::newRow("Ondrix gen2") << 40 << QRectF(1, 1, 45, 57) << int(Node::Ellipse);
}

void TestFixtureCatalogue::singleNodeLayouts()
{
    QFETCH(int, type);
    QFETCH(QRectF, rect);
    QFETCH(int, shape);
    FixtureTestBed bed;
    std::unique_ptr<Fixture> f(FixtureFactory::CreateFixture(nullptr, bed.layer, type, -1));
    QCOMPARE(f->nodeCount(), 1);
    Node* n = f->node(0);
    QCOMPARE(QRectF(n->nodeX(), n->nodeY(), n->width(), n->height()), rect);
    QCOMPARE(int(n->shape()), shape);
}

// Type 13 draws a separate address for each of its four nodes, in node order, with bounded(512).
// Any extra draw from the global source during creation would shift the sequence and break the
// comparison with the independent generator.
void TestFixtureCatalogue::addressesComeFromTheRandomSource()
{
    FixtureTestBed bed;
    ZqCommonUtils::Random::global().seed(42);
    std::unique_ptr<Fixture> first(FixtureFactory::CreateFixture(nullptr, bed.layer, 13, -1));
    ZqCommonUtils::Random::global().seed(42);
    std::unique_ptr<Fixture> second(FixtureFactory::CreateFixture(nullptr, bed.layer, 13, -1));
    ZqCommonUtils::Random expected(42);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(first->nodeAddress(i), second->nodeAddress(i));
        QCOMPARE(first->nodeAddress(i), int(expected.bounded(512)));
    }
}

// Without a type argument the factory builds an empty generic fixture of type -1, so -1 is valid
// here while -2 and 47 are refused.
void TestFixtureCatalogue::genericFixtureAndRangeLimits()
{
    FixtureTestBed bed;
    std::unique_ptr<Fixture> f(FixtureFactory::CreateFixture(nullptr, bed.layer));
    QCOMPARE(f->nodeCount(), 0);
    QCOMPARE(f->type(), -1);
    QCOMPARE(f->vectorUid(), QString("RectangularFixture"));
    QCOMPARE(f->nodeType(), 0);
    QCOMPARE(f->name(), QString("Fixture"));
    QCOMPARE(f->ioMode(), int(ColorUtils::defaultIOModeIDForHuelockProfileID(ColorUtils::GENERIC_RGB)));
    QCOMPARE(f->huelockEnabled(), ColorUtils::defaultHueLockEnabled(ColorUtils::GENERIC_RGB, f->ioMode()) ? 1 : 0);
    // The layer is passed as parent this time, so a refused type that left a half-built fixture
    // behind would show up in the child count.
    const int before = bed.layer.children().size();
    QVERIFY(!FixtureFactory::CreateFixture(&bed.layer, bed.layer, 47, -1));
    QVERIFY(!FixtureFactory::CreateFixture(&bed.layer, bed.layer, -2, -1));
    QCOMPARE(bed.layer.children().size(), before);

    // An explicit last argument becomes the node type, whereas -1 leaves the choice to the
    // factory.
    std::unique_ptr<Fixture> sixteen(FixtureFactory::CreateFixture(nullptr, bed.layer, 9, 1));
    QCOMPARE(sixteen->nodeType(), 1);
}

void TestFixtureCatalogue::ioModeFallbackStaysInTheAllowedModes()
{
    // "Parvane (4 channel)": its profile allows modes 12 and 14, not 0; the
    // default 14 takes four bytes a node, mode 12 three.
    FixtureTestBed bed;
    const auto modes = ColorUtils::ioModesForHuelockProfileID(ColorUtils::SPAN_4CH_RGBA);
    QCOMPARE(modes, (QList<ColorUtils::IOModeID>{ColorUtils::IO_SPAN_RGB_TO_RGBA, ColorUtils::IO_SPAN_RGBA}));
    QMap<int, int> modeByAddress; // drawn first address -> resulting mode
    QMap<int, int> addressByDrawn;
    // Looks for seeds whose first draw lands on 508, 509, 510 and 511, one seed for each. About 4
    // seeds in 512 qualify, and the upper limit keeps the search finite.
    for (quint64 seed = 0; seed < 20000 && modeByAddress.size() < 4; ++seed) {
        ZqCommonUtils::Random probe(seed);
        const int drawn = int(probe.bounded(512));
        if (drawn < 508 || modeByAddress.contains(drawn))
            continue;
        // The same seed makes the factory's first draw equal the probed one, so the outcome can be
        // filed under the address that was drawn even when the fixture ends up elsewhere.
        ZqCommonUtils::Random::global().seed(seed);
        std::unique_ptr<Fixture> f(FixtureFactory::CreateFixture(nullptr, bed.layer, 41, -1));
        modeByAddress.insert(drawn, f->ioMode());
        addressByDrawn.insert(drawn, f->nodeAddress(0));
        // The sum is the first address after the fixture, so 512 is allowed: 509 + 3 = 512 still
        // fits, while 509 + 4 = 513 would not.
        QVERIFY(f->nodeAddress(0) + f->totalNodeBytes() <= 512);
    }
    // Checked before the lookups because value() returns 0 for a missing key, which would look
    // just like the address 0 expected for 511.
    QCOMPARE(modeByAddress.size(), 4);
    QCOMPARE(modeByAddress.value(508), int(ColorUtils::IO_SPAN_RGBA)); // 508 + 4 fits
    QCOMPARE(modeByAddress.value(509), int(ColorUtils::IO_SPAN_RGB_TO_RGBA)); // the first allowed mode fits
    QCOMPARE(addressByDrawn.value(509), 509);
    // Neither fits from 510 or 511: laid out from 0 in the default mode.
    QCOMPARE(modeByAddress.value(511), int(ColorUtils::IO_SPAN_RGBA));
    QCOMPARE(addressByDrawn.value(511), 0);
}

// A Q_OBJECT class defined in a .cpp file needs its generated moc code included in that same file,
// after the class definition.
LP_TEST_MAIN(TestFixtureCatalogue)
#include "tst_fixturecatalogue.moc"
