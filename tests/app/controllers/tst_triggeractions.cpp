/*
 * Loads trigger actions from short XML elements, or makes them directly, and checks their saved
 * attributes, display texts, 64-byte engine records, copies and signals. Qt Test runs a slot
 * ending in _data first, then the slot of the same name once per row of that table. A typical row
 * goes through parseTestXml and objFromElement to an action, and from there through createElement,
 * render or fillEngineState to a value that is compared with the row. Loaded actions are children
 * of a local QObject, which deletes them when the test returns. The colour library is shared
 * between tests and is released after the last one.
 */
#include "support/domdescribe.h"
#include "support/messagecatcher.h"
#include "support/testmain.h"
#include "support/testxml.h"

#include "controllers/configactionfactory.h"
#include "controllers/configitemfactory.h"
#include "controllers/fadeconfigaction.h"
#include "controllers/fixedconfigaction.h"
#include "controllers/invalidconfigaction.h"
#include "controllers/noshowconfigaction.h"
#include "controllers/rainbowconfigaction.h"
#include "controllers/randomconfigaction.h"
#include "controllers/sparkleconfigaction.h"
#include "controllers/storedshowconfigaction.h"
#include "controllers/streakconfigaction.h"
#include "controllers/sweepconfigaction.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QSignalSpy>

#include <memory>

namespace {
// An action read from one "ConfigAction" element, the way the project loads it.
AbstractConfigAction* loadAction(const QString& xml, QObject* parent)
{
    // The element has to be a named variable, because objFromElement takes it by reference and
    // moves it on to the next action. A null result means either that reading failed or that there
    // was nothing to read, so callers check the pointer before they use it.
    QDomDocument doc;
    QDomElement element = parseTestXml(doc, xml);
    QString error;
    AbstractConfigAction* action = nullptr;
    if (!AbstractConfigAction::objFromElement(element, parent, error, action))
        return nullptr;
    return action;
}

// QVERIFY leaves the function with a plain return, which does not compile in a helper that returns
// a value. A failed save therefore ends the whole run through qFatal instead of failing one row.
QDomElement saved(AbstractConfigAction& action, QDomDocument& doc)
{
    bool ok = false;
    QDomElement element = action.createElement(doc, ok);
    if (!ok)
        qFatal("createElement failed");
    return element;
}

// The saved settings of an action without its name, which copies do not keep.
QStringList settings(AbstractConfigAction& action)
{
    // Comparing the saved form lets one function serve every kind, but it covers just the fields
    // that createElement writes.
    QDomDocument doc;
    QDomElement element = saved(action, doc);
    element.removeAttribute(QStringLiteral("name"));
    return describeDomElement(element);
}

// "offset:hex offset:hex" patches over 64 zero bytes.
QByteArray recordFromPatches(const QString& patches)
{
    // Each patch replaces as many bytes as it brings, so the array stays 64 long while patches end
    // inside it. "12:feff" puts fe at offset 12 and ff at offset 13. An empty string has no parts
    // and gives 64 zeros.
    QByteArray bytes(64, '\0');
    for (const QString& patch : patches.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int offset = patch.section(QLatin1Char(':'), 0, 0).toInt();
        const QByteArray value = QByteArray::fromHex(patch.section(QLatin1Char(':'), 1).toLatin1());
        bytes.replace(offset, value.size(), value);
    }
    return bytes;
}

// "0 8-15" as the set of byte offsets.
QSet<int> byteSet(const QString& ranges)
{
    // Both ends of a range count: "0 8-15" gives nine offsets, 0 and 8 to 15. A part without a
    // dash is a range of one.
    QSet<int> set;
    for (const QString& range : ranges.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int first = range.section(QLatin1Char('-'), 0, 0).toInt();
        const int last = range.contains(QLatin1Char('-')) ? range.section(QLatin1Char('-'), 1).toInt() : first;
        for (int i = first; i <= last; ++i)
            set.insert(i);
    }
    return set;
}

// The 8 record bytes, in hex, that #ff0000 and #0000ff turn into. They differ in their first byte.
// The records table places them at offset 8 and, for kinds with two colours, also at offset 16.
const QString RED = QStringLiteral("0000000064006400");
const QString BLUE = QStringLiteral("0400000064006400");
} // namespace

