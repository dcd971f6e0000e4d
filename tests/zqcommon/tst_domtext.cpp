#include "support/testmain.h"
#include "zqcommon/domtext.h"

#include <QDomDocument>

#include <algorithm>

using namespace ZqCommonUtils;

// Our files' text: the toolkit's own, byte for byte, but with every element's
// attributes in a fixed order rather than a hash's.
class TestDomText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Where the order cannot differ (one attribute an element at most), the
    // text is the toolkit's.
    void writesWhatTheToolkitWrites_data();
    void writesWhatTheToolkitWrites();
    // However the attributes were set: the declared ones in their order,
    // a kind's after them, any others by name.
    void attributesComeInAFixedOrder_data();
    void attributesComeInAFixedOrder();
    // A node written alone is the document's text of it at its depth.
    void nodeTextIsThatOfTheDocument();
    // Characters no document may hold are left out of values and texts, so
    // that every reader opens what was written; cleaning a text leaves out
    // the same.
    void refusedCharactersAreLeftOut_data();
    void refusedCharactersAreLeftOut();
};

namespace domtexttest {
// Escaped in attribute values and texts, characters beyond one byte and one
// UTF-16 unit, and a control character and a lone surrogate, which no
// document may hold.
const QString kAwkward = QStringLiteral("a & b < c > d \"e\" 'f' ]]> ]> \t tab \n line \r ret \x01 é 日本 ") + QChar(0xD83D)
    + QChar(0xDE00) + QStringLiteral(" lone ") + QChar(0xD800);
// The same as it can be written: the toolkit writes the two as they are.
const QString kWritable = QStringLiteral("a & b < c > d \"e\" 'f' ]]> ]> \t tab \n line \r ret  é 日本 ") + QChar(0xD83D)
    + QChar(0xDE00) + QStringLiteral(" lone ");

QDomElement add(QDomDocument& doc, QDomNode parent, const QString& name, const QString& attribute = QString(),
                const QString& value = QString())
{
    QDomElement e = doc.createElement(name);
    if (!attribute.isEmpty())
        e.setAttribute(attribute, value);
    parent.appendChild(e);
    return e;
}

QDomDocument document(int kind, const QString& awkward = kAwkward)
{
    QDomDocument doc(QStringLiteral("Lumaplot2ProjectFile"));
    switch (kind) {
    case 0: // elements only, empty and nested
    {
        QDomElement root = add(doc, doc, "Root", "name", awkward);
        add(doc, root, "Empty");
        QDomElement deep = root;
        for (int level = 0; level < 5; ++level)
            deep = add(doc, deep, "Level", "n", QString::number(level));
        add(doc, root, "After", "v", "");
        break;
    }
    case 1: // texts, alone and between elements
    {
        QDomElement root = add(doc, doc, "Root");
        add(doc, root, "Text").appendChild(doc.createTextNode(awkward));
        QDomElement mixed = add(doc, root, "Mixed");
        mixed.appendChild(doc.createTextNode("before"));
        add(doc, mixed, "Inner", "v", "1");
        mixed.appendChild(doc.createTextNode("after"));
        QDomElement list = add(doc, root, "List");
        for (const char* item : {"1.5", "", "x"})
            add(doc, list, "val").appendChild(doc.createTextNode(QString::fromLatin1(item)));
        break;
    }
    case 2: // the rarer nodes
    {
        doc = QDomDocument();
        doc.appendChild(doc.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-8\""));
        QDomElement root = add(doc, doc, "Root");
        root.appendChild(doc.createComment(" a comment -"));
        add(doc, root, "Data").appendChild(doc.createCDATASection("x < y && z"));
        root.appendChild(doc.createComment("plain"));
        break;
    }
    case 3: // a document type with identifiers
    {
        QDomImplementation implementation;
        doc = QDomDocument(implementation.createDocumentType("Root", "-//pub'lic//", "sys.dtd"));
        add(doc, doc, "Root", "a", "1");
        break;
    }
    default: // nothing at all
        break;
    }
    return doc;
}
} // namespace domtexttest

