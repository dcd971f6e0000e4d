#pragma once

#include <QObject>

#include <initializer_list>

namespace ZqDeviceLib {

// Reports climb the ownership chain (device, factory, module, facade) by
// signal-to-signal connections. The receiver is any object that declares a
// signal of the same signature, so the connections are made by name.
namespace SignalRelay {

const char* libraryError();
const char* log();
const char* devicePropertyValue();
const char* devicePropertyObjectValue();
const char* createdDorvDevice();
const char* createdFixtureDevice();
const char* readFixtureNodeCount();
const char* fixtureCommand();
const char* assignedFixtureToPort();
const char* assignedFixtureToPortWithType();
const char* disconnectedFixtureFromPort();
const char* destroyedFixture();

// Connects each signal of from to the same-named signal of to; nothing when
// to is null.
void relay(QObject* from, QObject* to, std::initializer_list<const char*> signalList);
// The same, skipping the signals to does not declare (a supply or factory
// may hang under a parent that only wants some of its reports).
void relayDeclared(QObject* from, QObject* to, std::initializer_list<const char*> signalList);

} // namespace SignalRelay
} // namespace ZqDeviceLib
