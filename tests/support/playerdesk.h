#pragma once

#include "support/brxplayeremulator.h"
#include "support/fakeclock.h"
#include "support/fakeserialportlister.h"
#include "support/faketimers.h"
#include "support/os3players.h"
#include "support/scriptedprompts.h"
#include "support/simusbbus.h"

#include <memory>

// Players of both kinds on the desk of a test that drives the program's
// windows: third-generation players on a simulated bus, a USB show player
// behind a pseudo-terminal, scripted answers to every box, and the
// program's clock and timers in the test's hand.
struct PlayerDesk
{
    // Before the device library's first call: every discovery looks here.
    SimUsbBus m_bus;
    FakeSerialPortLister m_ports;
    std::unique_ptr<Os3Players> m_players;
    std::unique_ptr<BrxPlayerEmulator> m_brx;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeTimers> m_timers;

    // Once, before the first test function.
    void installDesk()
    {
        m_ports.install();
        // A player's chip is programmed through the chip driver the first
        // time only: before any discovery pass can hold the chip open.
        Os3Players(m_bus).add(0xFD220001);
    }

    // Before every test function: no player plugged in yet.
    void setUpDesk()
    {
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_clock = std::make_unique<FakeClock>();
        m_clock->install();
        m_timers = std::make_unique<FakeTimers>(m_clock.get());
        m_timers->install();
        m_players = std::make_unique<Os3Players>(m_bus);
    }

    // After every test function, once whatever held a player's link is gone.
    void clearDesk()
    {
        m_players.reset();
        m_ports.clear();
        m_brx.reset();
        m_timers.reset();
        m_clock.reset();
        m_prompts.reset();
    }

    // A USB show player plugged in, playing nothing (serial 9A0B0C0E).
    void plugInTheUsbShowPlayer()
    {
        m_brx = std::make_unique<BrxPlayerEmulator>();
        m_brx->setDescriptor(BrxPlayerEmulator::descriptorJson(QStringLiteral("9A0B0C0E")));
        m_brx->setActiveEffect(QStringLiteral("fixed_black"));
        m_ports.addPlayer(m_brx->portName());
    }
};
