#pragma once

#include "controllers/enginealarm.h"
#include "controllers/enginestate.h"
#include "devicelib/os3usbinterface.h"
#include "devicelib/os3usbraw.h"
#include "player3/os3controller.h"
#include "player3/os3link.h"
#include "support/os3playeremulator.h"
#include "support/os3rig.h"
#include "support/scriptedprompts.h"
#include "support/simusbbus.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>

#include <memory>
#include <vector>

// Third-generation players plugged into one simulated bus, each answering
// with a whole trigger table and, by its firmware, a full alarm file of its
// kind. Whatever holds a link to them (a controller) must go before they do.
class Os3Players
{
public:
    static constexpr quint32 Firmware1_0_52 = 0x00010034;
    static constexpr quint32 Firmware1_0_53 = 0x00010035;

    explicit Os3Players(SimUsbBus& bus) : m_bus(bus), m_pingTimeout(ZqDeviceLib::COs3USBInterface::pingTimeout())
    {
        // These players always answer: the time-outs only guard against a hang,
        // so a loaded machine never mistakes a late answer for none.
        ZqDeviceLib::Os3USBRaw::setStandardReadTimeout(Os3Rig::PatientReadTimeoutMs);
        ZqDeviceLib::COs3USBInterface::setPingTimeout(Os3Rig::PatientReadTimeoutMs);
    }
    ~Os3Players()
    {
        clear();
        ZqDeviceLib::COs3USBInterface::setPingTimeout(m_pingTimeout);
    }

    // Plugged in after the ones added before, so enumerated after them.
    Os3PlayerEmulator& add(quint32 serialNumber, quint32 firmware = Firmware1_0_53)
    {
        Os3PlayerSpec spec;
        spec.serialNumber = serialNumber;
        spec.firmware = firmware;
        spec.usbSerial = QByteArray("ZqA") + QByteArray::number(int(m_players.size()) + 1).rightJustified(5, '0');
        m_players.push_back(std::make_unique<Os3PlayerEmulator>(m_bus, spec));
        Os3PlayerEmulator& player = *m_players.back();
        player.setFile(TriggerTable::FileName, TriggerTable::emptyTable());
        if (firmware <= Firmware1_0_52)
            player.setFile("ALARM.OS3", QByteArray(64 * engine_alarm::Size, '\0'));
        else
            player.setFile("ALARMEX.OS3", QByteArray(64 * engine_alarmEx::Size, '\0'));
        return player;
    }

    Os3PlayerEmulator& at(int index) { return *m_players.at(size_t(index)); }

    void clear()
    {
        // A link let go closes its device on a thread of its own: closed
        // before the emulated chips go.
        Os3Link::waitForRetired(10000);
        m_players.clear();
        m_bus.clear();
    }

private:
    SimUsbBus& m_bus;
    const int m_pingTimeout;
    std::vector<std::unique_ptr<Os3PlayerEmulator>> m_players;
};

// The fixture of the controller's tests: one simulated bus for the whole test
// program; players, scripted prompts and the controller made afresh for every
// test function, the controller (which holds its player's link) going first.
class Os3ControllerTest : public QObject
{
protected:
    SimUsbBus m_bus;
    std::unique_ptr<Os3Players> m_players;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Os3Controller> m_controller;

    void startPlayers()
    {
        m_players = std::make_unique<Os3Players>(m_bus);
        m_prompts = std::make_unique<ScriptedPrompts>();
    }

    void stopPlayers()
    {
        m_controller.reset();
        m_players.reset();
        m_prompts.reset();
        // The items the controller read go once the views let them go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Message boxes as "title|text".
    QStringList boxes() const { return m_prompts->messageBoxes(); }
};
