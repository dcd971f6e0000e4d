/*
 * Holds XmlTree against two measures: Qt's DOM, and its own general reader, which must agree with
 * the quick one on trees, refusals and error places. Two helpers do the comparing: difference()
 * walks a tree beside a DOM element, and dump() turns a tree or a refusal into text, so that two
 * results compare as strings. Further tests read texts with refused characters dropped and
 * counted, copy elements from and to the DOM, and nest elements very deeply. Rows of the tables
 * are plain bytes, since encodings and broken sequences are part of what is tested.
 */
#include "support/testmain.h"

#include "project/xmltree.h"

#include <QDomDocument>
#include <QStringEncoder>

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the table for the
// slot of the same name without that ending, and the column names there must match the QFETCH
// names.
class TestXmlTree : public QObject
{
    Q_OBJECT
private slots:
    void readsAsTheDom_data();
    void readsAsTheDom();
    void refusesWhatTheDomRefuses_data();
    void refusesWhatTheDomRefuses();
    void quickAndGeneralReadersAgree_data();
    void quickAndGeneralReadersAgree();
    void readersAgreeOnDamagedFiles();
    void refusedCharactersAreLeftOutWhenAsked_data();
    void refusedCharactersAreLeftOutWhenAsked();
    void refusedCharactersAreLeftOutInEveryEncoding_data();
    void refusedCharactersAreLeftOutInEveryEncoding();
    void fromDomKeepsSiblingsAndParents();
    void toDomLeavesOutSkippedChildren();
    void deepNestingIsNoRecursion();
};

namespace {
// Where the two trees first differ below the elements, or empty.
QString difference(const XmlElement& x, const QDomElement& d, const QString& path = QString())
{
    // The path grows with the recursion, so a failure names its place, as in "/p/c/b: text ...".
    const QString here = path + QLatin1Char('/') + d.tagName();
    if (x.isNull() != d.isNull())
        return here + QStringLiteral(": null on one side");
    if (x.tagName() != d.tagName())
        return here + QStringLiteral(": tag ") + x.tagName();
    if (x.text() != d.text())
        return here + QStringLiteral(": text ") + x.text();
    const QDomNamedNodeMap attributes = d.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QString name = attributes.item(i).nodeName();
        if (!x.hasAttribute(name) || x.attribute(name) != d.attribute(name))
            return here + QStringLiteral(": attribute ") + name;
    }
    // No row may use an attribute named "absent": a missing name has to report false and hand back
    // the caller's default.
    if (x.hasAttribute(QStringLiteral("absent")) || x.attribute(QStringLiteral("absent"), "x") != "x")
        return here + QStringLiteral(": an absent attribute");
    // Counts descendants at any depth: the <p> of the first row has three <b>, two of its own and
    // one inside <c>.
    if (x.elementsByTagName(QStringLiteral("b")).size() != d.elementsByTagName(QStringLiteral("b")).size())
        return here + QStringLiteral(": elements by tag name");
    // Both sides step together and the DOM side ends the loop. Children left over in the tree are
    // caught after it; a tree that runs out early fails inside it, at the parent check or in the
    // recursion.
    XmlElement xc = x.firstChildElement();
    QDomElement dc = d.firstChildElement();
    for (; !dc.isNull(); xc = xc.nextSiblingElement(), dc = dc.nextSiblingElement()) {
        if (xc.parentElement() != x)
            return here + QStringLiteral(": parent");
        const QString below = difference(xc, dc, here);
        if (!below.isEmpty())
            return below;
    }
    if (!xc.isNull())
        return here + QStringLiteral(": more children");
    // Looks for a first and a second child named "b" on both sides, so that stepping by name is
    // checked as well as stepping over all siblings. In the first row <p> has both, <c> only one.
    if (x.firstChildElement("b").isNull() != d.firstChildElement("b").isNull()
        || x.firstChildElement("b").nextSiblingElement("b").isNull()
            != d.firstChildElement("b").nextSiblingElement("b").isNull())
        return here + QStringLiteral(": children by name");
    return QString();
}
} // namespace

