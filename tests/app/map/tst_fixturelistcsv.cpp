/*
 * Exports fixture lists from a map layer and imports them again, comparing fixtures, addresses,
 * ports, messages and undo steps with what is expected. Most tests take the same path: place()
 * puts fixtures on the layer, exported() writes the list to bytes, the layer is cleared, import()
 * reads bytes back, and the result is compared with values kept beforehand. They share the layer
 * of one map and the singletons for preferences, controllers and undo, which init() resets and
 * cleanup() empties, so a test starts from the same state whatever ran before. Fixtures are
 * matched by name or type, since the layer is not ordered by placing. Tests that clear the layer
 * clear the undo stack as well, so that steps() counts the import alone.
 */
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "project/node.h"
#include "project/nodeprofile.h"
#include "project/nodeprofilefactory.h"
#include "shell/preferences.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcolor/colorutils.h"
#include "zqcommon/random.h"

#include "support/spreadsheettext.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <optional>

// The fixture list as comma-separated text: what goes out, what comes back,
// and what is refused without touching the map.
class TestFixtureListCsv : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each test function and, for a test with data,
    // around each of its rows, so nothing placed for one row is seen by the next.
    void init();
    void cleanup();

    void emptyLayerWritesOnlyTheHeader();
    void goldenFileOfThreeFixtures();
    void fixturesComeInTheProjectFilesOrder();
    void failedWritesAreReported();
    void roundTripKeepsEverythingThatIsRead();
    // A slot whose name ends in _data fills the table for the slot of the same name without it: Qt
    // Test calls it first and then runs the test once a row. Renaming one of the two means
    // renaming the other.
    void namesAreWrittenAsSpreadsheetsReadThem_data();
    void namesAreWrittenAsSpreadsheetsReadThem();

    void importReadsALine_data();
    void importReadsALine();
    void withoutPositionsFixturesGoOneBelowTheOther();
    void headerAloneImportsNothing();
    void listsOfOldReadAsBefore_data();
    void listsOfOldReadAsBefore();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
    void badValuesAreNotApplied_data();
    void badValuesAreNotApplied();
    void badRowsAreNamedAndTheGoodOnesImportedInOneStep();
    void portsComeBackOnAThreeOutputTree();
    void portNumbersPastTheSupplyPortsReadAsOutputs();
    void rowsPatchOnlyWhereTheySay_data();
    void rowsPatchOnlyWhereTheySay();
    void listOfALargerProject_data();
    void listOfALargerProject();
    void nodeTypeFitsWhereTheRowPutsTheNodes_data();
    void nodeTypeFitsWhereTheRowPutsTheNodes();
    void everyIOModeComesBack();
    void nodeTypesAndIOModesComeBackFromAnyAddresses_data();
    void nodeTypesAndIOModesComeBackFromAnyAddresses();
    void sameRowGivesTheSameFixtureWhereverItsNodesWereDrawn_data();
    void sameRowGivesTheSameFixtureWhereverItsNodesWereDrawn();
    void listsAsSpreadsheetsSaveThem_data();
    void listsAsSpreadsheetsSaveThem();
    void decimalMarkComesFromTheWholeList_data();
    void decimalMarkComesFromTheWholeList();
    void oneImportPlacesAsRowByRowImportsDo();
    void crowdedOutputComesBackThroughUndoAndRedo();
    void cancelledImportLeavesTheProjectAsItWas();
    void manyRefusedRowsAreCountedNotKept();

private:
    // A fixture of the model, patched to the port of the output (-1: none).
    Fixture* place(int model, double x, double y, int output = 0);
    QByteArray exported();
    // Returns what the importer returns. A list whose rows were all left out still gives true, so
    // a test about rows has to look at skipped or notes and not at the result alone.
    bool import(const QByteArray& bytes, QString* error = nullptr, QStringList* skipped = nullptr,
                FixtureLayer::ImportNotes* notes = nullptr);
    static QStringList sortedLines(const QByteArray& bytes);
    PowerSupplyPort* supplyPort(int output) const;
    QList<int> addresses(const Fixture* f) const;
    Fixture* only() const;
    // Zero after an import means nothing was recorded, which is how the tests tell an import that
    // made nothing from one that made something.
    int steps() const { return UndoManager::Instance()->undoCount(); }

    // Made by init() and deleted by cleanup(). The layer below belongs to the map and is not
    // deleted on its own.
    MapWidget* m_map = nullptr;
    FixtureLayer* m_layer = nullptr;
};

namespace {

// All 21 columns in the order the exporter writes them. Tests depend on the order as well as on
// the names: the fixture name is the sixth cell, and the hand-written rows that use this header
// count their commas by it.
const char* const kHeader = "Serial Number,DMX Address,Fixture,Supply,IP Address,Fixture Name,Manufacturer,X,Y,"
                            "PortName,NodeDMXAddresses,NodeTypes,HueLockProfile,HueLockEnabled,IO Mode,"
                            "Bits Per Channel,Curve,Fixture Curve,Width,Height,Rotation";

// A device that takes the first bytes and then fails every write.
class FailingDevice : public QIODevice
{
public:
    // The room is in bytes and counts from the first write. A write that would pass it is refused
    // whole, so what has been written stays at or below the room.
    explicit FailingDevice(qint64 room) : m_room(room) {}
    QByteArray written;

protected:
    // The device is there to be written to; a read reports failure.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // With a room of 300 and 290 bytes taken, ten more still fit, since 300 is not above 300,
        // while eleven are refused and none of them kept. The error text is set before the return
        // so that the exporter can pass it on.
        if (qint64(written.size()) + size > m_room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        written.append(data, size);
        return size;
    }

private:
    qint64 m_room;
};

} // namespace

// The order matters: preferences and an empty controller tree come first, so that the map is made
// on known ground, and the undo stack is cleared once more at the end.
void TestFixtureListCsv::init()
{
    // Map size, grid and snapping are fixed here because next free positions are compared with set
    // values, such as the 30 in withoutPositionsFixturesGoOneBelowTheOther().
    Preferences::Instance()->setMapWidth(2000);
    Preferences::Instance()->setMapHeight(1500);
    Preferences::Instance()->setGridSize(30);
    Preferences::Instance()->setSnapToGrid(true);
    ControllerModel::Instance()->clear(true);
    UndoManager::Instance()->clear();
    m_map = new MapWidget;
    m_map->setActiveLayer(FixtureLayerType);
    m_layer = m_map->fixtureLayer();
    // Whatever making the map or choosing its layer may have recorded is dropped here, so that
    // steps() starts at zero in each test.
    UndoManager::Instance()->clear();
}

void TestFixtureListCsv::cleanup()
{
    // Undo steps can take fixtures off the layer and put them back, so they go while the layer
    // still exists; the map follows, and the controller tree its fixtures were patched to goes
    // last.
    UndoManager::Instance()->clear();
    delete m_map;
    m_map = nullptr;
    ControllerModel::Instance()->clear(true);
}

// The fixture is patched before the layer gets it, and no undo step comes of it:
// refusedFilesChangeNothing() places one and still expects zero steps. After init() outputs 0 and
// 1 can be used; a higher one must first be added to the fake controller.
Fixture* TestFixtureListCsv::place(int model, double x, double y, int output)
{
    Fixture* f = FixtureFactory::CreateFixture(m_layer, *m_layer, model, -1);
    f->setLocation(x, y);
    // With a negative output the controller is left out altogether, and the nodes keep the
    // addresses they were drawn at when the fixture was made. A test that compares those addresses
    // sets them itself.
    if (output >= 0) {
        Controller* own = ControllerModel::Instance()->fakeController();
        ControllerPort* port = own->portList().at(output);
        // insertFixture() is not told a port. It goes by the last modified port of the controller
        // and of the supply, so both hints have to be set before the call. They stay set
        // afterwards, which rowsPatchOnlyWhereTheySay() makes use of.
        own->setLastModifiedControllerPort(port);
        port->supplyList().first()->setLastModifiedPort(supplyPort(output));
        ControllerModel::Instance()->insertFixture(f);
    }
    m_layer->addFixture(f);
    return f;
}

QByteArray TestFixtureListCsv::exported()
{
    QBuffer buffer;
    // failedWritesAreReported() compares these bytes with those of a save file, so the two are
    // opened in the same mode.
    buffer.open(QIODevice::WriteOnly | QIODevice::Text);
    QString error;
    // QVERIFY2 leaves the function it stands in with a plain return, which would not compile in
    // one that returns a value. The lambda gives it a void function to leave. A failed export is
    // therefore recorded as a failure, and what was written up to then is still returned.
    [&] { QVERIFY2(m_layer->exportFixtureInfo(buffer, &error), qPrintable(error)); }();
    return buffer.data();
}

bool TestFixtureListCsv::import(const QByteArray& bytes, QString* error, QStringList* skipped,
                                FixtureLayer::ImportNotes* notes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    // The importer is always given notes to fill, so a caller may leave out either pointer. They
    // are copied out whatever the result was, also after a refused list.
    FixtureLayer::ImportNotes kept;
    const bool ok = m_layer->importFixtureInfo(buffer, error, &kept);
    if (skipped)
        *skipped = kept.skipped;
    if (notes)
        *notes = kept;
    return ok;
}

// For lists whose row order does not matter. The header stays first and the rest is sorted:
// "H\nb\na\n" gives "H", "", "a", "b", where the empty string comes from the line end after the
// last row. A name with a line feed in it would be cut into two lines.
QStringList TestFixtureListCsv::sortedLines(const QByteArray& bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split('\n');
    std::sort(lines.begin() + 1, lines.end());
    return lines;
}

// The first port of the first supply on the output, counted from zero. The output must exist and
// have a supply, since the lists are not checked. It is looked up at each call, so it follows a
// tree that was cleared or grown in between.
PowerSupplyPort* TestFixtureListCsv::supplyPort(int output) const
{
    Controller* own = ControllerModel::Instance()->fakeController();
    return own->portList().at(output)->supplyList().first()->portList().first();
}

// In node order and counted from zero, while the list counts addresses from one: a cell of
// "1:10;2:13;" comes back here as 9 and 12.
QList<int> TestFixtureListCsv::addresses(const Fixture* f) const
{
    QList<int> result;
    for (int i = 0; i < f->nodeCount(); ++i)
        result << f->nodeAddress(i);
    return result;
}

// Null for an empty layer and also for one of two or more fixtures, so a null here may mean too
// many as well as none.
Fixture* TestFixtureListCsv::only() const
{
    return m_layer->fixtures().size() == 1 ? *m_layer->fixtures().cbegin() : nullptr;
}

// --- export ---

void TestFixtureListCsv::emptyLayerWritesOnlyTheHeader()
{
    const QByteArray bytes = exported();
    QCOMPARE(bytes, QByteArray(kHeader) + '\n');
    // No column name holds a comma, so 20 commas make 21 columns.
    QCOMPARE(bytes.count(',') + 1, 21);
}