void TestDomText::initTestCase()
{
    DomText::declareAttributeOrder("Ordered", {"z", "a", "m", "k"});
    DomText::declareAttributeOrder("Kinded", {"type", "name"});
    DomText::declareKindAttributeOrder("Kinded", "type", "1", {"y", "x", "w"});
    DomText::declareKindAttributeOrder("Kinded", "type", "2", {"w", "x", "y"});
}

void TestDomText::writesWhatTheToolkitWrites_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("indent");
    QTest::newRow("elements, indent 2") << 0 << 2;
    QTest::newRow("elements, indent 1") << 0 << 1;
    QTest::newRow("elements, indent 0") << 0 << 0;
    QTest::newRow("elements, one line") << 0 << -1;
    QTest::newRow("texts") << 1 << 2;
    QTest::newRow("texts, one line") << 1 << -1;
    QTest::newRow("comment, CDATA, declaration") << 2 << 2;
    QTest::newRow("document type with identifiers") << 3 << 1;
    QTest::newRow("empty document") << 4 << 2;
}

void TestDomText::writesWhatTheToolkitWrites()
{
    QFETCH(int, kind);
    QFETCH(int, indent);
    const QDomDocument doc = domtexttest::document(kind);
    // The toolkit's text of the same document without what may not be written.
    const QDomDocument writable = domtexttest::document(kind, domtexttest::kWritable);
    const QString expected = writable.toString(indent);
    const QString written = DomText::toString(doc, indent);
    QCOMPARE(written.split('\n'), expected.split('\n'));
    QCOMPARE(written, expected);
    QCOMPARE(DomText::toByteArray(doc, indent), writable.toByteArray(indent));
}

void TestDomText::attributesComeInAFixedOrder_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    // Eight attributes: the hash's order matches the fixed one by chance
    // once in 40,320 seeds.
    QTest::newRow("declared, then by name")
        << "Ordered" << QStringList{"b", "k", "a", "y", "m", "c", "z", "x"}
        << R"(<Ordered z="z" a="a" m="m" k="k" b="b" c="c" x="x" y="y"/>)";
    QTest::newRow("not declared: by name")
        << "Plain" << QStringList{"uid", "x", "name", "Y", "b", "width", "a", "_"}
        << R"(<Plain Y="Y" _="_" a="a" b="b" name="name" uid="uid" width="width" x="x"/>)";
    QTest::newRow("a kind's after the declared")
        << "Kinded" << QStringList{"x", "type=1", "b", "y", "name", "a", "w", "c"}
        << R"(<Kinded type="1" name="name" y="y" x="x" w="w" a="a" b="b" c="c"/>)";
    QTest::newRow("another kind, another order")
        << "Kinded" << QStringList{"x", "type=2", "b", "y", "name", "a", "w", "c"}
        << R"(<Kinded type="2" name="name" w="w" x="x" y="y" a="a" b="b" c="c"/>)";
    QTest::newRow("a kind not declared: by name")
        << "Kinded" << QStringList{"x", "type=3", "b", "y", "name", "a", "w", "c"}
        << R"(<Kinded type="3" name="name" a="a" b="b" c="c" w="w" x="x" y="y"/>)";
}

void TestDomText::attributesComeInAFixedOrder()
{
    QFETCH(QString, tag);
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    // Every insertion order gives the same text: the rotations of the list,
    // forwards and backwards.
    for (int turn = 0; turn < 2 * names.size(); ++turn) {
        QStringList order = names;
        std::rotate(order.begin(), order.begin() + turn % names.size(), order.end());
        if (turn >= names.size())
            std::reverse(order.begin(), order.end());
        QDomDocument doc;
        QDomElement e = doc.createElement(tag);
        for (const QString& entry : order) {
            const QStringList parts = entry.split('=');
            e.setAttribute(parts.first(), parts.value(1, parts.first()));
        }
        doc.appendChild(e);
        QCOMPARE(DomText::toString(doc, 2), expected + '\n');
    }
}

