/*
 * Covers saving an effect as an "Effect" XML element and loading it back. Saving puts the timing,
 * fades and flags into attributes and the subclass's stored properties into child elements.
 * Loading reads both, replaces missing or unusable values with defaults, and may then convert the
 * effect according to the palette it names. The return value of loadElement tells whether the
 * element was accepted, while the error string and the logged warnings report what was repaired
 * along the way. Palettes live in a shared library, so they have to be registered before the
 * element that names them is loaded.
 */
#include "support/messagecatcher.h"
#include "support/testeffect.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "effects/effectfactory.h"
#include "shows/show.h"
#include "undo/uidgenerator.h"

#include <QSignalSpy>

#include <memory>

// The "Effect" element: attributes, property children and the palette
// conversions applied while reading.
class TestEffectElement : public QObject
{
    Q_OBJECT
private slots:
    void writesAttributesAndStoredProperties();
    void writesWhereTheDragShowsIt();
    void listPropertyRoundTrips();
    void missingAttributesTakeDefaults();
    void missingDurationLoadsAsOneFrameAndSaysSo();
    void zeroRepeatFromAFileIsClamped();
    void wrongTagIsRefused();
    void crossFadeWithMoreColoursBecomesWash_data();
    void crossFadeWithMoreColoursBecomesWash();
    void singleColourEffectsTakeThePalettesFirstColour();
    void unknownChoicesTakeTheirDefaults_data();
    void unknownChoicesTakeTheirDefaults();
};

// Looks at direct children only. If there is none, it returns a null element whose text is empty,
// so calls can be chained on the result without a check.
static QDomElement firstChild(const QDomElement& e, const QString& name)
{
    return e.firstChildElement(name);
}

void TestEffectElement::writesAttributesAndStoredProperties()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(12, 40);
    e->setEffectRepeat(3);
    e->setFadeIn(4);
    e->setFadeOutColor(QStringLiteral("#ff0000"));
    e->setActive(true);
    e->setLevel(7);
    QDomDocument doc;
    // Starts as false, so the check below proves that createElement reported success itself.
    bool ok = false;
    const QDomElement el = e->createElement(doc, ok, QString(), false);
    QVERIFY(ok);
    QCOMPARE(el.tagName(), QStringLiteral("Effect"));
    QCOMPARE(el.attribute("uid"), e->uid());
    QCOMPARE(el.attribute("effectType"), QStringLiteral("Test Effect"));
    QCOMPARE(el.attribute("showUid"), scene.show->uid());
    QCOMPARE(el.attribute("startFrame"), QStringLiteral("12"));
    QCOMPARE(el.attribute("duration"), QStringLiteral("40"));
    QCOMPARE(el.attribute("effectRepeat"), QStringLiteral("3"));
    QCOMPARE(el.attribute("row"), QStringLiteral("0"));
    QCOMPARE(el.attribute("fadeIn"), QStringLiteral("4"));
    QCOMPARE(el.attribute("fadeOutColor"), QStringLiteral("#ff0000"));
    QCOMPARE(el.attribute("active"), QStringLiteral("1"));
    // Flags are written as "1" and "0", not as "true" and "false".
    QCOMPARE(el.attribute("editable"), QStringLiteral("0"));
    // Stored properties in declaration order; "scratch" is not stored.
    QStringList children;
    // Collecting the tags in document order makes the comparison catch a missing child, an extra
    // one and a changed order alike.
    for (QDomElement c = el.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        children << c.tagName();
    QCOMPARE(children, QStringList({"level", "names", "palette", "baseColor"}));
    QCOMPARE(firstChild(el, "level").text(), QStringLiteral("7"));
}

void TestEffectElement::writesWhereTheDragShowsIt()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(100, 10);
    e->setDragging(true);
    // The effect is still in the middle of a drag here. The element gets the position on screen,
    // 100 + 5 = 105, although the drag has not been dropped.
    e->setDraggingDelta(5, 0);
    QDomDocument doc;
    bool ok = false;
    QCOMPARE(e->createElement(doc, ok, QString(), true).attribute("startFrame"), QStringLiteral("105"));
}