void TestXmlTree::readsAsTheDom_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("attributes and children")
        << QByteArray("<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE p>\n<p v=\"1\" w='two'>\n"
                      "  <b x=\"1\"/>\n  <c><b y=\"&lt;&amp;&#65;\"/></c>\n  <b/>\n</p>\n");
    // Element text gathers the text below it, so <a>x<b>y</b>z</a> gives "xyz". CDATA is taken as
    // written, and the spaces around "padded" stay.
    QTest::newRow("text, white space and CDATA")
        << QByteArray("<p> <a> padded </a>\n<a><![CDATA[<raw> ]]></a><a>x<b>y</b>z</a><!-- note --><?pi x?></p>");
    QTest::newRow("only a root") << QByteArray("<root/>");
    QTest::newRow("non-ASCII") << QByteArray("<p n=\"\xc3\xa9t\xc3\xa9\">\xe2\x82\xac</p>");
}

// Makes a round trip: bytes to tree, DOM to tree, and tree back to DOM, each compared with the DOM
// that Qt read from the same bytes.
void TestXmlTree::readsAsTheDom()
{
    QFETCH(QByteArray, text);
    QDomDocument doc;
    // The true turns on namespace processing, the DOM mode the tree is measured against.
    QVERIFY(doc.setContent(text, true));
    XmlTree::ParseError error;
    const std::shared_ptr<const XmlTree> tree = XmlTree::parse(text, &error);
    // Stops the test before the tree is dereferenced and shows the reader's own message.
    QVERIFY2(tree, qPrintable(error.message));
    const XmlElement root = tree->documentElement();
    QCOMPARE(difference(root, doc.documentElement()), QString());
    QCOMPARE(tree->doctypeName(), doc.doctype().name());
    QVERIFY(root.parentElement().isNull());
    // Copied from the DOM, and back into one.
    QCOMPARE(difference(XmlElement(doc.documentElement()), doc.documentElement()), QString());
    QDomDocument again;
    again.appendChild(root.toDom(again));
    QCOMPARE(difference(root, again.documentElement()), QString());
}

void TestXmlTree::refusesWhatTheDomRefuses_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("line");
    QTest::newRow("empty") << QByteArray() << qint64(1);
    QTest::newRow("not XML") << QByteArray("Lumaplot") << qint64(1);
    QTest::newRow("unclosed") << QByteArray("<a>\n<b>\n</a>") << qint64(3);
    QTest::newRow("two roots") << QByteArray("<a/>\n<b/>") << qint64(2);
    QTest::newRow("attribute twice") << QByteArray("<a x='1' x='2'/>") << qint64(1);
    QTest::newRow("unknown entity") << QByteArray("<a>&nope;</a>") << qint64(1);
    QTest::newRow("cut short") << QByteArray("<a><b x='1") << qint64(1);
}

void TestXmlTree::refusesWhatTheDomRefuses()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, line);
    QDomDocument doc;
    QVERIFY(!doc.setContent(text, true));
    XmlTree::ParseError error;
    QVERIFY(!XmlTree::parse(text, &error));
    QVERIFY(!error.message.isEmpty());
    QCOMPARE(error.line, line);
    QVERIFY(!XmlTree::parse(text)); // without asking why
}

namespace {
// The whole tree as text: every element, attribute and run of text in order.
QString dump(const std::shared_ptr<const XmlTree>& tree)
{
    // A refusal gets a text of its own, so two refusals compare equal and a refusal never equals a
    // tree.
    if (!tree)
        return QStringLiteral("(refused)");
    QDomDocument doc;
    doc.appendChild(tree->documentElement().toDom(doc));
    // The doctype name is written by hand because only the root element was copied into the
    // document.
    return QStringLiteral("doctype %1\n").arg(tree->doctypeName()) + doc.toString(1);
}
} // namespace