void TestDomText::nodeTextIsThatOfTheDocument()
{
    QDomDocument doc = domtexttest::document(1);
    const QString whole = DomText::toString(doc, 2);
    const QDomElement text = doc.documentElement().firstChildElement("Text");
    const QDomElement list = doc.documentElement().firstChildElement("List");
    const QString textAlone = DomText::nodeText(text, 2, 1);
    const QString listAlone = DomText::nodeText(list, 2, 1);
    QVERIFY(textAlone.startsWith("  <Text>"));
    QVERIFY(whole.contains(textAlone));
    QVERIFY(listAlone.startsWith("  <List>\n    <val>1.5</val>\n"));
    QVERIFY(whole.endsWith(listAlone + "</Root>\n"));
    QCOMPARE(DomText::nodeText(doc, 2, 3), whole);
}

void TestDomText::refusedCharactersAreLeftOut_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("kept");
    const auto text = [](std::initializer_list<char16_t> units) {
        QString s;
        for (char16_t u : units)
            s.append(QChar(u));
        return s;
    };
    for (char16_t c : {0x0, 0x1, 0x8, 0xB, 0xC, 0xE, 0x1F, 0xFFFE, 0xFFFF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF}) {
        QTest::addRow("U+%04X", unsigned(c)) << text({u'a', c, u'b'}) << QStringLiteral("ab");
        QTest::addRow("U+%04X alone", unsigned(c)) << text({c}) << QString();
    }
    QTest::newRow("three of them") << text({0x1, u'a', 0xFFFF, 0xFFFF, u'b', 0xDC00}) << QStringLiteral("ab");
    QTest::newRow("a low surrogate before its high one")
        << text({u'a', 0xDE00, 0xD83D, u'b'}) << QStringLiteral("ab");
    // Left out between "]]" and ">", it leaves the two together.
    QTest::newRow("between ]] and >") << text({u']', u']', 0x1, u'>'}) << QStringLiteral("]]>");
    // What a document may hold stays.
    QTest::newRow("tab, line feed, return") << QStringLiteral("a\tb\nc\rd") << QStringLiteral("a\tb\nc\rd");
    QTest::newRow("a surrogate pair") << text({u'a', 0xD83D, 0xDE00, u'b'}) << text({u'a', 0xD83D, 0xDE00, u'b'});
    QTest::newRow("U+FFFD, U+E000, U+D7FF, space")
        << text({0xFFFD, 0xE000, 0xD7FF, 0x20}) << text({0xFFFD, 0xE000, 0xD7FF, 0x20});
}

void TestDomText::refusedCharactersAreLeftOut()
{
    QFETCH(QString, value);
    QFETCH(QString, kept);
    QDomDocument doc(QStringLiteral("Root"));
    QDomElement root = domtexttest::add(doc, doc, "Root", "value", value);
    domtexttest::add(doc, root, "Text").appendChild(doc.createTextNode(value));
    QDomDocument expected(QStringLiteral("Root"));
    QDomElement expectedRoot = domtexttest::add(expected, expected, "Root", "value", kept);
    domtexttest::add(expected, expectedRoot, "Text").appendChild(expected.createTextNode(kept));

    const QByteArray written = DomText::toByteArray(doc, 2);
    QCOMPARE(QString::fromUtf8(written), expected.toString(2));
    // The toolkit's reader, which refuses all of them, reads it back.
    QDomDocument read;
    QString message;
    QVERIFY2(read.setContent(written, &message), qPrintable(message));
    QCOMPARE(read.documentElement().attribute("value"), kept);
    QCOMPARE(read.documentElement().firstChildElement("Text").text(), kept);
    // Cleaned where it comes in, a text is what the writer writes of it.
    QCOMPARE(DomText::writable(value), kept);
}

LP_TEST_MAIN(TestDomText)
#include "tst_domtext.moc"
