/*
 * Feeds small hand-built project files to ProjectFilePreprocessor and checks the return value, the
 * reported version, the error text and the document it leaves behind. The builders file(),
 * showModel() and colorsEffect() nest into each other to make the bytes, run() passes them through
 * a new preprocessor, and childTexts(), paletteColors() and elements() read the upgraded document
 * back. Qt Test pairs each function ending in _data with the test of the same name and calls that
 * test once per row. The tests hold no state in the class: documents and buffers are local to each
 * call, so their order does not matter.
 */
#include "project/projectfilepreprocessor.h"
#include "project/xmltree.h"

#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDomDocument>
#include <QHash>
#include <QRandomGenerator>

class TestProjectFilePreprocessor : public QObject
{
    Q_OBJECT
private slots:
    void versions_data();
    void versions();
    void refused_data();
    void refused();
    void colorListsBecomePalettesInFileOrder();
    void startColorsBecomePalettes();
    void failedStepsTellTheUser_data();
    void failedStepsTellTheUser();
    void hostileBytes_data();
    void hostileBytes();
    void compactPartsStayOutOfTheDocument();

private:
    // What one pass gave back. The version starts at -2.0, a value no test expects, because -1.0
    // already means that no version was loaded; a default of -1.0 could not be told from a real
    // answer.
    struct Result
    {
        bool ok = false;
        double version = -2.0;
        QString error;
    };
    // The error goes in by value and comes back in Result, so a caller can pass a text in and see
    // whether processing changed it. The document belongs to the caller, who inspects it after the
    // preprocessor is gone.
    static Result run(const QByteArray& bytes, QDomDocument& doc, QString error = QString());
};

TestProjectFilePreprocessor::Result TestProjectFilePreprocessor::run(const QByteArray& bytes, QDomDocument& doc,
                                                                     QString error)
{
    // QBuffer wants a pointer to a QByteArray it may change and keeps using it, so the const input
    // is copied. The copy is declared before the buffer and therefore outlives it.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    ProjectFilePreprocessor preprocessor(doc, buffer);
    Result r;
    r.ok = preprocessor.process(error);
    r.version = preprocessor.loadedFileVersion();
    r.error = error;
    return r;
}

namespace {
QByteArray file(const QString& version, const QString& body = QString())
{
    // A null version leaves the attribute out altogether, while an empty but non-null string would
    // write fileVersion="". file("0.4") gives a root of <Lumaplot2 fileVersion="0.4">,
    // file(QString()) a bare <Lumaplot2>.
    const QString attribute = version.isNull() ? QString() : QStringLiteral(" fileVersion=\"%1\"").arg(version);
    // Both texts go into one arg() call, which replaces the markers in a single pass. Chained
    // calls would also replace a marker such as %2 that came in with the first text.
    return QStringLiteral("<!DOCTYPE Lumaplot2ProjectFile>\n<Lumaplot2%1>%2</Lumaplot2>\n")
        .arg(attribute, body)
        .toUtf8();
}

// Shows of rows of effects: each inner list is one row's effect bodies.
QString showModel(const QList<QList<QString>>& rows)
{
    // There is one show however many rows are given. Tests that need several shows, or a show
    // lacking its row list, write that XML themselves.
    QString text = QStringLiteral("<ShowModel><Show name=\"Show 1\"><ShowGroupList>");
    for (const QList<QString>& row : rows) {
        text += QStringLiteral("<ShowGroup>");
        for (const QString& effect : row)
            text += effect;
        text += QStringLiteral("</ShowGroup>");
    }
    return text + QStringLiteral("</ShowGroupList></Show></ShowModel>");
}

QString colorsEffect(const QStringList& values)
{
    // The values are inserted without escaping, so they must not contain < or &. The list {"a",
    // "b"} becomes <val>a</val><val>b</val> inside one colors element.
    QString text = QStringLiteral("<Effect effectType=\"Chasing Effect\"><colors>");
    for (const QString& v : values)
        text += QStringLiteral("<val>%1</val>").arg(v);
    return text + QStringLiteral("</colors></Effect>");
}

// Looks at direct children and does not descend, unlike elements(), which finds a tag at any
// depth. An absent tag gives an empty list, so comparing with a one-entry list also proves that
// the tag occurs once.
QStringList childTexts(const QDomElement& parent, const QString& tag)
{
    QStringList texts;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        texts << e.text();
    return texts;
}

// A palette keeps each colour in the uid attribute of a color child, not as text, hence a reader
// of its own beside childTexts().
QStringList paletteColors(const QDomElement& palette)
{
    QStringList uids;
    for (QDomElement c = palette.firstChildElement("color"); !c.isNull(); c = c.nextSiblingElement("color"))
        uids << c.attribute("uid");
    return uids;
}

// The node list from elementsByTagName() follows later changes to the document. Copying it gives a
// fixed list in document order, from which a test can take entries out without touching the
// document.
QList<QDomElement> elements(const QDomDocument& doc, const QString& tag)
{
    QList<QDomElement> list;
    const QDomNodeList nodes = doc.elementsByTagName(tag);
    for (int i = 0; i < nodes.count(); ++i)
        list << nodes.at(i).toElement();
    return list;
}
} // namespace

