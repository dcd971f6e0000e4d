/*
 * Keeps one alarm as an extended player record plus a slot number and a uid, and converts it to
 * and from player records, project XML and a line of text. Records enter through the constructors,
 * setEngineAlarm or loadElement and leave through fillEngineAlarm or createElement. renderText is
 * the centre of the display side: painting, measuring, data() and even operator== work on its
 * result. Slot, trigger, month and day numbers are stored from 0 and shown from 1. Whatever
 * changes the text must also reset the cached width, or sizeHint keeps returning the old size.
 */
#include "alarmitem.h"

#include "enginestate.h"
#include "keptstring.h"
#include "outputtree.h"
#include "slotitempaint.h"
#include "config/alarmitemeditwidget.h"
#include "undo/uidgenerator.h"
#include "zqcommon/domtext.h"
#include "zqcommon/enumcheck.h"

#include <QDate>
#include <QDomDocument>
#include <QGuiApplication>
#include <QModelIndex>
#include <QPainter>
#include <QPalette>

namespace {
const QString ALARM_ITEM_ELEMENT = QStringLiteral("AlarmItem");
// The order the file has always listed them in.
[[maybe_unused]] const bool kAlarmItemAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    ALARM_ITEM_ELEMENT,
    {QStringLiteral("uid"), QStringLiteral("num"), QStringLiteral("days"), QStringLiteral("month"), QStringLiteral("day"),
     QStringLiteral("type"), QStringLiteral("timeHr"), QStringLiteral("timeMin"), QStringLiteral("timeSec"),
     QStringLiteral("sunrise"), QStringLiteral("offsetHr"), QStringLiteral("offsetMin"), QStringLiteral("showNum"),
     QStringLiteral("startYear"), QStringLiteral("endYear"), QStringLiteral("endMonth"), QStringLiteral("endDay")});

// Attribute values are decimal; text that is no number reads as 0 and keeps
// only the low bits the record field has.
qint64 signedAttribute(const QDomElement& element, const QString& name)
{
    bool ok = false;
    // The default "0" makes a missing attribute an ordinary zero; ok turns false only for text
    // that does not parse.
    const qint64 value = element.attribute(name, QStringLiteral("0")).toLongLong(&ok);
    return ok ? value : 0;
}

quint64 unsignedAttribute(const QDomElement& element, const QString& name)
{
    bool ok = false;
    const quint64 value = element.attribute(name, QStringLiteral("0")).toULongLong(&ok);
    return ok ? value : 0;
}

quint8 u8Attribute(const QDomElement& element, const QString& name)
{
    // Keeps the low eight bits: "300" becomes 44. A minus sign does not parse as unsigned, so "-1"
    // becomes 0 and not 255.
    return quint8(unsignedAttribute(element, name) & 0xff);
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString dateText(int year, int month, int day)
{
    // An invalid QDate gives an empty text. Year 24, month 1, day 5 gives "1/5/24".
    return QDate(year, month, day).toString(QStringLiteral("M/d/yy"));
}

// The record's two numbered choices, as read from a file or a player: when
// the alarm runs (0 off, 1 a date, 2 every day ... 11 Sundays) and whether at
// a time of day (0) or at sunrise or sunset (1).
constexpr int LastDays = 11;
constexpr int LastType = 1;

template <typename Record>
void checkChoices(Record& record, const QString& where)
{
    // A value above 11 falls back to 0, so an alarm with an unknown schedule is switched off and
    // does not run on some other day. The type below falls back to 0 too, a time of day.
    record.days = ZqCommonUtils::checkedEnum(record.days, quint8(0), quint8(LastDays), quint8(0),
                                             where.arg(QStringLiteral("days")));
    record.type = ZqCommonUtils::checkedEnum(record.type, quint8(0), quint8(LastType), quint8(0),
                                             where.arg(QStringLiteral("type")));
}

constexpr int SpecificDay = 1;
constexpr int TimeOfDay = 0;

// A month and day of month, both zero-based, that some year has: a leap
// year, so that 29 February is one.
bool isDayOfYear(int month, int day)
{
    // Month 1 with day 28 is 29 February and passes; month 3 with day 30 would be 31 April and
    // does not.
    return QDate::isValid(2008, month + 1, day + 1);
}

QString monthDay(int month, int day)
{
    return QStringLiteral("%1/%2").arg(month + 1).arg(day + 1);
}

engine_alarmEx defaultRecord()
{
    engine_alarmEx record;
    // Counted from 0, so 11 and 30 stand for 31 December, the last day of the range.
    record.endMonth = 11;
    record.endDay = 30;
    return record;
}
} // namespace