// The program's own files take a quick reader; what it does not take goes to
// Qt's general reader. Either way the tree, or the refusal with its message
// and place, is the same.
void TestXmlTree::quickAndGeneralReadersAgree_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray declaration("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    QTest::newRow("a project's shape")
        << declaration + "<!DOCTYPE Lumaplot2ProjectFile>\n<Lumaplot2 fileVersion=\"7\">\n <MapWidget>\n"
                         "  <Fixture uid=\"{f}\" x=\"1.5\"><Node uid=\"{n}\" color=\"#ff0000\"/></Fixture>\n"
                         " </MapWidget>\n</Lumaplot2>\n";
    QTest::newRow("BOM, single quotes, standalone")
        << QByteArray("\xef\xbb\xbf<?xml version='1.0' encoding='utf-8' standalone='yes'?><a b='1'/>");
    // The value reads as <>&'"AB and one character beyond U+FFFF, which takes two UTF-16 units in
    // a QString; the &#10; in the text is a line feed.
    QTest::newRow("references in values and text")
        << QByteArray("<a v=\"&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#x1F600;\">x &amp; y&#10;z</a>");
    // Here a space written as a reference meets plain white space between elements, where the
    // readers could differ on what counts as text to keep.
    QTest::newRow("references among white space") << QByteArray("<a> &amp; <b/>&#32;<c/> &#x20; </a>");
    // By XML's rules a tab or line end in a value reads as a space, and \r\n as a single one.
    QTest::newRow("white space in values") << QByteArray("<a v=\"one\ttwo\nthree\r\nfour\rfive\"/>");
    QTest::newRow("line ends in text") << QByteArray("<a>one\r\ntwo\rthree\n</a>");
    // Covers CDATA that touches text, that holds only white space and that is empty, with a plain
    // space between two sections.
    QTest::newRow("CDATA beside text")
        << QByteArray("<a>x<![CDATA[ <y> & \r\n ]]>z<![CDATA[  ]]> <![CDATA[]]></a>");
    QTest::newRow("comments around")
        << QByteArray("<!-- before --><a><!-- in -->t<!---->u</a><!-- after -->\n");
    QTest::newRow("non-ASCII") << QByteArray("<a n=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\">\xc3\xa9t\xc3\xa9</a>");
    // Only at the start of the document is it a byte order mark.
    QTest::newRow("U+FEFF starting texts and values, and after a reference")
        << QByteArray("<a n=\"\xef\xbb\xbfx&amp;\xef\xbb\xbf\xef\xbb\xbfy\">"
                      "\xef\xbb\xbfz&lt;\xef\xbb\xbf<b/>\xef\xbb\xbf</a>");
    QTest::newRow("names with dots, dashes and digits") << QByteArray("<a.b-c_1 d.e-f_2=\"1\"><_x/></a.b-c_1>");
    QTest::newRow("space inside tags") << QByteArray("<a   x = \"1\"\n  y='2'  ></a  >");
    // Left to the general reader.
    QTest::newRow("namespaces")
        << QByteArray("<r xmlns=\"urn:a\" xmlns:p=\"urn:p\"><p:x p:y=\"1\" z=\"2\"/></r>");
    QTest::newRow("processing instruction") << QByteArray("<a><?pi x?>t</a>");
    // The value of &e; is declared in the document itself, so the text depends on the internal
    // subset being read.
    QTest::newRow("DOCTYPE with an internal subset")
        << QByteArray("<!DOCTYPE a [<!ENTITY e \"ee\">]><a>&e;</a>");
    QTest::newRow("another encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"\xe9\"/>");
    QTest::newRow("non-ASCII name") << QByteArray("<\xc3\xa9l\xc3\xa9ment/>");
    // Refused, by either.
    QTest::newRow("mismatched end") << QByteArray("<a><b></a></b>");
    QTest::newRow("attribute twice") << QByteArray("<a x='1' x='2'/>");
    QTest::newRow("no space between attributes") << QByteArray("<a x='1'y='2'/>");
    QTest::newRow("'<' in a value") << QByteArray("<a x='<'/>");
    // XML allows "]]>" only as the end of a CDATA section, not in plain text.
    QTest::newRow("']]>' in text") << QByteArray("<a>x]]>y</a>");
    QTest::newRow("unknown entity") << QByteArray("<a>&nope;</a>");
    // The reference is well formed, but the character it names is not allowed in XML 1.0.
    QTest::newRow("reference to no character") << QByteArray("<a>&#1;</a>");
    QTest::newRow("control character") << QByteArray("<a>x\x01y</a>");
    QTest::newRow("broken UTF-8") << QByteArray("<a>\xc3(</a>");
    // UTF-8 demands the shortest form, so two bytes for a character that fits in one are an error.
    QTest::newRow("overlong UTF-8") << QByteArray("<a>\xc0\xaf</a>");
    QTest::newRow("'--' in a comment") << QByteArray("<a><!-- x -- y --></a>");
    QTest::newRow("text after the root") << QByteArray("<a/>x");
    QTest::newRow("two roots") << QByteArray("<a/><b/>");
    QTest::newRow("cut short in a value") << QByteArray("<a x='1");
    QTest::newRow("cut short in text") << QByteArray("<a>text");
    QTest::newRow("no root") << QByteArray("<?xml version=\"1.0\"?>\n<!-- only -->");
    QTest::newRow("version 2") << QByteArray("<?xml version=\"2.0\"?><a/>");
}