void TestEffectElement::listPropertyRoundTrips()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    // The empty middle entry is the hard case: it must be written as an empty "val" and read back
    // as an entry, or the list would shrink to two.
    e->setNames({"alpha", "", "gamma"});
    QDomDocument doc;
    bool ok = false;
    QDomElement el = e->createElement(doc, ok, QString(), false);
    const QDomElement names = firstChild(el, "names");
    QCOMPARE(names.elementsByTagName("val").count(), 3);
    QCOMPARE(names.firstChildElement("val").text(), QStringLiteral("alpha"));

    // A second effect without a parent, on the same map. Loading also gives it the uid of the
    // first, so the two are told apart only by their addresses afterwards.
    TestEffect copy(nullptr, &scene.map);
    QString error;
    QVERIFY(copy.loadElement(el, error));
    QCOMPARE(copy.names(), QStringList({"alpha", "", "gamma"}));
    QCOMPARE(copy.uid(), e->uid());
    QVERIFY(error.isEmpty());

    // An empty list is an element with an empty text.
    e->setNames({});
    el = e->createElement(doc, ok, QString(), false);
    // No "val" child at all, which is how an empty list differs from a list holding one empty
    // string.
    QVERIFY(firstChild(el, "names").firstChildElement().isNull());
    QCOMPARE(firstChild(el, "names").text(), QString());
}

void TestEffectElement::missingAttributesTakeDefaults()
{
    FakePanAndScale map;
    TestEffect e(nullptr, &map);
    // These setters move the effect away from its defaults first. Otherwise the checks below could
    // not tell a value reset by loading from one that was never touched.
    e.setStartFrame(50);
    e.setFadeIn(3);
    e.setActive(true);
    QDomDocument doc;
    doc.setContent(QStringLiteral("<Effect uid=\"{x}\" effectType=\"Test Effect\" duration=\"0\"/>"));
    QDomElement el = doc.documentElement();
    QString error;
    QVERIFY(e.loadElement(el, error));
    QCOMPARE(e.uid(), QStringLiteral("{x}"));
    QCOMPARE(e.startFrame(), qint64(0));
    // A duration of "0" that is written out is taken as it stands. Only a missing attribute is
    // replaced by 1, as the next test shows.
    QCOMPARE(e.currentDuration(), qint64(0));
    QCOMPARE(e.effectRepeat(), 1);
    QCOMPARE(e.fadeIn(), qint64(0));
    QCOMPARE(e.fadeOut(), qint64(0));
    QCOMPARE(e.fadeInColor(), QStringLiteral("#000000"));
    QCOMPARE(e.fadeOutColor(), QStringLiteral("#000000"));
    QVERIFY(!e.active());
    QVERIFY(!e.editable());
    QVERIFY(!e.idle());

    // Text that is no number reads as 0.
    doc.setContent(QStringLiteral("<Effect startFrame=\"ten\" duration=\"12\"/>"));
    // setContent builds a new tree, so the root has to be fetched again. The old handle does not
    // follow the document to its new content.
    el = doc.documentElement();
    QVERIFY(e.loadElement(el, error));
    QCOMPARE(e.startFrame(), qint64(0));
    // A missing uid clears the one loaded before: "{x}" does not survive the second load.
    QCOMPARE(e.uid(), QString());
}

void TestEffectElement::missingDurationLoadsAsOneFrameAndSaysSo()
{
    FakePanAndScale map;
    TestEffect e(nullptr, &map);
    QDomDocument doc;
    doc.setContent(QStringLiteral("<Effect uid=\"{a}\" effectType=\"Test Effect\" startFrame=\"8\"/>"));
    QDomElement el = doc.documentElement();
    QString error;
    MessageCatcher catcher;
    QVERIFY(e.loadElement(el, error));
    QCOMPARE(e.currentDuration(), qint64(1));
    QCOMPARE(e.startFrame(), qint64(8));
    // Loading succeeds and still fills the error string, so a caller has to judge failure by the
    // return value and not by an empty string. The text names the effect's uid and the attribute
    // concerned.
    QVERIFY2(error.contains("{a}") && error.contains("duration"), qPrintable(error));
    QCOMPARE(catcher.messages().size(), 1);
}

void TestEffectElement::zeroRepeatFromAFileIsClamped()
{
    FakePanAndScale map;
    TestEffect e(nullptr, &map);
    QDomDocument doc;
    doc.setContent(QStringLiteral("<Effect duration=\"30\" effectRepeat=\"0\"/>"));
    QDomElement el = doc.documentElement();
    QString error;
    QVERIFY(e.loadElement(el, error));
    QCOMPARE(e.effectRepeat(), 1);
    // The repeat count is raised from 0 to 1. With one pass over frames 0 to 29, the last frame
    // stands at progress 1.0.
    QCOMPARE(e.progress(29), 1.0);
}