struct AlarmItem::Impl
{
    QString uid = UidGenerator::Instance()->createUid();
    // The slot, counted from 0; -1 until setNum, takeContents or loading gives it one.
    int num = -1;
    engine_alarmEx record = defaultRecord();
    // The width cachedSize was measured for, with -1 for no valid measurement. Both are mutable
    // because the const sizeHint fills them.
    mutable int cachedWidth = -1;
    mutable QSize cachedSize{0, 0};
};

AlarmItem::AlarmItem(QObject* parent)
    : QObject(parent),
      m_pimpl(new Impl)
{
}

AlarmItem::AlarmItem(QObject* parent, const engine_alarmEx& record)
    : AlarmItem(parent)
{
    // The number is not part of the record and stays -1 here, so the caller has to set it with
    // setNum.
    m_pimpl->record = record;
    checkChoices(m_pimpl->record, QStringLiteral("Player alarm record \"%1\""));
}

AlarmItem::AlarmItem(QObject* parent, const engine_alarm& record)
    : AlarmItem(parent)
{
    m_pimpl->record = engine_alarmEx::fromOld(record, m_pimpl->record);
    checkChoices(m_pimpl->record, QStringLiteral("Player alarm record \"%1\""));
}

AlarmItem::~AlarmItem() = default;

AlarmItem& AlarmItem::operator=(const AlarmItem& other)
{
    // Copies uid, number, record and size cache, which still fits because the text is copied with
    // it. The QObject parent stays as it was and changed() is not emitted; takeContents is the way
    // to copy and notify.
    if (this != &other)
        *m_pimpl = *other.m_pimpl;
    return *this;
}

bool AlarmItem::operator==(const AlarmItem& other) const
{
    // Equal means reading the same. The uid does not count but the slot number does, and values
    // the text leaves out are ignored: two alarms in slot 3 that are both off are equal whatever
    // times they hold.
    return renderText() == other.renderText();
}

QString AlarmItem::uid() const
{
    return m_pimpl->uid;
}

int AlarmItem::num() const
{
    return m_pimpl->num;
}

void AlarmItem::setNum(int num)
{
    m_pimpl->num = num;
    // The number is part of the text, and going from 8 to 9 turns "ALARM 9" into the longer "ALARM
    // 10".
    m_pimpl->cachedWidth = -1;
    emit changed();
}

void AlarmItem::resetToEmptySlot(int num)
{
    // The emptied slot gets a uid of its own, so it no longer shares one with an alarm whose
    // contents were copied from it.
    KeptString::assign(m_pimpl->uid, UidGenerator::Instance()->createUid());
    m_pimpl->num = num;
    m_pimpl->record = defaultRecord();
    m_pimpl->cachedWidth = -1;
    emit changed();
}

void AlarmItem::takeContents(const AlarmItem& other)
{
    KeptString::assign(m_pimpl->uid, other.m_pimpl->uid);
    m_pimpl->num = other.m_pimpl->num;
    m_pimpl->record = other.m_pimpl->record;
    m_pimpl->cachedWidth = -1;
    emit changed();
}

bool AlarmItem::isOff() const
{
    return m_pimpl->record.days == 0;
}