void TestFixtureListCsv::goldenFileOfThreeFixtures()
{
    // The three rows between them cover what the golden file is to pin down: a plain fixture, one
    // of several nodes with quotes, curves and a rotation, and one on no port.
    Fixture* plain = place(0, 60, 40, 0);
    plain->setWidth(100);
    plain->setHeight(50);
    Fixture* tube = place(13, 300.5, 120.25, 1); // four nodes on the second port
    tube->setName("Bar, left \"A\"");
    tube->setCurveType(2);
    tube->setOnBoardCurveType(1);
    tube->setRotation(22.5);
    Fixture* cirrel = place(23, 1200, 700, -1); // a model name with a comma, on no port
    // This fixture is on no port and would keep the addresses it was drawn at, which differ
    // between runs. A fixed address lets its row match the file.
    cirrel->setAllNodeAddresses(99);
    cirrel->setHueLockEnabled(1);

    const QByteArray bytes = exported();
    // Each row ends in a comma, though the header does not. Lists read elsewhere in these tests
    // may have that last comma or lack it.
    for (const QString& line : QString::fromUtf8(bytes).split('\n').mid(1, 3))
        QVERIFY2(line.endsWith(','), qPrintable(line));
    QFile golden(QStringLiteral(LP_TEST_DATA_DIR "/fixturelist.csv"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    // The rows come by uid, which need not be the order of placing, so both sides are sorted
    // before they are compared.
    QCOMPARE(sortedLines(bytes), sortedLines(golden.readAll()));
}

// The same project exports the same file in every start of the program: the
// fixtures come in the order the project file lists them, by uid.
void TestFixtureListCsv::fixturesComeInTheProjectFilesOrder()
{
    // Two dozen fixtures, so that an order which agrees only by chance is next to impossible. They
    // stay unpatched and have names without commas, which keeps their rows easy to cut apart
    // below.
    for (int i = 0; i < 24; ++i)
        place(0, 40 * i, 30 * (i % 5), -1)->setName(QStringLiteral("F%1").arg(i));
    QDomDocument doc;
    bool ok = false;
    // This is the element a project file is written from. Reading the names back out of it gives
    // the order the exported list has to follow.
    const QDomElement element = m_layer->createElement(doc, ok);
    QVERIFY(ok);
    QStringList inFile;
    const QDomNodeList fixtures = element.elementsByTagName(QStringLiteral("Fixture"));
    for (int i = 0; i < fixtures.size(); ++i)
        inFile << fixtures.at(i).toElement().attribute(QStringLiteral("name"));
    // Sorted here once more, so that the expected order is plain string order of the uids and does
    // not lean on how the layer keeps its fixtures.
    QStringList uids = m_layer->fixtures().keys();
    std::sort(uids.begin(), uids.end());
    QStringList byUid;
    for (const QString& uid : std::as_const(uids))
        byUid << m_layer->fixtures().value(uid)->name();
    QCOMPARE(inFile, byUid);

    QStringList exportedNames;
    const QStringList lines = QString::fromUtf8(exported()).split('\n', Qt::SkipEmptyParts);
    // Cell 5, counted from zero, is the fixture name. Cutting at commas is right only because
    // neither the cells before it nor the names here contain one.
    for (const QString& line : lines.mid(1))
        exportedNames << line.section(',', 5, 5).remove('"');
    QCOMPARE(exportedNames, inFile);
}

void TestFixtureListCsv::failedWritesAreReported()
{
    // Forty rows of four nodes each, far more than the small device below has room for.
    for (int i = 0; i < 40; ++i)
        place(13, 10 * i, 10 * i, i % 2);

    // The header and its line end take 215 bytes, which leaves 85 for rows, so the failure comes
    // in the middle of the list and not on the first write.
    FailingDevice full(300); // the header and a line or so
    full.open(QIODevice::WriteOnly);
    QString error;
    QVERIFY(!m_layer->exportFixtureInfo(full, &error));
    // The device's own words have to reach the user, not merely the fact that writing failed.
    QVERIFY(error.contains("No space left on device"));

    // There is a megabyte of room, so the failure can come only from the device being open for
    // reading. QIODevice refuses such a write by itself and writeData() is not reached, hence
    // nothing in written.
    FailingDevice readOnly(1 << 20);
    readOnly.open(QIODevice::ReadOnly);
    QVERIFY(!m_layer->exportFixtureInfo(readOnly, &error));
    QVERIFY(readOnly.written.isEmpty());

    // Through a save file: a failed export is never committed over the old list.
    QTemporaryDir dir;
    const QString path = dir.filePath("fixtures.csv");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old list\n");
    }
    QSaveFile save(path);
    QVERIFY(save.open(QIODevice::WriteOnly | QIODevice::Text));
    QVERIFY(m_layer->exportFixtureInfo(save));
    // QSaveFile writes to a temporary file, and commit() puts it in the place of the old list; the
    // path is read only after that.
    QVERIFY(save.commit());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), exported());
}

// The four fixtures differ in what they carry: a name with a comma, size and rotation; curves and
// a node type; a profile without a port; and a model name with a comma. All the values are then
// compared after a clear and an import, and the second export with the first.
void TestFixtureListCsv::roundTripKeepsEverythingThatIsRead()
{
    Fixture* a = place(0, 60, 40, 0);
    a->setName("Stage, left");
    a->setWidth(120);
    a->setHeight(45.5);
    a->setRotation(45);
    Fixture* b = place(13, 300, 120.5, 1);
    b->setCurveType(2);
    b->setOnBoardCurveType(1);
    b->setRotation(22.5);
    // The model may refuse a node type, so the answer is checked; otherwise the test could go on
    // to compare a type that was not set.
    QVERIFY(b->setNodeType(1)); // 16-bit RGB
    // Moved off the place the output gave it, so that addresses worked out afresh by an import
    // would not pass for those of the list.
    b->setAllNodeAddresses(200);
    Fixture* c = place(18, 900, 600, -1); // its own colour-matching profile, on no port
    c->setAllNodeAddresses(30);
    c->setHueLockEnabled(0);
    Fixture* d = place(23, 1200, 700, 0); // a model name with a comma
    d->setHueLockEnabled(1);
    // With profile 0 the comparison below would also hold for an importer that ignored the profile
    // column.
    QVERIFY(c->huelockProfileIDInt() != 0);

    const QByteArray first = exported();
    struct Kept
    {
        int type;
        double width, height, rotation;
        QList<int> addresses;
        int nodeType, curve, onBoard, profile, ioMode, enabled, port;
    };
    // Keyed by name, since the fixtures are deleted and made anew. The four names differ, two set
    // here and two given by the models.
    QMap<QString, Kept> before;
    for (const Fixture* f : m_layer->fixtures())
        before.insert(f->name(), {f->type(), f->width(), f->height(), f->rotation(), addresses(f), f->nodeType(),
                                  f->curveType(), f->onBoardCurveType(), f->huelockProfileIDInt(), f->ioMode(),
                                  f->huelockEnabled(), f->portNameIndex()});

    // The import has to meet an empty layer and an empty undo stack, or the counts of four
    // fixtures and one step below would not be its own.
    m_layer->clear();
    UndoManager::Instance()->clear();
    QStringList skipped;
    QVERIFY(import(first, nullptr, &skipped));
    QVERIFY2(skipped.isEmpty(), qPrintable(skipped.join('\n')));
    QCOMPARE(steps(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QString("Import Fixtures"));
    QCOMPARE(m_layer->fixtures().size(), 4);
    for (const Fixture* f : m_layer->fixtures()) {
        // Asked first, because value() gives an empty entry for an unknown name and the failure
        // would then be reported as a wrong type.
        QVERIFY2(before.contains(f->name()), qPrintable(f->name()));
        const Kept k = before.value(f->name());
        QCOMPARE(f->type(), k.type);
        QCOMPARE(f->width(), k.width);
        QCOMPARE(f->height(), k.height);
        QCOMPARE(f->rotation(), k.rotation);
        QCOMPARE(addresses(f), k.addresses);
        QCOMPARE(f->nodeType(), k.nodeType);
        QCOMPARE(f->curveType(), k.curve);
        QCOMPARE(f->onBoardCurveType(), k.onBoard);
        QCOMPARE(f->huelockProfileIDInt(), k.profile);
        QCOMPARE(f->ioMode(), k.ioMode);
        QCOMPARE(f->huelockEnabled(), k.enabled);
        QCOMPARE(f->portNameIndex(), k.port);
    }
    // And out again, line for line.
    QCOMPARE(sortedLines(exported()), sortedLines(first));
}

// Every name comes back as it was: the cell is written as spreadsheets write
// it, and read back from the exporter's own file.
void TestFixtureListCsv::namesAreWrittenAsSpreadsheetsReadThem_data()
{
    // The name as it is set, the cell it must turn into, and the same pair for the name of the
    // supply.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("supply");
    QTest::addColumn<QString>("supplyCell");

    const QString supply = "Supply on Output 2";
    // Most rows are about the fixture name alone. They keep a supply name that needs no quotes, so
    // it stands in the file as it is.
    auto row = [&supply](const char* tag, const QString& name, const QString& cell) {
        QTest::newRow(tag) << name << cell << supply << supply;
    };
    row("plain", "Spot 1", "\"Spot 1\"");
    // The cell is put between quotes and each quote inside it is doubled: Wash "A", left becomes
    // "Wash ""A"", left".
    row("quotes and a comma", "Wash \"A\", left", "\"Wash \"\"A\"\", left\"");
    row("inch mark", "Truss 12\" L", "\"Truss 12\"\" L\"");
    row("quoted whole", "\"Quoted\"", "\"\"\"Quoted\"\"\"");
    // Four quotes: the outer pair and the doubled one between them.
    row("a quote alone", "\"", "\"\"\"\"");
    // A line feed stays as it is between the quotes, so this row takes two lines of the file and a
    // reader cannot cut the list at line feeds alone.
    row("trailing line feed", "Front wash\n", "\"Front wash\n\"");
    row("carriage return", "Back\rlight", "\"Back\rlight\"");
    row("line end of a spreadsheet cell", "Two\r\nlines", "\"Two\r\nlines\"");
    row("tab", "Side\tlight", "\"Side\tlight\"");
    // The name holds quotes next to commas and line ends, the very runs that close a cell or a
    // row. The reader gets past them only by taking doubled quotes as text.
    row("what ends a cell, inside one", ",\"\n\",\r\n", "\",\"\"\n\"\",\r\n\"");
    // The supply is written bare unless it would break its line.
    QTest::newRow("supply with a comma and quotes")
        << "Spot 1" << "\"Spot 1\"" << supply + ", \"B\"" << "\"" + supply + ", \"\"B\"\"\"";
}

void TestFixtureListCsv::namesAreWrittenAsSpreadsheetsReadThem()
{
    QFETCH(QString, name);
    QFETCH(QString, cell);
    QFETCH(QString, supply);
    QFETCH(QString, supplyCell);

    // The fixture named Next gives the file a second row, so that a name whose end is missed would
    // swallow it or shift its cells.
    place(13, 300.5, 120.25, 1)->setName(name);
    place(0, 60, 40, 0)->setName("Next");
    supplyPort(1)->getPowerSupply()->setSupplyName(supply);
    const QByteArray bytes = exported();
    // The cells on both sides are part of the search: the supply and an empty IP address before
    // the name, the manufacturer and X after it. A name cell that is right but in the wrong column
    // is not found.
    QVERIFY2(QString::fromUtf8(bytes).contains(supplyCell + ",," + cell + ",Quorvel Zq,300.5,"), bytes);

    m_layer->clear();
    UndoManager::Instance()->clear();
    QStringList skipped;
    QVERIFY(import(bytes, nullptr, &skipped));
    QVERIFY2(skipped.isEmpty(), qPrintable(skipped.join('\n')));
    QCOMPARE(m_layer->fixtures().size(), 2);
    for (const Fixture* f : m_layer->fixtures()) {
        // The cells after the name are read in their own columns.
        QCOMPARE(f->name(), f->type() == 13 ? name : QString("Next"));
        // Finding the port by the supply name works only if the supply's cell was read back right
        // too, quotes and commas included.
        QCOMPARE(f->portUid(), supplyPort(f->type() == 13 ? 1 : 0)->uid());
    }
}

// --- import ---

void TestFixtureListCsv::importReadsALine_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QVariantMap>("expected");

    // What a row holding nothing but the model gives. "next" stands for the next free position,
    // taken at run time, and the address 0 is the first of output 1. Curve, width and height are
    // missing on purpose: the test then compares with a fresh fixture of the model.
    const QVariantMap defaults{{"type", 0},        {"name", "Rectangular Fixture"}, {"at", "next"},
                               {"nodeType", 0},    {"rotation", 0.0},               {"profile", 0},
                               {"ioMode", 0},      {"onBoard", 0},                  {"enabled", 0},
                               {"addresses", QVariant::fromValue(QList<int>{0})}};
    // A row of the table lists only what differs from the defaults; a key that is there already is
    // overwritten.
    auto with = [&defaults](const QVariantMap& changes) {
        QVariantMap m = defaults;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            m.insert(it.key(), it.value());
        return m;
    };
    const QString tube = "Tesmor Dynafil (2 Foot)"; // two nodes

    QTest::newRow("only Fixture: the model, its name, defaults") << "Fixture" << "Rectangular Fixture" << defaults;
    // A position needs both columns. X alone is ignored, and the fixture goes to the next free
    // place.
    QTest::newRow("X without Y: next free position") << "Fixture,X" << "Rectangular Fixture,500" << defaults;
    QTest::newRow("x is X, whatever the letter case")
        << "fixture,x,Y" << "Rectangular Fixture,500,600" << with({{"at", QPointF(500, 600)}});
    // Column names are matched without regard to letter case but not trimmed, so " X" is an
    // unknown column and Y is left without its partner.
    QTest::newRow("' X' is not X") << "Fixture, X,Y" << "Rectangular Fixture,500,600" << defaults;
    QTest::newRow("X and Y") << "Fixture,X,Y" << "Rectangular Fixture,500.5,600"
                             << with({{"at", QPointF(500.5, 600)}});
    QTest::newRow("node addresses in order")
        << "Fixture,NodeDMXAddresses" << tube + ",1:10;2:13;"
        << with({{"type", 12}, {"name", tube}, {"addresses", QVariant::fromValue(QList<int>{9, 12})}});
    // The addresses go to the nodes in the order of the entries; the number before the colon does
    // not sort them. So 2:13 standing first puts the first node at 12, counted from zero.
    QTest::newRow("node addresses as they stand")
        << "Fixture,NodeDMXAddresses" << tube + ",2:13;1:10;"
        << with({{"type", 12}, {"name", tube}, {"addresses", QVariant::fromValue(QList<int>{12, 9})}});
    // The entry is dropped without leaving a gap: 2:13 still goes to the second node.
    QTest::newRow("an entry without a colon is skipped")
        << "Fixture,NodeDMXAddresses" << tube + ",1:10;junk;2:13;"
        << with({{"type", 12}, {"name", tube}, {"addresses", QVariant::fromValue(QList<int>{9, 12})}});
    // A cell that is empty, or holds a blank as Width does here, counts as if its column were
    // missing. It is neither read as zero nor reported.
    QTest::newRow("empty cells are not given")
        << "Fixture,DMX Address,X,Y,Width,Rotation,HueLockEnabled,IO Mode,Curve"
        << "Rectangular Fixture,,,, ,,,," << defaults;
    QTest::newRow("DMX Address 101") << "Fixture,DMX Address" << "Rectangular Fixture,101"
                                     << with({{"addresses", QVariant::fromValue(QList<int>{100})}});
    QTest::newRow("HueLockEnabled 2 is on") << "Fixture,HueLockEnabled" << "Rectangular Fixture,2"
                                            << with({{"enabled", 1}});
    QTest::newRow("HueLockEnabled 0 is off") << "Fixture,HueLockEnabled" << "Rectangular Fixture,0" << defaults;
    // "model" in place of a number tells the test to expect what a fresh fixture of the model has.
    // The next two rows use a model that starts switched on, where -1 and 0 give different
    // results.
    QTest::newRow("HueLockEnabled -1 stays unset") << "Fixture,HueLockEnabled" << "Rectangular Fixture,-1"
                                                   << with({{"enabled", "model"}});
    QTest::newRow("HueLockEnabled -1 stays unset, matching model")
        << "Fixture,HueLockEnabled" << "Ambrel ZRT,-1"
        << with({{"type", 18}, {"name", "Ambrel ZRT"}, {"enabled", 1}});
    QTest::newRow("HueLockEnabled 0 is off, matching model")
        << "Fixture,HueLockEnabled" << "Ambrel ZRT,0" << with({{"type", 18}, {"name", "Ambrel ZRT"}});
    QTest::newRow("Rotation 45") << "Fixture,Rotation" << "Rectangular Fixture,45" << with({{"rotation", 45.0}});
    QTest::newRow("Rotation 22.5") << "Fixture,Rotation" << "Rectangular Fixture,22.5"
                                   << with({{"rotation", 22.5}});
    QTest::newRow("a quoted name keeps its commas")
        << "Fixture,Fixture Name" << "\"Rectangular Fixture\",\"Stage, left, upper\""
        << with({{"name", "Stage, left, upper"}});
    // Quotes that stand undoubled inside a quoted cell cannot be kept apart from its end, so they
    // are lost while the text around them stays.
    QTest::newRow("quotes inside a name are dropped")
        << "Fixture,Fixture Name" << "Rectangular Fixture,\"Bar \"A\" left\"" << with({{"name", "Bar A left"}});
    QTest::newRow("a quoted name to the end of the line")
        << "Fixture,Fixture Name" << "Rectangular Fixture,\"Stage, left" << with({{"name", "Stage, left"}});
    // Curves are written by name in the list and kept as numbers on the fixture: here 2 for the
    // curve and 1 for the one on board.
    QTest::newRow("curves by name")
        << "Fixture,Curve,Fixture Curve" << "Rectangular Fixture,\"Tungsten/Incandescent\",\"Normal (Zq Gamma)\""
        << with({{"curve", 2}, {"onBoard", 1}});
    // There is no NodeTypes column here, yet the node type changes to 4: the mode brings the type
    // its nodes need.
    QTest::newRow("IO mode by name, the node type following")
        << "Fixture,IO Mode" << "Rectangular Fixture,\"RGBW In/Out\"" << with({{"ioMode", 2}, {"nodeType", 4}});
    QTest::newRow("size") << "Fixture,Width,Height" << "Rectangular Fixture,120.5,33"
                          << with({{"width", 120.5}, {"height", 33.0}});
    // Columns are found by their names, so they may stand in any order, and Colour, which nothing
    // reads, does no harm.
    QTest::newRow("columns in any order, others ignored")
        << "Rotation,Colour,Fixture Name,Fixture" << "90,red,Spot,Rectangular Fixture"
        << with({{"rotation", 90.0}, {"name", "Spot"}});
}

