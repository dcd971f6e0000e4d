#pragma once

#include <QHostAddress>
#include <QNetworkInterface>

// Network places for tests that must stay on the loopback interface: multicast
// groups joined on lo when the system allows it, 127.0.0.1 otherwise.
namespace LoopbackNet {

QNetworkInterface loopbackInterface();
// True when a datagram sent to a group on lo comes back to a member on lo.
bool multicastWorks();
// A group of this process's own (so parallel test runs never hear each other),
// or 127.0.0.1 where multicast on lo is missing. n picks one of several groups.
QHostAddress group(int n);
// An address a receiving socket binds to for the given group: the group itself
// (never the wildcard), or 127.0.0.1 in the fallback.
QHostAddress bindAddressFor(const QHostAddress& group);
// A UDP port free at the moment on the given address.
quint16 freeUdpPort(const QHostAddress& address);

} // namespace LoopbackNet
