#pragma once

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>

#include <cstring>
#include <memory>

class Command;
class Fixture;
class Node;
class PowerSupply;
class QDomDocument;

// One DMX address space of a power/data supply, the bottom of a controller's
// output tree. It knows which fixtures have nodes on it, which addresses they
// use and which nodes overlap, chooses addresses for new fixtures, and holds
// the live byte buffer every rendered frame is written into.
class PowerSupplyPort : public QObject
{
    Q_OBJECT
public:
    // The largest address space a port can have: one DMX universe.
    static constexpr quint32 kUniverseSize = 512;

    // withColor gives the port the next indexed display colour and registers
    // its artwork modes; the project's own controller asks for that.
    PowerSupplyPort(QObject* parent, PowerSupply* supply, bool withColor);
    ~PowerSupplyPort() override;

    QString uid() const;
    // The fixture artwork mode a port registers under its uid for its
    // fixtures drawn selected or not.
    static QString drawingMode(const QString& portUid, bool selected);
    // Both of this port's modes.
    QStringList drawingModes() const;
    QString portName() const;
    // Refuses an empty or unchanged name with false.
    bool setPortName(const QString& name);
    PowerSupply* getPowerSupply() const;
    void setPowerSupply(PowerSupply* supply);
    QString color() const;

    quint32 maxBufferSize() const;
    quint32 bufferSize() const { return m_bufferSize; }
    const unsigned char* buffer() const { return m_buffer.get(); }
    void clearBuffer();
    // Releases the buffer on the way to destruction; every write is refused afterwards.
    void clear();

    // The per-node, per-frame write: one bounds test and one copy. A range
    // outside the buffer writes nothing and is logged.
    void setBufferValue(int address, const unsigned char* bytes, int count)
    {
        if (address >= 0 && quint64(address) + quint64(count) <= m_bufferSize) {
            if (count > 0)
                std::memcpy(m_buffer.get() + address, bytes, size_t(count));
            return;
        }
        logOutOfRange(address, count);
    }
    void setBufferValue(int address, unsigned char value);
    // The same for three bytes given apart.
    void setBufferRgb(int address, unsigned char r, unsigned char g, unsigned char b)
    {
        if (address >= 0 && quint64(address) + 3u <= m_bufferSize) {
            unsigned char* at = m_buffer.get() + address;
            at[0] = r;
            at[1] = g;
            at[2] = b;
            return;
        }
        logOutOfRange(address, 3);
    }

    void setBufferSize(quint32 size, bool clearAlways);
    void setMaxBufferSize(quint32 size);
    // Grows the buffer to reach the highest node (never below 24 bytes, never
    // above the maximum); with shrink it is cut down to just that.
    void recalculateBufferSize(bool shrink);

    void updateAddressBitmap();
    void recalculateConflictingNodes();
    // Byte counts or addresses of listed nodes changed: size, bitmap, conflicts.
    void handleNodesMoved();
    QList<bool> addressBitmap() const;
    int searchStart() const;

    // First free run of the fixture's bytes from the last placement on; -1 when none.
    int baseAddressForNewFixture(const Fixture& fixture) const;
    bool insertFixture(Fixture* fixture);
    bool insertAddressedNode(Node* node);
    // Between these, every edit waits for one recalculation at the end (a
    // fixture's nodes filed in one after another, an import, its undo): the
    // searches for free runs still see every node filed in.
    void beginNodeBatch();
    void endNodeBatch();
    bool removeFixture(Fixture* fixture);
    bool tryChangeNodeAddress(Node* node, int address) const;
    void changeNodeAddress(Node* node, int address);
    bool tryFittingFixture(const Fixture& fixture) const;

    QList<Node*> listNodes() const;
    QList<Node*> conflictingNodes() const;
    QList<Fixture*> listFixtures() const;

    Command* createRemoveFixtureCommand(QObject* parent, Fixture* fixture);

    QDomElement createElement(QDomDocument& doc, bool& ok) const;
    static QDomElement firstElement(const QDomElement& parent);
    static bool objFromElement(QDomElement& element, QObject* parent, QString& error, PowerSupplyPort*& out);
    bool loadElement(QDomElement& element, QString& error);

private:
    void logOutOfRange(int address, int count) const;
    void reallocateBuffer(quint32 size);
    quint32 highestNodeEnd() const;
    void registerColor(const QString& color);
    void recalculateAll();
    // After an edit: recalculated at once, or at the end of the batch. With
    // bitmapFollows the bitmap is already up to date.
    void changed(bool bitmapFollows);

    // The hot path reads these two directly.
    std::unique_ptr<unsigned char[]> m_buffer;
    quint32 m_bufferSize = 0;

    struct Impl;
    std::unique_ptr<Impl> d;
};
