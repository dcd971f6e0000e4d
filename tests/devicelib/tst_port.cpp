/*
 * Checks how a port keeps its DMX buffer and turns changes to it into commands. A recording supply
 * owns the port and collects the commands it sends, so most tests change the buffer, then compare
 * the stored bytes with the payload of the resulting command. Data arrives as whole frames, single
 * channels, colour fills, merged light data or commands from one fixture, and all of these must
 * stay within the buffer, which is at most 512 bytes and can be made shorter by a merge. The
 * remaining tests cover the fixture lists and the queue commands.
 */
#include "devicelib/port.h"
#include "devicelib/zqcommand.h"
#include "support/recordingsupply.h"
#include "support/testmain.h"
#include "zqcolor/zqcolor.h"
#include "zqdmx/zqdmx_lightdata.h"

#include <QPointer>
#include <QSignalSpy>

#include <memory>

using ZqDeviceLib::Device;
using ZqDeviceLib::FixtureDevice;
using ZqDeviceLib::Port;
using ZqDeviceLib::RecordingSupply;

namespace {
// A fixture's light data as the fixture module hands it to a merge.
struct LightCommand
{
    // 16 is the code whose bytes the port writes into its buffer. The merge skips the others tried
    // here, 17 and 27.
    int code = 16;
    int address = 0;
    // Kept as int so that a row can hold a value wider than a byte.
    QList<int> bytes;
};
}
// Needed for the column of LightCommand lists. The macro has to stand outside the unnamed
// namespace, which is therefore closed and opened again.
Q_DECLARE_METATYPE(LightCommand)

namespace {
using ChannelMap = QMap<int, int>;

// Argument 22 carries the start address and miscData the channel values. The caller owns the
// result and releases it when passing it to handleFixtureCommand, which takes it over.
std::unique_ptr<ZqCommand> makeCommand(const LightCommand& spec)
{
    auto cmd = std::make_unique<ZqCommand>();
    cmd->setCommand(ASYNCCMD(spec.code));
    cmd->arguments()[22] = spec.address;
    for (int byte : spec.bytes)
        cmd->miscData().append(byte);
    return cmd;
}

// Neighbouring channels differ by 7, so a frame shifted by one channel does not compare equal.
// Values wrap at 256: with seed 3, channel 40 is 283 - 256 = 27. Another seed gives a frame that
// differs in every channel.
QVector<quint8> frameOf(int size, int seed = 0)
{
    QVector<quint8> frame(size);
    for (int i = 0; i < size; ++i)
        frame[i] = quint8(i * 7 + seed);
    return frame;
}

// Starts from all zeros and sets the listed channels, so a comparison also catches bytes written
// where none belong. Each key must be below the size.
QVector<quint8> expectedBuffer(int size, const ChannelMap& set)
{
    QVector<quint8> buffer(size, 0);
    for (auto it = set.cbegin(); it != set.cend(); ++it)
        buffer[it.key()] = quint8(it.value());
    return buffer;
}

// Copies the channel bytes out of the packet, without the start code. A command with no packet
// gives an empty vector.
QVector<quint8> payloadOf(const ZqCommand& cmd)
{
    const ZqDMX* packet = cmd.zqdmxPacket();
    if (!packet)
        return {};
    return QVector<quint8>(packet->constData(), packet->constData() + packet->payloadSize());
}

// Shortens the port's buffer to 25 bytes, as a merge without padding does.
void shortenBuffer(Port& port)
{
    // The merge also sends a command, so after calling this a test should look at the last command
    // and not rely on the earlier count.
    port.mergeLightDataCommands({}, 0, 10, false, 0);
}
}

class TestPort : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void freshPort();
    void liveFrameBecomesOneCommand();
    void shortFrameKeepsTheRest();
    void oversizedFrameStaysInOneUniverse();
    void channelSetters();
    void fillBufferWithDataLight_data();
    void fillBufferWithDataLight();
    void merge_data();
    void merge();
    void fixtureCommandForAnotherPortIsDeleted();
    void fixtureCommandUpdatesTheFrame();
    void fixtureBytesStayInsideTheBuffer();
    void fixtureBookkeeping();
    void queueCommands();

