/*
 * Checks trigger slots from creation to painting, using QtTest. A slot joins a ConfigTrigger,
 * which holds the number and the transition, with one action. The tests look at it through its
 * rendered text, its 64-byte engine_state record and its project XML element. Helpers build slots
 * from short action XML and flatten them again into string lists that can be compared, and data
 * tables feed odd values through reading, writing or both. The painting tests draw on a small
 * white image and then inspect its pixels.
 */
#include "support/domdescribe.h"
#include "support/messagecatcher.h"
#include "support/testmain.h"
#include "support/testxml.h"

#include "controllers/configactionfactory.h"
#include "controllers/configitem.h"
#include "controllers/configitemfactory.h"
#include "controllers/configtrigger.h"
#include "controllers/fixedconfigaction.h"
#include "controllers/invalidconfigaction.h"
#include "controllers/noshowconfigaction.h"
#include "controllers/storedshowconfigaction.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {
// Loads an action through the same objFromElement call that project loading uses, so the rows can
// describe actions as XML. An unknown type such as 99 or 42 still yields an action, one that
// renders no text, and several tests depend on that. The error text is dropped, so a failed load
// shows up only in what the caller checks afterwards.
AbstractConfigAction* actionFromXml(const QString& xml, QObject* parent)
{
    QDomDocument doc;
    // The element belongs to doc, so doc is declared first and stays alive until the action has
    // been read.
    QDomElement element = parseTestXml(doc, xml);
    QString error;
    AbstractConfigAction* action = nullptr;
    AbstractConfigAction::objFromElement(element, parent, error, action);
    return action;
}

// Slot num with the action of the XML and the given transition.
ConfigItem* makeItem(QObject* parent, int num, const QString& actionXml, int transitionType = 0,
                     int transitionTime = 0)
{
    // The slot starts out with a No Show action, which is what an empty actionXml leaves in place.
    // With a null parent the caller owns the slot and has to delete it; otherwise the parent does.
    auto* item = new ConfigItem(parent, num, AbstractConfigAction::NoShow);
    if (!actionXml.isEmpty())
        item->setAction(actionFromXml(actionXml, item));
    // The rows carry plain ints, so the values are narrowed here to the trigger's own widths.
    // Types must stay within 0 to 255 and times within 0 to 65535, or the cast would silently
    // change the value under test.
    item->trigger()->setTransitionType(static_cast<unsigned char>(transitionType));
    item->trigger()->setTransitionTime(static_cast<unsigned short>(transitionTime));
    return item;
}

// Turns a slot into one string per XML element, attributes included, so that two slots can be
// compared in full. This is stricter than operator==, which ignores names and uids.
QStringList describe(ConfigItem& item)
{
    QDomDocument doc;
    bool ok = false;
    // A failure ends the whole run through qFatal, because QVERIFY returns without a value and
    // cannot be used in a function that returns a list.
    const QDomElement element = item.createElement(doc, ok);
    if (!ok)
        qFatal("createElement failed");
    return describeDomElement(element);
}