// The tag is checked before anything is read, so a refused element leaves no trace: the uid stays,
// and so does the error text.
void TestEffectElement::wrongTagIsRefused()
{
    FakePanAndScale map;
    TestEffect e(nullptr, &map);
    const QString uid = e.uid();
    QDomDocument doc;
    doc.setContent(QStringLiteral("<Show uid=\"{z}\" duration=\"3\"><level>9</level></Show>"));
    QDomElement el = doc.documentElement();
    QString error = QStringLiteral("untouched");
    QVERIFY(!e.loadElement(el, error));
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(e.uid(), uid);
    // The property reader checks the tag on its own as well. The element holds level 9, but the
    // effect keeps its initial 5.
    e.setPropertiesFromElement(el);
    QCOMPARE(e.level(), 5);
}

void TestEffectElement::crossFadeWithMoreColoursBecomesWash_data()
{
    QTest::addColumn<int>("colours");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("maxColors");
    QTest::newRow("two colours stay a cross fade") << 2 << "Cross Fade Effect" << 2;
    // The third colour is what triggers the change. The limit rises from 2 to 65535 together with
    // the type name, otherwise the wash could not hold the palette it was converted for.
    QTest::newRow("three colours make a wash") << 3 << "Color Wash Effect" << 65535;
}

void TestEffectElement::crossFadeWithMoreColoursBecomesWash()
{
    QFETCH(int, colours);
    QFETCH(QString, type);
    QFETCH(int, maxColors);

    const QString paletteUid = UidGenerator::Instance()->createUid();
    // Registered before loading, because the conversion counts the colours behind the uid while it
    // reads the element. A fresh uid for each row keeps the rows apart in the shared library, and
    // mid cuts the list to the first two or three colours.
    PaletteLibrary::Instance()->set(paletteUid, QStringList({"#ff0000", "#00ff00", "#0000ff"}).mid(0, colours));
    FakePanAndScale map;
    TestEffect e(nullptr, &map);
    // The element carries no effectType. The row with two colours shows that the name set here
    // survives such a load.
    e.setEffectTypeName(QStringLiteral("Cross Fade Effect"));
    e.setMaxColors(2);
    e.setMinColors(2);
    QDomDocument doc;
    doc.setContent(QStringLiteral("<Effect duration=\"30\"><palette>%1</palette></Effect>").arg(paletteUid));
    QDomElement el = doc.documentElement();
    QString error;
    QVERIFY(e.loadElement(el, error));
    QCOMPARE(e.effectTypeName(), type);
    QCOMPARE(e.maxColors(), maxColors);
    // The palette reference is kept through the conversion; what changes is the type and its
    // colour limit.
    QCOMPARE(e.palette(), paletteUid);
}

void TestEffectElement::singleColourEffectsTakeThePalettesFirstColour()
{
    const QString paletteUid = UidGenerator::Instance()->createUid();
    PaletteLibrary::Instance()->set(paletteUid, {"#123456", "#abcdef"});
    FakePanAndScale map;
    TestEffect e(nullptr, &map);
    // The type name has to be set before loading, since it decides whether the palette's first
    // colour is copied into the base colour.
    e.setEffectTypeName(QStringLiteral("Strobe Effect"));
    QDomDocument doc;
    doc.setContent(QStringLiteral("<Effect duration=\"30\"><palette>%1</palette></Effect>").arg(paletteUid));
    QDomElement el = doc.documentElement();
    QString error;
    QVERIFY(e.loadElement(el, error));
    QCOMPARE(e.baseColor(), QStringLiteral("#123456"));
    // The colour is copied, not moved: the effect still refers to the palette afterwards.
    QCOMPARE(e.palette(), paletteUid);

    // An empty palette leaves the base colour alone.
    const QString emptyUid = UidGenerator::Instance()->createUid();
    // The uid is known to the library but has no colours behind it, so there is no first entry to
    // take.
    PaletteLibrary::Instance()->set(emptyUid, {});
    TestEffect other(nullptr, &map);
    other.setEffectTypeName(QStringLiteral("Fixed Color Effect"));
    other.setBaseColor(QStringLiteral("#ffff00"));
    doc.setContent(QStringLiteral("<Effect duration=\"30\"><palette>%1</palette></Effect>").arg(emptyUid));
    el = doc.documentElement();
    QVERIFY(other.loadElement(el, error));
    QCOMPARE(other.baseColor(), QStringLiteral("#ffff00"));
}