// The messages and places are compared for accepted rows as well, so an accepting reader must not
// leave an error behind that the other does not. Last, the DOM has to accept or refuse the same
// text.
void TestXmlTree::quickAndGeneralReadersAgree()
{
    QFETCH(QByteArray, text);
    XmlTree::ParseError quickError, generalError;
    const std::shared_ptr<const XmlTree> quick = XmlTree::parse(text, &quickError);
    const std::shared_ptr<const XmlTree> general = XmlTree::parseGenerally(text, &generalError);
    QCOMPARE(dump(quick), dump(general));
    QCOMPARE(quickError.message, generalError.message);
    QCOMPARE(quickError.line, generalError.line);
    QCOMPARE(quickError.column, generalError.column);
    QDomDocument doc;
    QCOMPARE(bool(quick), doc.setContent(text, true));
}

// Files damaged a few bytes at a time, at random but the same each run: the
// quick reader takes them as the general one does, or leaves them to it.
void TestXmlTree::readersAgreeOnDamagedFiles()
{
    // The seeds between them hold a declaration, a doctype, references, CDATA, a comment,
    // non-ASCII text and \r\n, so small edits reach many branches of the readers.
    const QList<QByteArray> seeds = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE L>\n<L v=\"7\">\n <M>\n  <F u=\"{f}\" x=\"1.5\">"
        "<N u=\"{n}\" c=\"#ff0000\"/>t&amp;x</F>\n </M>\n</L>\n",
        "<a v=\"&lt;&gt;&amp;&apos;&quot;&#65;&#x42;\">x &amp; y&#10;z<![CDATA[ <y> & \r\n ]]><!-- c --></a>",
        "<a>\xc3\xa9t\xc3\xa9 \r\n<b x='1' y=\"2\"/></a>"};
    // Mostly markup characters, so that an edit is likely to hit the syntax. The two high bytes go
    // in one at a time, which breaks UTF-8, and \x01 is a refused character.
    const QByteArray alphabet("<>/=\"'&;#x!-[]?: \t\r\nabAB09\xc3\xa9\x01");
    // The fixed start makes the run repeatable. Changing it, or the number or order of the
    // random() calls, changes the cases that follow.
    quint32 state = 12345;
    // A linear congruential generator relying on unsigned wraparound. The low bits of such a
    // generator repeat quickly, so bits 16 to 30 are used; they give 0 to 32767, never negative,
    // and the remainder lies from 0 to below - 1. From 12345 the first state is 3554416254, its
    // bits give 21468, and 21468 % 3 is 0, so the first round starts from the first seed. below
    // must be above zero.
    auto random = [&state](int below) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) & 0x7fff) % below;
    };
    for (int round = 0; round < 20000; ++round) {
        QByteArray text = seeds.at(random(int(seeds.size())));
        // random(4) is drawn once, in the initialiser, giving one to four edits.
        for (int edits = 1 + random(4); edits > 0; --edits) {
            // The + 1 lets the position be the end of the text, where a byte can only be appended.
            const int at = random(int(text.size()) + 1);
            const char c = alphabet.at(random(int(alphabet.size())));
            // The end is tested first, because removing and replacing need an existing byte.
            // Elsewhere a third of the edits insert, and the rest split evenly between removing
            // and replacing.
            if (at == text.size() || random(3) == 0)
                text.insert(at, c);
            else if (random(2) == 0)
                text.remove(at, 1);
            else
                text[at] = c;
        }
        // Fresh for each round, so that an error from an earlier text cannot be compared by
        // mistake.
        XmlTree::ParseError quickError, generalError;
        const QString quick = dump(XmlTree::parse(text, &quickError));
        const QString general = dump(XmlTree::parseGenerally(text, &generalError));
        if (quick != general || quickError.message != generalError.message || quickError.line != generalError.line
            || quickError.column != generalError.column)
            QFAIL(qPrintable(QStringLiteral("the readers differ on: ") + QString::fromLatin1(text.toPercentEncoding())));
    }
}