private:
    // Owns the port as its parent, so the port is never deleted directly.
    std::unique_ptr<RecordingSupply> m_supply;
    Port* m_port = nullptr;
};

void TestPort::init()
{
    m_supply = std::make_unique<RecordingSupply>();
    // The 7 and the 1 are the uid and port index that come back in the object name, the command
    // arguments and the fixture signals.
    m_port = new Port(m_supply.get(), 7, 1);
}

void TestPort::cleanup()
{
    m_supply.reset(); // the port is its child
    m_port = nullptr;
}

void TestPort::freshPort()
{
    QCOMPARE(m_port->objectName(), QStringLiteral("Port[Dorv:7 Index:1]"));
    QCOMPARE(m_port->dorvUID(), 7u);
    QCOMPARE(m_port->index(), quint8(1));
    QCOMPARE(m_port->portType(), Port::PortTypeNotSet);
    QVERIFY(!m_port->isInAdvancedMode());
    QVERIFY(!m_port->fullBufferSend());
    QVERIFY(m_port->fixtureUIDList().isEmpty());
    QCOMPARE(m_port->dmxBuffer(), QVector<quint8>(512, 0));
    // Building a port sends nothing; the first command comes with the first frame or request.
    QCOMPARE(m_supply->count(), 0);

    // Log lines reach the supply with the port's name.
    QSignalSpy logs(m_supply.get(), &RecordingSupply::log);
    m_port->test();
    QCOMPARE(logs.count(), 1);
    QCOMPARE(logs.at(0).at(0).value<LOGPRIORITY>(), LOG_FINEST_TRACE);
    QCOMPARE(logs.at(0).at(1).value<LOGTYPE>(), LOG_TYPE_DEVICELIB);
    QCOMPARE(logs.at(0).at(2).toString(), m_port->objectName());
    QCOMPARE(logs.at(0).at(3).toString(), QStringLiteral("test()"));
}

void TestPort::liveFrameBecomesOneCommand()
{
    const QVector<quint8> frame = frameOf(512);
    // The last two arguments say whether to send and what goes into argument 4 of the command. The
    // second one, false here, comes back in argument 5.
    m_port->setDMXBuffer(frame, false, true, 0xFFFFFFFF);
    QCOMPARE(m_supply->count(), 1);
    QCOMPARE(m_supply->portIndexOf(0), quint8(1));
    const ZqCommand& cmd = *m_supply->command(0);
    QCOMPARE(cmd.command(), ASYNCCMD::SendZqDMX);
    QCOMPARE(cmd.arguments().at(0), QVariant::fromValue(quint32(7)));
    QCOMPARE(cmd.arguments().at(1), QVariant(1));
    QCOMPARE(cmd.arguments().at(4), QVariant::fromValue(quint32(0xFFFFFFFF)));
    QCOMPARE(cmd.arguments().at(5), QVariant(false));
    // A plain live frame leaves these slots unset. An invalid QVariant differs from a zero or a
    // false, so even a default value written there would fail.
    for (int slot : {2, 3, 6, 22, 33})
        QVERIFY(!cmd.arguments().at(slot).isValid());
    QCOMPARE(cmd.zqdmxPacket()->startCode(), quint8(0));
    QCOMPARE(payloadOf(cmd), frame);
    QCOMPARE(m_port->dmxBuffer(), frame);

    // Stored only: no command.
    m_port->setDMXBuffer(frameOf(512, 3), true, false, 0);
    QCOMPARE(m_supply->count(), 1);
    QCOMPARE(m_port->dmxBuffer(), frameOf(512, 3));
}