void TestFixtureListCsv::importReadsALine()
{
    QFETCH(QString, header);
    QFETCH(QString, line);
    QFETCH(QVariantMap, expected);

    // Asked before the import, since the imported fixture takes this position and the next free
    // one is then elsewhere.
    double nextX = 0, nextY = 0;
    m_layer->getNextAvailPosition(nextX, nextY);
    QString error;
    QStringList skipped;
    QVERIFY(import((header + '\n' + line + '\n').toUtf8(), &error, &skipped));
    QVERIFY(error.isEmpty());
    QVERIFY2(skipped.isEmpty(), qPrintable(skipped.join('\n')));
    QCOMPARE(steps(), 1);
    Fixture* f = only();
    QVERIFY(f);
    // A fresh fixture of the same model, on no layer, to supply the values the row of the table
    // does not name.
    std::unique_ptr<Fixture> model(FixtureFactory::CreateFixture(nullptr, *m_layer, f->type(), -1));

    QCOMPARE(f->type(), expected.value("type").toInt());
    QCOMPARE(f->name(), expected.value("name").toString());
    const QVariant atValue = expected.value("at");
    // The type of the value decides: a string means the next free position, anything else is the
    // point itself.
    const QPointF at = atValue.typeId() == QMetaType::QString ? QPointF(nextX, nextY) : atValue.toPointF();
    QCOMPARE(QPointF(f->x(), f->y()), at);
    QCOMPARE(f->nodeType(), expected.value("nodeType").toInt());
    QCOMPARE(f->rotation(), expected.value("rotation").toDouble());
    QCOMPARE(f->huelockProfileIDInt(), expected.value("profile").toInt());
    QCOMPARE(f->ioMode(), expected.value("ioMode").toInt());
    QCOMPARE(f->onBoardCurveType(), expected.value("onBoard").toInt());
    QCOMPARE(f->curveType(), expected.value("curve", model->curveType()).toInt());
    const QVariant enabled = expected.value("enabled");
    QCOMPARE(f->huelockEnabled(), enabled.typeId() == QMetaType::QString ? model->huelockEnabled() : enabled.toInt());
    QCOMPARE(addresses(f), expected.value("addresses").value<QList<int>>());
    QCOMPARE(f->width(), expected.value("width", model->width()).toDouble());
    QCOMPARE(f->height(), expected.value("height", model->height()).toDouble());
    // No line of this table names a supply or a port, and each is expected on the first output.
    QCOMPARE(f->portUid(), supplyPort(0)->uid());
}

void TestFixtureListCsv::withoutPositionsFixturesGoOneBelowTheOther()
{
    // X without Y gives no position, so both rows ask for a free place, although both say 5. The
    // second has to see the first already standing there.
    QVERIFY(import("Fixture,X\nRectangular Fixture,5\nRectangular Fixture,5\n"));
    QCOMPARE(m_layer->fixtures().size(), 2);
    QList<Fixture*> fixtures = m_layer->fixtures().values();
    // The layer's own order says nothing about which was placed first, so the two are told apart
    // by their height on the map.
    std::sort(fixtures.begin(), fixtures.end(), [](Fixture* a, Fixture* b) { return a->y() < b->y(); });
    QCOMPARE(fixtures.at(0)->x(), 30.0);
    QVERIFY(fixtures.at(1)->y() >= fixtures.at(0)->y() + fixtures.at(0)->height());
    QCOMPARE(steps(), 1);
    // One undo takes back both fixtures, as they came in one step.
    UndoManager::Instance()->undo();
    QVERIFY(m_layer->fixtures().isEmpty());
}

void TestFixtureListCsv::headerAloneImportsNothing()
{
    QString error;
    // A list without rows is a valid one: the import succeeds, but it must not leave an empty step
    // for the user to undo.
    QVERIFY(import("Fixture,X,Y\n", &error));
    // The byte order mark is a literal of its own because the F of Fixture is also a hex digit and
    // would be taken into the escape before it.
    QVERIFY(import(QByteArray("\xef\xbb\xbf") + "Fixture\r\n", &error)); // a spreadsheet's BOM and line ends
    QVERIFY(m_layer->fixtures().isEmpty());
    QCOMPARE(steps(), 0);
}

// Lists written by earlier builds put names between quotes raw, and
// spreadsheets and hand-made lists leave cells bare: they read as they did.
void TestFixtureListCsv::listsOfOldReadAsBefore_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("names");

    // A line of an earlier build with the name left open for the test.
    auto old = [](const char* name) {
        return QByteArray(kHeader) + "\n,1,\"Tesmor Dynafil (4 Foot)\",Supply on Output 2,," + name
            + ",Quorvel Zq,300.5,120.25,2,1:1;2:4;3:7;4:10;,1:\"16-bit RGB\";2:\"16-bit RGB\";3:\"16-bit RGB\";"
              "4:\"16-bit RGB\";,\"Generic RGB\",0,\"RGB In/Out\",16,\"Tungsten/Incandescent\",\"Normal (Zq Gamma)\","
              "240,15,0,\n";
    };
    // The quotes here are not doubled, so they cannot be told from the cell's own and are dropped,
    // while the comma stays in the name.
    QTest::newRow("raw quotes and a comma") << old("\"Bar, left \"A\"\"") << QStringList{"Bar, left A"};
    QTest::newRow("inch mark") << old("\"Truss 12\" L\"") << QStringList{"Truss 12 L"};
    QTest::newRow("quoted whole") << old("\"\"Quoted\"\"") << QStringList{"Quoted"};
    QTest::newRow("bare name") << old("Spot 1") << QStringList{"Spot 1"};
    QTest::newRow("bare name with a quote") << old("Truss 12\" L") << QStringList{"Truss 12 L"};
    // What earlier builds wrote and could not read back.
    QTest::newRow("line feed in a name") << old("\"Front wash\n\"") << QStringList{"Front wash\n"};
    // Replaces the line ends of the whole list, not only that of the row.
    QTest::newRow("line ends of a spreadsheet") << old("\"Spot 1\"").replace("\n", "\r\n") << QStringList{"Spot 1"};
    // A spreadsheet that saves the list again quotes the node types' cell.
    QByteArray resaved = old("\"Wash \"\"A\"\", left\"");
    // The replacement looks for exactly the text that old() writes. If that text is changed, this
    // one has to change with it, or nothing is replaced and the row tests an ordinary old list.
    resaved.replace("1:\"16-bit RGB\";2:\"16-bit RGB\";3:\"16-bit RGB\";4:\"16-bit RGB\";",
                    "\"1:\"\"16-bit RGB\"\";2:\"\"16-bit RGB\"\";3:\"\"16-bit RGB\"\";4:\"\"16-bit RGB\"\";\"");
    QTest::newRow("saved again by a spreadsheet") << resaved << QStringList{"Wash \"A\", left"};
    // A quote never closed ends at its line; the next line is a row of its own.
    QTest::newRow("unclosed quote, then a quoted row")
        << QByteArray("Fixture,Fixture Name\nRectangular Fixture,\"Stage, left\nRectangular Fixture,\"Spot\"\n")
        << QStringList{"Spot", "Stage, left"};
    // The expected names stand in sorted order, Spot before Stage, because the test sorts what it
    // reads.
    QTest::newRow("unclosed quote, then a bare row")
        << QByteArray("Fixture,Fixture Name\nRectangular Fixture,\"Stage, left\nRectangular Fixture,Spot\n")
        << QStringList{"Spot", "Stage, left"};
}

void TestFixtureListCsv::listsOfOldReadAsBefore()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, names);

    QStringList skipped;
    QVERIFY(import(list, nullptr, &skipped));
    QVERIFY2(skipped.isEmpty(), qPrintable(skipped.join('\n')));
    QStringList read;
    for (const Fixture* f : m_layer->fixtures()) {
        read << f->name();
        // The cells after the name are read in their own columns.
        if (f->type() == 13) {
            QCOMPARE(QPointF(f->x(), f->y()), QPointF(300.5, 120.25));
            QCOMPARE(f->nodeType(), 1);
            QCOMPARE(f->curveType(), 2);
            QCOMPARE(f->portUid(), supplyPort(1)->uid());
        }
    }
    read.sort();
    QCOMPARE(read, names);
}

