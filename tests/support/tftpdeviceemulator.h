#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The light-string controller's side of the UDP file protocol, on 127.0.0.1
// in a thread of its own: it serves reads and listings block by block, takes
// writes, deletes files and acknowledges connects and disconnects, keeping
// one session per client port. A script of steps replaces its answer to a
// chosen datagram (counted from 0 over everything it received) with silence,
// other bytes, a duplicate, an answer numbered one behind or ahead, bytes
// from another port, or its disappearance. Everything received is recorded.
class TftpDeviceEmulator
{
public:
    enum class Act {
        Answer,  // the normal answer
        Silence, // nothing
        Raw,     // the step's bytes instead of the answer
        Twice,   // the answer, twice
        Behind,  // the answer with its block number one lower
        Ahead,   // the answer with its block number one higher
        Foreign, // the step's bytes from another port, then the answer
        Vanish   // the socket closes: nothing is answered from then on
    };

    struct Step
    {
        int at = 0;          // which received datagram
        Act act = Act::Answer;
        QByteArray bytes;    // Raw, Foreign
        bool every = false;  // also every datagram after it
    };

    struct Datagram
    {
        quint16 peerPort = 0;
        QByteArray bytes;
    };

    TftpDeviceEmulator();
    ~TftpDeviceEmulator();
    TftpDeviceEmulator(const TftpDeviceEmulator&) = delete;
    TftpDeviceEmulator& operator=(const TftpDeviceEmulator&) = delete;

    static QString host();
    quint16 port() const;

    void setFile(const QString& name, const QByteArray& content);
    QByteArray file(const QString& name) const;
    bool hasFile(const QString& name) const;
    // The listing sent for a directory request; by default "FILELIST.DIR",
    // then the file names, separated by ";" and ended by a 0 byte.
    void setListing(const QByteArray& listing);
    // Lists each file as "name,size", as the light-string controller does.
    void setListingWithSizes(bool withSizes);

    void addStep(const Step& step);

    QList<Datagram> received() const;
    int receivedCount() const;
    // Waits until every datagram sent to the device before this call has been
    // taken in: a marker sent now queues behind them and is awaited (not
    // recorded). False if the device did not take it (gone, or no answer
    // within the safety limit).
    bool settle();
    // Datagrams of one kind (by opcode) in the order received.
    QList<QByteArray> receivedWithOpcode(quint16 opcode) const;

    // Packet builders for steps and comparisons.
    static QByteArray packet(quint16 opcode, quint16 number, const QByteArray& payload = QByteArray());
    static QByteArray request(quint16 opcode, const QByteArray& name = QByteArray());

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
