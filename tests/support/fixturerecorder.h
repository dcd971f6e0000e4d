#pragma once

#include "devicelib/device.h"
#include "devicelib/zqcommand.h"
#include "logger/logpriority.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace ZqDeviceLib {

// Stands where the fixture factory owns its fixtures: a fixture made with it
// as parent relays its reports and commands into it by name, and it keeps
// them for the test (the commands it takes over and deletes at the end). It
// lives in the library's namespace so the relayed signatures match.
class FixtureRecorder : public QObject
{
    Q_OBJECT
public:
    struct Report
    {
        Device::Category category;
        quint32 uid;
        QString name;
        QVariant value;
    };

    explicit FixtureRecorder(QObject* parent = nullptr);
    ~FixtureRecorder() override;

    const QList<Report>& reports() const { return m_reports; }
    // The names reported, in order, and the values reported under one name.
    QStringList reportedNames() const;
    QList<QVariant> reportedValues(const QString& name) const;
    int commandCount() const { return int(m_commands.size()); }
    ZqCommand* command(int i) const { return m_commands.at(size_t(i)).get(); }
    // Where the last command was addressed: supply, port and fixture.
    quint32 lastDorv() const { return m_lastDorv; }
    quint8 lastPort() const { return m_lastPort; }
    quint32 lastFixture() const { return m_lastFixture; }
    void clear();

signals:
    void libraryError(quint32 errorCode, QVector<QVariant> additionalInfo, QString verboseError);
    void log(LOGPRIORITY logLevel, LOGTYPE logType, QString objectName, QString logMessage);
    void devicePropertyValue(Device::Category dc, quint32 uid, QString propertyName, QVariant propertyValue);
    void devicePropertyObjectValue(quint32 uid, QString propertyName, const QObject* value);
    void readFixtureNodeCount(quint32 uid);
    void fixtureCommand(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, ZqCommand* cmd);

private:
    QList<Report> m_reports;
    std::vector<std::unique_ptr<ZqCommand>> m_commands;
    quint32 m_lastDorv = 0;
    quint8 m_lastPort = 0;
    quint32 m_lastFixture = 0;
};

} // namespace ZqDeviceLib