// A refusal concerns the whole list, unlike a bad row, which is left out while the others are
// imported.
void TestFixtureListCsv::refusedFilesChangeNothing_data()
{
    // The reason is a part of the message and is searched for, so the text around it may change
    // without breaking a row.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("blank lines") << QByteArray("\n\n") << "empty";
    // A list still refused says what its first line was read as.
    QTest::newRow("no Fixture column")
        << QByteArray("Fixture Name,X,Y\nSpot,1,2\n")
        << "has no \"Fixture\" column: its first line names \"Fixture Name\", \"X\", \"Y\".";
    QTest::newRow("names separated by bars")
        << QByteArray("Fixture|X|Y\nRectangular Fixture|1|2\n")
        << "its first line was read as one column, \"Fixture|X|Y\", with no comma, semicolon or tab between names.";
    // The header has to stand on the first line. It is not looked for further down, even though
    // the second line here would do.
    QTest::newRow("blank first line") << QByteArray(" \nFixture\nRectangular Fixture\n") << "its first line is blank";
    // The length is given because the bytes contain a zero, where a plain string would end. Ten
    // bytes take in the eight of the header line, the one after it and the zero itself.
    QTest::newRow("binary") << QByteArray("Fixture\n\x01\x00\x02\x03", 10) << "not text: it holds zero bytes";
    // Eight characters of two bytes each. Without a mark the list is not decoded on a guess; the
    // zero bytes give it away, and the message says how to save it instead.
    QTest::newRow("UTF-16 without its mark")
        << QByteArray("F\0i\0x\0t\0u\0r\0e\0\n\0", 16) << "Save it from the spreadsheet as CSV, or as Unicode text.";
    // Two bytes of mark, sixteen of header and one of the two bytes of R: nineteen, so the text
    // ends within a character.
    QTest::newRow("UTF-16 cut short") << QByteArray("\xff\xfe" "F\0i\0x\0t\0u\0r\0e\0\n\0R", 19)
                                      << "marked as UTF-16 or UTF-32 text";
    // Four bytes of mark, four for F and only two of the next four.
    QTest::newRow("UTF-32 cut short") << QByteArray("\0\0\xfe\xff\0\0\0F\0\0", 10)
                                      << "marked as UTF-16 or UTF-32 text";
}

void TestFixtureListCsv::refusedFilesChangeNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    // One fixture stands on the layer beforehand, so that a refusal that came after the layer had
    // been emptied would be noticed.
    Fixture* kept = place(0, 60, 40);
    QString error;
    QVERIFY(!import(bytes, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(m_layer->fixtures().size(), 1);
    // The same object and not merely an equal one: the fixture was not removed and made again.
    QCOMPARE(only(), kept);
    QCOMPARE(steps(), 0);
}

void TestFixtureListCsv::badValuesAreNotApplied_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reported"); // empty: the line is read

    // Eight columns. The lines that use this header fill all eight, with empty cells where needed,
    // except the one that is short on purpose.
    const QString all = "Fixture,Fixture Name,NodeDMXAddresses,NodeTypes,IO Mode,Width,Height,DMX Address";
    const QString tube = "Tesmor Dynafil (2 Foot)";
    // One address for two nodes is not applied to either of them, nor is the row refused: both
    // stay where the output put them.
    QTest::newRow("address list shorter than the nodes") << all << tube + ",Spot,1:10;,,,,," << QString();
    QTest::newRow("zero sizes keep the model's") << all << tube + ",Spot,,,,0,0," << QString();
    // The row is not filled up with empty cells. It is named with the number of cells found and
    // the number wanted.
    QTest::newRow("short line") << all << tube + ",Spot" << "Row 2: only 2 of 8 columns";
    QTest::newRow("unknown model") << all << "Bogus Lamp,Spot,,,,,," << "Row 2: Fixture \"Bogus Lamp\"";
    QTest::newRow("no model") << all << ",Spot,,,,,," << "Row 2: Fixture \"\"";
    // Addresses in the list run from 1 to 512, so 0 here and 513 below lie just outside at either
    // end. One bad entry is enough to leave out the row, and the whole cell is quoted in the
    // report.
    QTest::newRow("address 0") << all << tube + ",Spot,1:0;2:10;,,,,,"
                               << "Row 2: NodeDMXAddresses \"1:0;2:10;\"";
    QTest::newRow("address 513") << all << tube + ",Spot,1:10;2:513;,,,,,"
                                 << "Row 2: NodeDMXAddresses \"1:10;2:513;\"";
    QTest::newRow("address not a number") << all << tube + ",Spot,1:ten;2:13;,,,,,"
                                          << "Row 2: NodeDMXAddresses \"1:ten;2:13;\"";
    QTest::newRow("unknown node type") << all << tube + ",Spot,,1:\"9-bit RGB\";,,,,"
                                       << "Row 2: NodeTypes \"1:9-bit RGB;\"";
    QTest::newRow("unknown IO mode") << all << tube + ",Spot,,,\"RGBX In/Out\",,,"
                                     << "Row 2: IO Mode \"RGBX In/Out\"";
    // Both faults of the row stand in one message, so a user can mend them in one go. -1e9 shows
    // that the exponent form is read as a number and refused for its sign.
    QTest::newRow("negative size") << all << tube + ",Spot,,,,-40,-1e9,"
                                   << "Row 2: Width \"-40\", Height \"-1e9\"";
    // QString reads "nan" and "inf" as numbers without an error, so they need a test of their own
    // to be refused.
    QTest::newRow("size not a number") << all << tube + ",Spot,,,,nan,inf,"
                                       << "Row 2: Width \"nan\", Height \"inf\"";
    QTest::newRow("single address 0") << all << tube + ",Spot,,,,,,0" << "Row 2: DMX Address \"0\"";
    QTest::newRow("single address 600") << all << tube + ",Spot,,,,,,600" << "Row 2: DMX Address \"600\"";
    QTest::newRow("single address abc") << all << tube + ",Spot,,,,,,abc" << "Row 2: DMX Address \"abc\"";
    QTest::newRow("position not a number") << "Fixture,X,Y" << tube + ",12,north" << "Row 2: Y \"north\"";
    QTest::newRow("rotation not a number") << "Fixture,Rotation" << tube + ",quarter"
                                           << "Row 2: Rotation \"quarter\"";
    QTest::newRow("matching state not a number") << "Fixture,HueLockEnabled" << tube + ",yes"
                                                 << "Row 2: HueLockEnabled \"yes\"";
    QTest::newRow("unknown curve") << "Fixture,Curve,Fixture Curve" << tube + ",Steep,Steeper"
                                   << "Row 2: Curve \"Steep\", Fixture Curve \"Steeper\"";
    QTest::newRow("unknown matching profile") << "Fixture,HueLockProfile" << tube + ",\"Nobody's\""
                                              << "Row 2: HueLockProfile \"Nobody's\"";
    // What the model's nodes cannot take, or their port cannot hold, is
    // not made otherwise: the row is left out and says why.
    QTest::newRow("a node type too wide for the model")
        << "Fixture,NodeTypes" << "Velta Tile FX,1:\"16-bit RGB\";"
        << "Row 2: 144 nodes of the node type 16-bit RGB take more than the 512 addresses of a universe";
    // With 144 nodes sharing 512 addresses a node may take three at most: 3 * 144 is 432, while 4
    // * 144 is already 576. Five-colour modes and 16-bit types are both beyond that.
    QTest::newRow("an IO mode too wide for the model")
        << "Fixture,IO Mode" << "Velta Tile FX,\"RGBWW In/Out\""
        << "Row 2: 144 nodes in the IO mode RGBWW In/Out take more than the 512 addresses of a universe";
    // Node 2 starts at 508 and takes six addresses, which ends at 513, one too far. From 507 it
    // would still fit.
    QTest::newRow("a node past the end of its output")
        << "Fixture,Supply,PortName,NodeDMXAddresses,NodeTypes"
        << tube + ",Supply on Output 1,1,1:100;2:508;,1:\"16-bit RGB\";2:\"16-bit RGB\";"
        << "Row 2: node 2 at address 508 takes 6 addresses, past the last address of its output, 512";
}

void TestFixtureListCsv::badValuesAreNotApplied()
{
    QFETCH(QString, header);
    QFETCH(QString, line);
    QFETCH(QString, reported);

    QStringList skipped;
    // The import as a whole succeeds even when its one row is left out, so the result is expected
    // to be true for all rows of the table.
    QVERIFY(import((header + '\n' + line + '\n').toUtf8(), nullptr, &skipped));
    if (!reported.isEmpty()) {
        // Left out, named, and nothing made.
        QCOMPARE(skipped, QStringList{reported});
        QVERIFY(m_layer->fixtures().isEmpty());
        QCOMPARE(steps(), 0);
        return;
    }
    QVERIFY2(skipped.isEmpty(), qPrintable(skipped.join('\n')));
    QCOMPARE(steps(), 1);
    // What the model and the controller give a fresh fixture stays.
    Fixture* f = only();
    QVERIFY(f);
    // Made only for its default IO mode and sizes, which the row must have left as they were.
    std::unique_ptr<Fixture> model(FixtureFactory::CreateFixture(nullptr, *m_layer, f->type(), -1));
    QCOMPARE(f->type(), 12);
    // Where two nodes of three addresses each land on an empty output: the first at 0, the second
    // right after it at 3.
    QCOMPARE(addresses(f), (QList<int>{0, 3}));
    QCOMPARE(f->nodeType(), 0);
    QCOMPARE(f->ioMode(), model->ioMode());
    QCOMPARE(f->width(), model->width());
    QCOMPARE(f->height(), model->height());
}