void TestPort::shortFrameKeepsTheRest()
{
    // Stored without sending, so the supply holds just the command of the short frame that
    // follows.
    m_port->setDMXBuffer(QVector<quint8>(512, 0xEE), false, false, 0);
    const QVector<quint8> head = frameOf(100);
    m_port->setDMXBuffer(head, false, true, 0);
    // The payload is the whole stored buffer and not just what was passed in: 100 new bytes and
    // then 412 old ones.
    QVector<quint8> expected = head + QVector<quint8>(412, 0xEE);
    QCOMPARE(payloadOf(*m_supply->last()), expected);
    QCOMPARE(m_port->dmxBuffer(), expected);
}

void TestPort::oversizedFrameStaysInOneUniverse()
{
    const QVector<quint8> frame = frameOf(600);
    m_port->setDMXBuffer(frame, false, true, 0);
    // Channels 512 to 599 are dropped and the buffer does not grow.
    QCOMPARE(payloadOf(*m_supply->last()), frame.mid(0, 512));
    QCOMPARE(m_port->dmxBuffer().size(), 512);

    // A full frame restores a buffer a merge has shortened; a longer one too.
    shortenBuffer(*m_port);
    QCOMPARE(m_port->dmxBuffer().size(), 25);
    // The shortened buffer has to grow from 25 back to 512 bytes, or channels from 25 up would be
    // lost from every later frame.
    m_port->setDMXBuffer(frame, false, true, 0);
    QCOMPARE(payloadOf(*m_supply->last()), frame.mid(0, 512));
    shortenBuffer(*m_port);
    m_port->setDMXBuffer(frameOf(512), false, true, 0);
    QCOMPARE(payloadOf(*m_supply->last()), frameOf(512));
}

void TestPort::channelSetters()
{
    // The argument types choose the overload, so the casts matter. A 16-bit channel with an 8-bit
    // value writes one byte; an 8-bit channel with a 16-bit value writes a pair.
    m_port->setChannelData(quint16(511), quint8(0x11));
    // One past the last channel, so it is ignored.
    m_port->setChannelData(quint16(512), quint8(0x22));
    // A pair starts at twice its channel number, high byte first: channel 255 puts 0xAB in byte
    // 510 and 0xCD in byte 511, replacing the 0x11 written above.
    m_port->setChannelData(quint8(255), quint16(0xABCD));
    m_port->setChannelData(quint8(0), quint16(0x1234));
    QCOMPARE(m_port->dmxBuffer(), expectedBuffer(512, {{0, 0x12}, {1, 0x34}, {510, 0xAB}, {511, 0xCD}}));
    QCOMPARE(m_supply->count(), 0); // the next frame carries them

    // A shortened buffer takes no write past its end.
    shortenBuffer(*m_port);
    m_port->setChannelData(quint16(24), quint8(9));
    m_port->setChannelData(quint16(25), quint8(9));
    // Byte 25 does not exist, so the pair is dropped whole and byte 24 keeps its 9. Half a 16-bit
    // value would be a wrong value.
    m_port->setChannelData(quint8(12), quint16(0x0102)); // bytes 24 and 25
    m_port->setChannelData(quint8(11), quint16(0x0304));
    QCOMPARE(m_port->dmxBuffer(), expectedBuffer(25, {{22, 3}, {23, 4}, {24, 9}}));

    // Clearing also restores the full length after a merge has shortened the buffer.
    m_port->clearChannelData();
    QCOMPARE(m_port->dmxBuffer(), QVector<quint8>(512, 0));
}

