/*
 * Listens to its own signals: the constructor connects two of them to lambdas that fill the report
 * and command lists, which the query methods read until clear() empties them.
 */
#include "fixturerecorder.h"

namespace ZqDeviceLib {

FixtureRecorder::FixtureRecorder(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<Device::Category>("Device::Category");
    connect(this, &FixtureRecorder::devicePropertyValue, this,
            [this](Device::Category dc, quint32 uid, const QString& name, const QVariant& value) {
                m_reports.append({dc, uid, name, value});
            });
    // The pointer goes into a unique_ptr, so nothing else may delete a command relayed here.
    connect(this, &FixtureRecorder::fixtureCommand, this,
            [this](quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, ZqCommand* cmd) {
                m_commands.emplace_back(cmd);
                m_lastDorv = dorvUID;
                m_lastPort = portIndex;
                m_lastFixture = fixtureUID;
            });
}

FixtureRecorder::~FixtureRecorder()
{
    // The fixtures go first: their destructors may still report.
    const QObjectList fixtures = children();
    // Left to QObject's destructor, this would come after the lists the lambdas write to are gone.
    qDeleteAll(fixtures);
}

QStringList FixtureRecorder::reportedNames() const
{
    QStringList names;
    for (const Report& r : m_reports)
        names << r.name;
    return names;
}

QList<QVariant> FixtureRecorder::reportedValues(const QString& name) const
{
    QList<QVariant> values;
    for (const Report& r : m_reports) {
        if (r.name == name)
            values << r.value;
    }
    return values;
}

void FixtureRecorder::clear()
{
    // The last command's address is kept; only the two lists are emptied.
    m_reports.clear();
    m_commands.clear();
}

} // namespace ZqDeviceLib