// Files saved before the writer left them out carry characters no reader
// takes; read for opening, the text is read without them, and nothing else
// of it changes.
void TestXmlTree::refusedCharactersAreLeftOutWhenAsked_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("without");
    // The number of characters and references expected to be left out of the text.
    QTest::addColumn<int>("dropped");
    // Each row places the character once in the value and twice in the text, hence 3. U+0000
    // cannot be in this list, since it would end the C string; it has a row of its own below.
    for (const char* c : {"\x01", "\x08", "\x0b", "\x0c", "\x0e", "\x1f", "\xef\xbf\xbe", "\xef\xbf\xbf"}) {
        const QByteArray character(c);
        // Named by its hex bytes, as the characters themselves cannot be printed.
        QTest::addRow("%s in a value and a text", character.toHex().constData())
            << "<p n=\"a" + character + "b\"><q>" + character + "x" + character + "</q></p>"
            << QByteArray("<p n=\"ab\"><q>x</q></p>") << 3;
    }
    // The length is given because the literal holds a zero byte; without it the text would end
    // after "a".
    QTest::newRow("U+0000") << QByteArray("<p n=\"a\0b\"/>", 12) << QByteArray("<p n=\"ab\"/>") << 1;
    // U+FFFF takes three bytes like the euro sign beside it, so a dropped character must be told
    // by its value and not by its length.
    QTest::newRow("in CDATA, beside a character of three bytes")
        << QByteArray("<p><![CDATA[\x02\xe2\x82\xac\xef\xbf\xbf]]></p>") << QByteArray("<p><![CDATA[\xe2\x82\xac]]></p>") << 2;
    // A reference to such a character is the character.
    for (const char* r : {"&#x1;", "&#1;", "&#0;", "&#x1f;", "&#xFFFE;", "&#65535;", "&#xD800;", "&#xdfff;"}) {
        // Decimal and hexadecimal forms, zero, and both ends of the surrogate range D800 to DFFF.
        const QByteArray reference(r);
        QTest::addRow("%s in a value and a text", r)
            << "<p n=\"a" + reference + "b\"><q>" + reference + "x" + reference + "</q></p>"
            << QByteArray("<p n=\"ab\"><q>x</q></p>") << 3;
    }
    // Four go: &#x2; and \x02 from the value, \x03 and &#x3; from the text. The references to
    // allowed characters stay, a tab among them.
    QTest::newRow("references and characters side by side")
        << QByteArray("<p n=\"&#x2;\x02&#65;&#x9;\"><q>\x03&#x3;&amp;&#x1F600;</q></p>")
        << QByteArray("<p n=\"&#65;&#x9;\"><q>&amp;&#x1F600;</q></p>") << 4;
    // Once the reference is gone only white space is left between the elements, and that must
    // count as no text, just as if nothing had stood there.
    QTest::newRow("a reference alone between elements") << QByteArray("<p><q/> &#x1; <q/></p>")
                                                        << QByteArray("<p><q/><q/></p>") << 1;
    // Only the one in the attribute is a reference. In a comment, CDATA or an instruction the same
    // letters are plain content, so they stay and the count is 1.
    QTest::newRow("references as written in a comment, CDATA, an instruction and a declaration")
        << QByteArray("<!DOCTYPE p [<!ENTITY e \"e\">]><p n=\"&#x1;\"><!-- &#x1; --><![CDATA[&#x1;]]><?pi &#x1;?></p>")
        << QByteArray("<!DOCTYPE p [<!ENTITY e \"e\">]><p n=\"\"><!-- &#x1; --><![CDATA[&#x1;]]><?pi &#x1;?></p>") << 1;
    // Little-endian UTF-16: two bytes of byte order mark and eight characters of two bytes, 18 in
    // all. The fourth character is the lone D800.
    QTest::newRow("a surrogate without its pair, in UTF-16")
        << QByteArray("\xff\xfe<\0p\0>\0\0\xd8<\0/\0p\0>\0", 18) << QByteArray("<p></p>") << 1;
    // A tab and U+FFFD are allowed although they lie next to refused characters, so nothing may be
    // dropped.
    QTest::newRow("none") << QByteArray("<p n=\"\t\xef\xbf\xbd\"/>") << QByteArray("<p n=\"\t\xef\xbf\xbd\"/>") << 0;
}

