#pragma once

#include "devicelib/os3usbinterface.h"
#include "devicelib/os3usbraw.h"
#include "support/os3playeremulator.h"
#include "support/simusbbus.h"

#include <QObject>

#include <memory>
#include <vector>

// A player emulator on a simulated bus and the program's link to it. By
// default the read time-out is the shortest the transport allows, so a test
// of silence waits one second per read; tests whose player always answers
// take a patient one, so a loaded machine has all the time it needs to carry
// large transfers.
class Os3Rig
{
public:
    static constexpr int QuickReadTimeoutMs = 1000;
    static constexpr int PatientReadTimeoutMs = 60000;

    explicit Os3Rig(SimUsbBus& bus, const Os3PlayerEmulator::Spec& spec = Os3PlayerEmulator::Spec(),
                    int readTimeoutMs = QuickReadTimeoutMs)
        : m_player(new Os3PlayerEmulator(bus, spec))
    {
        ZqDeviceLib::Os3USBRaw::setStandardReadTimeout(readTimeoutMs);
    }

    ~Os3Rig()
    {
        // The link closes its chip handle (and waits for its writes) before
        // the emulator stops listening.
        m_link.reset();
        m_player.reset();
    }

    Os3PlayerEmulator& player() { return *m_player; }
    ZqDeviceLib::COs3USBInterface* link() { return m_link.get(); }

    // Enumerates the players and keeps the one listed; true when there was exactly one.
    bool find()
    {
        std::vector<ZqDeviceLib::COs3USBInterface*> list;
        ZqDeviceLib::COs3USBInterface::getControllerList(list);
        const bool one = list.size() == 1;
        m_link.reset(list.empty() ? nullptr : list.front());
        for (size_t k = 1; k < list.size(); ++k)
            delete list[k];
        return one;
    }

    // Finds the player and connects; the requests of the set-up are forgotten.
    bool connect()
    {
        const bool ok = find() && m_link->connect() == ZqDeviceLib::COs3USBInterface::Success;
        m_player->clearRequests();
        return ok;
    }

private:
    std::unique_ptr<Os3PlayerEmulator> m_player;
    std::unique_ptr<ZqDeviceLib::COs3USBInterface> m_link;
};

// The fixture of the link's tests: one simulated bus for the whole test
// program, a rig of its own for every test function.
class Os3RigTest : public QObject
{
protected:
    SimUsbBus m_bus;
    std::unique_ptr<Os3Rig> m_rig;
    // The read time-out of the rigs startRig makes.
    int m_readTimeoutMs = Os3Rig::QuickReadTimeoutMs;

    ZqDeviceLib::COs3USBInterface* link() { return m_rig->link(); }
    Os3PlayerEmulator& player() { return m_rig->player(); }

    // A new player and link, connected unless asked not to be.
    bool startRig(bool connected = true)
    {
        m_rig = std::make_unique<Os3Rig>(m_bus, Os3PlayerEmulator::Spec(), m_readTimeoutMs);
        return !connected || m_rig->connect();
    }

    void stopRig()
    {
        m_rig.reset();
        m_bus.clear();
    }
};
