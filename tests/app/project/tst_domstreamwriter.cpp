#include "support/shortdevice.h"
#include "support/testmain.h"

#include "project/domstreamwriter.h"
#include "project/domtreebuilder.h"
#include "zqcommon/domtext.h"

#include <QBuffer>
#include <QDomDocument>

// A project file is written a piece at a time; it must come out byte for
// byte as the whole document's text, however it is cut into pieces.
class TestDomStreamWriter : public QObject
{
    Q_OBJECT
private slots:
    void writesWhatTheDocumentWrites_data();
    void writesWhatTheDocumentWrites();
    void treeBuilderBuildsTheSameTree();
    void refusedBytesStopTheWriting();
};

// Named apart: the tests of a folder are compiled together.
namespace streamwritertest {
const QString kDoctype = QStringLiteral("Lumaplot2ProjectFile");

// Attribute values and texts that the document escapes, and characters
// beyond one byte and beyond one UTF-16 unit.
const QString kAwkward = QStringLiteral("a & b < c > d \"e\" 'f' ]]> \t tab \n line \r ret é 日本 ") + QChar(0xD83D)
    + QChar(0xDE00);

QDomElement element(QDomDocument& doc, const QString& name, const QList<QPair<QString, QString>>& attributes = {})
{
    QDomElement e = doc.createElement(name);
    for (const auto& [key, value] : attributes)
        e.setAttribute(key, value);
    return e;
}

// A project-like tree: models with many children, nested containers, empty
// ones, texts alone and between elements.
QDomDocument sample(bool withChildren)
{
    QDomDocument doc(kDoctype);
    QDomElement root = element(doc, "Lumaplot2",
                               {{"fileVersion", "0.96"}, {"projectName", kAwkward}, {"saveDate", "Mon Jan 1"}});
    doc.appendChild(root);
    if (!withChildren)
        return doc;
    QDomElement colours = element(doc, "ColorLibrary", {{"tag", "LP3"}});
    root.appendChild(colours);
    QDomElement empty = element(doc, "PaletteLibrary");
    root.appendChild(empty);
    QDomElement map = element(doc, "MapWidget", {{"activeLayer", "1"}});
    root.appendChild(map);
    QDomElement fixtures = element(doc, "FixtureLayer");
    map.appendChild(fixtures);
    for (int f = 0; f < 3; ++f) {
        QDomElement fixture = element(doc, "Fixture", {{"uid", QString::number(f)}, {"name", kAwkward}});
        fixtures.appendChild(fixture);
        for (int n = 0; n < 2; ++n) {
            QDomElement node = element(doc, "Node", {{"x", QString::number(n * 1.5)}, {"y", "2"}});
            if (n == 1) {
                QDomElement dependents = element(doc, "DependentNodes");
                dependents.appendChild(element(doc, "Node", {{"offset", "3"}}));
                node.appendChild(dependents);
            }
            fixture.appendChild(node);
        }
    }
    map.appendChild(element(doc, "GroupLayer"));
    QDomElement background = element(doc, "BackgroundLayer");
    QDomElement note = element(doc, "Annotation");
    note.appendChild(doc.createTextNode(kAwkward));
    background.appendChild(note);
    QDomElement mixed = element(doc, "Mixed");
    mixed.appendChild(doc.createTextNode("before"));
    mixed.appendChild(element(doc, "Inner", {{"v", "1"}}));
    mixed.appendChild(doc.createTextNode("after"));
    background.appendChild(mixed);
    map.appendChild(background);
    QDomElement shows = element(doc, "ShowModel", {{"activeShow", "{1}"}});
    root.appendChild(shows);
    QDomElement deep = shows;
    for (int level = 0; level < 6; ++level) {
        QDomElement next = element(doc, "Level", {{"n", QString::number(level)}});
        deep.appendChild(next);
        deep = next;
    }
    return doc;
}

bool onlyElementChildren(const QDomElement& e)
{
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement())
            return false;
    }
    return true;
}

// Hands the source element to the sink as a model would: containers down to
// the given level begun and ended with their children handed over one by
// one, everything below whole.
void feed(DomElementSink& sink, const QDomElement& source, int level, int containerLevels)
{
    QDomDocument& doc = sink.document();
    const bool container = level == 0 || (level < containerLevels && onlyElementChildren(source));
    if (!container) {
        sink.add(doc.importNode(source, true).toElement());
        return;
    }
    QDomElement copy = doc.importNode(source, false).toElement();
    if (level == 0)
        doc.appendChild(copy);
    sink.begin(copy);
    for (QDomElement child = source.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        feed(sink, child, level + 1, containerLevels);
    sink.end();
}

QByteArray streamed(const QDomDocument& source, int containerLevels)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    DomStreamWriter writer(&buffer, QDomDocument(kDoctype));
    feed(writer, source.documentElement(), 0, containerLevels);
    return writer.ok() ? bytes : QByteArray("<refused>");
}
} // namespace streamwritertest

void TestDomStreamWriter::writesWhatTheDocumentWrites_data()
{
    QTest::addColumn<bool>("withChildren");
    QTest::addColumn<int>("containerLevels");
    QTest::newRow("root alone") << false << 1;
    QTest::newRow("models whole") << true << 1;
    QTest::newRow("models' children apart") << true << 2;
    QTest::newRow("fixtures apart") << true << 3;
    QTest::newRow("every element apart") << true << 100;
}

void TestDomStreamWriter::writesWhatTheDocumentWrites()
{
    using namespace streamwritertest;
    QFETCH(bool, withChildren);
    QFETCH(int, containerLevels);
    const QDomDocument source = sample(withChildren);
    const QByteArray expected = ZqCommonUtils::DomText::toByteArray(source, 2);
    const QByteArray written = streamed(source, containerLevels);
    QCOMPARE(QString::fromUtf8(written).split('\n'), QString::fromUtf8(expected).split('\n'));
    QCOMPARE(written, expected);
}

void TestDomStreamWriter::treeBuilderBuildsTheSameTree()
{
    using namespace streamwritertest;
    const QDomDocument source = sample(true);
    QDomDocument built(kDoctype);
    DomTreeBuilder tree(built);
    feed(tree, source.documentElement(), 0, 100);
    QCOMPARE(tree.element(), built.documentElement());
    QCOMPARE(ZqCommonUtils::DomText::toByteArray(built, 2), ZqCommonUtils::DomText::toByteArray(source, 2));
}

// A device that stops taking bytes half way makes the writer fail and write
// nothing more, so the caller never takes a cut file for a whole one.
void TestDomStreamWriter::refusedBytesStopTheWriting()
{
    using namespace streamwritertest;
    const QDomDocument source = sample(true);
    ShortDevice device;
    DomStreamWriter writer(&device, QDomDocument(kDoctype));
    feed(writer, source.documentElement(), 0, 3);
    QVERIFY(!writer.ok());
    QCOMPARE(device.size(), 100);
}

LP_TEST_MAIN(TestDomStreamWriter)
#include "tst_domstreamwriter.moc"