void TestPort::fillBufferWithDataLight_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<ChannelMap>("set");
    // The colour is red 10, green 20, blue 30; the channel number picks the component.
    QTest::newRow("1 to 4") << 1 << 4 << ChannelMap({{1, 20}, {2, 30}, {3, 10}});
    // The component follows from the channel number modulo 3, not from the distance to the start.
    // The range stops before its end, so 0 to 3 fills three channels.
    QTest::newRow("0 to 3") << 0 << 3 << ChannelMap({{0, 10}, {1, 20}, {2, 30}});
    QTest::newRow("empty range") << 5 << 5 << ChannelMap();
    // 510 divides by 3, so the colour starts with red there. Channels from 512 on are cut off.
    QTest::newRow("end past the universe") << 510 << 600 << ChannelMap({{510, 10}, {511, 20}});
    // The start is raised to 0. Since the component depends on the channel number, channel 0 is
    // still red.
    QTest::newRow("start below 0") << -5 << 2 << ChannelMap({{0, 10}, {1, 20}});
}

void TestPort::fillBufferWithDataLight()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(ChannelMap, set);
    m_port->setChannelData(quint16(100), quint8(0x55)); // cleared by the fill
    m_port->fillBufferWithDataLight(ZqColor(QColor(10, 20, 30)), start, end, false);
    // Even an empty range sends a command, since the fill has cleared the rest of the buffer.
    QCOMPARE(m_supply->count(), 1);
    const ZqCommand& cmd = *m_supply->command(0);
    QCOMPARE(cmd.arguments().at(4), QVariant::fromValue(quint32(0)));
    QCOMPARE(cmd.arguments().at(5), QVariant(true));
    QCOMPARE(payloadOf(cmd), expectedBuffer(512, set));
    QCOMPARE(m_port->dmxBuffer(), expectedBuffer(512, set));
}

void TestPort::merge_data()
{
    QTest::addColumn<bool>("padWithBlack");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QList<LightCommand>>("commands");
    // The last two columns are the result: the buffer's length after the merge and its channels
    // that are not zero.
    QTest::addColumn<int>("length");
    QTest::addColumn<ChannelMap>("set");
    QTest::newRow("padded, two fixtures")
        << true << 0 << 512 << QList<LightCommand>{{16, 0, {1, 2, 3}}, {16, 3, {4, 5, 6}}} << 512
        << ChannelMap({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}});
    // Without padding the buffer is one longer than the end but at least 25 bytes: end 10 would
    // give 11 and so becomes 25, while end 100 in the next row gives 101.
    QTest::newRow("unpadded, end 10") << false << 0 << 10 << QList<LightCommand>{{16, 0, {1, 2, 3}}} << 25
                                      << ChannelMap({{0, 1}, {1, 2}, {2, 3}});
    // The end channel itself is still written: address 99 with two bytes fills channels 99 and
    // 100.
    QTest::newRow("unpadded, end 100") << false << 0 << 100 << QList<LightCommand>{{16, 99, {1, 2}}} << 101
                                       << ChannelMap({{99, 1}, {100, 2}});
    QTest::newRow("other codes skipped") << true << 0 << 512
                                         << QList<LightCommand>{{17, 0, {9, 9}}, {27, 1, {9}}, {16, 10, {1}}} << 512
                                         << ChannelMap({{10, 1}});
    // Skipping goes by channel and not by command. The values 1 and 2 would land on 4 and 5, below
    // the start, while 3 and 4 still reach channels 6 and 7.
    QTest::newRow("below start skipped") << true << 6 << 512 << QList<LightCommand>{{16, 4, {1, 2, 3, 4}}} << 512
                                         << ChannelMap({{6, 3}, {7, 4}});
    // Six bytes from channel 5 would reach channel 10. The merge stops after channel 8, the end,
    // so 5 and 6 are dropped.
    QTest::newRow("stops past the last channel")
        << true << 0 << 8 << QList<LightCommand>{{16, 5, {1, 2, 3, 4, 5, 6}}} << 512
        << ChannelMap({{5, 1}, {6, 2}, {7, 3}, {8, 4}});
    // Commands are applied in list order, and an overlap replaces just the channels it covers: the
    // second one changes channel 1 alone.
    QTest::newRow("later commands win") << true << 0 << 512
                                        << QList<LightCommand>{{16, 0, {1, 2, 3}}, {16, 1, {7}}} << 512
                                        << ChannelMap({{0, 1}, {1, 7}, {2, 3}});
    QTest::newRow("bytes cut to 8 bits") << true << 0 << 512 << QList<LightCommand>{{16, 0, {0x1FF}}} << 512
                                         << ChannelMap({{0, 0xFF}});
    // 0x10002 loses its upper half and becomes channel 2.
    QTest::newRow("address is the low 16 bits") << true << 0 << 512 << QList<LightCommand>{{16, 0x10002, {5}}}
                                                << 512 << ChannelMap({{2, 5}});
    // The whole universe: a fixture at its end writes only what fits.
    QTest::newRow("end 512, fixture at 510") << true << 0 << 512
                                             << QList<LightCommand>{{16, 510, {1, 2, 3, 4, 5, 6, 7, 8, 9}}} << 512
                                             << ChannelMap({{510, 1}, {511, 2}});
    // An end of 600 would ask for 601 bytes; the length is held at 512 and the byte meant for
    // channel 512 is dropped.
    QTest::newRow("unpadded end past the universe") << false << 0 << 600 << QList<LightCommand>{{16, 511, {1, 2}}}
                                                    << 512 << ChannelMap({{511, 1}});
    QTest::newRow("address past the universe") << true << 0 << 512 << QList<LightCommand>{{16, 600, {1}}} << 512
                                               << ChannelMap();
}