void TestProjectFilePreprocessor::versions_data()
{
    // The null QString() makes file() omit the attribute, which reports -1; an attribute that is
    // there but unreadable reports 0. The two cases must stay distinct.
    QTest::addColumn<QString>("version");
    QTest::addColumn<double>("expected");
    QTest::newRow("0.9 is set to 0.92") << "0.9" << 0.92;
    QTest::newRow("0.91 is set to 0.92") << "0.91" << 0.92;
    QTest::newRow("0.92") << "0.92" << 0.92;
    QTest::newRow("0.95") << "0.95" << 0.95;
    QTest::newRow("0.96") << "0.96" << 0.96;
    QTest::newRow("0.85 is no step") << "0.85" << 0.85;
    QTest::newRow("no version") << QString() << -1.0;
    QTest::newRow("not a number reads as 0") << "abc" << 0.0;
}

// Versions without an upgrade step report themselves and leave the document as written.
void TestProjectFilePreprocessor::versions()
{
    QFETCH(QString, version);
    QFETCH(double, expected);
    // The effect carries a colour list on purpose: that is what the upgrade from 0.4 rewrites, so
    // a step that ran here by mistake would show up in the document.
    const QByteArray bytes = file(version, showModel({{colorsEffect({"#ff0000"})}}));
    QDomDocument doc;
    const Result r = run(bytes, doc);
    QVERIFY(r.ok);
    QCOMPARE(r.version, expected);
    QVERIFY(r.error.isEmpty());
    // The reference is parsed from the same bytes and written out the same way, so differences in
    // layout between the source text and toString() cannot fail the test.
    QDomDocument asWritten;
    QVERIFY(asWritten.setContent(bytes));
    QCOMPARE(doc.toString(), asWritten.toString());
}

void TestProjectFilePreprocessor::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("0.97") << file("0.97") << "Invalid file version: 0.97";
    // The message repeats the attribute as it is spelled, 1.0 and not 1, so it cannot be built
    // from the parsed number.
    QTest::newRow("1.0 as written") << file("1.0") << "Invalid file version: 1.0";
    QTest::newRow("infinite") << file("inf") << "Invalid file version: inf";
    QTest::newRow("not a number at all") << file("nan") << "Invalid file version: nan";
    // The version is one that versions() accepts, which leaves the root's name as the sole reason
    // for refusal.
    QTest::newRow("root Foo") << QByteArray("<Foo fileVersion=\"0.96\"/>") << "Invalid file root: Foo";
    // The position reads column first, then line. On the third line, <Show number= takes 13
    // characters, so the unquoted x stands in column 14.
    QTest::newRow("error at line 3, column 14")
        << QByteArray("<Lumaplot2>\n<ShowModel>\n<Show number=x/>\n</ShowModel>\n</Lumaplot2>") << "at (14,3)";
}

void TestProjectFilePreprocessor::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QDomDocument doc;
    const Result r = run(bytes, doc);
    QVERIFY(!r.ok);
    // Rows give just the end of the message, so the XML parser's own wording in the middle is not
    // pinned down.
    QVERIFY2(r.error.endsWith(error), qPrintable(r.error));
    if (error.startsWith("at ("))
        QVERIFY(r.error.startsWith("XML error: "));
    // A refused file reports no version, even where the attribute was readable, as with 0.97.
    QCOMPARE(r.version, -1.0);
}