void TestFixtureListCsv::badRowsAreNamedAndTheGoodOnesImportedInOneStep()
{
    Fixture* kept = place(0, 60, 40);
    // Good and bad rows alternate, so that a bad one which stopped the import, or shifted the rows
    // after it, would cost a good one.
    const QByteArray list = QByteArray(kHeader) + "\n"
        + ",1,\"Rectangular Fixture\",,,\"Good\n1\",,10,10,,,,,,,,,,,,,\n" // one row over two lines
        + ",1,\"Floodlight 9\",,,\"Bad model\",,10,60,,,,,,,,,,,,,\n"
        + "\n" // blank lines are no rows to report
        + ",1,\"Rectangular Fixture\",,,\"Bad place\",,ten,110,,,,,,,,,,,,,\n"
        + ",1,\"Rectangular Fixture\",,,\"Good 2\",,10,160,,,,,,,,,,,,,\n"
        + ",1,\"Rectangular Fixture\",,,\"Bad width\",,10,210,,,,,,,,,,-5,,,\n"
        + ",1,\"Rectangular Fixture\",,,\"Good 3\",,10,260,,,,,,,,,,,,,\n";
    QStringList skipped;
    QString error;
    QVERIFY(import(list, &error, &skipped));
    QVERIFY(error.isEmpty());
    // Rows are numbered as a spreadsheet shows them. The name with a line feed makes one row of
    // two lines, so the bad model is row 3; the blank line is not reported but still counts as row
    // 4, so the bad X is row 5.
    QCOMPARE(skipped, (QStringList{"Row 3: Fixture \"Floodlight 9\"", "Row 5: X \"ten\"", "Row 7: Width \"-5\""}));
    QStringList names;
    for (const Fixture* f : m_layer->fixtures())
        names << f->name();
    names.sort();
    // Sorted by character code: the line feed in the first name comes before the blank in the
    // others.
    QCOMPARE(names, (QStringList{"Good\n1", "Good 2", "Good 3", kept->name()}));
    // One step for the three, taken back at once.
    QCOMPARE(steps(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QString("Import Fixtures"));
    UndoManager::Instance()->undo();
    QCOMPARE(m_layer->fixtures().size(), 1);
    QCOMPARE(only(), kept);
    // Redo brings back the three fixtures beside the one that stood there, which makes four again.
    UndoManager::Instance()->redo();
    QCOMPARE(m_layer->fixtures().size(), 4);
}

void TestFixtureListCsv::portsComeBackOnAThreeOutputTree()
{
    // Three outputs, the first without a supply: the second output's port is
    // the first supply port, the third's the second.
    Controller* own = ControllerModel::Instance()->fakeController();
    while (own->portList().size() < 3)
        ControllerModel::Instance()->addPortToFakeController();
    // Takes the supplies off the first output. From here on the number of an output and the number
    // of its supply port are no longer the same.
    own->portList().at(0)->clear();
    QCOMPARE(Fixture::projectSupplyPorts().size(), 2);
    const QString second = own->portList().at(1)->supplyList().first()->portList().first()->uid();
    const QString third = own->portList().at(2)->supplyList().first()->portList().first()->uid();

    // Does what place() does for an output, but with the fixture already made, so that its name
    // and position can be set beforehand.
    auto patch = [&](Fixture* f, int output) {
        ControllerPort* port = own->portList().at(output);
        own->setLastModifiedControllerPort(port);
        port->supplyList().first()->setLastModifiedPort(port->supplyList().first()->portList().first());
        ControllerModel::Instance()->insertFixture(f);
    };
    QMap<QString, QString> portOf;
    for (int i = 0; i < 6; ++i) {
        Fixture* f = FixtureFactory::CreateFixture(m_layer, *m_layer, 13, -1);
        f->setName(QStringLiteral("F%1").arg(i));
        f->setLocation(50 * i, 40);
        // By the remainder of i: F0 and F3 go to the third output, F1 and F4 to the second, F2 and
        // F5 stay unpatched.
        if (i % 3 != 2)
            patch(f, i % 3 == 0 ? 2 : 1);
        m_layer->addFixture(f);
        portOf.insert(f->name(), f->portUid());
    }
    // Makes sure that the fixtures were patched as meant. Otherwise the comparison after the
    // import could hold with all of them on one port.
    QCOMPARE(portOf.value("F0"), third);
    QCOMPARE(portOf.value("F1"), second);
    QVERIFY(portOf.value("F2").isEmpty());

    const QByteArray bytes = exported();
    m_layer->clear();
    UndoManager::Instance()->clear();
    QStringList skipped;
    QVERIFY(import(bytes, nullptr, &skipped));
    QVERIFY2(skipped.isEmpty(), qPrintable(skipped.join('\n')));
    QCOMPARE(m_layer->fixtures().size(), 6);
    for (const Fixture* f : m_layer->fixtures())
        QCOMPARE(f->portUid(), portOf.value(f->name()));
    // And out again the same.
    QCOMPARE(sortedLines(exported()), sortedLines(bytes));
}

void TestFixtureListCsv::portNumbersPastTheSupplyPortsReadAsOutputs()
{
    // A list of old may name output 2 on a tree whose outputs do not all
    // have a supply: the number past the supply ports is still an output.
    Controller* own = ControllerModel::Instance()->fakeController();
    while (own->portList().size() < 3)
        ControllerModel::Instance()->addPortToFakeController();
    // Takes the supplies off the middle output, which leaves two supply ports on three outputs.
    own->portList().at(1)->clear();
    QCOMPARE(Fixture::projectSupplyPorts().size(), 2);
    // Port 3 is past the two supply ports and so is read as the third output, whose supply the row
    // also names.
    QVERIFY(import("Fixture,Supply,PortName\nRectangular Fixture,Supply on Output 3,3\n"));
    QCOMPARE(only()->portUid(), own->portList().at(2)->supplyList().first()->portList().first()->uid());
}

namespace {

// The port's nodes and their addresses, in the port's order.
QList<QPair<QString, int>> portNodes(const PowerSupplyPort* port)
{
    QList<QPair<QString, int>> nodes;
    // Names go with the addresses, so two fixtures that changed places would be noticed, and so
    // would a node that is on the port twice.
    for (const Node* n : port->listNodes())
        nodes.append({n->fixture()->name(), n->address()});
    return nodes;
}

// Answers false on its given call.
struct CancellingProgress : FixtureLayer::ImportProgress
{
    // Counted from one. The default of -1 is not reached by the count, so such a progress lets the
    // import run to its end and only watches.
    int cancelAt = -1;
    int calls = 0;
    // Starts below zero, so that a first report of 0 already counts as a step forward.
    qint64 lastDone = -1;
    bool forward = true;
    bool advance(qint64 done, qint64 total) override
    {
        // Once false it stays false: each report must be further on than the one before, and none
        // may pass the total.
        forward = forward && done > lastDone && done <= total;
        lastDone = done;
        return ++calls != cancelAt;
    }
};

} // namespace

// The hints point at output 2, so a row put "where the previous went" would
// land there; output 1 is full (24 addresses, eight fixtures).
void TestFixtureListCsv::rowsPatchOnlyWhereTheySay_data()
{
    QTest::addColumn<QString>("supply");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("address");
    // Counted from zero, while the supply and port columns carry the numbers of the list, counted
    // from one.
    QTest::addColumn<int>("output"); // -1: unpatched
    // How many rows the notes must count as naming an output or supply that is not there, and
    // below, as finding no free addresses.
    QTest::addColumn<int>("notInProject");
    QTest::addColumn<int>("noRoom");

    // Output 1 is full, but the row gives its address, so it is patched there on top of what uses
    // that address already.
    QTest::newRow("its port") << "Supply on Output 1" << "1" << "4" << 0 << 0 << 0;
    QTest::newRow("an output the project lacks") << "Supply on Output 7" << "7" << "4" << -1 << 1 << 0;
    QTest::newRow("a port number past them all") << "Supply on Output 5" << "5" << "" << -1 << 1 << 0;
    QTest::newRow("a port that is no number") << "Supply on Output 1" << "first" << "4" << -1 << 1 << 0;
    // Port 0 names no port. The supply exists, yet the row is not patched by the supply alone when
    // its port cell says something else.
    QTest::newRow("port 0 with a supply") << "Supply on Output 2" << "0" << "4" << -1 << 1 << 0;
    QTest::newRow("a supply the project lacks") << "Supply on Output 7" << "" << "4" << -1 << 1 << 0;
    QTest::newRow("a supply of the project") << "Supply on Output 1" << "" << "4" << 0 << 0 << 0;
    // The fixture stays unpatched, but it is not counted as missing from the project.
    QTest::newRow("a port without a supply: not associated") << "" << "2" << "4" << -1 << 0 << 0;
    // The same full output as in the first row, but with no address given a free run is needed,
    // and there is none.
    QTest::newRow("a full port, no address") << "Supply on Output 1" << "1" << "" << -1 << 0 << 1;
    // The one row that leaves the choice open and so follows the hints to the second output.
    QTest::newRow("neither: where the controller places it") << "" << "" << "" << 1 << 0 << 0;
}

void TestFixtureListCsv::rowsPatchOnlyWhereTheySay()
{
    QFETCH(QString, supply);
    QFETCH(QString, port);
    QFETCH(QString, address);
    QFETCH(int, output);
    QFETCH(int, notInProject);
    QFETCH(int, noRoom);

    // Cut down to 24 addresses, which eight fixtures of three fill exactly. The map of free
    // addresses is worked out again after that, or it would still be that of the larger size.
    supplyPort(0)->setMaxBufferSize(24);
    supplyPort(0)->updateAddressBitmap();
    for (int i = 0; i < 8; ++i)
        place(0, 40 * i, 40, 0);
    // Placed last, because place() leaves the controller's hints pointing at the output it used,
    // here the second.
    place(0, 40, 100, 1);
    // Copied as names and addresses, not as pointers, so it can be compared again after undo and
    // redo.
    const QList<QPair<QString, int>> before[2] = {portNodes(supplyPort(0)), portNodes(supplyPort(1))};

    FixtureLayer::ImportNotes notes;
    QVERIFY(import(QStringLiteral("Fixture,Fixture Name,Supply,PortName,DMX Address\n"
                                  "Rectangular Fixture,Row,%1,%2,%3\n")
                       .arg(supply, port, address)
                       .toUtf8(),
                   nullptr, nullptr, &notes));
    QCOMPARE(notes.imported, 1);
    QCOMPARE(notes.notInProject, notInProject);
    QCOMPARE(notes.noRoom, noRoom);
    Fixture* f = nullptr;
    for (Fixture* candidate : m_layer->fixtures()) {
        if (candidate->name() == "Row")
            f = candidate;
    }
    QVERIFY(f);
    const QList<int> at = addresses(f);
    // A given address has to hold whether or not the fixture was patched; the list counts from
    // one, the node from zero.
    if (!address.isEmpty())
        QCOMPARE(at, QList<int>{address.toInt() - 1});

    // Nothing on a port but what was there and the row where it says; the
    // same after undo and redo.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(f->portUid(), output < 0 ? QString() : supplyPort(output)->uid());
        for (int o = 0; o < 2; ++o) {
            QList<QPair<QString, int>> expected = before[o];
            // The row's node is expected after those that were there, since it joined the port
            // last.
            if (o == output)
                expected.append({"Row", at.first()});
            QCOMPARE(portNodes(supplyPort(o)), expected);
        }
        QCOMPARE(addresses(f), at);
        // The loop ends in a redo, so its second round runs the same checks on the state that undo
        // and redo made.
        UndoManager::Instance()->undo();
        QCOMPARE(portNodes(supplyPort(0)), before[0]);
        QCOMPARE(portNodes(supplyPort(1)), before[1]);
        UndoManager::Instance()->redo();
    }
}

// A list exported from a project of six outputs, each output's fixture at the
// same addresses, imported into a project of six and into one of two.
void TestFixtureListCsv::listOfALargerProject_data()
{
    QTest::addColumn<int>("outputs");
    QTest::newRow("every output there") << 6;
    QTest::newRow("four outputs missing") << 2;
}

void TestFixtureListCsv::listOfALargerProject()
{
    QFETCH(int, outputs);

    // Adds outputs until there are enough and takes none away, so asking for two on a fresh tree
    // changes nothing.
    auto grow = [](int count) {
        while (ControllerModel::Instance()->fakeController()->portList().size() < count)
            ControllerModel::Instance()->addPortToFakeController();
    };
    grow(6);
    QList<int> kept;
    for (int o = 0; o < 6; ++o) {
        Fixture* f = place(13, 50 * o, 40, o); // four nodes
        f->setName(QStringLiteral("On %1").arg(o + 1));
        // Each fixture is alone on its output and gets the same addresses, so the last list kept
        // stands for all six.
        kept = addresses(f);
    }
    const QByteArray list = exported();
    m_layer->clear();
    // Brings the tree back to what a test starts with; the outputs that the smaller project lacks
    // are then really gone.
    ControllerModel::Instance()->clear(true);
    grow(outputs);
    UndoManager::Instance()->clear();

    FixtureLayer::ImportNotes notes;
    QVERIFY(import(list, nullptr, nullptr, &notes));
    QCOMPARE(notes.imported, 6);
    // With two outputs left, the rows for outputs 3 to 6 are the four that find no place.
    QCOMPARE(notes.notInProject, 6 - outputs);
    for (const Fixture* f : m_layer->fixtures()) {
        // "On 5" gives 5 from its fourth character on, and so output 4 counted from zero.
        const int o = f->name().mid(3).toInt() - 1;
        // Holds for the unpatched ones too: they keep the addresses of the list although their
        // output is missing.
        QCOMPARE(addresses(f), kept);
        QCOMPARE(f->portUid(), o < outputs ? supplyPort(o)->uid() : QString());
    }
    for (int o = 0; o < outputs; ++o) {
        QCOMPARE(supplyPort(o)->listFixtures().size(), 1);
        // Had the homeless rows been put on an output that exists, they would overlap here, since
        // all six use the same addresses.
        QVERIFY(supplyPort(o)->conflictingNodes().isEmpty());
    }
}

// A new node starts at a random address; a row's node type is checked
// against where the row puts the nodes (or, left unpatched, the first
// address), not there.
void TestFixtureListCsv::nodeTypeFitsWhereTheRowPutsTheNodes_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("output");
    QTest::addColumn<QList<int>>("at");
    const QString types = "1:\"16-bit RGB\";2:\"16-bit RGB\";3:\"16-bit RGB\";4:\"16-bit RGB\";";
    // A 16-bit RGB node takes six addresses, so the four start at 0, 6, 12 and 18 and end at 23.
    QTest::newRow("on its port") << "Supply on Output 2,2,1:1;2:7;3:13;4:19;," + types << 1 << QList<int>{0, 6, 12, 18};
    QTest::newRow("on an output the project lacks")
        << "Supply on Output 7,7,1:101;2:107;3:113;4:119;," + types << -1 << QList<int>{100, 106, 112, 118};
    // With neither an output nor addresses to go by, the nodes are laid one after the other from
    // the first address.
    QTest::newRow("on an output the project lacks, no addresses")
        << "Supply on Output 7,7,," + types << -1 << QList<int>{0, 6, 12, 18};
}

void TestFixtureListCsv::nodeTypeFitsWhereTheRowPutsTheNodes()
{
    QFETCH(QString, row);
    QFETCH(int, output);
    QFETCH(QList<int>, at);

    // A seed whose first new node lands where four 16-bit nodes would not fit.
    quint64 seed = 0;
    for (;; ++seed) {
        // Four nodes of six addresses need 24 and fit from 488 at the latest, so a draw of 500 or
        // more is past the place where they could start.
        ZqCommonUtils::Random::global().seed(seed);
        const std::unique_ptr<Fixture> probe(FixtureFactory::CreateFixture(nullptr, *m_layer, 13, -1));
        if (probe->nodeAddress(0) >= 500)
            break;
    }
    // Seeded again because making the probe used up the first numbers. The fixture the import
    // makes then draws what the probe drew.
    ZqCommonUtils::Random::global().seed(seed);
    QVERIFY(import(("Fixture,Supply,PortName,NodeDMXAddresses,NodeTypes\nTesmor Dynafil (4 Foot)," + row + "\n")
                       .toUtf8()));
    const Fixture* f = only();
    QVERIFY(f);
    QCOMPARE(f->nodeType(), 1);
    QCOMPARE(addresses(f), at);
    QCOMPARE(f->portUid(), output < 0 ? QString() : supplyPort(output)->uid());
}