void TestPort::merge()
{
    QFETCH(bool, padWithBlack);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QList<LightCommand>, commands);
    QFETCH(int, length);
    QFETCH(ChannelMap, set);

    m_port->setDMXBuffer(QVector<quint8>(512, 0xEE), false, false, 0); // replaced by the merge
    // The merge does not take the commands over, so they need an owner here; the list holds plain
    // pointers to them.
    std::vector<std::unique_ptr<ZqCommand>> owned;
    QList<ZqCommand*> list;
    for (const LightCommand& spec : commands) {
        owned.push_back(makeCommand(spec));
        list << owned.back().get();
    }
    m_port->mergeLightDataCommands(list, start, end, padWithBlack, 0x42);

    QCOMPARE(m_supply->count(), 1);
    const ZqCommand& cmd = *m_supply->command(0);
    // The last argument of the merge comes back in argument 4, and argument 5 is true, as it is
    // for a colour fill.
    QCOMPARE(cmd.arguments().at(4), QVariant::fromValue(quint32(0x42)));
    QCOMPARE(cmd.arguments().at(5), QVariant(true));
    QCOMPARE(payloadOf(cmd), expectedBuffer(length, set));
    QCOMPARE(m_port->dmxBuffer(), expectedBuffer(length, set));
    // The fixtures' commands are only read.
    for (int i = 0; i < commands.size(); ++i)
        QCOMPARE(owned[size_t(i)]->miscData().size(), commands.at(i).bytes.size());
}

void TestPort::fixtureCommandForAnotherPortIsDeleted()
{
    QSignalSpy logs(m_supply.get(), &RecordingSupply::log);
    // The QPointer turns null when the command is deleted, which is how the test sees that the
    // port disposed of it. Fixture 9 has not been assigned to this port.
    QPointer<ZqCommand> cmd = makeCommand({16, 0, {1, 2, 3}}).release();
    m_port->handleFixtureCommand(9, cmd);
    QVERIFY(cmd.isNull());
    QCOMPARE(m_supply->count(), 0);
    QCOMPARE(logs.count(), 0);
    QCOMPARE(m_port->dmxBuffer(), QVector<quint8>(512, 0));
}

