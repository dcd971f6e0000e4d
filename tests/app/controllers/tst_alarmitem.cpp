/*
 * Checks that an alarm keeps its meaning as it passes between byte records, XML elements, an alarm
 * item and the sentence shown to the user. Most cases fill a record or parse an element, hand it
 * to an item, then compare the item's text or the record it fills back. Records come in a short
 * form of 12 bytes and an extended one of 18, and the item converts between them. The cases share
 * no state, so they can run in any order.
 */
#include "support/messagecatcher.h"
#include "support/testmain.h"
#include "support/testxml.h"

#include "controllers/alarmitem.h"
#include "controllers/enginealarm.h"

#include <QSignalSpy>

#include <memory>

namespace {
// An alarm built field by field, the way the players' editor fills one.
engine_alarmEx record(quint8 days, quint8 type, quint16 showNum)
{
    // Months and days count from zero: 11 and 30 print as 12/31. With the start left alone, the
    // range is the whole year, 1/1 to 12/31, so a case sets only the dates it is about.
    engine_alarmEx r;
    r.days = days;
    r.type = type;
    r.showNum = showNum;
    r.endMonth = 11;
    r.endDay = 30;
    return r;
}

// A failed write comes back as a null element, whose tag name is empty, so the caller's first
// comparison fails. The caller passes the document in because the element's node belongs to it.
QDomElement saved(AlarmItem& item, QDomDocument& doc)
{
    bool ok = false;
    QDomElement element = item.createElement(doc, ok);
    return ok ? element : QDomElement();
}
} // namespace

class TestAlarmItem : public QObject
{
    Q_OBJECT

private slots:
    // A new item has number -1 and the text prints the number plus one, hence "ALARM 0" until
    // setNum(0) makes it "ALARM 1". Setting the number announces one change.
    void newAlarmIsOff()
    {
        AlarmItem item(nullptr);
        QCOMPARE(item.num(), -1);
        QVERIFY(item.isOff());
        QCOMPARE(item.renderText(), QString("ALARM 0: Off"));
        QSignalSpy changed(&item, &AlarmItem::changed);
        item.setNum(0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(item.renderText(), QString("ALARM 1: Off"));
        QCOMPARE(item.data(Qt::DisplayRole, QRect()).toString(), QString("ALARM 1: Off"));
        QVERIFY(!item.data(Qt::ToolTipRole, QRect()).isValid());
    }

    // Qt Test runs texts() once for each row here. QFETCH finds a column by name and type, so both
    // functions must change together.
    void texts_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // an 18-byte record
        QTest::addColumn<int>("num");
        QTest::addColumn<QString>("text");

        // Day choice 5 is Mondays. Both year bytes are zero, which reads as "every year", and show
        // number 0 prints as TRIGGER 1.
        engine_alarmEx mondays = record(5, 0, 0);
        mondays.timeHr = 8;
        mondays.timeMin = 30;
        QTest::newRow("mondays every year") << mondays.toByteArray() << 0
                                            << "ALARM 1: On Mondays from 1/1 to 12/31 every year at 08:30:00 play TRIGGER 1.";

        // Day choice 1 runs on a single date, taken from month and day instead of the range: 11
        // and 24 give 12/25. Each row stores the bytes as they are at that point, so the same
        // record can be altered for the next row.
        engine_alarmEx christmas = record(1, 0, 1);
        christmas.month = 11;
        christmas.day = 24;
        christmas.timeHr = 18;
        QTest::newRow("specific day") << christmas.toByteArray() << 2
                                      << "ALARM 3: On 12/25 every year at 18:00:00 play TRIGGER 2.";
        // Years are held as an offset from 2000: 12 and 14 print as 2012 and 2014.
        christmas.startYear = 12;
        christmas.endYear = 14;
        QTest::newRow("specific day in years") << christmas.toByteArray() << 2
                                               << "ALARM 3: On 12/25 from 2012 to 2014 at 18:00:00 play TRIGGER 2.";

        // A range with years prints full dates: start month 2 with day 0 is 3/1/12, end month 9
        // with day 30 is 10/31/12.
        engine_alarmEx season = record(4, 0, 0);
        season.startYear = 12;
        season.endYear = 12;
        season.startMonth = 2;
        season.endMonth = 9;
        QTest::newRow("date range") << season.toByteArray() << 0
                                    << "ALARM 1: On Weekends from 3/1/12 to 10/31/12 at 00:00:00 play TRIGGER 1.";
        // With only the end year set the alarm no longer counts as "every year", and the start has
        // no year to form a date, so its place stays empty between two spaces.
        season.startYear = 0;
        QTest::newRow("year byte 0 makes no date") << season.toByteArray() << 0
                                                   << "ALARM 1: On Weekends from  to 10/31/12 at 00:00:00 play TRIGGER 1.";

        // Type 1 ties the alarm to the sun, and a 1 in the field named sunrise selects sunset. The
        // hour -1 supplies the minus sign and no whole hour, so with 30 minutes the text is
        // Sunset-00:30:00.
        engine_alarmEx dusk = record(2, 1, 4);
        dusk.sunrise = 1;
        dusk.offsetHr = -1;
        dusk.offsetMin = 30;
        QTest::newRow("before sunset") << dusk.toByteArray() << 0
                                       << "ALARM 1: Everyday from 1/1 to 12/31 every year at Sunset-00:30:00 play TRIGGER 5.";

    }

