#pragma once

#include "support/slotmodels.h"
#include "support/testxml.h"

#include "controllers/alarmitem.h"
#include "controllers/configitem.h"
#include "undo/uidgenerator.h"

#include <QString>

// The project's trigger and alarm slots set up as its file holds them.

// Puts the item in the project slot of its number.
inline void putItem(ConfigItem* item)
{
    ConfigItem* old = triggers()->itemFromTrigger(item->trigNum());
    triggers()->removeItem(old);
    delete old;
    triggers()->addItem(item);
}

// A project slot as the project file holds it, under a uid of its own: the
// transition's attributes and the action's element.
inline void putSlot(int n, const QString& transition, const QString& action)
{
    QDomDocument doc;
    QDomElement element = parseTestXml(
        doc, QStringLiteral("<ConfigItem uid='%1'><ConfigTrigger num='%2' %3/>%4</ConfigItem>")
                 .arg(UidGenerator::Instance()->createUid())
                 .arg(n)
                 .arg(transition, action));
    auto* item = new ConfigItem(triggers());
    QString error;
    if (!item->loadElement(element, error))
        qFatal("cannot read the slot");
    putItem(item);
}

// A project alarm as the project file holds it, in the slot of its number.
inline void putAlarm(int n, const QString& attributes)
{
    QDomDocument doc;
    QDomElement element = parseTestXml(doc, QStringLiteral("<AlarmItem uid='%1' num='%2' %3/>")
                                                 .arg(UidGenerator::Instance()->createUid())
                                                 .arg(n)
                                                 .arg(attributes));
    auto* item = new AlarmItem(alarms());
    QString error;
    if (!item->loadElement(element, error))
        qFatal("cannot read the alarm");
    AlarmItem* old = alarms()->itemFromNum(n);
    alarms()->removeItem(old);
    delete old;
    alarms()->addItem(item);
}