void TestPort::fixtureCommandUpdatesTheFrame()
{
    // Without this assignment the port would delete the command instead of passing it on.
    m_port->assignFixture(Device::Category::Fixture, 9, QStringLiteral("Fixture"), FixtureDevice::TypeZqDMX);
    m_port->setChannelData(quint16(0), quint8(0x55)); // another fixture's last value
    QSignalSpy logs(m_supply.get(), &RecordingSupply::log);

    ZqCommand* cmd = makeCommand({16, 4, {1, 2, 3}}).release();
    m_port->handleFixtureCommand(9, cmd);
    QCOMPARE(logs.count(), 1);
    QCOMPARE(logs.at(0).at(0).value<LOGPRIORITY>(), LOG_FINEST_TRACE);
    QCOMPARE(logs.at(0).at(3).toString(), QStringLiteral("Command 16 received from fixture [9]."));
    QCOMPARE(m_supply->count(), 1);
    // The port forwards the very command it received, now with its index and a packet, and makes
    // no second one.
    QCOMPARE(m_supply->command(0), cmd);
    QCOMPARE(cmd->arguments().at(1), QVariant(1));
    // The packet holds the whole frame and not just the fixture's three bytes, so channel 0 keeps
    // its earlier value.
    const QVector<quint8> expected = expectedBuffer(512, {{0, 0x55}, {4, 1}, {5, 2}, {6, 3}});
    QCOMPARE(payloadOf(*cmd), expected);
    QCOMPARE(m_port->dmxBuffer(), expected);

    // Other commands pass through with the port's index and no packet.
    ZqCommand* read = makeCommand({17, 4, {}}).release();
    m_port->handleFixtureCommand(9, read);
    QCOMPARE(m_supply->last(), read);
    QCOMPARE(read->arguments().at(1), QVariant(1));
    QVERIFY(!read->zqdmxPacket());
    QCOMPARE(m_port->dmxBuffer(), expected);
}

void TestPort::fixtureBytesStayInsideTheBuffer()
{
    m_port->assignFixture(Device::Category::Fixture, 9, QStringLiteral("Fixture"), FixtureDevice::TypeZqDMX);
    // Nine bytes from channel 510 would run to 518; just the first two fit.
    m_port->handleFixtureCommand(9, makeCommand({16, 510, {1, 2, 3, 4, 5, 6, 7, 8, 9}}).release());
    QCOMPARE(m_port->dmxBuffer(), expectedBuffer(512, {{510, 1}, {511, 2}}));

    shortenBuffer(*m_port);
    // The limit is the buffer's present length and not 512: of ten bytes from channel 20, five fit
    // into 25. The payload is just as short.
    m_port->handleFixtureCommand(9, makeCommand({16, 20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}).release());
    const QVector<quint8> expected = expectedBuffer(25, {{20, 1}, {21, 2}, {22, 3}, {23, 4}, {24, 5}});
    QCOMPARE(m_port->dmxBuffer(), expected);
    QCOMPARE(payloadOf(*m_supply->last()), expected);
}

