#pragma once

#include <QtGlobal>

namespace ZqDeviceLib {

// What the RDM controller needs of the USB DMX/RDM interface: its serial
// number (the low 48 bits are the controller's own RDM UID), sending a
// request, receiving one reply, and waiting. The interface's driver
// implements it; tests put a simulated line of responders behind it.
// Every call comes from the driver's thread.
class RDMLine
{
public:
    // The result of recvRDMResponse.
    enum Receive : int { Received = 0, ReceiveError = 1, NothingReceived = 2 };

    virtual ~RDMLine();

    virtual quint64 serialNumber() const = 0;
    // One RDM request, or one discovery request; true when all of it went out.
    virtual bool sendRDMCommand(const quint8* data, quint16 length) = 0;
    virtual bool sendRDMDiscover(const quint8* data, quint16 length) = 0;
    // Waits for one received packet. On entry *length is the room in buffer.
    // Received: the packet is copied (cut to the room) and *length is the
    // number of bytes copied, never more. ReceiveError: the interface saw a
    // bad packet. NothingReceived: no complete packet arrived in time.
    virtual int recvRDMResponse(quint8* buffer, quint16* length) = 0;
    // Blocks the calling thread on the program clock.
    virtual void mSleep(int milliseconds);
};

} // namespace ZqDeviceLib