QString AlarmItem::renderText() const
{
    // The branches below follow the numbering of days and type in the record, so a new value needs
    // its case here as well as a higher LastDays or LastType.
    const engine_alarmEx& r = m_pimpl->record;
    QString text = tr("ALARM %1: ").arg(m_pimpl->num + 1);
    switch (r.days) {
    case 0:
        // Returns at once: an alarm that is off shows neither its range, time nor trigger.
        return text + tr("Off");
    case 1:
        text += tr("On %1/%2").arg(r.month + 1).arg(r.day + 1);
        break;
    case 2:
        text += tr("Everyday");
        break;
    case 3:
        text += tr("On Weekdays");
        break;
    case 4:
        text += tr("On Weekends");
        break;
    case 5:
        text += tr("On Mondays");
        break;
    case 6:
        text += tr("On Tuesdays");
        break;
    case 7:
        text += tr("On Wednesdays");
        break;
    case 8:
        text += tr("On Thursdays");
        break;
    case 9:
        text += tr("On Fridays");
        break;
    case 10:
        text += tr("On Saturdays");
        break;
    case 11:
        text += tr("On Sundays");
        break;
    default:
        text += tr("Invalid alarm type: (%1)").arg(r.days);
        break;
    }

    // One year that is not 0 is enough to make the alarm bound to years; with both at 0 it repeats
    // every year.
    const bool hasYears = r.startYear != 0 || r.endYear != 0;
    if (r.days == 1) {
        // For a specific day the year bytes count from 2000: 24 and 25 read "from 2024 to 2025".
        text += hasYears ? tr(" from %1 to %2").arg(r.startYear + 2000).arg(r.endYear + 2000) : tr(" every year");
    } else if (hasYears) {
        // The year byte itself is the date's year, as the players show it:
        // a byte of 0 makes no valid date, and its text stays empty.
        text += tr(" from %1 to %2")
                    .arg(dateText(r.startYear, r.startMonth + 1, r.startDay + 1),
                         dateText(r.endYear, r.endMonth + 1, r.endDay + 1));
    } else {
        text += tr(" from %1/%2 to %3/%4 every year")
                    .arg(r.startMonth + 1)
                    .arg(r.startDay + 1)
                    .arg(r.endMonth + 1)
                    .arg(r.endDay + 1);
    }

    switch (r.type) {
    case 1: {
        // Despite its name, the field holds 0 for sunrise and any other value for sunset.
        text += r.sunrise != 0 ? tr(" at Sunset") : tr(" at Sunrise");
        text += r.offsetHr < 0 ? QStringLiteral("-") : QStringLiteral("+");
        // Negative hours are stored as the complement, because a plain minus could not mark an
        // offset of less than an hour. -1 stands for minus 0 hours and -3 for minus 2, so -1 with
        // 30 minutes reads "-00:30:00".
        const int hours = r.offsetHr >= 0 ? r.offsetHr : ~r.offsetHr;
        text += QStringLiteral("%1:%2:00")
                    .arg(hours, 2, 10, QLatin1Char('0'))
                    .arg(int(r.offsetMin), 2, 10, QLatin1Char('0'));
        break;
    }
    case 0:
        text += tr(" at %1:%2:%3").arg(twoDigits(r.timeHr), twoDigits(r.timeMin), twoDigits(r.timeSec));
        break;
    default:
        text += tr("Invalid 'type' Value (%1)").arg(r.type);
        break;
    }
    // The sum is an int, so even the highest 16-bit number does not wrap round to 0.
    return text + tr(" play TRIGGER %1.").arg(r.showNum + 1);
}

namespace {
// The values an alarm plays with besides its days: its date (a specific day)
// or its range, the time of day or the offset from sunrise or sunset, and
// the trigger. The first that no alarm has, in words; empty when none.
QString unknownScheduleValue(const engine_alarmEx& r, bool specificDay)
{
    // Only the date the alarm really uses is checked. A wrong range start does not matter to an
    // alarm on a specific day, nor a wrong date to a weekly one.
    if (specificDay) {
        if (!isDayOfYear(r.month, r.day))
            return AlarmItem::tr("the date %1").arg(monthDay(r.month, r.day));
    } else if (!isDayOfYear(r.startMonth, r.startDay)) {
        return AlarmItem::tr("a range start of %1").arg(monthDay(r.startMonth, r.startDay));
    } else if (!isDayOfYear(r.endMonth, r.endDay)) {
        return AlarmItem::tr("a range end of %1").arg(monthDay(r.endMonth, r.endDay));
    }
    if (r.type > LastType)
        return AlarmItem::tr("time type %1").arg(r.type);
    if (r.type == TimeOfDay) {
        if (r.timeHr > 23 || r.timeMin > 59 || r.timeSec > 59)
            return AlarmItem::tr("the time %1:%2:%3")
                .arg(twoDigits(r.timeHr), twoDigits(r.timeMin), twoDigits(r.timeSec));
    } else {
        // The same complement as in renderText: -24 means 23 hours and passes, -25 means 24 and is
        // reported.
        const int hours = r.offsetHr >= 0 ? r.offsetHr : ~r.offsetHr;
        if (hours > 23)
            return AlarmItem::tr("an offset of %1 hours").arg(hours);
        if (r.offsetMin < 0 || r.offsetMin > 59)
            return AlarmItem::tr("an offset of %1 minutes").arg(r.offsetMin);
    }
    // Trigger numbers start at 0, so RecordCount itself is already one too many.
    if (r.showNum >= TriggerTable::RecordCount)
        return AlarmItem::tr("trigger %1").arg(r.showNum + 1);
    return QString();
}
} // namespace