void TestEffectElement::unknownChoicesTakeTheirDefaults_data()
{
    // "expected" is the number the property holds after loading and "warned" whether a warning is
    // due. The two are independent: an unknown number may be kept or replaced, and both cases
    // warn.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("warned");
    // By factory id: 16 intensity, 17 Perlin noise, 22 wave, 24 fade in and
    // out, 25 threshold, 26 RGB range modifier, 27 white wash.
    QTest::newRow("wave square") << 22 << "mode" << "1" << 1 << false;
    QTest::newRow("wave mode 3") << 22 << "mode" << "3" << 3 << true; // acts as a constant wave
    QTest::newRow("wave hsv -1") << 22 << "hsvMode" << "-1" << -1 << true; // modulates nothing
    QTest::newRow("wave alpha") << 22 << "hsvMode" << "3" << 3 << false;
    QTest::newRow("fade out") << 24 << "fadeMode" << "1" << 1 << false;
    QTest::newRow("fade mode 9") << 24 << "fadeMode" << "9" << 9 << true; // acts as Fade Out
    QTest::newRow("fade hsv 3") << 24 << "hsvMode" << "3" << 3 << true; // acts as Brightness
    QTest::newRow("range expand") << 26 << "rangeMode" << "1" << 1 << false;
    // Unlike the wave modes above, this property does not keep an unknown number: 2 becomes the
    // default 0.
    QTest::newRow("range mode 2") << 26 << "rangeMode" << "2" << 0 << true;
    QTest::newRow("threshold hsv 0") << 25 << "hsvMode" << "0" << 0 << false;
    QTest::newRow("threshold hsv 5") << 25 << "hsvMode" << "5" << 5 << true; // passes every colour
    QTest::newRow("hue offset") << 16 << "hueAction" << "3" << 3 << false;
    QTest::newRow("hue action 4") << 16 << "hueAction" << "4" << 0 << true;
    // The default belongs to the property, not to the effect: on the same effect an unknown
    // hueAction becomes 0, while an unknown vAction becomes 1.
    QTest::newRow("brightness action -2") << 16 << "vAction" << "-2" << 1 << true; // brightness scales
    QTest::newRow("perlin mode 7") << 17 << "mode" << "7" << 7 << true; // changes nothing
    QTest::newRow("perlin alpha") << 17 << "mode" << "3" << 3 << false;
    QTest::newRow("perlin action 12") << 17 << "modeAction" << "12" << 1 << true;
    QTest::newRow("white body") << 27 << "theme" << "1" << 1 << false;
    // Here -1 is a known choice and also the default, so it loads without a warning. Theme 2 in
    // the next row ends at the same -1, but with one. A negative number is therefore not a sign of
    // an unknown value by itself.
    QTest::newRow("modified white wash") << 27 << "theme" << "-1" << -1 << false;
    QTest::newRow("white wash theme 2") << 27 << "theme" << "2" << -1 << true;
}

// A mode or action from a file or the clipboard: an unknown number takes the
// effect's default with one warning naming the effect, the rest loads. Modes
// whose other numbers have a reading of their own keep them, with the warning.
void TestEffectElement::unknownChoicesTakeTheirDefaults()
{
    QFETCH(int, id);
    QFETCH(QString, property);
    QFETCH(QString, value);
    QFETCH(int, expected);
    QFETCH(bool, warned);
    EffectScene scene;
    // Created without a parent, so the unique_ptr is the sole owner and deletes the effect at the
    // end of the row.
    std::unique_ptr<Effect> effect(EffectFactory::CreateEffect(nullptr, &scene.map, id));
    QVERIFY(effect);
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("Effect"));
    element.setAttribute(QStringLiteral("uid"), QStringLiteral("e7"));
    element.setAttribute(QStringLiteral("startFrame"), QStringLiteral("4"));
    element.setAttribute(QStringLiteral("duration"), QStringLiteral("40"));
    QDomElement child = doc.createElement(property);
    child.appendChild(doc.createTextNode(value));
    element.appendChild(child);
    MessageCatcher catcher;
    QString error;
    QVERIFY(effect->loadElement(element, error));
    // The effects come from different classes and are held here as plain Effect, so the value is
    // read by name through Qt's property system.
    QCOMPARE(effect->property(property.toLatin1().constData()).toInt(), expected);
    // Shows that an unknown choice does not stop the load: the rest of the element still arrives.
    QCOMPARE(effect->duration(), qint64(40));
    QCOMPARE(catcher.warnings().size(), warned ? 1 : 0);
    if (warned) {
        // Only the beginning is compared. For the row "wave mode 3" it reads: Effect e7 "mode":
        // unknown value "3".
        QVERIFY2(catcher.warnings().first().startsWith(
                     QStringLiteral("Effect e7 \"%1\": unknown value \"%2\"").arg(property, value)),
                 qPrintable(catcher.warnings().first()));
    }
}

LP_TEST_MAIN(TestEffectElement)
#include "tst_effectelement.moc"