// Every model with every colour-matching profile it takes, in every IO mode
// that profile offers: the mode comes back, also where two modes share a name.
void TestFixtureListCsv::everyIOModeComesBack()
{
    QMap<QString, int> modes;
    int shared = 0;
    for (int model = 0; model < FixtureFactory::ModelCount; ++model) {
        for (const ColorUtils::HuelockProfileID profile : FixtureFactory::availableHuelockProfileIDs(model)) {
            for (const ColorUtils::IOModeID mode : ColorUtils::ioModesForHuelockProfileID(profile)) {
                Fixture* f = place(model, 0, 0, -1);
                f->setHuelockProfileID(profile);
                // A mode may be refused, or accepted and turned into another. Either way the
                // fixture is taken off again, so that the list holds only modes that were really
                // set.
                if (!f->setIOModeID(mode) || f->ioMode() != mode) {
                    m_layer->removeFixture(f);
                    continue; // the model's nodes cannot take the mode
                }
                f->setName(QStringLiteral("%1/%2/%3").arg(model).arg(int(profile)).arg(int(mode)));
                modes.insert(f->name(), mode);
                // Counts the fixtures in modes 12 and 13. The check after the loops needs at least
                // one of them, so that the test does not pass without having met that case.
                shared += mode == ColorUtils::IOModeID(12) || mode == ColorUtils::IOModeID(13) ? 1 : 0;
            }
        }
    }
    QVERIFY(shared > 0);
    const QByteArray list = exported();
    m_layer->clear();
    UndoManager::Instance()->clear();
    FixtureLayer::ImportNotes notes;
    QVERIFY(import(list, nullptr, nullptr, &notes));
    QCOMPARE(notes.skippedRows, 0);
    QCOMPARE(notes.imported, int(modes.size()));
    // Collected first and reported together, so one run shows all the modes that fail and not just
    // the first.
    QStringList changed;
    for (const Fixture* f : m_layer->fixtures()) {
        if (f->ioMode() != modes.value(f->name()))
            changed << QStringLiteral("%1 came back in %2").arg(f->name()).arg(int(f->ioMode()));
    }
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join('\n')));
}

// What the exporter writes for a fixture comes back as it was, wherever its
// nodes are: every model in every profile, IO mode and bit depth it takes,
// unpatched with the addresses its nodes were made with (the end of the
// universe, or anywhere), or patched with its nodes spread to the end of
// its output.
void TestFixtureListCsv::nodeTypesAndIOModesComeBackFromAnyAddresses_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("unpatched, at the end of the universe") << "end";
    QTest::newRow("unpatched, scattered") << "scattered";
    QTest::newRow("patched, spread to the end of the output") << "patched";
}

void TestFixtureListCsv::nodeTypesAndIOModesComeBackFromAnyAddresses()
{
    QFETCH(QString, layout);

    struct Kept
    {
        int nodeType;
        int ioMode;
        QList<int> addresses;
        QString port;
    };
    QMap<QString, Kept> kept;
    QSet<int> nodeTypes;
    // Counts the fixtures kept. It also varies their addresses and sends them to the two outputs
    // in turn.
    int n = 0;
    for (int model = 0; model < FixtureFactory::ModelCount; ++model) {
        for (const ColorUtils::HuelockProfileID profile : FixtureFactory::availableHuelockProfileIDs(model)) {
            for (const ColorUtils::IOModeID mode : ColorUtils::ioModesForHuelockProfileID(profile)) {
                // The bytes a colour channel takes: 8-bit types have one, 16-bit types two.
                for (const int bytes : {1, 2}) {
                    Fixture* f = place(model, 0, 0, -1);
                    // Moved to the start of the universe first, since at the address a fixture is
                    // drawn at a wide mode may not fit and would be refused for the wrong reason.
                    f->setAllNodeAddresses(0);
                    f->setHuelockProfileID(profile);
                    const int type = NodeProfileFactory::profileForIOModeIDAndByteCount(mode, bytes);
                    // The mode is asked for once more after the node type has been set, as a type
                    // may not go with it. What does not end in the mode wanted is not part of the
                    // test.
                    if (!f->setIOModeID(mode) || !f->setNodeType(type) || f->ioMode() != mode) {
                        m_layer->removeFixture(f); // the model's nodes cannot take it
                        continue;
                    }
                    ++n;
                    for (int i = 0; i < f->nodeCount(); ++i) {
                        // In node order, so that each dependent ends where it is put.
                        const int spread = (i * 211 + model * 37 + n) % 512;
                        // "end" uses only 509 to 511, where a node of more than three addresses
                        // cannot fit. "patched" keeps each node on its output: three bytes and a
                        // spread of 45 give 512 - 3 - 5, or 504, and a spread of 40 gives 509,
                        // which ends on the last address.
                        const int at = layout == "end" ? 509 + (i + n) % 3
                            : layout == "scattered"    ? spread
                                                       : 512 - f->nodeBytes(i) - spread % 40;
                        f->setNodeAddress(i, at);
                    }
                    // Patched by uid after the addresses are set, with odd and even fixtures on
                    // different outputs.
                    if (layout == "patched")
                        f->setPortUid(supplyPort(n % 2)->uid());
                    f->setName(QStringLiteral("%1/%2/%3/%4").arg(model).arg(int(profile)).arg(int(mode)).arg(bytes));
                    kept.insert(f->name(), {f->nodeType(), f->ioMode(), addresses(f), f->portUid()});
                    nodeTypes.insert(f->nodeType());
                }
            }
        }
    }
    // Each node type the factory knows must occur among the fixtures, so a new type that no model
    // reaches makes itself known here.
    QCOMPARE(nodeTypes.size(), NodeProfileFactory::TypeCount);
    const QByteArray list = exported();
    m_layer->clear();
    UndoManager::Instance()->clear();
    FixtureLayer::ImportNotes notes;
    QVERIFY(import(list, nullptr, nullptr, &notes));
    QVERIFY2(notes.skipped.isEmpty(), qPrintable(notes.skipped.mid(0, 5).join('\n')));
    QCOMPARE(notes.imported, int(kept.size()));
    QStringList changed;
    for (const Fixture* f : m_layer->fixtures()) {
        const Kept was = kept.value(f->name());
        // Type and mode are looked at first, and a fixture is listed once, under the first thing
        // found to differ.
        if (f->nodeType() != was.nodeType || f->ioMode() != was.ioMode)
            changed << QStringLiteral("%1 (nodes at %2) came back with node type %3, IO mode %4")
                           .arg(f->name(), QString::number(was.addresses.first() + 1))
                           .arg(f->nodeType())
                           .arg(f->ioMode());
        else if (addresses(f) != was.addresses || f->portUid() != was.port)
            changed << QStringLiteral("%1 came back at other addresses or on another port").arg(f->name());
    }
    QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("%1 of %2 changed:\n").arg(changed.size()).arg(kept.size())
                                           + changed.mid(0, 10).join('\n')));
}

// A new fixture's nodes are first drawn at random addresses, where a wide
// mode may not fit: a row's node types and IO mode come out the same
// wherever that was, and the export of what they made comes back as it is.
// A type the row's mode has no nodes of is named, not made another.
void TestFixtureListCsv::sameRowGivesTheSameFixtureWhereverItsNodesWereDrawn_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("nodeType"); // -1: the row is left out
    QTest::addColumn<int>("ioMode");
    QTest::addColumn<QString>("reported");

    // The first two cells of a row: the model and its profile.
    const QString torvan = "TorvanElite 300,\"TorvanElite RGBA\"";
    // One entry for each of the model's three nodes, all of the same type.
    auto types = [](const QString& name) {
        return QStringLiteral("1:\"%1\";2:\"%1\";3:\"%1\";").arg(name);
    };
    // With neither a mode nor a profile in the row the mode stays 0, and the nodes still take the
    // type the list gives.
    QTest::newRow("RGBA node types, no IO Mode column: RGBA nodes in RGB In/Out")
        << "Fixture,NodeTypes" << "TorvanElite 300," + types("8-bit RGBA") << 10 << 0 << QString();
    QTest::newRow("16-bit RGBA node types, no IO Mode column")
        << "Fixture,NodeTypes" << "TorvanElite 300," + types("16-bit RGBA") << 11 << 0 << QString();
    QTest::newRow("RGBA node types in RGB In/Out")
        << "Fixture,HueLockProfile,IO Mode,NodeTypes" << torvan + ",\"RGB In/Out\"," + types("8-bit RGBA") << 10
        << 0 << QString();
    QTest::newRow("RGBA node types in RGBA In/Out")
        << "Fixture,HueLockProfile,IO Mode,NodeTypes" << torvan + ",\"RGBA In/Out\"," + types("8-bit RGBA") << 10
        << 1 << QString();
    QTest::newRow("RGB node types in RGB In / RGBA Out")
        << "Fixture,HueLockProfile,IO Mode,NodeTypes" << torvan + ",\"RGB In / RGBA Out\"," + types("8-bit RGB")
        << 0 << 5 << QString();
    // The other way about: the mode is given, and the nodes take type 10 from it.
    QTest::newRow("no node types in RGBA In/Out: the mode's own")
        << "Fixture,HueLockProfile,IO Mode" << torvan + ",\"RGBA In/Out\"" << 10 << 1 << QString();
    // A named profile brings its own mode, here 1. That is why the result differs from the first
    // row, which names no profile.
    QTest::newRow("an empty IO Mode cell: the profile's own mode")
        << "Fixture,HueLockProfile,IO Mode,NodeTypes" << torvan + ",," + types("8-bit RGBA") << 10 << 1 << QString();
    // The two cells contradict each other. Neither is given precedence: the row is left out, and
    // the message names the types that would do.
    QTest::newRow("RGB node types in RGBA In/Out are named")
        << "Fixture,HueLockProfile,IO Mode,NodeTypes" << torvan + ",\"RGBA In/Out\"," + types("8-bit RGB") << -1
        << 0 << "Row 2: the IO mode RGBA In/Out takes nodes of the node type 8-bit RGBA or 16-bit RGBA, not 8-bit RGB";
}