QString AlarmItem::unknownValue(const engine_alarmEx& r)
{
    // An alarm that is off plays nothing, whatever its other bytes hold.
    if (r.days == 0)
        return QString();
    // Takes the record as it came. An AlarmItem constructed from it has already been through
    // checkChoices, where days of 12 turns into 0 and could no longer be reported.
    if (r.days > LastDays)
        return tr("alarm type %1").arg(r.days);
    return unknownScheduleValue(r, r.days == SpecificDay);
}

bool AlarmItem::keepsValuesWhenOff(const engine_alarmEx& r)
{
    // Switched on again, it may play on its date or over its range.
    return r.days == 0 && r != defaultRecord() && unknownScheduleValue(r, true).isEmpty()
           && unknownScheduleValue(r, false).isEmpty();
}

void AlarmItem::fillEngineAlarm(engine_alarmEx& record) const
{
    record = m_pimpl->record;
}

void AlarmItem::fillEngineAlarm(engine_alarm& record) const
{
    record = engine_alarm::fromExtended(m_pimpl->record);
}

void AlarmItem::setEngineAlarm(const engine_alarmEx& record)
{
    // Stored without checkChoices, unlike in the constructors and loadElement, so an unknown days
    // or type stays and renderText describes it in its default branches.
    m_pimpl->record = record;
    m_pimpl->cachedWidth = -1;
    emit changed();
}

QDomElement AlarmItem::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    const engine_alarmEx& r = m_pimpl->record;
    const bool specificDay = r.days == 1;
    QDomElement element = doc.createElement(ALARM_ITEM_ELEMENT);
    element.setAttribute(QStringLiteral("uid"), m_pimpl->uid);
    element.setAttribute(QStringLiteral("num"), m_pimpl->num);
    element.setAttribute(QStringLiteral("days"), uint(r.days));
    // The file has one month and day pair for two uses. An everyday alarm from 1 June writes its
    // range start, month 5 and day 0; a specific day writes its own date. The pair not in use is
    // not saved.
    element.setAttribute(QStringLiteral("month"), uint(specificDay ? r.month : r.startMonth));
    element.setAttribute(QStringLiteral("day"), uint(specificDay ? r.day : r.startDay));
    element.setAttribute(QStringLiteral("type"), uint(r.type));
    element.setAttribute(QStringLiteral("timeHr"), uint(r.timeHr));
    element.setAttribute(QStringLiteral("timeMin"), uint(r.timeMin));
    element.setAttribute(QStringLiteral("timeSec"), uint(r.timeSec));
    element.setAttribute(QStringLiteral("sunrise"), uint(r.sunrise));
    element.setAttribute(QStringLiteral("offsetHr"), int(r.offsetHr));
    element.setAttribute(QStringLiteral("offsetMin"), int(r.offsetMin));
    element.setAttribute(QStringLiteral("showNum"), uint(r.showNum));
    element.setAttribute(QStringLiteral("startYear"), uint(r.startYear));
    element.setAttribute(QStringLiteral("endYear"), uint(r.endYear));
    element.setAttribute(QStringLiteral("endMonth"), uint(r.endMonth));
    element.setAttribute(QStringLiteral("endDay"), uint(r.endDay));
    return element;
}

