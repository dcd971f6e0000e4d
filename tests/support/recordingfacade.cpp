/*
 * The constructor connects the object's own signals to its lists, so what a module relays into
 * them ends up in properties and logs in order of arrival. The assignment slot fills a third list,
 * and the readers filter the entries without removing them.
 */
#include "recordingfacade.h"

namespace ZqDeviceLib {

RecordingFacade::RecordingFacade()
{
    setObjectName(QStringLiteral("DeviceLib2"));
    connect(this, &RecordingFacade::devicePropertyValue, this,
            [this](Device::Category, quint32 uid, const QString& name, const QVariant& value) {
                properties.append({uid, name, value});
            });
    connect(this, &RecordingFacade::log, this,
            [this](LOGPRIORITY priority, LOGTYPE, const QString& object, const QString& text) {
                // An object "Port" logging "ready" is kept as "Port: ready", the text logTexts()
                // returns.
                logs.append({int(priority), object + QStringLiteral(": ") + text});
            });
}

QStringList RecordingFacade::propertyNames(quint32 uid) const
{
    QStringList names;
    for (const Property& p : properties) {
        if (p.uid == uid)
            names.append(p.name);
    }
    return names;
}

// Repeated reports stay in the list: a property reported as 1, 2 and 1 gives three values, an
// unknown uid or name none.
QList<QVariant> RecordingFacade::values(quint32 uid, const QString& name) const
{
    QList<QVariant> list;
    for (const Property& p : properties) {
        if (p.uid == uid && p.name == name)
            list.append(p.value);
    }
    return list;
}

QStringList RecordingFacade::logTexts(int priority) const
{
    QStringList texts;
    for (const auto& line : logs) {
        if (line.first == priority)
            texts.append(line.second);
    }
    return texts;
}

void RecordingFacade::handleAssignedFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID,
                                                  const QString& name)
{
    assigned.append({dorvUID, portIndex, fixtureUID, name});
}

} // namespace ZqDeviceLib
