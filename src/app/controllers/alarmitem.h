#pragma once

#include "enginealarm.h"

#include <QDomElement>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>

class AlarmItemEditWidget;
class QDomDocument;
class QModelIndex;
class QPainter;
class QWidget;

// One of a player's 64 alarm slots: its number and an exact image of the
// player's extended alarm record. The project keeps one per number, and a
// connected player's alarms are read into items of the same class, so the
// two sides can be listed, compared by their texts and copied both ways.
class AlarmItem : public QObject
{
    Q_OBJECT
public:
    // Number -1, off, no years, the range ending on 31 December.
    explicit AlarmItem(QObject* parent);
    AlarmItem(QObject* parent, const engine_alarmEx& record);
    // The older record has no date range: the default range stays.
    AlarmItem(QObject* parent, const engine_alarm& record);
    ~AlarmItem() override;

    // Takes the other item's uid, number and record. Emits nothing.
    AlarmItem& operator=(const AlarmItem& other);
    // Alarms are the same when their texts agree; the uid takes no part.
    bool operator==(const AlarmItem& other) const;
    bool operator!=(const AlarmItem& other) const { return !(*this == other); }

    QString uid() const;
    int num() const;
    void setNum(int num);
    bool isOff() const;

    // The project's slots are made once and kept (see ConfigItem): back to a
    // new item's record under a fresh uid, numbered num. Emits changed().
    void resetToEmptySlot(int num);
    // The uid, number and record of an item just read. Emits changed().
    void takeContents(const AlarmItem& other);

    QString renderText() const;

    void fillEngineAlarm(engine_alarmEx& record) const;
    // The date range is dropped.
    void fillEngineAlarm(engine_alarm& record) const;
    // The number and uid stay.
    void setEngineAlarm(const engine_alarmEx& record);
    // The first field of the record that holds a value no alarm has, in
    // words for a message ("the time 25:00:00"); empty when there is none.
    // Fields the alarm does not use are not looked at, nor is anything of
    // an alarm that is off.
    static QString unknownValue(const engine_alarmEx& record);
    // Whether the record is an alarm switched off that holds a schedule of
    // its own: the time, dates and trigger it plays once switched on again
    // (as the alarm dialog keeps them), all of them values an alarm has. A
    // new item's record, or one holding values no alarm has, holds none.
    static bool keepsValuesWhenOff(const engine_alarmEx& record);

    virtual QDomElement createElement(QDomDocument& doc, bool& ok);
    virtual bool loadElement(QDomElement& element, QString& error);
    static QDomElement firstElement(const QDomElement& parent);
    static bool objFromElement(QDomElement& element, QObject* parent, QString& error, AlarmItem*& item);

    // Display and edit roles give the text; alarms have no tool tip.
    QVariant data(int role, const QRect& rect) const;
    QSize sizeHint(int width) const;
    QRect boundingRect(int width) const;
    void paint(QPainter* painter, const QRect& rect) const;
    void paintNormal(QPainter* painter, const QRect& rect, bool highlighted) const;
    // Alarms mark a missing counterpart no differently.
    void paintQuestion(QPainter* painter, const QRect& rect, bool highlighted) const;
    void paintDifference(QPainter* painter, const QRect& rect, bool highlighted) const;
    static QSize sizeHintDefaultAlarmItem(int width);
    static void paintDefaultAlarmItem(QPainter* painter, const QRect& rect, bool highlighted,
                                      const QModelIndex& index);

    // The alarm's dialog; initializeEditor loads the number and the record.
    AlarmItemEditWidget* createEditor(QWidget* parent);
    void initializeEditor(AlarmItemEditWidget& editor);

signals:
    void changed();
    void layoutChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> m_pimpl;
};