// Up to 0.4 effects listed their colours; each list becomes a palette under
// a new random uid, and the palettes are numbered in the order the effects
// stand in the file, so the same file gives the same names at every open.
void TestProjectFilePreprocessor::colorListsBecomePalettesInFileOrder()
{
    // The second list sits inside another element, so lists must be counted at any depth. Counting
    // direct children would find one and convert the effect.
    const QString twoLists = QStringLiteral("<Effect effectType=\"Chasing Effect\"><colors><val>a</val></colors>"
                                            "<x><colors><val>b</val></colors></x></Effect>");
    // Eight lists: numbered by their uids, they would come out in the file's
    // order once in 40,320 opens.
    QList<QStringList> lists;
    // The first colour identifies the list: i = 3 gives #000003, padded with zeros to six digits.
    // The shared second colour makes each list long enough to check the order within a palette.
    for (int i = 0; i < 8; ++i)
        lists << QStringList{QStringLiteral("#%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("#ffffff")};
    // Rows of three, two and four effects hold the lists in index order, so the numbering must
    // carry on from one row to the next.
    const QByteArray bytes = file("0.4", showModel({{colorsEffect(lists.at(0)), twoLists, colorsEffect(lists.at(1))},
                                                    {colorsEffect(lists.at(2)), colorsEffect(lists.at(3))},
                                                    {colorsEffect(lists.at(4)), colorsEffect(lists.at(5)),
                                                     colorsEffect(lists.at(6)), colorsEffect(lists.at(7))}}));

    // The name and colours of each converted effect's palette, in file order.
    const auto open = [&bytes, &lists](QStringList& uids) {
        QDomDocument doc;
        const Result r = run(bytes, doc);
        QVERIFY(r.ok);
        QCOMPARE(r.version, 0.92);

        QList<QDomElement> effects = elements(doc, "Effect");
        // Eight effects with one list each, and the one with two.
        QCOMPARE(effects.size(), 9);
        // Two lists in one effect: it is left as it was.
        const QDomElement untouched = effects.takeAt(1);
        QCOMPARE(untouched.elementsByTagName("colors").count(), 2);
        QVERIFY(untouched.firstChildElement("palette").isNull());

        // The file had no palette library, so the upgrade has to create one, and it goes in as the
        // root's last child.
        const QDomElement library = doc.documentElement().lastChildElement();
        QCOMPARE(library.tagName(), QString("PaletteLibrary"));
        QHash<QString, QDomElement> palettes;
        for (const QDomElement& palette : elements(doc, "Palette"))
            palettes.insert(palette.attribute("uid"), palette);
        // The hash is keyed by uid and a repeated key would replace its entry, so equal sizes also
        // show that the uids are distinct.
        QCOMPARE(palettes.size(), lists.size());
        for (int i = 0; i < effects.size(); ++i) {
            QCOMPARE(effects.at(i).elementsByTagName("colors").count(), 0);
            const QStringList uid = childTexts(effects.at(i), "palette");
            QCOMPARE(uid.size(), 1);
            // An unknown uid yields a null element, whose empty name then fails the next
            // comparison.
            const QDomElement palette = palettes.value(uid.first());
            // The effect left alone uses up no number: the one after it in the file has index 1
            // here and is named Palette 2.
            QCOMPARE(palette.attribute("name"), QStringLiteral("Palette %1").arg(i + 1));
            QCOMPARE(paletteColors(palette), lists.at(i));
            uids << uid.first();
        }
    };
    QStringList first, second;
    open(first);
    // A failing QVERIFY or QCOMPARE returns from the lambda alone, so the test has to ask before
    // it goes on with a half-filled list.
    if (QTest::currentTestFailed())
        return;
    // Opened again, as in another start: other uids, the same names.
    open(second);
    QCOMPARE(second.size(), first.size());
    for (const QString& uid : std::as_const(second))
        QVERIFY(!first.contains(uid));
}

// 0.5 streaks and (through every later step) sparkles gain a palette of their
// start colour; each step counts its palettes from 1.
void TestProjectFilePreprocessor::startColorsBecomePalettes()
{
    // The prefix in braces is part of the text and must reach the palette unchanged.
    const QString streak = "<Effect effectType=\"Streak Effect\"><startColor>{s}#ff0000</startColor></Effect>";
    const QString sparkle = "<Effect effectType=\"Sparkle Effect\"><startColor>#00ff00</startColor></Effect>";
    const QString other = "<Effect effectType=\"Sweep Effect\"><startColor>#0000ff</startColor></Effect>";
    const QString twoStarts =
        "<Effect effectType=\"Sparkle Effect\"><startColor>a</startColor><startColor>b</startColor></Effect>";
    // A library is already there and stands before the shows, so new palettes must join it behind
    // the kept one.
    const QByteArray bytes =
        file("0.5", "<PaletteLibrary><Palette name=\"Kept\" uid=\"{k}\"/></PaletteLibrary>"
                        + showModel({{streak, sparkle, other, twoStarts}}));
    QDomDocument doc;
    const Result r = run(bytes, doc);
    QVERIFY(r.ok);
    QCOMPARE(r.version, 0.92);

    const QList<QDomElement> palettes = elements(doc, "Palette");
    // The kept palette, one for the streak and one for the sparkle. The sweep and the effect with
    // two start colours add none.
    QCOMPARE(palettes.size(), 3);
    QCOMPARE(palettes.at(0).attribute("name"), QString("Kept"));
    QCOMPARE(palettes.at(1).attribute("name"), QString("Palette 1"));
    QCOMPARE(paletteColors(palettes.at(1)), QStringList("{s}#ff0000"));
    // The name appears twice because the streak and sparkle steps each start counting afresh.
    // Effects therefore refer to palettes by uid, as checked below, and names need not be unique.
    QCOMPARE(palettes.at(2).attribute("name"), QString("Palette 1"));
    QCOMPARE(paletteColors(palettes.at(2)), QStringList("#00ff00"));

    const QList<QDomElement> effects = elements(doc, "Effect");
    QCOMPARE(childTexts(effects.at(0), "palette"), QStringList(palettes.at(1).attribute("uid")));
    QCOMPARE(childTexts(effects.at(1), "palette"), QStringList(palettes.at(2).attribute("uid")));
    // The start colour stays; other types and doubled start colours are untouched.
    QCOMPARE(childTexts(effects.at(0), "startColor"), QStringList("{s}#ff0000"));
    QVERIFY(effects.at(2).firstChildElement("palette").isNull());
    QVERIFY(effects.at(3).firstChildElement("palette").isNull());
}

void TestProjectFilePreprocessor::failedStepsTellTheUser_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    // A complete row for the first show, so that the failure can come from the second show alone.
    const QString row = "<ShowGroup><Effect effectType=\"Streak Effect\"><startColor>a</startColor></Effect></ShowGroup>";
    QTest::newRow("0.5 without shows") << file("0.5") << false;
    QTest::newRow("0.4 with two show sections") << file("0.4", "<ShowModel/><ShowModel/>") << false;
    QTest::newRow("0.8 show without rows") << file("0.8", "<ShowModel><Show/></ShowModel>") << false;
    QTest::newRow("0.5 row list in a later show missing")
        << file("0.5", "<ShowModel><Show><ShowGroupList>" + row + "</ShowGroupList></Show><Show/></ShowModel>")
        << false;
    // From 0.9 on no step has to walk the shows, so missing or doubled sections pass without a
    // message.
    QTest::newRow("0.9 without shows passes") << file("0.9") << true;
    QTest::newRow("0.96 with two show sections passes") << file("0.96", "<ShowModel/><ShowModel/>") << true;
}

// A step that cannot walk the shows tells the user and leaves the error text alone.
void TestProjectFilePreprocessor::failedStepsTellTheUser()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    // In place before run(), so that the message box of a failing step is recorded in calls
    // instead of waiting for a user.
    ScriptedPrompts prompts;
    QDomDocument doc;
    // A text that is not empty tells an untouched error from one that was cleared.
    const Result r = run(bytes, doc, "before");
    QCOMPARE(r.ok, ok);
    QCOMPARE(r.error, QString("before"));
    if (ok) {
        QVERIFY(prompts.calls.isEmpty());
        return;
    }
    QCOMPARE(r.version, -1.0);
    QCOMPARE(prompts.calls.size(), 1);
    QCOMPARE(prompts.lastCall().request.text, QString("Can't preprocess file"));
    QCOMPARE(prompts.lastCall().request.icon, QMessageBox::Critical);
}

