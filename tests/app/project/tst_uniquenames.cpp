/*
 * Checks that a wanted name is cut to a length limit and made different from the names already
 * taken, and that OrderedNode pointers pass between C++ lists and QJSEngine arrays. The name cases
 * sit in a table which one slot runs row by row, while the node cases build their own nodes and
 * script engine.
 */
#include "support/fixturetestbed.h"
#include "support/testmain.h"

#include "project/fixture.h"
#include "project/orderednode.h"
#include "project/uniquenamegenerator.h"

#include <QJSEngine>

class TestUniqueNames : public QObject
{
    Q_OBJECT
private slots:
    void getName_data();
    void getName();
    void orderedNodes();
    void orderedNodeScriptValues();
};

void TestUniqueNames::getName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("result");
    // "Sunset S" and "Sunset 1" to "Sunset 9" are taken, so no one-digit candidate is left under
    // the limit of 8.
    QStringList sunsets{"Sunset S"};
    for (int i = 1; i <= 9; ++i)
        sunsets << QString("Sunset %1").arg(i);
    QTest::newRow("free, cut to the limit") << "Sunset Show" << QStringList() << 8 << "Sunset S";
    QTest::newRow("taken without case") << "Sunset Show" << QStringList{"sunset s"} << 8 << "Sunset 1";
    // "Sunset 10" would be nine characters, so the base gives up its space: "Sunset" and "10" make
    // eight.
    QTest::newRow("two digits cut the base") << "Sunset Show" << sunsets << 8 << "Sunset10";
    QTest::newRow("no separator") << "Group" << QStringList{"group"} << 256 << "Group1";
    QTest::newRow("digits count up") << "Group 9" << QStringList{"Group 9"} << 256 << "Group 10";
    QTest::newRow("show 12") << "Show 12" << QStringList{"Show 12"} << 256 << "Show 13";
    QTest::newRow("case ignored") << "Show 1" << QStringList{"show 1"} << 256 << "Show 2";
    QTest::newRow("leading zeros lost") << "Take007" << QStringList{"Take007"} << 256 << "Take8";
    // 99999999999 does not fit a 32-bit int, so counting starts again at 1.
    QTest::newRow("too large reads as 0") << "N99999999999" << QStringList{"N99999999999"} << 256 << "N1";
    QTest::newRow("free name unchanged") << "Show 4" << QStringList{"Show 3"} << 256 << "Show 4";
    // The digits fill the whole limit; with 12 and 13 both taken the expected name is 1~, not 14.
    QTest::newRow("suffix as long as the limit") << "12" << QStringList{"12", "13"} << 2 << "1~";
}

void TestUniqueNames::getName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, taken);
    QFETCH(int, limit);
    QFETCH(QString, result);
    QCOMPARE(UniqueNameGenerator::Instance()->getName(name, taken, limit), result);
}

void TestUniqueNames::orderedNodes()
{
    // A null node is accepted, and the order number is kept apart from it, below zero too.
    OrderedNode none(nullptr, 3);
    QVERIFY(!none.getNode());
    QCOMPARE(none.getOrderNumber(), 3);
    none.setOrderNumber(-7);
    QCOMPARE(none.getOrderNumber(), -7);
}

void TestUniqueNames::orderedNodeScriptValues()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(2, 0, 0);
    OrderedNode first(f->node(0), 1);
    OrderedNode second(f->node(1), 1);
    QJSEngine engine;
    QCOMPARE(orderedNodeListToScriptValue(&engine, {}).property("length").toInt(), 0);
    engine.globalObject().setProperty("nodes", orderedNodeListToScriptValue(&engine, {&first, &second}));
    QCOMPARE(engine.evaluate("nodes.length").toInt(), 2);
    QCOMPARE(engine.evaluate("nodes[1].getOrderNumber()").toInt(), 1);
    QCOMPARE(engine.evaluate("nodes[1].getNode().address()").toInt(), 3);

    QList<OrderedNode*> back;
    // The 5 is no OrderedNode and is left out; the other two keep the order of the script array.
    orderedNodeListFromScriptValue(engine.evaluate("[nodes[1], 5, nodes[0]]"), back);
    QCOMPARE(back, (QList<OrderedNode*>{&second, &first}));

    // Starts non-null so that the null below proves the conversion wrote to it.
    OrderedNode* notOrdered = &first;
    engine.globalObject().setProperty("node", nodeToScriptValue(&engine, f->node(0)));
    orderedNodeFromScriptValue(engine.evaluate("node"), notOrdered);
    QVERIFY(!notOrdered);
}

LP_TEST_MAIN(TestUniqueNames)
#include "tst_uniquenames.moc"