// The nine trigger action kinds and the placeholder: their elements, texts,
// records and copies, and the factory that makes them.
class TestTriggerActions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, after the last test. It cannot run earlier, since the library is a
    // single shared instance that colourTextForms adds a colour to.
    void cleanupTestCase() { ZqColorLibrary::cleanup(); }

    // Defaults of actions made by the factory. They are not the defaults for attributes missing
    // from XML: a new fade ends in #ffff00 but a loaded one in #00ffff, and a new sparkle starts
    // from #00ff00 but a loaded one from #ff0000. A change to one set must not be copied to the
    // other.
    void newActions_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("colors");
        QTest::newRow("fixed") << 0 << "New Fixed Action" << "Fixed Color Effect (#0000ff)" << QStringList{"#0000ff"};
        QTest::newRow("fade") << 1 << "New Fade Action"
                              << "Crossfade Effect (#ff0000 --> #ffff00, fade: 0m0s, hold: 0m0s, offset: 0)"
                              << QStringList{"#ff0000", "#ffff00"};
        QTest::newRow("rainbow") << 2 << "New Chasing Rainbow Action"
                                 << "Chasing Rainbow Effect (time: 0m0s, offset: 0, dir: RGB Up)" << QStringList{};
        QTest::newRow("random") << 3 << "New Random Color Action"
                                << "Random Color Effect (hold: 0m0s, fade: 0m0s, offset: 0, count: 127)"
                                << QStringList{};
        QTest::newRow("sparkle") << 4 << "New Sparkle Action"
                                 << "Sparkle Effect (fg: #00ff00, bg: #000000, density: 10, fade: 0m0s)"
                                 << QStringList{"#00ff00", "#000000"};
        QTest::newRow("sweep") << 5 << "New Sweep Action" << "Sweep Effect (fg: #00ff00, bg: #000000, time: 0m0s)"
                               << QStringList{"#00ff00", "#000000"};
        QTest::newRow("streak") << 6 << "New Streak Action"
                                << "Streak Effect (fg: #00ff00, bg: #000000, time: 0m0s, width: 0)"
                                << QStringList{"#00ff00", "#000000"};
        QTest::newRow("stored show") << 7 << "New Rendered Show" << "Rendered Show \"\" then Repeat" << QStringList{};
        QTest::newRow("no show") << 8 << "New No Show" << "Nothing" << QStringList{};
    }
    void newActions()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QStringList, colors);
        QObject owner;
        // The catcher has to exist before the action is made, or messages from the factory would
        // be missed.
        MessageCatcher catcher;
        AbstractConfigAction* action =
            ConfigActionFactory::createAction(&owner, AbstractConfigAction::ActionType(type));
        QVERIFY(catcher.messages().isEmpty());
        QCOMPARE(action->parent(), &owner);
        QCOMPARE(int(action->type()), type);
        QCOMPARE(action->name(), name);
        QCOMPARE(action->render(false), text);
        // The colours come in the order in which the text names them, and a kind without colours
        // gives an empty list.
        QCOMPARE(action->getAllColors(), colors);
    }

    // The placeholder has the same name as the no show kind, so its type 99 and its empty text are
    // what tell the two apart. No show renders as "Nothing".
    void invalidPlaceholder()
    {
        InvalidConfigAction action(nullptr);
        QCOMPARE(action.name(), QStringLiteral("New No Show"));
        QCOMPARE(action.render(false), QString());
        QCOMPARE(action.render(true), QString());
        QVERIFY(action.getAllColors().isEmpty());
        QDomDocument doc;
        QCOMPARE(describeDomElement(saved(action, doc)), QStringList{"ConfigAction name=New No Show type=99"});
    }

    // The whole element is compared as one line, with the attributes in alphabetical order. An
    // attribute that is added, dropped or renamed therefore fails the row, not just a wrong value.
    void savedAttributes_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("new stored show")
            << "<ConfigAction type='7'/>"
            << QStringList{"ConfigAction endBehavior=0 jumpShowNum=1 name=New Rendered Show showName= type=7"};
        // An attribute that is present but empty counts like a missing one here, so the action
        // does not end up without a name.
        QTest::newRow("an empty name keeps the kind's")
            << "<ConfigAction type='7' name=''/>"
            << QStringList{"ConfigAction endBehavior=0 jumpShowNum=1 name=New Rendered Show showName= type=7"};
        QTest::newRow("streak width is signed")
            << "<ConfigAction type='6' width='-3'/>"
            << QStringList{"ConfigAction bgColorUid=#00ffff fgColorUid=#ff0000 name=New Streak Action time=0 "
                           "type=6 width=-3"};
        // 4294967295 is the largest unsigned 32-bit number. Read or written as signed it would
        // come back as 0 or -1.
        QTest::newRow("fade numbers unsigned")
            << "<ConfigAction type='1' fade='4294967295' hold='1' offset='2'/>"
            << QStringList{"ConfigAction endColorUid=#00ffff fade=4294967295 hold=1 name=New Fade Action "
                           "offset=2 startColorUid=#ff0000 type=1"};
        // Unlike the fade offset, this offset is signed, so -1 survives.
        QTest::newRow("random")
            << "<ConfigAction type='3' hold='10' fade='20' offset='-1' count='5'/>"
            << QStringList{"ConfigAction count=5 fade=20 hold=10 name=New Random Color Action offset=-1 type=3"};
    }
    void savedAttributes()
    {
        QFETCH(QString, xml);
        QFETCH(QStringList, expected);
        QObject owner;
        AbstractConfigAction* action = loadAction(xml, &owner);
        QVERIFY(action);
        QDomDocument doc;
        QCOMPARE(describeDomElement(saved(*action, doc)), expected);
    }

    // Every kind saved and loaded again has the same settings and the saved
    // name, so a project saved twice is the same file.
    void saveAndLoad_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::newRow("fixed") << "<ConfigAction type='0' colorUid='#123456'/>";
        QTest::newRow("fade") << "<ConfigAction type='1' startColorUid='a' endColorUid='b' fade='1' hold='2' offset='3'/>";
        // 4000000000 is above the signed 32-bit limit of 2147483647, so the time has to stay
        // unsigned both ways. The sparkle and streak rows use the two ends of the signed 16-bit
        // range, -32768 and 32767.
        QTest::newRow("rainbow") << "<ConfigAction type='2' time='4000000000' offset='-5' dir='3'/>";
        QTest::newRow("random") << "<ConfigAction type='3' hold='7' fade='8' offset='9' count='-10'/>";
        QTest::newRow("sparkle") << "<ConfigAction type='4' fgColorUid='c' bgColorUid='d' density='-32768' fade='11'/>";
        QTest::newRow("sweep") << "<ConfigAction type='5' fgColorUid='e' bgColorUid='e' time='12'/>";
        QTest::newRow("streak") << "<ConfigAction type='6' fgColorUid='f' bgColorUid='g' time='13' width='32767'/>";
        QTest::newRow("stored show") << "<ConfigAction type='7' showName='A B' endBehavior='4' jumpShowNum='20'/>";
        QTest::newRow("no show") << "<ConfigAction type='8'/>";
        // Type 42 loads as the placeholder, which saves itself as type 99. The second read must
        // end at the placeholder again.
        QTest::newRow("invalid") << "<ConfigAction type='42'/>";
    }
    void saveAndLoad()
    {
        QFETCH(QString, xml);
        QObject owner;
        MessageCatcher catcher;
        AbstractConfigAction* action = loadAction(xml, &owner);
        QVERIFY(action);
        // No kind has this as its default name, so finding it after the second read proves that it
        // came from the file.
        action->setName(QStringLiteral("Fixed Action"));

        QDomDocument doc;
        // firstElement searches the children of the element it is given, so the saved action needs
        // a parent element around it.
        QDomElement root = doc.createElement(QStringLiteral("ConfigItem"));
        root.appendChild(saved(*action, doc));
        QDomElement element = AbstractConfigAction::firstElement(root);
        QCOMPARE(element.attribute(QStringLiteral("name")), QStringLiteral("Fixed Action"));
        QString error;
        AbstractConfigAction* loaded = nullptr;
        QVERIFY(AbstractConfigAction::objFromElement(element, &owner, error, loaded));
        QVERIFY(loaded);
        QCOMPARE(loaded->type(), action->type());
        QCOMPARE(loaded->name(), QStringLiteral("Fixed Action"));
        // The comparison is with what the first action saves, not with the XML of the row. Values
        // that the first read corrects may differ from the row, but must stay the same from then
        // on.
        QCOMPARE(settings(*loaded), settings(*action));
        QVERIFY(error.isEmpty());
    }

    // Missing and unreadable attributes take the kind's defaults and never a
    // wrapped, clamped or undefined value.
    void attributeReading_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("expected");
        // The density is a signed 16-bit number, so 40000 is above the limit of 32767 and fails to
        // convert. A failed conversion gives 0, while a missing attribute gives the default of 10;
        // the two cases must stay apart.
        QTest::newRow("sparkle density too big") << "<ConfigAction type='4' density='40000'/>" << "density" << "0";
        QTest::newRow("sparkle density letters") << "<ConfigAction type='4' density='many'/>" << "density" << "0";
        QTest::newRow("sparkle density missing") << "<ConfigAction type='4'/>" << "density" << "10";
        QTest::newRow("sparkle fg missing") << "<ConfigAction type='4'/>" << "fgColorUid" << "#ff0000";
        QTest::newRow("sparkle bg missing") << "<ConfigAction type='4'/>" << "bgColorUid" << "#00ffff";
        // Fade numbers are read as unsigned 32-bit integers. A sign, a value of 2^32 or more, or a
        // decimal part makes the conversion fail and gives 0.
        QTest::newRow("fade negative") << "<ConfigAction type='1' fade='-5'/>" << "fade" << "0";
        QTest::newRow("fade beyond 32 bits") << "<ConfigAction type='1' hold='4294967296'/>" << "hold" << "0";
        QTest::newRow("fade real") << "<ConfigAction type='1' offset='1.5'/>" << "offset" << "0";
        QTest::newRow("fade end missing") << "<ConfigAction type='1'/>" << "endColorUid" << "#00ffff";
        QTest::newRow("fade start missing") << "<ConfigAction type='1'/>" << "startColorUid" << "#ff0000";
        QTest::newRow("fixed colour missing") << "<ConfigAction type='0'/>" << "colorUid" << "#0000ff";
        // Any text is accepted as a colour id and saved again unchanged; loading does not look it
        // up or replace it.
        QTest::newRow("colour kept unchecked") << "<ConfigAction type='5' fgColorUid='no such'/>" << "fgColorUid"
                                               << "no such";
        // The rainbow time is read as a real number, cut towards zero, and then reduced to its low
        // 32 bits. So 99.75 gives 99, where the same text in a fade attribute would give 0.
        QTest::newRow("rainbow time truncated") << "<ConfigAction type='2' time='99.75'/>" << "time" << "99";
        QTest::newRow("rainbow time 12.9") << "<ConfigAction type='2' time='12.9'/>" << "time" << "12";
        QTest::newRow("rainbow time -1 wraps") << "<ConfigAction type='2' time='-1'/>" << "time" << "4294967295";
        // Cutting comes before wrapping: -1.5 becomes -1, and the low 32 bits of -1 are
        // 4294967295.
        QTest::newRow("rainbow time -1.5") << "<ConfigAction type='2' time='-1.5'/>" << "time" << "4294967295";
        // 4294967297 is 2^32 + 1, so its low 32 bits are 1.
        QTest::newRow("rainbow time low 32 bits") << "<ConfigAction type='2' time='4294967297'/>" << "time" << "1";
        // Numbers outside the signed 64-bit range give 0, as do inf and nan, because converting
        // such a real number to an integer is undefined in C++. 2^63 is the first positive value
        // outside the range.
        QTest::newRow("rainbow time 1e30") << "<ConfigAction type='2' time='1e30'/>" << "time" << "0";
        QTest::newRow("rainbow time -1e30") << "<ConfigAction type='2' time='-1e30'/>" << "time" << "0";
        QTest::newRow("rainbow time 2^63") << "<ConfigAction type='2' time='9223372036854775808'/>" << "time" << "0";
        QTest::newRow("rainbow time inf") << "<ConfigAction type='2' time='inf'/>" << "time" << "0";
        QTest::newRow("rainbow time nan") << "<ConfigAction type='2' time='nan'/>" << "time" << "0";
        QTest::newRow("rainbow time letters") << "<ConfigAction type='2' time='soon'/>" << "time" << "0";
        // The directions run from 0 to 3, and a number outside them falls back to 0.
        QTest::newRow("rainbow dir outside") << "<ConfigAction type='2' dir='5'/>" << "dir" << "0";
        QTest::newRow("random count missing") << "<ConfigAction type='3'/>" << "count" << "127";
        QTest::newRow("random count too big") << "<ConfigAction type='3' count='70000'/>" << "count" << "0";
        // Hold of the random kind accepts a decimal part and drops it, unlike the fade kind, where
        // 1.5 gives 0.
        QTest::newRow("random hold real") << "<ConfigAction type='3' hold='4800.9'/>" << "hold" << "4800";
        // Trigger numbers run from 1 to 256. Values below or above are moved to the nearest end,
        // and text that is no number ends up as 1.
        QTest::newRow("show jump 0") << "<ConfigAction type='7' jumpShowNum='0'/>" << "jumpShowNum" << "1";
        QTest::newRow("show jump 1000") << "<ConfigAction type='7' jumpShowNum='1000'/>" << "jumpShowNum" << "256";
        QTest::newRow("show jump letters") << "<ConfigAction type='7' jumpShowNum='x'/>" << "jumpShowNum" << "1";
        QTest::newRow("show end unknown") << "<ConfigAction type='7' endBehavior='-4'/>" << "endBehavior" << "0";
    }
    void attributeReading()
    {
        QFETCH(QString, xml);
        QFETCH(QString, attribute);
        QFETCH(QString, expected);
        QObject owner;
        AbstractConfigAction* action = loadAction(xml, &owner);
        QVERIFY(action);
        QDomDocument doc;
        // The value is checked in its saved form, so the expected column shows what the next
        // project file would hold.
        QCOMPARE(saved(*action, doc).attribute(attribute), expected);
    }

    // Times count 40 to the second, and parts of a second are dropped. In the first row 2400 is 60
    // seconds, shown as 1m0s, and 100 is 2.5 seconds, shown as 0m2s.
    void texts_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("text");
        QTest::newRow("fade times")
            << "<ConfigAction type='1' fade='2400' hold='100' offset='7'/>"
            << "Crossfade Effect (#ff0000 --> #00ffff, fade: 1m0s, hold: 0m2s, offset: 7)";
        QTest::newRow("fade offset unsigned")
            << "<ConfigAction type='1' offset='4294967295'/>"
            << "Crossfade Effect (#ff0000 --> #00ffff, fade: 0m0s, hold: 0m0s, offset: 4294967295)";
        // 150000 / 40 is 3750 seconds, or 62 minutes and 30 seconds. Minutes run on past 59, as
        // the text has no hours.
        QTest::newRow("sweep past an hour") << "<ConfigAction type='5' time='150000'/>"
                                            << "Sweep Effect (fg: #ff0000, bg: #00ffff, time: 62m30s)";
        QTest::newRow("streak width") << "<ConfigAction type='6' width='-3'/>"
                                      << "Streak Effect (fg: #ff0000, bg: #00ffff, time: 0m0s, width: -3)";
        // 2440 / 40 is 61 seconds, which checks that the minute carries over.
        QTest::newRow("sparkle") << "<ConfigAction type='4' density='-2' fade='2440'/>"
                                 << "Sparkle Effect (fg: #ff0000, bg: #00ffff, density: -2, fade: 1m1s)";
        QTest::newRow("rainbow down") << "<ConfigAction type='2' dir='1' offset='-7'/>"
                                      << "Chasing Rainbow Effect (time: 0m0s, offset: -7, dir: RGB Down)";
        QTest::newRow("rainbow unknown dir")
            << "<ConfigAction type='2' dir='5'/>" << "Chasing Rainbow Effect (time: 0m0s, offset: 0, dir: RGB Up)";
        QTest::newRow("random times") << "<ConfigAction type='3' hold='4800' fade='60'/>"
                                      << "Random Color Effect (hold: 2m0s, fade: 0m1s, offset: 0, count: 127)";
        QTest::newRow("show fades") << "<ConfigAction type='7' showName='SHOW1.SHO' endBehavior='1'/>"
                                    << "Rendered Show \"SHOW1.SHO\" then Fade to Black";
        QTest::newRow("show jumps, 0 reads as 1")
            << "<ConfigAction type='7' endBehavior='2' jumpShowNum='0'/>" << "Rendered Show \"\" then Jump to Trigger #1";
        // An end behaviour without a text of its own reads as Repeat, the text of value 0.
        QTest::newRow("show unknown end") << "<ConfigAction type='7' showName='X' endBehavior='3'/>"
                                          << "Rendered Show \"X\" then Repeat";
        // QString::arg replaces %1 wherever it stands, so a show name put in before another arg
        // call would be changed by that call. The name must come out as it went in.
        QTest::newRow("name with a placeholder") << "<ConfigAction type='7' showName='%1'/>"
                                                 << "Rendered Show \"%1\" then Repeat";
    }
    void texts()
    {
        QFETCH(QString, xml);
        QFETCH(QString, text);
        QObject owner;
        AbstractConfigAction* action = loadAction(xml, &owner);
        QVERIFY(action);
        QCOMPARE(action->render(false), text);
    }

    // The display form names library colours; the comparison form gives the
    // colour as the player will show it.
    void colourTextForms()
    {
        ZqColorLibrary* library = ZqColorLibrary::Instance();
        const QString uid = QStringLiteral("{5b0b7c1e-3f4a-4c55-9d0e-0f1e2d3c4b5a}");
        // After this the uid stands for the colour in the library. The action holds just the uid,
        // so getAllColors returns the uid, and both texts are looked up when render runs.
        library->createColorWithName(ZqColor(QColor(255, 0, 0)), QStringLiteral("Signal Red"), uid,
                                     ZqColorLibrary::kProjectSwatches, QString());
        QCOMPARE(library->getName(uid, ZqColorLibrary::NameOnly), QStringLiteral("Signal Red"));
        FixedConfigAction action(nullptr);
        action.setColorUid(uid);
        QCOMPARE(action.render(false), QStringLiteral("Fixed Color Effect (Signal Red)"));
        QCOMPARE(action.render(true), QStringLiteral("Fixed Color Effect (#ff0000)"));
        QCOMPARE(action.getAllColors(), QStringList{uid});

        SweepConfigAction sweep(nullptr);
        sweep.setFgColorUid(uid);
        sweep.setBgColorUid(uid);
        // A colour used twice is listed twice, foreground first. The extra parentheses are needed
        // because the comma inside the braces would otherwise split the macro's arguments.
        QCOMPARE(sweep.getAllColors(), (QStringList{uid, uid}));
        QCOMPARE(sweep.render(true), QStringLiteral("Sweep Effect (fg: #ff0000, bg: #ff0000, time: 0m0s)"));
    }

    // Each kind writes its code and fields at their offsets, little-endian.
    void records_data()
    {
        // "patches" gives the expected bytes over a zeroed record, and "touched" gives the offsets
        // a kind may write, including those where it writes zeros. Byte 0 holds the kind's code,
        // which is not the type number from the XML: type 0 writes 2 and type 7 writes 1.
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("patches");
        QTest::addColumn<QString>("touched");
        QTest::newRow("fixed") << "<ConfigAction type='0' colorUid='#ff0000'/>" << "0:02 8:" + RED << "0 8-15";
        // 2400 is 0x0960, so its four bytes are 60 09 00 00 with the low byte first. Hold 100 is
        // 0x64.
        QTest::newRow("fade")
            << "<ConfigAction type='1' startColorUid='#ff0000' endColorUid='#0000ff' fade='2400' hold='100' offset='7'/>"
            << "0:03 8:" + RED + " 16:" + BLUE + " 24:60090000 28:64000000 32:07000000" << "0 8-35";
        // The time 99.75 is cut to 99, or 0x63, in four bytes. The offset -2 is 0xfffe in two
        // bytes, stored as fe ff, and the direction takes the last two.
        QTest::newRow("rainbow") << "<ConfigAction type='2' time='99.75' offset='-2' dir='3'/>"
                                 << "0:04 8:63000000 12:feff 14:0300" << "0 8-15";
        // 4800 is 0x12c0, stored as c0 12 00 00. The count is missing from the XML, so its default
        // of 127 appears as 7f 00.
        QTest::newRow("random") << "<ConfigAction type='3' hold='4800' fade='60' offset='3'/>"
                                << "0:05 8:c0120000 12:3c000000 16:0300 18:7f00" << "0 8-19";
        // The density takes two bytes at 24, and -10 is 0xfff6. The fade starts at 28, which
        // leaves bytes 26 and 27 as a gap that must not be written.
        QTest::newRow("sparkle")
            << "<ConfigAction type='4' fgColorUid='#ff0000' bgColorUid='#0000ff' density='-10' fade='80'/>"
            << "0:06 8:" + RED + " 16:" + BLUE + " 24:f6ff 28:50000000" << "0 8-25 28-31";
        // 65536 needs a third byte, 00 00 01 00, so a time cut to 16 bits would show up as zero.
        QTest::newRow("sweep") << "<ConfigAction type='5' fgColorUid='#ff0000' bgColorUid='#0000ff' time='65536'/>"
                               << "0:07 8:" + RED + " 16:" + BLUE + " 24:00000100" << "0 8-27";
        QTest::newRow("streak")
            << "<ConfigAction type='6' fgColorUid='#ff0000' bgColorUid='#0000ff' time='100' width='-3'/>"
            << "0:08 8:" + RED + " 16:" + BLUE + " 24:64000000 28:fdff" << "0 8-29";
        // The jump number 300 is limited to 256 and stored less one, giving ff in byte 27. The
        // name's 9 characters start at 28, but the whole field up to byte 51 counts as written.
        QTest::newRow("stored show")
            << "<ConfigAction type='7' showName='SHOW1.SHO' endBehavior='2' jumpShowNum='300'/>"
            << "0:01 26:02 27:ff 28:53484f57312e53484f" << "0 26-51";
        QTest::newRow("no show") << "<ConfigAction type='8'/>" << "0:09" << "0";
        // The placeholder leaves the zeroed record as it is. With 0-63 as its touched range, the
        // second half of the test checks no byte for it.
        QTest::newRow("invalid") << "<ConfigAction type='10'/>" << "" << "0-63";
    }
    void records()
    {
        QFETCH(QString, xml);
        QFETCH(QString, patches);
        QFETCH(QString, touched);
        QObject owner;
        AbstractConfigAction* action = loadAction(xml, &owner);
        QVERIFY(action);

        engine_state zeroed;
        action->fillEngineState(zeroed);
        QCOMPARE(zeroed.toByteArray().toHex(), recordFromPatches(patches).toHex());

        // Bytes outside the kind's fields keep whatever the record held.
        engine_state filled = engine_state::fromBytes(QByteArray(64, char(0xAA)));
        // 0xAA is not zero, so a stray write of zeros is noticed here, which the zeroed record
        // cannot show. Bytes inside the fields are skipped, as the first comparison covers them.
        action->fillEngineState(filled);
        const QSet<int> fields = byteSet(touched);
        for (int i = 0; i < engine_state::Size; ++i) {
            if (!fields.contains(i))
                QVERIFY2(filled.u8(i) == 0xAA, qPrintable(QStringLiteral("byte %1 written").arg(i)));
        }
    }

    // Byte 27 counts triggers from 0, so it holds the limited number less one: 2 gives 1 and 256
    // gives 255. Zero must be raised to 1 before the subtraction, or the unsigned value would wrap
    // round to its maximum.
    void storedShowJumpTrigger_data()
    {
        QTest::addColumn<uint>("jumpShowNum");
        QTest::addColumn<int>("byte27");
        QTest::newRow("0") << 0u << 0;
        QTest::newRow("1") << 1u << 0;
        QTest::newRow("2") << 2u << 1;
        QTest::newRow("256") << 256u << 255;
        QTest::newRow("300") << 300u << 255;
        QTest::newRow("largest") << 4294967295u << 255;
    }
    void storedShowJumpTrigger()
    {
        QFETCH(uint, jumpShowNum);
        QFETCH(int, byte27);
        StoredShowConfigAction action(nullptr);
        action.setJumpShowNum(jumpShowNum);
        engine_state record;
        action.fillEngineState(record);
        QCOMPARE(int(record.u8(27)), byte27);
    }

    void storedShowJumpNumberIsLimitedOnRead()
    {
        // duplicate(nullptr) gives the copy the parent of its source. This action has none, so the
        // copy below has none either and the unique_ptr is its sole owner.
        StoredShowConfigAction action(nullptr);
        // The trigger number appears in the text just for this end behaviour.
        action.setEndBehavior(StoredShowConfigAction::JumpToTrigger);
        action.setJumpShowNum(1000);
        QCOMPARE(action.jumpShowNum(), 256u);
        QCOMPARE(action.render(false), QStringLiteral("Rendered Show \"\" then Jump to Trigger #256"));
        // A copy takes the limited number.
        std::unique_ptr<AbstractConfigAction> copy(action.duplicate(nullptr));
        QCOMPARE(static_cast<StoredShowConfigAction*>(copy.get())->jumpShowNum(), 256u);
    }

    // The file name field holds 24 bytes and nothing more is ever written.
    void storedShowNameField_data()
    {
        // The field covers bytes 28 to 51. A name of 24 characters fills it with no zero at the
        // end, yet reading gives at most 23, so the last character written is lost on the way
        // back.
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("readBack");
        QTest::newRow("12 characters") << 12 << 12;
        QTest::newRow("23 characters") << 23 << 23;
        QTest::newRow("24 characters, no terminating zero") << 24 << 23;
        QTest::newRow("40 characters are cut to 24") << 40 << 23;
    }
    void storedShowNameField()
    {
        QFETCH(int, length);
        QFETCH(int, readBack);
        QString name;
        // The first 26 letters differ, so a cut one place too early or too late changes the
        // compared text.
        for (int i = 0; i < length; ++i)
            name += QChar(QLatin1Char(char('A' + i % 26)));
        StoredShowConfigAction action(nullptr);
        action.setShowName(name);

        engine_state record;
        action.fillEngineState(record);
        const QByteArray bytes = record.toByteArray();
        const int written = qMin(length, 24);
        QCOMPARE(bytes.mid(28, written), name.left(written).toLatin1());
        // What follows the name must be zero up to the end of the record. For 12 characters that
        // is 64 - 28 - 12 = 24 bytes, for 24 or more it is 12.
        QCOMPARE(bytes.mid(28 + written), QByteArray(64 - 28 - written, '\0'));

        engine_state filled = engine_state::fromBytes(QByteArray(64, char(0xAA)));
        action.fillEngineState(filled);
        // The 12 bytes after the field, 52 to 63, must still hold their filling, even when the
        // name is longer than the field.
        QCOMPARE(filled.toByteArray().mid(52), QByteArray(12, char(0xAA)));

        QObject owner;
        // The record is the sole input here, so the factory has to find the kind from it. The cast
        // gives null for an action of another class.
        auto* read = qobject_cast<StoredShowConfigAction*>(ConfigItemFactory::actionFromEngineState(&owner, &record));
        QVERIFY(read);
        QCOMPARE(read->showName(), name.left(readBack));
    }

    // Values differ from the defaults where a kind has settings, so a field that duplicate forgets
    // shows up as a difference in the saved form.
    void duplicates_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::newRow("fixed") << "<ConfigAction type='0' colorUid='#010203'/>";
        QTest::newRow("fade") << "<ConfigAction type='1' startColorUid='a' endColorUid='b' fade='1' hold='2' offset='3'/>";
        QTest::newRow("rainbow") << "<ConfigAction type='2' time='4' offset='5' dir='2'/>";
        QTest::newRow("random") << "<ConfigAction type='3' hold='7' fade='8' offset='9' count='10'/>";
        QTest::newRow("sparkle") << "<ConfigAction type='4' fgColorUid='c' bgColorUid='d' density='3' fade='11'/>";
        QTest::newRow("sweep") << "<ConfigAction type='5' fgColorUid='e' bgColorUid='f' time='12'/>";
        QTest::newRow("streak") << "<ConfigAction type='6' fgColorUid='f' bgColorUid='g' time='13' width='-3'/>";
        QTest::newRow("stored show") << "<ConfigAction type='7' showName='S' endBehavior='2' jumpShowNum='20'/>";
        QTest::newRow("no show") << "<ConfigAction type='8'/>";
        QTest::newRow("invalid") << "<ConfigAction/>";
    }
    void duplicates()
    {
        QFETCH(QString, xml);
        QObject owner;
        QObject other;
        AbstractConfigAction* action = loadAction(xml, &owner);
        QVERIFY(action);
        // Taken before the rename, because the copy gets the default name of its kind and not
        // "Renamed".
        const QString defaultName = action->name();
        action->setName(QStringLiteral("Renamed"));

        AbstractConfigAction* copy = action->duplicate(nullptr);
        // A null parent means the parent of the source, so the owner also deletes this copy. A
        // parent that is passed in is used instead, as the last check shows.
        QCOMPARE(copy->parent(), &owner);
        QCOMPARE(copy->type(), action->type());
        // Equal type numbers would not prove the same class, so the class information is compared
        // as well.
        QCOMPARE(copy->metaObject(), action->metaObject());
        QCOMPARE(copy->name(), defaultName);
        QCOMPARE(settings(*copy), settings(*action));
        QCOMPARE(action->duplicate(&other)->parent(), &other);
    }

    void colourSignals()
    {
        FadeConfigAction fade(nullptr);
        QSignalSpy colours(&fade, &ColorConfigAction::colorUidChanged);
        // Setting the colour it already has still sends the signal. Code that answers the signal
        // by setting the colour again would therefore loop.
        fade.setStartColorUid(fade.startColorUid());
        QCOMPARE(colours.count(), 1);
        fade.setFade(5);
        QCOMPARE(colours.count(), 1);

        QDomDocument doc;
        QDomElement element = parseTestXml(doc, "<ConfigAction type='1' startColorUid='x' name='Kept out'/>");
        QString error;
        QVERIFY(fade.loadElement(element, error));
        // Loading sets both colours, start before end, and sends one signal for each: 1 + 2 = 3.
        // The end colour is missing from the XML, but its default is announced too.
        QCOMPARE(colours.count(), 3);
        QCOMPARE(colours.at(1).at(0).toString(), QStringLiteral("x"));
        QCOMPARE(colours.at(2).at(0).toString(), QStringLiteral("#00ffff"));
        // A kind's loadElement leaves the name alone. A name in the file is taken when reading
        // goes through objFromElement, as saveAndLoad checks.
        QCOMPARE(fade.name(), QStringLiteral("New Fade Action"));
    }

    void baseSignals()
    {
        NoShowConfigAction action(nullptr);
        QSignalSpy names(&action, &AbstractConfigAction::nameChanged);
        // As with colours, setting the same name again still sends the signal.
        action.setName(action.name());
        QCOMPARE(names.count(), 1);
        QCOMPARE(names.at(0).at(0).toString(), QStringLiteral("New No Show"));

        QList<int> kinds;
        connect(&action, &AbstractConfigAction::actionChanged, this,
                [&kinds](AbstractConfigAction::ActionType type) { kinds << int(type); });
        // The handler does not change the action itself; it passes the wanted kind on through
        // actionChanged. Random has the number 3.
        action.handle_editWidget_actionChanged(AbstractConfigAction::Random);
        QCOMPARE(kinds, QList<int>{3});
    }

    void baseLoadsOnlyItsOwnTag()
    {
        NoShowConfigAction action(nullptr);
        QDomDocument doc;
        QString error = QStringLiteral("untouched");
        QDomElement wrong = parseTestXml(doc, "<ConfigTrigger name='x'/>");
        // The qualified call runs the base class version instead of the override. A wrong tag
        // makes it return false without writing to the error text, so callers cannot count on a
        // message.
        QVERIFY(!action.AbstractConfigAction::loadElement(wrong, error));
        QCOMPARE(error, QStringLiteral("untouched"));
        QDomElement right = parseTestXml(doc, "<ConfigAction/>");
        QVERIFY(action.AbstractConfigAction::loadElement(right, error));
        // The base version does set the name, and a missing attribute gives this fixed text.
        QCOMPARE(action.name(), QStringLiteral("empty attribute"));
    }

    // "messages" counts the factory's own line about an invalid action, without the warning that
    // "unknown" stands for. Type 9 thus sends two messages in total, while 99 and a missing type
    // send one.
    void factoryByType_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("unknown"); // one warning names the element
        QTest::newRow("7") << "<ConfigAction type='7'/>" << "StoredShowConfigAction" << 0 << false;
        QTest::newRow("8") << "<ConfigAction type='8'/>" << "NoShowConfigAction" << 0 << false;
        QTest::newRow("-1") << "<ConfigAction type='-1'/>" << "InvalidConfigAction" << 1 << true;
        QTest::newRow("9") << "<ConfigAction type='9'/>" << "InvalidConfigAction" << 1 << true;
        QTest::newRow("99") << "<ConfigAction type='99'/>" << "InvalidConfigAction" << 1 << false;
        QTest::newRow("missing") << "<ConfigAction/>" << "InvalidConfigAction" << 1 << false;
        // Text that is no number reads as 0, which is the fixed kind, so nothing is reported. A
        // missing attribute takes another path and gives the placeholder.
        QTest::newRow("not a number") << "<ConfigAction type='x'/>" << "FixedConfigAction" << 0 << false;
    }
    void factoryByType()
    {
        QFETCH(QString, xml);
        QFETCH(QString, className);
        QFETCH(int, messages);
        QFETCH(bool, unknown);
        QObject owner;
        MessageCatcher catcher;
        AbstractConfigAction* action = loadAction(xml, &owner);
        QVERIFY(action);
        QCOMPARE(QString::fromLatin1(action->metaObject()->className()), className);
        QStringList lines = catcher.messages();
        if (unknown) {
            // The size is checked before first() is used, since first() must not be called on an
            // empty list.
            QCOMPARE(catcher.warnings().size(), 1);
            QVERIFY2(catcher.warnings().first().startsWith(QStringLiteral("ConfigAction \"type\": unknown value")),
                     qPrintable(catcher.warnings().first()));
            // messages() also contains the warning, so it is taken out before the remaining lines
            // are counted.
            lines.removeOne(catcher.warnings().first());
        } else {
            QVERIFY(catcher.warnings().isEmpty());
        }
        // This QStringList constructor makes a list with the given number of copies of one text;
        // zero copies give an empty list.
        QCOMPARE(lines, QStringList(messages, QStringLiteral("ConfigActionFactory: invalid action!")));
    }

    void textTypeGivesFixedWithLoadDefaults()
    {
        QObject owner;
        auto* fixed = qobject_cast<FixedConfigAction*>(loadAction("<ConfigAction type='x'/>", &owner));
        QVERIFY(fixed);
        QCOMPARE(fixed->colorUid(), QStringLiteral("#0000ff"));
    }

    // Asking ConfigItemFactory for an unknown kind gives the same placeholder as reading one from
    // XML, but without any message.
    void actionFromKindIsQuiet()
    {
        QObject owner;
        MessageCatcher catcher;
        AbstractConfigAction* action = ConfigItemFactory::actionFromActionType(&owner, AbstractConfigAction::ActionType(42));
        QCOMPARE(action->type(), AbstractConfigAction::Invalid);
        QCOMPARE(ConfigItemFactory::actionFromActionType(&owner, AbstractConfigAction::Streak)->type(),
                 AbstractConfigAction::Streak);
        QVERIFY(catcher.messages().isEmpty());
    }

    void readingWalksTheSiblings()
    {
        QDomDocument doc;
        // The elements before and between the two actions have other tags, so the walk has to skip
        // them.
        QDomElement root = parseTestXml(
            doc, "<ConfigItem><ConfigTrigger/><ConfigAction type='8'/><Other/><ConfigAction type='2'/></ConfigItem>");
        QObject owner;
        QString error;
        QDomElement element = AbstractConfigAction::firstElement(root);
        AbstractConfigAction* action = nullptr;
        QVERIFY(AbstractConfigAction::objFromElement(element, &owner, error, action));
        QCOMPARE(action->type(), AbstractConfigAction::NoShow);
        // Reading moved the element on to the next ConfigAction, past Other. A caller can
        // therefore loop until the element is null, and must not advance it as well.
        QCOMPARE(element.attribute(QStringLiteral("type")), QStringLiteral("2"));
        QVERIFY(AbstractConfigAction::objFromElement(element, &owner, error, action));
        QCOMPARE(action->type(), AbstractConfigAction::Rainbow);
        QVERIFY(element.isNull());
        // A null element reads as nothing.
        QVERIFY(AbstractConfigAction::objFromElement(element, &owner, error, action));
        // Reading a null element counts as success, so the return value alone does not say that
        // there is an action. The pointer is reset to null and does not keep the previous one.
        QCOMPARE(action, nullptr);
        // Two actions were read and the null element added no third child.
        QCOMPARE(owner.children().size(), 2);
    }

    // Numbers outside 0 to 3 have no name and give an empty text, so a caller that wants a
    // fallback must correct the number first.
    void rainbowDirectionNames()
    {
        QCOMPARE(RainbowConfigAction::dirName(0), QStringLiteral("RGB Up"));
        QCOMPARE(RainbowConfigAction::dirName(3), QStringLiteral("RBG Down"));
        QCOMPARE(RainbowConfigAction::dirName(4), QString());
        QCOMPARE(RainbowConfigAction::dirName(-1), QString());
    }
};

// The test class with Q_OBJECT is defined in a .cpp file, so the code moc makes for it is included
// below, after the class definition it needs.
LP_TEST_MAIN(TestTriggerActions)
#include "tst_triggeractions.moc"
