#pragma once

#include "devicelib/vexnetdriverthread.h"
#include "devicelib/zqcommand.h"
#include "arrives.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QVector>

#include <atomic>
#include <functional>

namespace ZqDeviceLib {

// A VexNET driver on its own thread that stands in for the network: it
// records every command an Ethernet supply hands it and answers the way the
// supply's driver contract asks, from what the test scripted - variable
// values, port types, the fixtures a blink scan finds, fixture EEPROM
// bytes. Anything not scripted gets no answer, so a test can also answer
// by emitting the driver's signals itself.
class ScriptedVexNETDriver : public VexNETDriverThread
{
    Q_OBJECT
public:
    struct Received
    {
        ASYNCCMD code = ASYNCCMD::NoCommand;
        QVector<QVariant> arguments;
    };
    struct Fixture
    {
        quint8 port = 0;
        quint64 sn = 0;
    };

    ScriptedVexNETDriver();
    ~ScriptedVexNETDriver() override;

    // Value reads (code 19) of this variable are answered with value.
    void setVariable(quint16 id, quint32 value);
    // Value writes (code 20) are answered, with this flag.
    void answerWrites(bool ok = true);
    // A port discovery (code 1) is answered with these type bytes.
    void setPortTypes(const QByteArray& types);
    // A fixture discovery (code 2) finds these fixtures.
    void setFixtures(const QList<Fixture>& fixtures);
    // EEPROM reads of this serial number are answered from bytes.
    void setEeprom(quint64 sn, const QByteArray& bytes);
    // Light data is counted, not recorded (for the benchmark).
    void setRecordFrames(bool record) { m_recordFrames = record; }

    int count() const;
    QList<Received> received() const;
    QList<ASYNCCMD> codes() const;
    int frames() const { return m_frames.load(); }
    // Waits, running the caller's events, until n commands have arrived.
    bool waitForCount(int n, int timeoutMs = ArrivesMs) const;
    bool waitForFrames(int n, int timeoutMs = ArrivesMs) const;
    // Everything the supply has sent so far has arrived (see settleDriver).
    void settle();

public slots:
    void receiveCommand(ZqCommand* command) override;

private:
    void answer(ZqCommand* command);
    // A variable read or property code read, when the script has a value.
    void answerVariable(QMutexLocker<QMutex>& lock, unsigned long ip, quint16 id);

    mutable QMutex m_mutex;
    QList<Received> m_received;
    QHash<quint16, quint32> m_variables;
    bool m_answerWrites = false;
    bool m_writesOk = true;
    QByteArray m_portTypes;
    bool m_answerPorts = false;
    QList<Fixture> m_fixtures;
    bool m_answerFixtures = false;
    QHash<quint64, QByteArray> m_eeprom;
    std::atomic<bool> m_recordFrames{true};
    std::atomic<int> m_frames{0};
};

} // namespace ZqDeviceLib