    void texts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, num);
        QFETCH(QString, text);
        AlarmItem item(nullptr, engine_alarmEx::fromBytes(bytes));
        item.setNum(num);
        QCOMPARE(item.renderText(), text);
        QVERIFY(!item.isOff());
    }

    // The sign of the offset lives in the hour alone, so negative hours are shifted by one to make
    // "less than an hour before" expressible. A negative hour h prints as -h - 1: -1 gives 00 and
    // -3 gives 02, while 0 and above print unchanged.
    void sunOffsets_data()
    {
        QTest::addColumn<int>("offsetHr");
        QTest::addColumn<int>("sunrise");
        QTest::addColumn<QString>("part");
        QTest::newRow("at sunrise") << 0 << 0 << " at Sunrise+00:00:00 ";
        QTest::newRow("-1 is less than an hour before") << -1 << 0 << " at Sunrise-00:00:00 ";
        QTest::newRow("-3 is two hours before") << -3 << 1 << " at Sunset-02:00:00 ";
        QTest::newRow("2 is two hours after") << 2 << 1 << " at Sunset+02:00:00 ";
    }

    void sunOffsets()
    {
        QFETCH(int, offsetHr);
        QFETCH(int, sunrise);
        QFETCH(QString, part);
        engine_alarmEx r = record(2, 1, 0);
        r.offsetHr = qint8(offsetHr);
        r.sunrise = quint8(sunrise);
        AlarmItem item(nullptr, r);
        QVERIFY2(item.renderText().contains(part), qPrintable(item.renderText()));
    }

    void elementKeepsTheSpecificDayInBothPlaces()
    {
        // Show number 300 does not fit in one byte, so it also proves that the element keeps both
        // bytes of the number.
        engine_alarmEx r = record(1, 1, 300);
        r.month = 6;
        r.day = 3;
        r.startMonth = 9; // the range's start gives way to the specific day
        r.offsetHr = -4;
        r.offsetMin = 15;
        AlarmItem item(nullptr, r);
        item.setNum(63);
        QDomDocument doc;
        const QDomElement element = saved(item, doc);
        QCOMPARE(element.tagName(), QString("AlarmItem"));
        QStringList names;
        const QDomNamedNodeMap attributes = element.attributes();
        QCOMPARE(element.attribute("month"), QString("6"));
        QCOMPARE(element.attribute("day"), QString("3"));
        QCOMPARE(element.attribute("offsetHr"), QString("-4"));
        QCOMPARE(element.attribute("showNum"), QString("300"));
        QCOMPARE(element.attribute("num"), QString("63"));
        // The count pins the file format: an attribute added or dropped fails here even if its
        // value is never compared.
        QCOMPARE(attributes.count(), 17);

        // A copied QDomElement refers to the same node, so the item reads exactly what was
        // written.
        QDomElement copy = element;
        AlarmItem read(nullptr);
        QString error;
        QSignalSpy changed(&read, &AlarmItem::changed);
        QVERIFY(read.loadElement(copy, error));
        // Loading is silent; setNum, by contrast, emits changed.
        QCOMPARE(changed.count(), 0);
        engine_alarmEx back;
        read.fillEngineAlarm(back);
        // The start month went in as 9 and comes back as 6, the specific day's month; the start
        // day follows the day in the same way.
        QCOMPARE(back.month, quint8(6));
        QCOMPARE(back.startMonth, quint8(6));
        QCOMPARE(back.day, quint8(3));
        QCOMPARE(back.startDay, quint8(3));
        QCOMPARE(back.offsetHr, qint8(-4));
        QCOMPARE(back.showNum, quint16(300));
        // The uid travels in the element too, so the loaded item takes the identity of the saved
        // one.
        QCOMPARE(read.uid(), item.uid());
        QCOMPARE(read.renderText(), item.renderText());
    }

    void hostileAttributesReadAsBytes_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QByteArray>("expected"); // the 18 bytes read
        // Attributes that are absent or unreadable leave the values of a default-built record.
        engine_alarmEx defaults;
        QTest::newRow("offsetMin -5 reads 0") << R"(<AlarmItem offsetMin="-5"/>)" << defaults.toByteArray();
        QTest::newRow("not a number reads 0") << R"(<AlarmItem timeHr="eight" days="x"/>)" << defaults.toByteArray();
        // Numbers too large for their field are cut to its width: 258 is 0x102 and leaves 2, 300
        // is 0x12c and leaves 0x2c, 74565 is 0x12345 and leaves 0x2345. In the signed hour, 255
        // becomes -1.
        engine_alarmEx wide;
        wide.days = 2;
        wide.timeHr = 0x2c;
        wide.showNum = 0x2345;
        wide.offsetHr = -1;
        QTest::newRow("low bits only") << R"(<AlarmItem days="258" timeHr="300" showNum="74565" offsetHr="255"/>)"
                                       << wide.toByteArray();
    }

    void hostileAttributesReadAsBytes()
    {
        QFETCH(QString, xml);
        QFETCH(QByteArray, expected);
        QDomDocument doc;
        QDomElement element = parseTestXml(doc, xml);
        AlarmItem item(nullptr);
        QString error;
        QVERIFY(item.loadElement(element, error));
        engine_alarmEx r;
        item.fillEngineAlarm(r);
        QCOMPARE(r.toByteArray(), expected);
        QVERIFY(error.isEmpty());
    }

    // When and how an alarm runs, from a file or a player's record: an
    // unknown choice reads as the default (off, at a time of day) with one
    // warning each, and the rest of the alarm is kept.
    void unknownChoicesTakeTheirDefaults_data()
    {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("expectedDays");
        QTest::addColumn<int>("expectedType");
        QTest::newRow("file, Sundays at sunset") << true << 11 << 1 << 11 << 1;
        QTest::newRow("file, days 12") << true << 12 << 0 << 0 << 0;
        QTest::newRow("file, type 2") << true << 3 << 2 << 3 << 0;
        QTest::newRow("record, Sundays at sunset") << false << 11 << 1 << 11 << 1;
        QTest::newRow("record, days 200 and type 9") << false << 200 << 9 << 0 << 0;
    }
    void unknownChoicesTakeTheirDefaults()
    {
        QFETCH(bool, fromFile);
        QFETCH(int, days);
        QFETCH(int, type);
        QFETCH(int, expectedDays);
        QFETCH(int, expectedType);
        engine_alarmEx r = record(quint8(days), quint8(type), 41);
        r.timeHr = 7;
        QDomDocument doc;
        QDomElement element = parseTestXml(
            doc, QStringLiteral(R"(<AlarmItem days="%1" type="%2" showNum="41" timeHr="7"/>)").arg(days).arg(type));
        // The catcher must exist before the item: for a record, the choices are checked during
        // construction, and warnings given then would otherwise be missed.
        MessageCatcher catcher;
        std::unique_ptr<AlarmItem> item(fromFile ? new AlarmItem(nullptr) : new AlarmItem(nullptr, r));
        QString error;
        if (fromFile)
            QVERIFY(item->loadElement(element, error));
        engine_alarmEx read;
        item->fillEngineAlarm(read);
        QCOMPARE(int(read.days), expectedDays);
        QCOMPARE(int(read.type), expectedType);
        QCOMPARE(read.showNum, quint16(41));
        QCOMPARE(read.timeHr, quint8(7));
        // One warning is due for each replaced choice: days 200 with type 9 gives two, days 11
        // with type 1 gives none.
        QCOMPARE(catcher.warnings().size(), int(days != expectedDays) + int(type != expectedType));
    }

    void wrongElementIsRefusedWithoutText()
    {
        QDomDocument doc;
        QDomElement element = parseTestXml(doc, "<ConfigItem/>");
        AlarmItem item(nullptr);
        // The preset text tells an untouched error string from one that was cleared.
        QString error = "kept";
        QVERIFY(!item.loadElement(element, error));
        QCOMPARE(error, QString("kept"));
    }

    void recordsRoundTrip()
    {
        // A 12-byte record: byte 8, fd, is the signed hour -3, and the last two bytes hold the
        // show number low byte first, so 34 12 is 0x1234.
        const QByteArray old = QByteArray::fromHex("0b0102010c1e0501fd0f3412");
        const engine_alarm shortRecord = engine_alarm::fromBytes(old);
        QCOMPARE(shortRecord.offsetHr, qint8(-3));
        QCOMPARE(shortRecord.showNum, quint16(0x1234));
        AlarmItem item(nullptr, shortRecord);
        engine_alarmEx extended;
        item.fillEngineAlarm(extended);
        // The short form carries no years or range, so the item fills in every year, 1/1 to 12/31.
        QCOMPARE(extended.startYear, quint8(0));
        QCOMPARE(extended.endYear, quint8(0));
        QCOMPARE(extended.endMonth, quint8(11));
        QCOMPARE(extended.endDay, quint8(30));
        QCOMPARE(extended.showNum, quint16(0x1234));
        QCOMPARE(extended.toByteArray().mid(16), QByteArray::fromHex("3412"));
        // The type of the argument selects the short form here, and the original bytes must return
        // unchanged.
        engine_alarm back;
        item.fillEngineAlarm(back);
        QCOMPARE(back.toByteArray(), old);

        // This round trip bypasses AlarmItem, so it tests the byte layout alone, without the
        // replacement of unknown choices.
        const QByteArray full = QByteArray::fromHex("0203040105060708fe3b0c01020d0a1e0100");
        QCOMPARE(engine_alarmEx::fromBytes(full).toByteArray(), full);
        QCOMPARE(engine_alarmEx::fromBytes(full).showNum, quint16(1));
        // A short buffer reads what it has; the rest is zero.
        QCOMPARE(engine_alarm::fromBytes(old.left(3)).toByteArray(), old.left(3) + QByteArray(9, '\0'));
    }

    // Two items with different uids are equal while their texts match; show 7 against 8 changes
    // the trigger in the text and makes them differ. Assignment copies the uid as well and emits
    // no change.
    void equalityIsByTextAndAssignmentTakesTheUid()
    {
        AlarmItem a(nullptr, record(3, 0, 7));
        AlarmItem b(nullptr, record(3, 0, 7));
        QVERIFY(a.uid() != b.uid());
        QVERIFY(a == b);
        b.setEngineAlarm(record(3, 0, 8));
        QVERIFY(a != b);
        QSignalSpy changed(&a, &AlarmItem::changed);
        a = b;
        QCOMPARE(changed.count(), 0);
        QCOMPARE(a.uid(), b.uid());
        QVERIFY(a == b);
    }

    // The text wraps to the given width, so a narrower item has to be taller.
    void sizeFollowsTheWidth()
    {
        AlarmItem item(nullptr, record(5, 0, 0));
        const QSize wide = item.sizeHint(1000);
        const QSize narrow = item.sizeHint(80);
        QVERIFY(narrow.height() > wide.height());
        QCOMPARE(AlarmItem::sizeHintDefaultAlarmItem(500), QSize(30, 30));
    }
};

LP_TEST_MAIN(TestAlarmItem)
#include "tst_alarmitem.moc"