bool AlarmItem::loadElement(QDomElement& element, QString&)
{
    // Checked before anything is assigned, so a foreign element leaves the alarm untouched.
    if (element.tagName() != ALARM_ITEM_ELEMENT)
        return false;
    // Replaces the uid made on construction, with an empty one if the attribute is missing.
    m_pimpl->uid = element.attribute(QStringLiteral("uid"));
    m_pimpl->num = int(signedAttribute(element, QStringLiteral("num")));
    engine_alarmEx& r = m_pimpl->record;
    r.days = quint8(signedAttribute(element, QStringLiteral("days")) & 0xff);
    // Read as signed because negative offsets are written with a minus sign: "-3" masks to 253 and
    // turns back into -3 as a qint8.
    r.offsetHr = qint8(quint8(signedAttribute(element, QStringLiteral("offsetHr")) & 0xff));
    r.month = u8Attribute(element, QStringLiteral("month"));
    r.day = u8Attribute(element, QStringLiteral("day"));
    r.type = u8Attribute(element, QStringLiteral("type"));
    r.timeHr = u8Attribute(element, QStringLiteral("timeHr"));
    r.timeMin = u8Attribute(element, QStringLiteral("timeMin"));
    r.timeSec = u8Attribute(element, QStringLiteral("timeSec"));
    r.sunrise = u8Attribute(element, QStringLiteral("sunrise"));
    r.offsetMin = qint8(u8Attribute(element, QStringLiteral("offsetMin")));
    r.startYear = u8Attribute(element, QStringLiteral("startYear"));
    r.endYear = u8Attribute(element, QStringLiteral("endYear"));
    r.endMonth = u8Attribute(element, QStringLiteral("endMonth"));
    r.endDay = u8Attribute(element, QStringLiteral("endDay"));
    r.showNum = quint16(unsignedAttribute(element, QStringLiteral("showNum")) & 0xffff);
    // Must come after days and type are read, since it corrects them in place.
    checkChoices(r, ALARM_ITEM_ELEMENT + QStringLiteral(" \"%1\""));
    // One pair of attributes carries the specific day or the range's start.
    r.startMonth = r.month;
    r.startDay = r.day;
    // Loading drops the cached size but does not emit changed().
    m_pimpl->cachedWidth = -1;
    return true;
}

QDomElement AlarmItem::firstElement(const QDomElement& parent)
{
    return parent.firstChildElement(ALARM_ITEM_ELEMENT);
}

bool AlarmItem::objFromElement(QDomElement& element, QObject* parent, QString& error, AlarmItem*& item)
{
    // The callback only makes an empty alarm owned by parent.
    return OutputTree::readListElement(element, error, item, [parent] { return new AlarmItem(parent); });
}

QVariant AlarmItem::data(int role, const QRect&) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return renderText();
    return QVariant();
}

QSize AlarmItem::sizeHint(int width) const
{
    // Measuring lays out the whole text, so it is repeated only for a new width or after a change.
    // A width of -1 must not be asked for: it equals the mark for an empty cache and would return
    // the old size.
    if (width != m_pimpl->cachedWidth) {
        m_pimpl->cachedWidth = width;
        m_pimpl->cachedSize = boundingRect(width).size();
    }
    return m_pimpl->cachedSize;
}

QRect AlarmItem::boundingRect(int width) const
{
    return SlotItemPaint::boundingRect(width, renderText());
}

void AlarmItem::paint(QPainter* painter, const QRect& rect) const
{
    SlotItemPaint::paintText(painter, rect, renderText());
}

void AlarmItem::paintNormal(QPainter* painter, const QRect& rect, bool highlighted) const
{
    SlotItemPaint::paintNormal(painter, rect, highlighted, renderText());
}

void AlarmItem::paintQuestion(QPainter* painter, const QRect& rect, bool highlighted) const
{
    // An alarm in question is drawn just like a normal one.
    paintNormal(painter, rect, highlighted);
}

void AlarmItem::paintDifference(QPainter* painter, const QRect& rect, bool highlighted) const
{
    SlotItemPaint::paintDifference(painter, rect, highlighted, renderText());
}

QSize AlarmItem::sizeHintDefaultAlarmItem(int)
{
    // A fixed size whatever the width, for rows drawn by paintDefaultAlarmItem without an
    // AlarmItem behind them.
    return QSize(30, 30);
}

void AlarmItem::paintDefaultAlarmItem(QPainter* painter, const QRect& rect, bool highlighted, const QModelIndex& index)
{
    if (!painter)
        return;
    if (highlighted)
        painter->fillRect(rect, QGuiApplication::palette().highlight());
    // The row stands in for the slot number, so row 0 reads "ALARM 1: ", the same opening
    // renderText gives slot 0.
    painter->drawText(rect, Qt::TextWordWrap, tr("ALARM %1: ").arg(index.row() + 1));
}

AlarmItemEditWidget* AlarmItem::createEditor(QWidget* parent)
{
    return new AlarmItemEditWidget(parent);
}

void AlarmItem::initializeEditor(AlarmItemEditWidget& editor)
{
    // The editor gets the number as stored, counted from 0, along with the whole record.
    editor.setAlarm(m_pimpl->num, m_pimpl->record);
}