void TestXmlTree::refusedCharactersAreLeftOutWhenAsked()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, without);
    QFETCH(int, dropped);
    // Starts at a value no count can have, so a result of 0 shows that the call wrote it.
    qsizetype count = -1;
    XmlTree::ParseError error;
    const std::shared_ptr<const XmlTree> tree = XmlTree::parseDroppingRefused(text, &count, &error);
    QVERIFY2(tree, qPrintable(error.message));
    QCOMPARE(count, qsizetype(dropped));
    QCOMPARE(dump(tree), dump(XmlTree::parse(without)));
    // Read plainly, such a text is refused, as every reader refuses it; only
    // Qt's UTF-16 decoding lets a surrogate without its pair through, which
    // no file we write then holds.
    if (dropped > 0)
        QVERIFY(dump(XmlTree::parse(text)) != dump(tree));

    // A text that is damaged besides (cut short) is still refused, with the reason.
    const QByteArray damaged = text.chopped(2);
    // The two bytes cut off are one whole character in the UTF-16 row and two in the others, so
    // the text ends inside its last tag and not inside a character.
    QVERIFY(!XmlTree::parseDroppingRefused(damaged, &count, &error));
    QVERIFY(!error.message.isEmpty());
}

// A file in any encoding the reader takes, named by a byte order mark or
// the XML declaration, reads as the reader reads it, without the characters
// no document may hold.
void TestXmlTree::refusedCharactersAreLeftOutInEveryEncoding_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("without");
    // Builds the file's bytes: the declaration is put in front before encoding, so it is itself
    // written in the encoding it names. A null declared leaves it out.
    const auto encoded = [](const char* encoding, bool bom, const char* declared, const QString& body) {
        QString text = body;
        if (declared)
            text.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QLatin1String(declared)));
        QStringEncoder encoder(encoding, bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        return QByteArray(encoder(text));
    };
    // Three are to be dropped: \x01 in the value, \x02 and &#x1; in the text. &#x41; stays. The
    // accented letter exists in all the encodings below but is stored as different bytes, so a
    // wrong decoding shows.
    const QString with = QString::fromUtf8("<p n=\"\xc3\xa9\x01\">\x02\xc3\xa9&#x1;&#x41;</p>");
    const QString without = QString::fromUtf8("<p n=\"\xc3\xa9\">\xc3\xa9&#x41;</p>");
    // encoding is what the bytes are written in, declared what the text says of itself. The UTF-16
    // rows show they may differ: with a byte order mark the declaration need not name the byte
    // order.
    const struct
    {
        const char* row;
        const char* encoding;
        bool bom;
        const char* declared;
    } rows[] = {
        {"UTF-8", "UTF-8", false, nullptr},
        {"UTF-8 with a byte order mark", "UTF-8", true, nullptr},
        {"UTF-16LE with a byte order mark", "UTF-16LE", true, nullptr},
        {"UTF-16BE with a byte order mark", "UTF-16BE", true, nullptr},
        {"UTF-16LE with a byte order mark, declared UTF-16", "UTF-16LE", true, "UTF-16"},
        {"UTF-16BE with a byte order mark, declared UTF-16", "UTF-16BE", true, "UTF-16"},
        {"UTF-16LE declared", "UTF-16LE", false, "UTF-16LE"},
        {"UTF-16BE declared", "UTF-16BE", false, "UTF-16BE"},
        {"UTF-32LE with a byte order mark", "UTF-32LE", true, nullptr},
        {"ISO-8859-1 declared", "ISO-8859-1", false, "ISO-8859-1"},
        {"windows-1252 declared", "windows-1252", false, "windows-1252"},
    };
    for (const auto& r : rows)
        QTest::newRow(r.row) << encoded(r.encoding, r.bom, r.declared, with)
                             << encoded(r.encoding, r.bom, r.declared, without);
}

void TestXmlTree::refusedCharactersAreLeftOutInEveryEncoding()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, without);
    // The general reader on the text without the refused characters sets the measure for both
    // calls below.
    const std::shared_ptr<const XmlTree> expected = XmlTree::parseGenerally(without);
    QVERIFY(expected);
    // Makes sure the expected tree was itself decoded rightly before anything is compared with it.
    QCOMPARE(expected->documentElement().attribute("n"), QString::fromUtf8("\xc3\xa9"));

    qsizetype count = -1;
    XmlTree::ParseError error;
    std::shared_ptr<const XmlTree> tree = XmlTree::parseDroppingRefused(text, &count, &error);
    QVERIFY2(tree, qPrintable(error.message));
    QCOMPARE(count, qsizetype(3));
    QCOMPARE(dump(tree), dump(expected));

    // Without them, as the reader reads it.
    tree = XmlTree::parseDroppingRefused(without, &count, &error);
    QVERIFY2(tree, qPrintable(error.message));
    QCOMPARE(count, qsizetype(0));
    QCOMPARE(dump(tree), dump(expected));

    // Damaged besides, it is refused with the reason.
    const QByteArray damaged = text.left(text.size() - 4);
    // Four bytes are one character in UTF-32, two in UTF-16 and four in the one-byte encodings, so
    // the cut falls between characters and only the end tag is damaged.
    QVERIFY(!XmlTree::parseDroppingRefused(damaged, &count, &error));
    QVERIFY(!error.message.isEmpty());
}