void TestProjectFilePreprocessor::hostileBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray whole = file("0.96", showModel({{colorsEffect({"#ff0000"})}}));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("truncated") << whole.left(whole.size() / 2);
    // Ends four characters into the attribute's name, at <Effect effe.
    QTest::newRow("cut inside a tag") << whole.left(whole.indexOf("effectType") + 4);
    QByteArray binary(4096, '\0');
    // The fixed seed produces the same bytes in each run, so a failure can be repeated.
    QRandomGenerator random(27);
    for (char& c : binary)
        c = char(random.bounded(256));
    QTest::newRow("binary") << binary;
    // The root's start tag is well formed and its version accepted, so the parser is already
    // inside the document when the bad bytes come.
    QTest::newRow("binary behind a good start") << QByteArray("<Lumaplot2 fileVersion=\"0.96\">") + binary;

    // Each entity repeats the one before ten times. With 16 characters in e0, e1 expands to 160
    // and e11 to 16 times 10 to the 11th, or 1.6 trillion characters, from a file of about a
    // kilobyte.
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE Lumaplot2 [\n<!ENTITY e0 \"xxxxxxxxxxxxxxxx\">\n";
    for (int i = 1; i < 12; ++i) {
        bomb += QStringLiteral("<!ENTITY e%1 \"").arg(i).toLatin1();
        for (int k = 0; k < 10; ++k)
            bomb += QStringLiteral("&e%1;").arg(i - 1).toLatin1();
        bomb += "\">\n";
    }
    bomb += "]>\n<Lumaplot2 fileVersion=\"0.96\">&e11;</Lumaplot2>\n";
    QTest::newRow("entity expansion bomb") << bomb;
}