// White canvas of 240 × 60 pixels. The painting tests use the same size for their rectangles,
// which makes pixel (239, 59) the bottom right corner, the spot they read as background.
QImage blankImage()
{
    QImage image(240, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Stops at the first pixel that passes the test. Negating the call with an inverted test states
// something about the whole image: no pixel differs from the highlight means that all of them have
// that colour. An image without pixels gives false.
bool hasPixel(const QImage& image, const std::function<bool(QColor)>& test)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

// Taken from the application palette at the time of the call, so the expected colour follows
// whatever palette the test runs under instead of a fixed value.
QColor highlight()
{
    return QGuiApplication::palette().color(QPalette::Highlight);
}
} // namespace

// Player trigger slots: their texts, comparison, records, project elements,
// measuring and painting.
class TestConfigItem : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once, after the last test function, and not after each one.
    void cleanupTestCase() { ZqColorLibrary::cleanup(); }

    void newItem()
    {
        ConfigItem item(nullptr);
        QVERIFY(item.uid().startsWith(QLatin1Char('{')));
        // A second, temporary item shows that the uid is made afresh for each item.
        QVERIFY(ConfigItem(nullptr).uid() != item.uid());
        QCOMPARE(item.name(), QStringLiteral("New ConfigItem"));
        QCOMPARE(item.trigNum(), 0);
        QCOMPARE(item.trigger()->name(), QStringLiteral("New Trigger"));
        QCOMPARE(int(item.trigger()->transitionType()), 0);
        QCOMPARE(int(item.trigger()->transitionTime()), 0);
        // Without a stated action type a slot gets a Fixed Color action, not an empty one. The
        // constructor taking a number and NoShow, used further down, is the way to get a slot that
        // plays nothing.
        QVERIFY(qobject_cast<FixedConfigAction*>(item.action()));
        QCOMPARE(item.trigger()->parent(), &item);
        QCOMPARE(item.action()->parent(), &item);
        QVERIFY(!item.actionIsNoShow());

        ConfigItem empty(nullptr, 6, AbstractConfigAction::NoShow);
        QCOMPARE(empty.trigNum(), 6);
        QVERIFY(empty.actionIsNoShow());
    }

    // The trigger number is stored from 0 and shown from 1, so 6 reads as TRIGGER 7. Transition
    // times count fortieths of a second and are cut to whole seconds: 100 / 40 = 2.5 reads as 2s,
    // and 2400 / 40 = 60 reads as 1m 0s.
    void texts_data()
    {
        QTest::addColumn<int>("num");
        QTest::addColumn<QString>("actionXml");
        QTest::addColumn<int>("transitionType");
        QTest::addColumn<int>("transitionTime");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty slot") << 6 << QString() << 0 << 0 << "TRIGGER 7: Play Nothing with a Snap transition";
        QTest::newRow("cross fade") << 3 << QString() << 2 << 100
                                    << "TRIGGER 4: Play Nothing with a  0m 2s Cross Fade transition";
        QTest::newRow("fade out and in") << 0 << QString() << 1 << 2400
                                         << "TRIGGER 1: Play Nothing with a  1m 0s Fade Out & In transition";
        // Both values are the largest their fields hold: 255 + 1 = 256, and 65535 / 40 = 1638
        // whole seconds, which is 27 × 60 + 18.
        QTest::newRow("longest") << 255 << QString() << 2 << 65535
                                 << "TRIGGER 256: Play Nothing with a  27m 18s Cross Fade transition";
        QTest::newRow("unknown transition") << 0 << QString() << 3 << 0
                                            << "TRIGGER 1: Play Nothing with a  0m 0s <Unknown> transition";
        // A time of 80 would be 2 seconds, but a Snap leaves the time out of the text altogether.
        QTest::newRow("snap shows no time") << 0 << QString() << 0 << 80
                                            << "TRIGGER 1: Play Nothing with a Snap transition";
        QTest::newRow("new stored show") << 1 << "<ConfigAction type='7'/>" << 0 << 0
                                         << "TRIGGER 2: Play Rendered Show \"\" then Repeat with a Snap transition";
        // An invalid action empties the entire text, including the trigger number and the
        // transition that the slot does have.
        QTest::newRow("invalid renders nothing") << 1 << "<ConfigAction type='99'/>" << 2 << 100 << QString();
    }
    void texts()
    {
        QFETCH(int, num);
        QFETCH(QString, actionXml);
        QFETCH(int, transitionType);
        QFETCH(int, transitionTime);
        QFETCH(QString, text);
        // The slot has no parent, so the unique_ptr is its only owner and frees it even when a
        // QCOMPARE leaves the function early.
        std::unique_ptr<ConfigItem> item(makeItem(nullptr, num, actionXml, transitionType, transitionTime));
        // The flag makes no difference to these texts, and neither does the rectangle handed to
        // data(): display and edit roles return the same string as renderText.
        QCOMPARE(item->renderText(false), text);
        QCOMPARE(item->renderText(true), text);
        QCOMPARE(item->data(Qt::DisplayRole, QRect()).toString(), text);
        QCOMPARE(item->data(Qt::EditRole, QRect(1, 2, 3, 4)).toString(), text);
    }

    void dataRoles()
    {
        ConfigItem item(nullptr);
        item.setName(QStringLiteral("Lobby"));
        // The tool tip is the place where the slot's own name appears; the display text never
        // mentions it. Roles without a value answer with an invalid QVariant.
        QCOMPARE(item.data(Qt::ToolTipRole, QRect()).toString(), QStringLiteral("ConfigItem \"Lobby\""));
        QVERIFY(!item.data(Qt::DecorationRole, QRect()).isValid());
        QVERIFY(!item.data(Qt::UserRole, QRect()).isValid());
    }

    void equality()
    {
        // Owns every slot made in this test, so the raw pointers need no delete.
        QObject owner;
        ConfigItem* a = makeItem(&owner, 4, QString(), 2, 100);
        ConfigItem* b = makeItem(&owner, 4, QString(), 2, 100);
        a->setName(QStringLiteral("one"));
        b->setName(QStringLiteral("two"));
        b->trigger()->setName(QStringLiteral("other trigger"));
        QVERIFY(a->uid() != b->uid());
        // The uid, the slot's name and the trigger's name all differ here, yet the slots are
        // equal. Code that needs to know whether two slots are the same object must compare uids
        // or addresses.
        QVERIFY(*a == *b);
        QVERIFY(!(*a != *b));

        b->setTrigNum(5);
        QVERIFY(*a != *b);
        // The number is put back first, so that the transition time is the only compared value
        // that differs in the next check. 100 and 140 are 2 and 3 whole seconds, so the rendered
        // texts differ too.
        b->setTrigNum(4);
        b->trigger()->setTransitionTime(140);
        QVERIFY(*a != *b);

        // Slots whose actions have no text are all alike, whatever else differs.
        ConfigItem* invalidA = makeItem(&owner, 1, "<ConfigAction type='99'/>");
        // The number, the action type, the transition and the time all differ from invalidA.
        ConfigItem* invalidB = makeItem(&owner, 200, "<ConfigAction type='42'/>", 2, 400);
        QVERIFY(*invalidA == *invalidB);
        QVERIFY(*invalidA != *a);
    }

    void assignment()
    {
        QObject owner;
        ConfigItem* a = makeItem(&owner, 1, QString());
        ConfigItem* b = makeItem(&owner, 9, "<ConfigAction type='6' fgColorUid='#ff0000' width='4'/>", 2, 100);
        b->setName(QStringLiteral("Source"));
        b->trigger()->setName(QStringLiteral("Source trigger"));
        const QString uid = a->uid();
        // Remembered before the assignment, since the slot no longer hands out its old action
        // afterwards.
        AbstractConfigAction* oldAction = a->action();
        // Connected before the assignment so that a signal sent during it would be counted.
        QSignalSpy changed(a, &ConfigItem::changed);

        *a = *b;
        // Assignment copies content, not identity: the target keeps its uid, while the name,
        // number, transition and action come from the source. The trigger and the action are
        // copies parented to the target, so neither slot depends on the lifetime of the other.
        QCOMPARE(a->uid(), uid);
        QCOMPARE(a->name(), QStringLiteral("Source"));
        QVERIFY(a->trigger() != b->trigger());
        QVERIFY(a->action() != b->action());
        QCOMPARE(a->trigger()->parent(), a);
        QCOMPARE(a->action()->parent(), a);
        QCOMPARE(a->trigger()->name(), QStringLiteral("Source trigger"));
        QCOMPARE(a->trigNum(), 9);
        QCOMPARE(a->renderText(false), b->renderText(false));
        QVERIFY(*a == *b);
        // No changed signal is sent, unlike when the parts are replaced through their setters.
        // Anything that has to follow an assignment must be told separately.
        QCOMPARE(changed.count(), 0);
        // The replaced action stays a child until the item goes.
        QCOMPARE(oldAction->parent(), a);
    }

    // The action, the trigger and the name each announce themselves with one changed signal.
    // Setting the number is silent although it alters the rendered text, so a caller that
    // renumbers slots has to refresh its views itself.
    void replacingPartsSignals()
    {
        ConfigItem item(nullptr);
        QSignalSpy changed(&item, &ConfigItem::changed);
        item.setAction(new NoShowConfigAction(&item));
        item.setTrigger(new ConfigTrigger(&item));
        item.setName(QStringLiteral("x"));
        QCOMPARE(changed.count(), 3);
        item.setTrigNum(12);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(item.trigNum(), 12);
    }

    // Lays down the head of the record: byte 0 is the action code, 9 for No Show, byte 1 the
    // transition type, and bytes 2 and 3 the time with the low byte first, so 0x1234 becomes 34
    // 12. The remaining 60 bytes are zero.
    void noShowRecord()
    {
        std::unique_ptr<ConfigItem> item(makeItem(nullptr, 4, QString(), 2, 0x1234));
        engine_state record;
        item->fillEngineState(record);
        QByteArray expected(64, '\0');
        expected[0] = 9;
        expected[1] = 2;
        expected[2] = 0x34;
        expected[3] = 0x12;
        QCOMPARE(record.toByteArray().toHex(), expected.toHex());
    }

    // The trigger fills its own part of a record and leaves the rest to the action. It must not
    // touch byte 0, the action code, or anything from byte 8 on.
    void triggerWritesOnlyItsHead()
    {
        ConfigTrigger trigger(nullptr);
        trigger.setTransitionType(1);
        trigger.setTransitionTime(2400);
        // Filling the record with 0xAA makes untouched bytes recognisable, which zeros would not.
        engine_state record = engine_state::fromBytes(QByteArray(64, char(0xAA)));
        trigger.fillEngineState(record);
        // Byte 0 is still aa, 01 is the transition type, and 60 09 is 2400 (0x0960) with the low
        // byte first. Bytes 4 to 7 are written as zeros.
        QCOMPARE(record.toByteArray().left(8).toHex(), QByteArray("aa01600900000000"));
        QCOMPARE(record.toByteArray().mid(8), QByteArray(56, char(0xAA)));
    }

    // An invalid action clears the whole record, including the transition type 2 and time 500 that
    // the trigger would otherwise put there. The 0x5A filling proves that the zeros are written
    // and not just left over.
    void invalidItemWritesZeros()
    {
        std::unique_ptr<ConfigItem> item(makeItem(nullptr, 17, "<ConfigAction type='99'/>", 2, 500));
        engine_state record = engine_state::fromBytes(QByteArray(64, char(0x5A)));
        item->fillEngineState(record);
        QCOMPARE(record, engine_state());
    }

    // The rows give only the leading bytes of a record, and the expected texts treat the rest as
    // zero. Type 99 stands for an action code that cannot be read, such as 0, 10 or 255; such a
    // slot has no text.
    void readingRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("code 0") << QByteArray::fromHex("00020a00") << 99 << QString();
        QTest::newRow("code 10") << QByteArray::fromHex("0a") << 99 << QString();
        QTest::newRow("code 255") << QByteArray::fromHex("ff") << 99 << QString();
        // Time bytes 50 00 are 0x0050 = 80, and 80 / 40 gives the 2s in the text. Action code 9 in
        // the record corresponds to type 8 in the project, so the two numberings must not be
        // mixed.
        QTest::newRow("code 9") << QByteArray::fromHex("09025000") << 8
                                << "TRIGGER 1: Play Nothing with a  0m 2s Cross Fade transition";
        // The colour starts at byte 8 as four values of two bytes each, low byte first: 0, 0, 100
        // and 100.
        QTest::newRow("pure red")
            << QByteArray::fromHex("0200000000000000" "0000000064006400") << 0
            << "TRIGGER 1: Play Fixed Color Effect (#ff0000) with a Snap transition";
        QTest::newRow("unknown transition reads as a snap")
            << QByteArray::fromHex("0907") << 8 << "TRIGGER 1: Play Nothing with a Snap transition";
        // One byte and 25 zeros put 02, the end behaviour, at offset 26 and the jump target ff at
        // offset 27. Targets are stored from 0 like trigger numbers, so 255 is shown as #256.
        QTest::newRow("jump trigger 255 reads as 256")
            << QByteArray::fromHex("01").append(25, '\0').append(QByteArray::fromHex("02ff")) << 7
            << "TRIGGER 1: Play Rendered Show \"\" then Jump to Trigger #256 with a Snap transition";
    }
    void readingRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, type);
        QFETCH(QString, text);
        engine_state record = engine_state::fromBytes(bytes);
        ConfigItem item(nullptr, &record);
        QCOMPARE(int(item.action()->type()), type);
        QCOMPARE(item.action()->parent(), &item);
        QCOMPARE(item.trigger()->parent(), &item);
        // A record holds no slot number and no names. Reading always gives number 0 and the
        // default trigger name, and whoever reads a table must set the number afterwards.
        QCOMPARE(item.trigNum(), 0);
        QCOMPARE(item.trigger()->name(), QStringLiteral("New Trigger"));
        QCOMPARE(item.renderText(false), text);
    }

    // Numbered choices in a player's record: an unknown one reads as the
    // default with one warning.
    void unknownChoicesInRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("warnings");
        // Pads the head with zeros so that the field lands exactly at the given offset: offset 26
        // with a one-byte head needs 25 zeros. The offset must not be smaller than the head.
        const auto at = [](int offset, const QByteArray& head, const QByteArray& field) {
            return head + QByteArray(offset - head.size(), '\0') + field;
        };
        QTest::newRow("transition 7") << QByteArray::fromHex("0907")
                                      << "TRIGGER 1: Play Nothing with a Snap transition" << 1;
        // Behaviour 2 is a known choice, so there is no warning, and the zero after it is read as
        // trigger #1. Behaviour 3 in the next row is unknown and falls back to Repeat.
        QTest::newRow("end behaviour 2")
            << at(26, QByteArray::fromHex("01"), QByteArray::fromHex("0200"))
            << "TRIGGER 1: Play Rendered Show \"\" then Jump to Trigger #1 with a Snap transition" << 0;
        QTest::newRow("end behaviour 3") << at(26, QByteArray::fromHex("01"), QByteArray::fromHex("03"))
                                         << "TRIGGER 1: Play Rendered Show \"\" then Repeat with a Snap transition" << 1;
        // The direction takes two bytes, low byte first. 3 is the highest value tested that is
        // accepted without a warning; 9 falls back to RGB Up.
        QTest::newRow("rainbow direction 3")
            << at(14, QByteArray::fromHex("04"), QByteArray::fromHex("0300"))
            << "TRIGGER 1: Play Chasing Rainbow Effect (time: 0m0s, offset: 0, dir: RBG Down) with a Snap transition"
            << 0;
        QTest::newRow("rainbow direction 9")
            << at(14, QByteArray::fromHex("04"), QByteArray::fromHex("0900"))
            << "TRIGGER 1: Play Chasing Rainbow Effect (time: 0m0s, offset: 0, dir: RGB Up) with a Snap transition"
            << 1;
        // ffff is -1 when read as a signed 16-bit number, so the lower end of the range has to be
        // checked as well as the upper one.
        QTest::newRow("rainbow direction -1")
            << at(14, QByteArray::fromHex("04"), QByteArray::fromHex("ffff"))
            << "TRIGGER 1: Play Chasing Rainbow Effect (time: 0m0s, offset: 0, dir: RGB Up) with a Snap transition"
            << 1;
    }
    void unknownChoicesInRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, warnings);
        engine_state record = engine_state::fromBytes(bytes);
        // Must exist before the item, because the warnings come while the record is being read and
        // would otherwise be missed.
        MessageCatcher catcher;
        ConfigItem item(nullptr, &record);
        QCOMPARE(item.renderText(false), text);
        QCOMPARE(catcher.warnings().size(), warnings);
    }

    void redRecordGivesAColourValue()
    {
        engine_state record;
        record.setActionCode(engine_state::FixedCode);
        record.setHsb(engine_state::Color1Offset, engine_hsb{0, 0, 100, 100});
        ConfigItem item(nullptr, &record);
        auto* fixed = qobject_cast<FixedConfigAction*>(item.action());
        QVERIFY(fixed);
        // A colour read from a record is kept as a colour value in the field that can otherwise
        // name a colour by uid.
        QCOMPARE(fixed->colorUid(), QStringLiteral("#ff0000"));
    }

    // A slot written, read back and written again keeps its record; colours
    // may move to what the player reproduces, nothing else does.
    void recordRoundTrip_data()
    {
        QTest::addColumn<QString>("actionXml");
        // Despite its name this counts the colours in the record, not bytes. It tells the test how
        // much of the record to leave out of the exact comparison.
        QTest::addColumn<int>("colorBytes");
        QTest::newRow("fixed") << "<ConfigAction type='0' colorUid='#123456'/>" << 1;
        // Several rows use values that are negative or very large on purpose. Whatever the first
        // writing makes of them must survive being read and written again.
        QTest::newRow("fade")
            << "<ConfigAction type='1' startColorUid='#fe0101' endColorUid='#336699' fade='99999' hold='7' offset='4000000000'/>"
            << 2;
        QTest::newRow("rainbow") << "<ConfigAction type='2' time='123456' offset='-300' dir='3'/>" << 0;
        QTest::newRow("random") << "<ConfigAction type='3' hold='1' fade='2' offset='-3' count='-4'/>" << 0;
        QTest::newRow("sparkle") << "<ConfigAction type='4' fgColorUid='#808080' bgColorUid='#102030' density='-9' fade='3'/>"
                                 << 2;
        QTest::newRow("sweep") << "<ConfigAction type='5' fgColorUid='#abcdef' bgColorUid='#000000' time='4'/>" << 2;
        QTest::newRow("streak") << "<ConfigAction type='6' fgColorUid='#ffffff' bgColorUid='#ff8000' time='5' width='-3'/>"
                                << 2;
        QTest::newRow("stored show") << "<ConfigAction type='7' showName='ABCDEFGHIJKLMNOPQRSTUVW' endBehavior='2' jumpShowNum='256'/>"
                                     << 0;
        QTest::newRow("stored show, odd end") << "<ConfigAction type='7' showName='X' endBehavior='7'/>" << 0;
        QTest::newRow("no show") << QString() << 0;
        QTest::newRow("invalid") << "<ConfigAction type='99'/>" << 0;
    }
    void recordRoundTrip()
    {
        QFETCH(QString, actionXml);
        QFETCH(int, colorBytes);
        QObject owner;
        // The number is 0 because a record cannot carry it and the slot read back will have 0 too;
        // any other number would make the equality check below fail. Transition 1 and time 4321
        // give the head nonzero bytes to compare.
        ConfigItem* item = makeItem(&owner, 0, actionXml, 1, 4321);
        engine_state first;
        item->fillEngineState(first);

        ConfigItem* read = new ConfigItem(&owner, &first);
        engine_state second;
        read->fillEngineState(second);
        QByteArray a = first.toByteArray();
        QByteArray b = second.toByteArray();
        // Without colours the two records must match byte for byte, and the slots must be equal as
        // well.
        if (colorBytes == 0) {
            QCOMPARE(b.toHex(), a.toHex());
            QVERIFY(*read == *item);
            return;
        }
        // End of the last colour. With eight-byte colours starting at byte 8, one colour ends at
        // 16 and two end at 24. Everything before byte 8 and from here on is still compared
        // exactly.
        const int colorEnd = engine_state::Color1Offset + colorBytes * engine_state::HsbSize;
        QCOMPARE(b.left(8).toHex(), a.left(8).toHex());
        QCOMPARE(b.mid(colorEnd).toHex(), a.mid(colorEnd).toHex());
    }

    void unusedTableReadsAsEmptySlots()
    {
        const QByteArray table = TriggerTable::emptyTable();
        QObject owner;
        // Starts as zeros instead of a copy of the empty table, so the nonzero bytes found at the
        // end can only come from slots that were read and written back.
        QByteArray written = QByteArray(TriggerTable::FileSize, '\0');
        for (int i = 0; i < TriggerTable::RecordCount; ++i) {
            engine_state record = TriggerTable::record(table, i);
            auto* item = new ConfigItem(&owner, &record);
            item->setTrigNum(i);
            QVERIFY(item->actionIsNoShow());
            engine_state out;
            item->fillEngineState(out);
            QVERIFY(TriggerTable::setRecord(written, i, out));
        }
        QCOMPARE(written, table);
    }

    void projectElement()
    {
        ConfigItem item(nullptr, 6, AbstractConfigAction::NoShow);
        item.setName(QStringLiteral("Stage"));
        item.trigger()->setTransitionType(2);
        item.trigger()->setTransitionTime(100);
        // The element holds the trigger first and the action second. The number is written from 0,
        // so 6 here is the slot shown as TRIGGER 7.
        QCOMPARE(describe(item), (QStringList{"ConfigItem name=Stage uid=" + item.uid(),
                                              "ConfigTrigger name=New Trigger num=6 transitionTime=100 transitionType=2",
                                              "ConfigAction name=New No Show type=8"}));

        QDomDocument doc;
        bool ok = false;
        QDomElement root = doc.createElement(QStringLiteral("Triggers"));
        root.appendChild(item.createElement(doc, ok));
        QVERIFY(ok);
        ConfigItem* loaded = nullptr;
        QString error;
        QObject owner;
        QDomElement element = ConfigItem::firstElement(root);
        // objFromElement reads one item and moves the element on to the next of its kind. There is
        // only one here, so the element is null afterwards.
        QVERIFY(ConfigItem::objFromElement(element, &owner, error, loaded));
        QVERIFY(element.isNull());
        QCOMPARE(loaded->parent(), &owner);
        QCOMPARE(describe(*loaded), describe(item));
        QVERIFY(*loaded == item);
    }

    void loadingItems_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uid");
        // 258 is 0x102 and keeps 2, a Cross Fade. The time keeps 16 bits: 65616 - 65536 = 80,
        // which is 2 seconds.
        QTest::newRow("transition type keeps its low byte")
            << "<ConfigItem uid='u' name='n'><ConfigTrigger num='2' transitionType='258' transitionTime='65616'/>"
               "<ConfigAction type='8'/></ConfigItem>"
            << "TRIGGER 3: Play Nothing with a  0m 2s Cross Fade transition" << "n" << "u";
        // A missing name attribute is read as the text "empty attribute" and a missing uid as an
        // empty string. The row after this shows the other case: a name that is present but empty
        // leaves the current name alone.
        QTest::newRow("unreadable numbers read as 0")
            << "<ConfigItem><ConfigTrigger num='x' transitionType='y'/><ConfigAction type='8'/></ConfigItem>"
            << "TRIGGER 1: Play Nothing with a Snap transition" << "empty attribute" << "";
        QTest::newRow("no trigger keeps the current one")
            << "<ConfigItem uid='v' name=''><ConfigAction type='8'/></ConfigItem>"
            << "TRIGGER 1: Play Nothing with a Snap transition" << "New ConfigItem" << "v";
        QTest::newRow("no action keeps the current one")
            << "<ConfigItem><ConfigTrigger num='4'/></ConfigItem>"
            << "TRIGGER 5: Play Fixed Color Effect (#0000ff) with a Snap transition" << "empty attribute" << "";
    }
    void loadingItems()
    {
        QFETCH(QString, xml);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, uid);
        QDomDocument doc;
        QDomElement element = parseTestXml(doc, xml);
        ConfigItem item(nullptr);
        // Kept to prove that a missing child element leaves the very same object in place, not
        // merely an equal new one.
        ConfigTrigger* trigger = item.trigger();
        AbstractConfigAction* action = item.action();
        QString error;
        QVERIFY(item.loadElement(element, error));
        QVERIFY(error.isEmpty());
        QCOMPARE(item.renderText(false), text);
        QCOMPARE(item.name(), name);
        QCOMPARE(item.uid(), uid);
        if (element.firstChildElement(QStringLiteral("ConfigTrigger")).isNull())
            QCOMPARE(item.trigger(), trigger);
        if (element.firstChildElement(QStringLiteral("ConfigAction")).isNull())
            QCOMPARE(item.action(), action);
    }

    // An element with the wrong tag is turned down with false, while the error text and the item
    // stay as they were. Callers must therefore test the result; an unchanged error text does not
    // mean success.
    void loadingRefusesOtherElements()
    {
        QDomDocument doc;
        QString error = QStringLiteral("kept");
        QDomElement element = parseTestXml(doc, "<ConfigTrigger num='3'/>");
        ConfigItem item(nullptr);
        const QStringList before = describe(item);
        QVERIFY(!item.loadElement(element, error));
        QCOMPARE(error, QStringLiteral("kept"));
        QCOMPARE(describe(item), before);
        ConfigTrigger trigger(nullptr);
        QDomElement itemElement = parseTestXml(doc, "<ConfigItem/>");
        QVERIFY(!trigger.loadElement(itemElement, error));
        QCOMPARE(error, QStringLiteral("kept"));
    }

    void readingRuns()
    {
        QDomDocument doc;
        QDomElement root = parseTestXml(doc, "<List><ConfigItem uid='a'/><X/><ConfigItem uid='b'/></List>");
        QObject owner;
        QString error;
        ConfigItem* item = nullptr;
        QDomElement element = ConfigItem::firstElement(root);
        QStringList uids;
        // Each call steps the element forward and passes over the X in between, so the loop needs
        // no step of its own and ends once no ConfigItem is left.
        while (!element.isNull()) {
            QVERIFY(ConfigItem::objFromElement(element, &owner, error, item));
            uids << item->uid();
        }
        QCOMPARE(uids, (QStringList{"a", "b"}));
        // Reading from a null element counts as success but sets the result to null. A caller has
        // to check the pointer even when the call returns true.
        QVERIFY(ConfigItem::objFromElement(element, &owner, error, item));
        QCOMPARE(item, nullptr);

        ConfigTrigger previous(nullptr);
        // Starts out non-null so that the later comparison shows the pointer really being reset.
        ConfigTrigger* trigger = &previous;
        QVERIFY(ConfigTrigger::objFromElement(element, &owner, error, trigger));
        QCOMPARE(trigger, nullptr);
    }

    void triggerCopies()
    {
        QObject owner;
        QObject other;
        auto* trigger = new ConfigTrigger(&owner);
        trigger->setName(QStringLiteral("T"));
        trigger->setNum(8);
        trigger->setTransitionType(1);
        trigger->setTransitionTime(99);
        // With a null parent the copy goes to the parent of the original, not to nobody, so the
        // caller must not delete it as if it were unowned.
        ConfigTrigger* copy = trigger->duplicate(nullptr);
        QCOMPARE(copy->parent(), &owner);
        QCOMPARE(copy->name(), QStringLiteral("T"));
        QCOMPARE(copy->num(), 8);
        QCOMPARE(int(copy->transitionType()), 1);
        QCOMPARE(int(copy->transitionTime()), 99);
        QCOMPARE(trigger->duplicate(&other)->parent(), &other);
    }

    // The slot remembers the size for one width only, and a new action does not discard it. Asking
    // for 120 replaces the remembered 300, which is why the last request for 300 measures the
    // longer text at last. The order of the calls is what this test is about.
    void sizeHintMeasuresOncePerWidth()
    {
        ConfigItem item(nullptr, 0, AbstractConfigAction::NoShow);
        const QSize first = item.sizeHint(300);
        QCOMPARE(first, item.boundingRect(300).size());
        QVERIFY(first.width() > 0 && first.height() > 0);

        // The same width answers from the cache, even though the text grew.
        auto* show = new StoredShowConfigAction(&item);
        show->setShowName(QString(60, QLatin1Char('W')) + QStringLiteral(" a long name that wraps"));
        item.setAction(show);
        QCOMPARE(item.sizeHint(300), first);
        const QSize narrow = item.sizeHint(120);
        QCOMPARE(narrow, item.boundingRect(120).size());
        QVERIFY(narrow.height() > first.height());
        QCOMPARE(item.sizeHint(300), item.boundingRect(300).size());

        // The default item has a fixed size and ignores the width, even a width of 0.
        QCOMPARE(ConfigItem::sizeHintDefaultConfigItem(500), QSize(30, 30));
        QCOMPARE(ConfigItem::sizeHintDefaultConfigItem(0), QSize(30, 30));
    }

    void paintNormal()
    {
        ConfigItem item(nullptr, 0, AbstractConfigAction::NoShow);
        const QRect rect(0, 0, 240, 60);
        QImage plain = blankImage();
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter painter(&plain);
            item.paintNormal(&painter, rect, false);
        }
        // The corner lies outside the text, so it shows the background: untouched when the flag is
        // false, the highlight colour when it is true.
        QCOMPARE(plain.pixelColor(239, 59), QColor(Qt::white));
        QVERIFY(hasPixel(plain, [](QColor c) { return c.value() < 128; }));

        QImage lit = blankImage();
        {
            QPainter painter(&lit);
            const QPen pen = painter.pen();
            item.paintNormal(&painter, rect, true);
            // Painting highlighted text must give the painter back with its pen unchanged, since
            // one painter may draw many items in turn.
            QCOMPARE(painter.pen(), pen);
        }
        QCOMPARE(lit.pixelColor(239, 59), highlight());
    }

    void paintDifference()
    {
        ConfigItem item(nullptr, 0, AbstractConfigAction::NoShow);
        QImage image = blankImage();
        {
            QPainter painter(&image);
            const QFont font = painter.font();
            item.paintDifference(&painter, QRect(0, 0, 240, 60), false);
            QCOMPARE(painter.font(), font);
        }
        // The text has to be red, and no pixel may be dark. QColor::value() is the largest of the
        // three channels, so pure red counts as 255 and only near-black falls below 100.
        QVERIFY(hasPixel(image, [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }));
        QVERIFY(!hasPixel(image, [](QColor c) { return c.value() < 100; }));
    }

    void paintQuestion()
    {
        // A slot with no text shows only the tiled question mark.
        ConfigItem item(nullptr, 0, AbstractConfigAction::Invalid);
        QImage image = blankImage();
        {
            QPainter painter(&image);
            item.paintQuestion(&painter, image.rect(), false);
        }
        QVERIFY(hasPixel(image, [](QColor c) { return c != QColor(Qt::white); }));
        // 16 × 20 tiles, the picture's size at 20 pixels high.
        bool repeats = true;
        // Compares each pixel with the one 16 to the right and the one 20 below. Stopping at y =
        // 40 and at x + 16 = 240 keeps both partners inside the 240 × 60 image, and the first
        // mismatch ends both loops.
        for (int y = 0; y < 40 && repeats; ++y)
            for (int x = 0; x + 16 < image.width() && repeats; ++x)
                repeats = image.pixel(x, y) == image.pixel(x + 16, y) && image.pixel(x, y) == image.pixel(x, y + 20);
        QVERIFY(repeats);

        QImage lit = blankImage();
        {
            QPainter painter(&lit);
            item.paintQuestion(&painter, lit.rect(), true);
        }
        // With the flag set, the highlight covers everything and the question mark is not drawn.
        QVERIFY(!hasPixel(lit, [](QColor c) { return c != highlight(); }));
    }

    void paintDefaultItem()
    {
        QStandardItemModel model(5, 1);
        QImage image = blankImage();
        {
            QPainter painter(&image);
            ConfigItem::paintDefaultConfigItem(&painter, image.rect(), true, model.index(3, 0));
        }
        // The background is the highlight, and some other colour must appear on it, which shows
        // that the default item draws content for row 3 even though the model holds no data there.
        QCOMPARE(image.pixelColor(239, 59), highlight());
        QVERIFY(hasPixel(image, [](QColor c) { return c != highlight(); }));
    }
};

// The class is declared in a source file and uses Q_OBJECT, so the moc output has to be included
// after it.
LP_TEST_MAIN(TestConfigItem)
#include "tst_configitem.moc"
