/*
 * Picks loopback addresses for tests by trying multicast once and keeping the result. group()
 * depends on that result, and bindAddressFor() follows from the address it returns, so callers
 * need no check of their own.
 */
#include "loopbacknet.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QUdpSocket>

namespace LoopbackNet {

QNetworkInterface loopbackInterface()
{
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : all) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            return iface;
    }
    return QNetworkInterface();
}

namespace {

// bounded() leaves out its upper end, so this is 1 to 254, fixed for the process.
quint8 processGroupByte()
{
    static const quint8 byte = quint8(QRandomGenerator::global()->bounded(1, 255));
    return byte;
}

QHostAddress multicastGroup(int n)
{
    // Organisation-local scope; the second random byte keeps runs apart.
    static const quint8 high = quint8(QRandomGenerator::global()->bounded(1, 255));
    // The last byte stays within 1 to 254: with a process byte of 100 and n = 200, 300 % 254 + 1
    // gives 47.
    return QHostAddress(quint32((239u << 24) | (255u << 16) | (quint32(high) << 8))
                        | quint32((processGroupByte() + n) % 254 + 1));
}

bool probe()
{
    const QNetworkInterface lo = loopbackInterface();
    if (!lo.isValid())
        return false;
    const QHostAddress g = multicastGroup(200);
    QUdpSocket receiver;
    if (!receiver.bind(g, 0, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        return false;
    if (!receiver.joinMulticastGroup(g, lo))
        return false;
    QUdpSocket sender;
    if (!sender.bind(QHostAddress::LocalHost, 0))
        return false;
    sender.setMulticastInterface(lo);
    if (sender.writeDatagram("probe", g, receiver.localPort()) != 5)
        return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1000) {
        // Waits in steps of 50 ms, for about a second at most, before multicast counts as missing.
        if (receiver.hasPendingDatagrams() || receiver.waitForReadyRead(50))
            return receiver.hasPendingDatagrams();
    }
    return false;
}

} // namespace

bool multicastWorks()
{
    // The static keeps the answer, so group() does not change its choice during a run.
    static const bool works = probe();
    return works;
}

QHostAddress group(int n)
{
    return multicastWorks() ? multicastGroup(n) : QHostAddress(QHostAddress::LocalHost);
}

QHostAddress bindAddressFor(const QHostAddress& group)
{
    return group.isMulticast() ? group : QHostAddress(QHostAddress::LocalHost);
}

quint16 freeUdpPort(const QHostAddress& address)
{
    QUdpSocket s;
    if (!s.bind(address, 0))
        return 0;
    // The socket closes on return, so the port is free but not reserved; 0 means the bind failed.
    return s.localPort();
}

} // namespace LoopbackNet