void TestPort::fixtureBookkeeping()
{
    QSignalSpy logs(m_supply.get(), &RecordingSupply::log);
    // The signal has two overloads, so both spies name theirs by its full signature text. That
    // text is matched at run time and must follow the declaration exactly.
    QSignalSpy assigned(m_supply.get(), SIGNAL(assignedFixtureToPort(quint32,quint8,quint32,QString)));
    QSignalSpy assignedTyped(m_supply.get(),
                             SIGNAL(assignedFixtureToPort(quint32,quint8,quint32,QString,FixtureDevice::FixtureType)));
    QSignalSpy disconnected(m_supply.get(), &RecordingSupply::disconnectedFixtureFromPort);
    QSignalSpy destroyed(m_supply.get(), &RecordingSupply::destroyedFixture);

    m_port->assignFixture(Device::Category::Fixture, 9, QStringLiteral("Niche"), FixtureDevice::TypeHybridString);
    // The repeat is ignored: the list gets no second entry and no signal is sent, which is why the
    // counts below are 2 and not 3.
    m_port->assignFixture(Device::Category::Fixture, 9, QStringLiteral("Niche"), FixtureDevice::TypeHybridString);
    m_port->assignFixture(Device::Category::Fixture, 4, QStringLiteral("Cast"), FixtureDevice::TypeZqDMX);
    // The order is that of assignment, not of the numbers.
    QCOMPARE(m_port->fixtureUIDList(), QList<quint32>({9, 4}));
    QCOMPARE(assigned.count(), 2);
    QCOMPARE(assigned.at(0), QList<QVariant>({7u, quint8(1), 9u, QStringLiteral("Niche")}));
    // Each new assignment emits both overloads, so a listener to either one hears of it.
    QCOMPARE(assignedTyped.count(), 2);
    QCOMPARE(assignedTyped.at(0).at(4).value<FixtureDevice::FixtureType>(), FixtureDevice::TypeHybridString);
    QCOMPARE(logs.at(0).at(0).value<LOGPRIORITY>(), LOG_FINE_TRACE);
    QCOMPARE(logs.at(0).at(3).toString(), QStringLiteral("Assigned fixture[9]."));

    m_port->dravicStringFound(5);
    m_port->dravicStringFound(5);
    // These uids are kept in a list of their own, also without duplicates. Fixture 5 therefore
    // does not count as assigned to the port below.
    QCOMPARE(m_port->dravicFixtureUIDList(), QList<quint32>({5}));

    // Emptied so that index 0 below is the line about the disconnect.
    logs.clear();
    m_port->disconnectProxyFixture(5); // not on the port
    QCOMPARE(disconnected.count(), 0);
    QCOMPARE(logs.count(), 0);
    m_port->disconnectProxyFixture(9);
    QCOMPARE(m_port->fixtureUIDList(), QList<quint32>({4}));
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(disconnected.at(0), QList<QVariant>({7u, quint8(1), 9u}));
    QCOMPARE(logs.at(0).at(3).toString(), QStringLiteral("Disconnected fixture[9]."));

    // Destroying reports even a fixture the port never listed.
    m_port->destroyProxyFixture(9);
    m_port->destroyProxyFixture(4);
    QVERIFY(m_port->fixtureUIDList().isEmpty());
    // Fixture 9 was disconnected before and is still reported here, unlike a disconnect, which
    // stays silent for a fixture that is not listed.
    QCOMPARE(destroyed.count(), 2);
    QCOMPARE(destroyed.at(0), QList<QVariant>({7u, quint8(1), 9u}));
    QCOMPARE(logs.last().at(3).toString(), QStringLiteral("Removed destroyed fixture[4]."));
}

void TestPort::queueCommands()
{
    m_port->clearQueue();
    m_port->clearQueueAndReset(true);
    m_port->clearQueueAndReset(false);
    QCOMPARE(m_supply->count(), 3);
    const ASYNCCMD codes[3] = {ASYNCCMD::ClearQueue, ASYNCCMD::ClearQueueAndReset, ASYNCCMD::ClearQueueAndReset};
    for (int i = 0; i < 3; ++i) {
        const ZqCommand& cmd = *m_supply->command(i);
        QCOMPARE(cmd.command(), codes[i]);
        QCOMPARE(m_supply->portIndexOf(i), quint8(1));
        // Queue commands carry the uid in argument 4, where a frame carries it in argument 0. The
        // port index is in argument 1 for both.
        QCOMPARE(cmd.arguments().at(4), QVariant::fromValue(quint32(7)));
        QCOMPARE(cmd.arguments().at(1), QVariant(1));
        QVERIFY(!cmd.zqdmxPacket());
    }
    // A plain clear leaves argument 22 unset. The reset variant passes its flag there, so false
    // must still arrive as a valid value.
    QVERIFY(!m_supply->command(0)->arguments().at(22).isValid());
    QCOMPARE(m_supply->command(1)->arguments().at(22), QVariant(true));
    QCOMPARE(m_supply->command(2)->arguments().at(22), QVariant(false));
}

LP_TEST_MAIN(TestPort)
#include "tst_port.moc"