// A reader handed one DOM element walks on to its siblings and up to its
// parents, as it did in the DOM.
void TestXmlTree::fromDomKeepsSiblingsAndParents()
{
    QDomDocument doc;
    QVERIFY(doc.setContent(QByteArray("<r><list><f n='1'/><f n='2'/><f n='3'/></list></r>")));
    const QDomElement second = doc.documentElement().firstChildElement().firstChildElement().nextSiblingElement();
    // The conversion has to take in more than the element's own subtree, or the next <f> and the
    // parents checked below would be lost.
    const XmlElement x = second;
    QCOMPARE(x.attribute("n"), QString("2"));
    QCOMPARE(x.nextSiblingElement("f").attribute("n"), QString("3"));
    QVERIFY(x.nextSiblingElement("f").nextSiblingElement().isNull());
    QCOMPARE(x.parentElement().tagName(), QString("list"));
    QCOMPARE(x.parentElement().parentElement().tagName(), QString("r"));

    // An element made but never placed stands alone.
    QDomElement loose = doc.createElement("loose");
    loose.setAttribute("k", "v");
    loose.appendChild(doc.createTextNode("t"));
    const XmlElement y = loose;
    QCOMPARE(y.tagName(), QString("loose"));
    QCOMPARE(y.text(), QString("t"));
    QVERIFY(y.parentElement().isNull());
    // Null elements answer with defaults, null elements and empty lists, so a walk along children
    // or siblings needs no check before each step.
    QVERIFY(XmlElement(QDomElement()).isNull());
    QCOMPARE(XmlElement().attribute("k", "d"), QString("d"));
    QVERIFY(XmlElement().firstChildElement().isNull());
    QVERIFY(XmlElement().elementsByTagName("f").isEmpty());
}

// An element for which the predicate returns true keeps its place and attributes but loses its
// children. <keep2> comes after the skipped <map> to show that the walk goes on behind it.
void TestXmlTree::toDomLeavesOutSkippedChildren()
{
    const auto tree = XmlTree::parse("<r a='1'><keep><x/></keep><map z='2'><n/><n/></map><keep2>t</keep2></r>");
    QVERIFY(tree);
    QDomDocument doc;
    doc.appendChild(tree->documentElement().toDom(doc, [](const XmlElement& e) { return e.tagName() == "map"; }));
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.attribute("a"), QString("1"));
    QCOMPARE(root.firstChildElement("keep").firstChildElement().tagName(), QString("x"));
    const QDomElement map = root.firstChildElement("map");
    QCOMPARE(map.attribute("z"), QString("2"));
    QVERIFY(!map.hasChildNodes());
    QCOMPARE(root.firstChildElement("keep2").text(), QString("t"));
}

// Deeply nested input is walked without recursion: no stack runs out.
void TestXmlTree::deepNestingIsNoRecursion()
{
    constexpr int depth = 200000;
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    text += "deep";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    const auto tree = XmlTree::parse(text);
    QVERIFY(tree);
    const XmlElement root = tree->documentElement();
    QCOMPARE(root.text(), QString("deep"));
    // The root does not count among its own descendants, so 200000 nested elements give 199999.
    QCOMPARE(root.elementsByTagName("a").size(), depth - 1);
    QDomDocument doc;
    // Only the root's child meets the predicate, so the DOM receives two elements and not the
    // whole depth.
    doc.appendChild(root.toDom(doc, [&](const XmlElement& e) { return e.parentElement() == root; }));
    QVERIFY(doc.documentElement().firstChildElement().firstChildElement().isNull());
}

// The class is declared in a .cpp file, so its moc output has to be included after it, below.
LP_TEST_MAIN(TestXmlTree)
#include "tst_xmltree.moc"