void TestFixtureListCsv::sameRowGivesTheSameFixtureWhereverItsNodesWereDrawn()
{
    QFETCH(QString, header);
    QFETCH(QString, line);
    QFETCH(int, nodeType);
    QFETCH(int, ioMode);
    QFETCH(QString, reported);

    // Seeds whose first address lands at each of the universe's last 30, where
    // twelve bytes a node still fit from some and no longer from others.
    static const QList<quint64> seeds = [] {
        // Worked out on first use and kept for all rows of the table. Zero marks a place with no
        // seed yet, which is why the search starts at seed 1.
        QList<quint64> found(30, 0);
        int left = int(found.size());
        // The limit ends the search even if a place is never hit; the check after it then fails
        // rather than letting the test run with seeds missing.
        for (quint64 seed = 1; left > 0 && seed < 1000000; ++seed) {
            ZqCommonUtils::Random probe(seed);
            // Turns the addresses 482 to 511 into places 0 to 29 and all lower ones into negative
            // numbers. A node of twelve bytes fits from 500 at the latest, so the places lie on
            // both sides of that limit. This relies on a new fixture drawing its first address
            // with the same call.
            const int at = int(probe.bounded(512)) - (512 - int(found.size()));
            if (at >= 0 && found.at(at) == 0) {
                found[at] = seed;
                --left;
            }
        }
        return found;
    }();
    QVERIFY(!seeds.contains(0));

    // Looks at the fixture's own node type and mode and at the profile of each node, since the
    // nodes could differ from what the fixture reports.
    auto sameEverywhere = [&](const QString& when) {
        QStringList changed;
        for (const Fixture* f : m_layer->fixtures()) {
            QList<int> types;
            for (int i = 0; i < f->nodeCount(); ++i)
                types << f->node(i)->profile()->type();
            if (f->nodeType() != nodeType || f->ioMode() != ioMode || types != QList<int>(3, nodeType))
                changed << QStringLiteral("%1: node type %2, IO mode %3, nodes %4")
                               .arg(f->name())
                               .arg(f->nodeType())
                               .arg(f->ioMode())
                               .arg(QString::number(types.first()));
        }
        QVERIFY2(changed.isEmpty(), qPrintable(when + ":\n" + changed.join('\n')));
    };

    // The name is left as %1 and filled with the number of the seed, so a failure tells which
    // place it came from.
    const QByteArray list = (header + ",Fixture Name\n" + line + ",%1\n").toUtf8();
    for (int i = 0; i < seeds.size(); ++i) {
        // Seeded before each import, so that this import's fixture is drawn at the place meant for
        // it.
        ZqCommonUtils::Random::global().seed(seeds.at(i));
        QStringList skipped;
        QVERIFY(import(QString::fromUtf8(list).arg(i).toUtf8(), nullptr, &skipped));
        QCOMPARE(skipped, reported.isEmpty() ? QStringList() : QStringList{reported});
    }
    // A contradiction has to be refused from every place, and without a trace on the layer or the
    // undo stack.
    if (nodeType < 0) {
        QVERIFY(m_layer->fixtures().isEmpty());
        QCOMPARE(steps(), 0);
        return;
    }
    QCOMPARE(m_layer->fixtures().size(), seeds.size());
    sameEverywhere("imported");

    // The export's header and its first row, imported from every place again.
    const QList<QByteArray> exportedLines = exported().split('\n');
    // Any of the rows would do, as they were just found to be alike. Cutting at line feeds is
    // right because the names are plain numbers.
    const QByteArray exportedRow = exportedLines.at(0) + '\n' + exportedLines.at(1) + '\n';
    m_layer->clear();
    UndoManager::Instance()->clear();
    for (int i = 0; i < seeds.size(); ++i) {
        ZqCommonUtils::Random::global().seed(seeds.at(i));
        FixtureLayer::ImportNotes notes;
        QVERIFY(import(exportedRow, nullptr, nullptr, &notes));
        QVERIFY2(notes.skipped.isEmpty(), qPrintable(notes.skipped.join('\n')));
    }
    // All the fixtures now bear the same name, so they are counted and not looked up by it.
    QCOMPARE(m_layer->fixtures().size(), seeds.size());
    sameEverywhere("imported again from the export");
}

// The exporter's list as a spreadsheet saves it again, in the forms and
// encodings spreadsheets save in other locales and as "Unicode text".
void TestFixtureListCsv::listsAsSpreadsheetsSaveThem_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("every text cell quoted, the header too") << "quoted";
    QTest::newRow("carriage returns as line ends") << "cr";
    QTest::newRow("carriage returns and line feeds") << "crlf";
    QTest::newRow("Latin-1 and Windows-1252") << "1252";
    QTest::newRow("byte order mark") << "bom";
    QTest::newRow("Unicode text: UTF-16 LE with its mark, tabs") << "utf16le tabs";
    QTest::newRow("UTF-16 LE with its mark, commas") << "utf16le";
    QTest::newRow("UTF-16 BE with its mark") << "utf16be";
    QTest::newRow("UTF-32 LE with its mark") << "utf32le";
    QTest::newRow("UTF-32 BE with its mark") << "utf32be";
    QTest::newRow("semicolons and decimal commas") << "semicolons";
    QTest::newRow("tabs") << "tabs";
    QTest::newRow("upper-case header") << "upper";
    QTest::newRow("lower-case header") << "lower";
}

void TestFixtureListCsv::listsAsSpreadsheetsSaveThem()
{
    QFETCH(QString, form);

    // The positions have fractions, so that the form with decimal commas has something to change.
    Fixture* first = place(0, 60.5, 40.25, 0);
    first->setName(QStringLiteral("Café é"));
    first->setNodeType(1); // 16-bit
    Fixture* second = place(45, 300.25, 120.5, 1);
    // The euro sign is in Windows-1252 but not in Latin-1, so it tells the two encodings apart
    // where the accented letters above do not.
    second->setName(QStringLiteral("Gel € 2"));
    // A mode other than the model's own, with a node type of its own.
    const QList<ColorUtils::IOModeID> modes = ColorUtils::ioModesForHuelockProfileID(second->huelockProfileID());
    QVERIFY(modes.size() > 1);
    // Takes the last mode, or the first if the fixture is in the last one already, so that the
    // mode set is not the one the model starts with.
    QVERIFY(second->setIOModeID(modes.last() == second->ioMode() ? modes.first() : modes.last()));
    // One name with a comma, a semicolon and quotes, so that it needs care whichever of those
    // separates the cells.
    place(18, 600, 300, -1)->setName(QStringLiteral("Spot, left; \"A\""));
    struct Kept
    {
        QString port;
        QList<int> addresses;
        int ioMode;
        int nodeType;
        QPointF at;
    };
    QMap<QString, Kept> before;
    for (const Fixture* f : m_layer->fixtures())
        before.insert(f->name(), {f->portUid(), addresses(f), f->ioMode(), f->nodeType(), QPointF(f->x(), f->y())});

    const QString text = QString::fromUtf8(exported());
    const QList<QStringList> cells = spreadsheetCells(text);
    // The header and three rows. A wrong cut here would make the forms below test something else.
    QCOMPARE(cells.size(), 4);
    QByteArray bytes;
    if (form == "quoted") {
        bytes = spreadsheetText(cells, ',', true, false, "\n").toUtf8();
    } else if (form == "cr" || form == "crlf") {
        bytes = QString(text).replace('\n', form == "cr" ? "\r" : "\r\n").toUtf8();
    } else if (form == "1252") {
        // Puts one byte where UTF-8 has two or three. The result is no longer valid UTF-8, which
        // is what tells the reader to take it for the older encoding.
        bytes = text.toUtf8().replace("\xc3\xa9", "\xe9").replace("\xe2\x82\xac", "\x80");
    } else if (form == "bom") {
        bytes = "\xef\xbb\xbf" + text.toUtf8();
    } else if (form == "utf16le tabs") {
        bytes = encoded(spreadsheetText(cells, '\t', false, false, "\r\n"), QStringConverter::Utf16LE);
    } else if (form == "utf16le") {
        bytes = encoded(text, QStringConverter::Utf16LE);
    } else if (form == "utf16be") {
        bytes = encoded(text, QStringConverter::Utf16BE);
    } else if (form == "utf32le") {
        bytes = encoded(text, QStringConverter::Utf32LE);
    } else if (form == "utf32be") {
        bytes = encoded(text, QStringConverter::Utf32BE);
    } else if (form == "semicolons") {
        bytes = spreadsheetText(cells, ';', false, true, "\r\n").toUtf8();
        // Shows that the decimal comma really got into the list, whether or not the cell is
        // quoted.
        QVERIFY(bytes.contains(";\"60,5\";") || bytes.contains(";60,5;"));
    } else if (form == "tabs") {
        bytes = spreadsheetText(cells, '\t', false, false, "\n").toUtf8();
    } else {
        const qsizetype end = text.indexOf('\n');
        const QString header = text.left(end);
        // Only the header changes its case; the rest, from its line end on, is kept as it was.
        bytes = ((form == "upper" ? header.toUpper() : header.toLower()) + text.mid(end)).toUtf8();
    }
    // A form that came out like the exporter's own text would prove nothing.
    QVERIFY(bytes != text.toUtf8());

    m_layer->clear();
    UndoManager::Instance()->clear();
    FixtureLayer::ImportNotes notes;
    QString error;
    QVERIFY2(import(bytes, &error, nullptr, &notes), qPrintable(error));
    QVERIFY2(notes.skipped.isEmpty(), qPrintable(notes.skipped.join('\n')));
    QCOMPARE(notes.imported, 3);
    for (const Fixture* f : m_layer->fixtures()) {
        QVERIFY2(before.contains(f->name()), qPrintable(f->name()));
        const Kept kept = before.value(f->name());
        QCOMPARE(f->portUid(), kept.port);
        QCOMPARE(addresses(f), kept.addresses);
        QCOMPARE(f->ioMode(), kept.ioMode);
        QCOMPARE(f->nodeType(), kept.nodeType);
        QCOMPARE(QPointF(f->x(), f->y()), kept.at);
    }
}

// Spreadsheets write a decimal comma in some locales and group thousands
// with commas in others: the list's other numbers show which a comma is, and
// where none does, the row is left out and named rather than read either way.
// A list separated by semicolons is a decimal-comma spreadsheet's, whose
// points group thousands, unless its numbers show decimal points.
void TestFixtureListCsv::decimalMarkComesFromTheWholeList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QVariantList>("read"); // each imported fixture's values, in any order
    QTest::addColumn<QStringList>("reported");

    using Read = QVariantList;
    // The end of the message for a cell that can be read either way, and below it the end for a
    // list that shows both marks.
    const QString ambiguous = " (its comma may mark decimals or thousands; no other number of the list shows which)";
    const QString both = " may mark decimals or thousands; the list's numbers show both a decimal point and a "
                         "decimal comma)";
    // 12.5 can only be a decimal point, so the comma in 1,234 must group thousands and X is 1234.
    QTest::newRow("tabs: a decimal point, so 1,234 groups thousands")
        << "Fixture\tX\tY\nRectangular Fixture\t1,234\t12.5\n" << Read{QVariantMap{{"x", 1234.0}, {"y", 12.5}}}
        << QStringList();
    QTest::newRow("tabs: the point in another column")
        << "Fixture\tX\tY\tWidth\nRectangular Fixture\t1,234\t30\t20.5\n"
        << Read{QVariantMap{{"x", 1234.0}, {"y", 30.0}, {"width", 20.5}}} << QStringList();
    QTest::newRow("tabs: a thousands group with decimals")
        << "Fixture\tX\tY\nRectangular Fixture\t1,234.5\t20\n" << Read{QVariantMap{{"x", 1234.5}, {"y", 20.0}}}
        << QStringList();
    QTest::newRow("tabs: 1,234 in one row, 12.5 in another")
        << "Fixture\tX\tY\nRectangular Fixture\t1,234\t30\nRectangular Fixture\t12.5\t40\n"
        << Read{QVariantMap{{"x", 1234.0}, {"y", 30.0}}, QVariantMap{{"x", 12.5}, {"y", 40.0}}} << QStringList();
    // A group of thousands has three digits. The one digit after the comma in 1234,5 can only be a
    // decimal.
    QTest::newRow("semicolons: a decimal comma")
        << "Fixture;X;Y\nRectangular Fixture;1234,5;30\n" << Read{QVariantMap{{"x", 1234.5}, {"y", 30.0}}}
        << QStringList();
    // 0,5 settles it for the list, so 1,234 is read as a little over one.
    QTest::newRow("semicolons: a decimal comma elsewhere, so 1,234 is 1.234")
        << "Fixture;X;Y\nRectangular Fixture;1,234;0,5\n" << Read{QVariantMap{{"x", 1.234}, {"y", 0.5}}}
        << QStringList();
    // Six significant digits give every position from 100 to 1000 that is
    // not whole three decimals.
    QTest::newRow("semicolons: three decimals or none are decimal commas")
        << "Fixture;X;Y\nRectangular Fixture;123,457;24\nRectangular Fixture;310,752;0\n"
        << Read{QVariantMap{{"x", 123.457}, {"y", 24.0}}, QVariantMap{{"x", 310.752}, {"y", 0.0}}}
        << QStringList();
    // Nothing else in the list shows which it is, and the semicolons decide. With tabs the same
    // kind of cell is refused, as a row further down shows.
    QTest::newRow("semicolons: 1,250 alone is a decimal comma")
        << "Fixture;X;Y;Width\nRectangular Fixture;10;20;1,250\n"
        << Read{QVariantMap{{"x", 10.0}, {"y", 20.0}, {"width", 1.25}}} << QStringList();
    // The decimal comma in 60,5 leaves grouping to the point, so 1.020 is 1020.
    QTest::newRow("semicolons: 60,5 in one row, a thousands point in another")
        << "Fixture;X;Y\nRectangular Fixture;60,5;30\nRectangular Fixture;1.020;40\n"
        << Read{QVariantMap{{"x", 60.5}, {"y", 30.0}}, QVariantMap{{"x", 1020.0}, {"y", 40.0}}} << QStringList();
    QTest::newRow("semicolons: thousands points before a decimal comma")
        << "Fixture;X;Y\nRectangular Fixture;1.234,5;1.020,5\n"
        << Read{QVariantMap{{"x", 1234.5}, {"y", 1020.5}}} << QStringList();
    // What the numbers show goes before what the semicolons suggest: 12.5 makes the point decimal,
    // and then 1.020 is 1.02 and 1,234 is 1234.
    QTest::newRow("semicolons: decimal points shown, so 1.020 is 1.02 and 1,234 is 1234")
        << "Fixture;X;Y\nRectangular Fixture;12.5;1.020\nRectangular Fixture;1,234;30\n"
        << Read{QVariantMap{{"x", 12.5}, {"y", 1.02}}, QVariantMap{{"x", 1234.0}, {"y", 30.0}}} << QStringList();
    QTest::newRow("semicolons: 1,234.5 shows decimal points")
        << "Fixture;X;Y\nRectangular Fixture;1,234.5;2.500\n" << Read{QVariantMap{{"x", 1234.5}, {"y", 2.5}}}
        << QStringList();
    // Row 2 can be read, as 12.5 and 60,5 each have only one meaning. The cells with three digits
    // after the mark in rows 3 and 4 have two, and the list supports both.
    QTest::newRow("semicolons: both decimal marks name the rows they do not settle")
        << "Fixture;X;Y\nRectangular Fixture;12.5;60,5\nRectangular Fixture;1.020;30\n"
           "Rectangular Fixture;30;1,234\n"
        << Read{QVariantMap{{"x", 12.5}, {"y", 60.5}}}
        << QStringList{"Row 3: X \"1.020\" (its point" + both, "Row 4: Y \"1,234\" (its comma" + both};
    // Tabs say nothing about the locale, and 30 has no mark at all, so there is nothing to decide
    // by.
    QTest::newRow("tabs: 1,234 alone is named")
        << "Fixture\tX\tY\nRectangular Fixture\t1,234\t30\n" << Read()
        << QStringList{"Row 2: X \"1,234\"" + ambiguous};
    QTest::newRow("tabs: a point and a decimal comma name the ambiguous row only")
        << "Fixture\tX\tY\nRectangular Fixture\t1,234\t12.5\nRectangular Fixture\t30\t0,5\n"
        << Read{QVariantMap{{"x", 30.0}, {"y", 0.5}}} << QStringList{"Row 2: X \"1,234\"" + ambiguous};
    // A comma-separated list writes a comma only inside a quoted cell: such
    // a number is refused, as it always was.
    QTest::newRow("commas: a quoted 1,234 is refused")
        << "Fixture,X,Y\nRectangular Fixture,\"1,234\",12.5\n" << Read()
        << QStringList{"Row 2: X \"1,234\""};
}