// Bytes that are no project are refused with an XML error, never parsed at length.
void TestProjectFilePreprocessor::hostileBytes()
{
    QFETCH(QByteArray, bytes);
    QDomDocument doc;
    const Result r = run(bytes, doc);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.startsWith("XML error: "), qPrintable(r.error));
    // Holds although several rows carry a readable 0.96 in their start tag: the version is not
    // reported unless the whole file parses.
    QCOMPARE(r.version, -1.0);
}

// Below the elements named to be read compactly nothing enters the document;
// the parsed file holds it whole.
void TestProjectFilePreprocessor::compactPartsStayOutOfTheDocument()
{
    const QByteArray bytes = file("0.96", "<MapWidget activeLayer=\"2\"><FixtureLayer><Fixture uid=\"f\"/>"
                                          "</FixtureLayer></MapWidget>" + showModel({{colorsEffect({"#ff0000"})}}));
    // Done without run(), because the compact names must be set before process() and the parsed
    // file is read from the same preprocessor afterwards.
    QDomDocument doc;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ProjectFilePreprocessor preprocessor(doc, buffer);
    preprocessor.setReadCompactly({QStringLiteral("MapWidget")});
    QString error;
    QVERIFY2(preprocessor.process(error), qPrintable(error));
    const QDomElement map = doc.documentElement().firstChildElement("MapWidget");
    // The named element itself stays in the document with its attributes; its children are what is
    // left out.
    QCOMPARE(map.attribute("activeLayer"), QString("2"));
    QVERIFY(!map.hasChildNodes());
    // Parts that were not named still load in full.
    QCOMPARE(doc.elementsByTagName("Effect").count(), 1);
    const XmlElement compact = preprocessor.fileRoot().firstChildElement("MapWidget");
    QCOMPARE(compact.firstChildElement("FixtureLayer").firstChildElement("Fixture").attribute("uid"), QString("f"));
}

// The class is declared in a source file, so the moc output has to be included after it; without
// that its meta-object would be missing at link time.
LP_TEST_MAIN(TestProjectFilePreprocessor)
#include "tst_projectfilepreprocessor.moc"