void TestFixtureListCsv::decimalMarkComesFromTheWholeList()
{
    QFETCH(QString, list);
    QFETCH(QVariantList, read);
    QFETCH(QStringList, reported);

    QStringList skipped;
    QVERIFY(import(list.toUtf8(), nullptr, &skipped));
    QCOMPARE(skipped, reported);
    if (read.isEmpty()) {
        QVERIFY(m_layer->fixtures().isEmpty());
        QCOMPARE(steps(), 0);
        return;
    }
    // Read in single precision, as the list's numbers are.
    auto shown = [](double x, double y, std::optional<double> width) {
        // Both sides go through float before they are written out, so 1.234 is compared as the
        // nearest single-precision number. Nine digits are enough to tell any two floats apart.
        QString text = QStringLiteral("(%1, %2)").arg(float(x), 0, 'g', 9).arg(float(y), 0, 'g', 9);
        if (width)
            text += QStringLiteral(" %1 wide").arg(float(*width), 0, 'g', 9);
        return text;
    };
    QStringList expected;
    for (const QVariant& v : std::as_const(read)) {
        const QVariantMap m = v.toMap();
        expected << shown(m.value("x").toDouble(), m.value("y").toDouble(),
                          m.contains("width") ? std::optional<double>(m.value("width").toDouble()) : std::nullopt);
    }
    // Decided by the first expected fixture, so the fixtures of one list must either all give a
    // width or none.
    const bool widths = read.first().toMap().contains("width");
    QStringList imported;
    for (const Fixture* f : m_layer->fixtures())
        imported << shown(f->x(), f->y(), widths ? std::optional<double>(f->width()) : std::nullopt);
    // The fixtures come in no set order, so both lists are sorted.
    expected.sort();
    imported.sort();
    QCOMPARE(imported, expected);
}

// Inside one import the ports work their addresses out once, at the end: a
// row without addresses still takes the run after the rows before it, as
// when each row is imported on its own.
void TestFixtureListCsv::oneImportPlacesAsRowByRowImportsDo()
{
    QStringList rows;
    // Names the rows R0, R1 and so on by their place in the list. The port number is used twice,
    // in the name of the supply and in the port column.
    auto row = [&rows](const QString& port, const QString& address, const QString& nodes = QString()) {
        rows << QStringLiteral("Tesmor Dynafil (2 Foot),R%1,Supply on Output %2,%2,%3,%4")
                    .arg(rows.size())
                    .arg(port, address, nodes);
    };
    // The first row starts at address 1 and takes 0 to 5, counted from zero. The two after it give
    // no address and follow at 6 and 12.
    row("1", "1");
    row("1", "");
    row("1", "");
    row("2", "", "1:20;2:20;");
    row("1", "30");
    row("1", "");
    row("2", "");
    // Forty fixtures on one address: the next row without an address has to find its run past the
    // overlap.
    for (int i = 0; i < 40; ++i)
        row("1", "100");
    row("1", "");
    // Two nodes far apart, the first on addresses already in use. The row after it must again find
    // the same free run in either way of importing.
    row("1", "", "1:7;2:300;");
    row("1", "");
    const QString header = "Fixture,Fixture Name,Supply,PortName,DMX Address,NodeDMXAddresses\n";

    // Where each fixture is: its output and its addresses.
    auto placed = [this] {
        QMap<QString, QPair<int, QList<int>>> at;
        for (const Fixture* f : m_layer->fixtures()) {
            // Compared by output number and not by uid, because the controllers are cleared
            // between the two ways of importing and their ports made anew.
            const int output = f->portUid() == supplyPort(0)->uid() ? 0 : f->portUid() == supplyPort(1)->uid() ? 1 : -1;
            at.insert(f->name(), {output, addresses(f)});
        }
        return at;
    };
    for (const QString& r : std::as_const(rows))
        QVERIFY(import((header + r + '\n').toUtf8()));
    const auto oneByOne = placed();
    const QList<QPair<QString, int>> ports[2] = {portNodes(supplyPort(0)), portNodes(supplyPort(1))};
    QCOMPARE(oneByOne.size(), rows.size());
    // Checks one placement against known numbers, since two imports that were wrong in the same
    // way would still agree.
    QCOMPARE(oneByOne.value("R1"), qMakePair(0, QList<int>{6, 9}));

    m_layer->clear();
    ControllerModel::Instance()->clear(true);
    UndoManager::Instance()->clear();
    // The same rows as one list, on a tree as empty as the one the first of the single imports
    // met.
    QVERIFY(import((header + rows.join('\n') + '\n').toUtf8()));
    QCOMPARE(placed(), oneByOne);
    // The order of the nodes on each port has to agree as well, not only where they are.
    QCOMPARE(portNodes(supplyPort(0)), ports[0]);
    QCOMPARE(portNodes(supplyPort(1)), ports[1]);
}

// Rows copied down a spreadsheet: one output, one address. The port's
// overlaps, buffer and free addresses are worked out, and come back exactly
// through undo and redo.
void TestFixtureListCsv::crowdedOutputComesBackThroughUndoAndRedo()
{
    // One node of three addresses, away from the crowd at 10. The port is told afterwards, because
    // the address changed once the fixture had been patched.
    place(0, 0, 0, 0)->setAllNodeAddresses(200);
    supplyPort(0)->handleNodesMoved();
    QString list = "Fixture,Fixture Name,Supply,PortName,NodeDMXAddresses\n";
    for (int i = 0; i < 300; ++i)
        list += QStringLiteral("Tesmor Dynafil (2 Foot),C%1,Supply on Output 1,1,1:10;2:13;\n").arg(i);
    PowerSupplyPort* port = supplyPort(0);
    struct State
    {
        QList<QPair<QString, int>> nodes;
        int conflicts;
        QList<bool> bitmap;
        quint32 buffer;
        // All four must agree, so a redo that restores the nodes but not what is worked out from
        // them is noticed.
        bool operator==(const State& o) const
        {
            return nodes == o.nodes && conflicts == o.conflicts && bitmap == o.bitmap && buffer == o.buffer;
        }
    };
    auto state = [port] {
        return State{portNodes(port), int(port->conflictingNodes().size()), port->addressBitmap(),
                     port->bufferSize()};
    };
    const State before = state();
    QVERIFY(import(list.toUtf8()));
    const State imported = state();
    // The node that was there and two for each of the 300 fixtures.
    QCOMPARE(imported.nodes.size(), 1 + 600);
    // All the new nodes overlap others; the one at 200 is clear of them.
    QCOMPARE(imported.conflicts, 600);
    // Three addresses for the node at 200 and six for the crowd, which shares 9 to 14 however many
    // fixtures there are.
    QCOMPARE(imported.bitmap.count(true), 3 + 6);
    // The buffer reaches to the end of the highest node: 200 and its three addresses.
    QCOMPARE(imported.buffer, 203u);
    QCOMPARE(steps(), 1);
    for (int round = 0; round < 2; ++round) {
        UndoManager::Instance()->undo();
        QCOMPARE(state().nodes, before.nodes);
        QCOMPARE(state().conflicts, 0);
        QCOMPARE(state().bitmap, before.bitmap);
        UndoManager::Instance()->redo();
        QVERIFY(state() == imported);
    }
}

void TestFixtureListCsv::cancelledImportLeavesTheProjectAsItWas()
{
    // On the very address the rows below give, so that a cancelled import that left nodes behind
    // would also leave overlaps on the port.
    Fixture* kept = place(0, 60, 40, 0);
    const QList<QPair<QString, int>> before = portNodes(supplyPort(0));
    QString list = "Fixture,Fixture Name,Supply,PortName,DMX Address\n";
    for (int i = 0; i < 1000; ++i)
        list += QStringLiteral("Rectangular Fixture,F%1,Supply on Output 1,1,1\n").arg(i);

    CancellingProgress progress;
    // The third call comes when many rows have already been read, so there is something to take
    // back.
    progress.cancelAt = 3;
    // The importer is called directly because import() has no way to hand over a progress.
    QBuffer buffer;
    buffer.setData(list.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    // Filled beforehand to see that it is cleared. A false result with an empty error is how a
    // caller tells a cancelled import from a refused list.
    QString error = "untouched";
    QVERIFY(!m_layer->importFixtureInfo(buffer, &error, nullptr, &progress));
    QVERIFY(error.isEmpty());
    QCOMPARE(progress.calls, 3);
    QCOMPARE(m_layer->fixtures().size(), 1);
    QCOMPARE(only(), kept);
    // The fixtures made before the cancelling must not be kept among the removed ones either.
    QVERIFY(m_layer->removedFixtures().isEmpty());
    QCOMPARE(portNodes(supplyPort(0)), before);
    QVERIFY(supplyPort(0)->conflictingNodes().isEmpty());
    QCOMPARE(steps(), 0);

    // Not cancelled: told of its progress all the way.
    CancellingProgress watching;
    // The same buffer is read again from its start, this time to the end.
    buffer.seek(0);
    QVERIFY(m_layer->importFixtureInfo(buffer, &error, nullptr, &watching));
    // One call for every 256 lines, the header included: 1001 / 256 is 3, and the remaining lines
    // bring no further call.
    QCOMPARE(watching.calls, 1001 / 256);
    QVERIFY(watching.forward);
    // The fixture placed first and the thousand of the list.
    QCOMPARE(m_layer->fixtures().size(), 1001);
}

// A file of refused rows names the first of them and counts the rest.
void TestFixtureListCsv::manyRefusedRowsAreCountedNotKept()
{
    QByteArray list = "Fixture\n";
    for (int i = 0; i < 1000; ++i)
        list += "Floodlight 9\n";
    FixtureLayer::ImportNotes notes;
    QVERIFY(import(list, nullptr, nullptr, &notes));
    // The count goes on after names are no longer kept, so a message can still say how many rows
    // were left out.
    QCOMPARE(notes.skippedRows, 1000);
    QCOMPARE(notes.skipped.size(), FixtureLayer::ImportNotes::kNamedRows);
    QCOMPARE(notes.skipped.first(), QString("Row 2: Fixture \"Floodlight 9\""));
    // The header is row 1, so the last row named is one more than the number of names kept.
    // Changing kNamedRows means changing this row too.
    QCOMPARE(notes.skipped.last(), QString("Row 101: Fixture \"Floodlight 9\""));
    QCOMPARE(notes.imported, 0);
    QVERIFY(m_layer->fixtures().isEmpty());
    QCOMPARE(steps(), 0);
}

// The test class is declared in a source file and not in a header, so the code that moc makes for
// its slots is included below.
LP_TEST_MAIN(TestFixtureListCsv)
#include "tst_fixturelistcsv.moc"
