/*
 * Checks which commands a Port hands to its supply when asked to highlight a serial number, write
 * a fixture property blind or send a program. Each test builds a Rig, calls one Port method and
 * reads the recorded command's argument slots by index. Blind writes take one of three paths: 0
 * fills the EEPROM slots, 1 puts a property code in slot 12, and 2 leaves both out. The supply's
 * product type can change the code chosen for the DMX address. An invalid QVariant in a slot means
 * the port left it alone, which differs from a stored 0.
 */
#include "devicelib/port.h"
#include "devicelib/zqcommand.h"
#include "support/recordingsupply.h"
#include "support/testmain.h"
#include "zqdmx/zqdmx_dvdorvprogrampacket.h"

#include <QSignalSpy>

#include <memory>

using ZqDeviceLib::Port;
using ZqDeviceLib::RecordingSupply;

namespace {

// Product types in their 32-bit form: a trim supply and a plain one.
constexpr quint32 kTrimSupplyType = 0x64000;
// The 32-bit form keeps the family above the low 12 bits, so family 0x30 gives 0x30000 and family
// 0x64 gives 0x64000.
constexpr quint32 kPlainSupplyType = 0x30000;
constexpr quint64 kSerial = 0x0721504Dull;

// A port on a supply of the given product type.
struct Rig
{
    explicit Rig(quint32 productType = kPlainSupplyType)
    {
        // The port already exists here, because its member initializer runs before this body. The
        // trim rows still expect trim codes, so the port must take account of a type set after its
        // construction.
        supply.setProductType(productType);
    }
    // Must stay declared before port: members are initialized in this order, and the port's
    // constructor takes the supply's address.
    RecordingSupply supply;
    Port* port = new Port(&supply, 7, 1);
};

// Tests validity rather than comparing with 0, because slot 13 of an EEPROM write holds a real 0
// that has to differ from an untouched slot.
bool unset(const ZqCommand& cmd, std::initializer_list<int> indexes)
{
    for (int slot : indexes) {
        if (cmd.arguments().at(slot).isValid())
            return false;
    }
    return true;
}

// The slots every blind write carries: for whom, how addressed, what.
QVector<QVariant> commonBlindSlots(const ZqCommand& cmd)
{
    const QVector<QVariant>& args = cmd.arguments();
    return {int(cmd.command()), args.at(4), args.at(1), args.at(5), args.at(6), args.at(7), args.at(8)};
}

// The values must stand in the same order as in commonBlindSlots. The 7 and the 1 are the numbers
// Rig gives the Port constructor, expected back in slots 4 and 1.
QVector<QVariant> expectedBlindSlots(int path, const QString& name, const QVariant& value)
{
    return {int(ASYNCCMD::FixturePropertySet), 7u, 1, path, name, value, kSerial};
}

} // namespace

// Qt Test runs the private slots and takes the rows for each from the slot of the same name ending
// in _data. As the class is declared in a .cpp, its moc output has to be included at the end.
class TestPortProgramming : public QObject
{
    Q_OBJECT
private slots:
    void highlight();
    void blindAddress_data();
    void blindAddress();
    void blindProperty_data();
    void blindProperty();
    void blindCodeTable_data();
    void blindCodeTable();
    void dvProgram();
    void dvProgramNeedsSevenValues();
};

void TestPortProgramming::highlight()
{
    Rig rig;
    QSignalSpy logs(&rig.supply, &RecordingSupply::log);
    // 171 is 0xab, and the log line is expected to show the serial number in lower-case hex
    // without padding.
    rig.port->highlightSerialNumber(171, true, false, true, false, 10, 20, 255, 0x10002);

    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs.at(0).at(0).value<LOGPRIORITY>(), LOG_FINEST_TRACE);
    QCOMPARE(logs.at(0).at(3).toString(), QStringLiteral("highlighting SN ab."));
    QCOMPARE(rig.supply.count(), 1);
    const ZqCommand& cmd = *rig.supply.command(0);
    QCOMPARE(cmd.command(), ASYNCCMD::HighlightSerialNumber);
    QCOMPARE(rig.supply.portIndexOf(0), quint8(1));
    const QVector<QVariant>& args = cmd.arguments();
    QCOMPARE(args.at(1), QVariant(1));
    QCOMPARE(args.at(14), QVariant(quint64(171)));
    QCOMPARE(args.mid(15, 4), QVector<QVariant>({true, false, true, false}));
    QCOMPARE(args.mid(19, 3), QVector<QVariant>({10, 20, 255}));
    // Here slot 4 carries the last argument of the call, where the blind writes carry the port's
    // own 7.
    QCOMPARE(args.at(4), QVariant(quint32(0x10002)));

    // The whole 64-bit number travels, and the log shows all of it.
    rig.port->highlightSerialNumber(0xFEDCBA9876543210ull, false, false, false, false, 0, 0, 0, 0);
    QCOMPARE(logs.at(1).at(3).toString(), QStringLiteral("highlighting SN fedcba9876543210."));
    QCOMPARE(rig.supply.command(1)->arguments().at(14).toULongLong(), 0xFEDCBA9876543210ull);
}

void TestPortProgramming::blindAddress_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<quint32>("supplyType");
    QTest::addColumn<QVariant>("code"); // slot 12
    QTest::addColumn<bool>("eeprom");
    QTest::newRow("EEPROM") << 0 << kPlainSupplyType << QVariant() << true;
    QTest::newRow("EEPROM, trim supply") << 0 << kTrimSupplyType << QVariant() << true;
    QTest::newRow("property code") << 1 << kPlainSupplyType << QVariant(28) << false;
    // On a trim supply the address goes out under 17, the code blindCodeTable_data lists for
    // trim_dmx_offset on a plain supply.
    QTest::newRow("property code, trim supply") << 1 << kTrimSupplyType << QVariant(17) << false;
    QTest::newRow("no table") << 2 << kPlainSupplyType << QVariant() << false;
}

void TestPortProgramming::blindAddress()
{
    QFETCH(int, path);
    QFETCH(quint32, supplyType);
    QFETCH(bool, eeprom);
    Rig rig(supplyType);
    // 300 does not fit in one byte, so a value cut to 8 bits would arrive as 44 and fail the
    // comparison.
    rig.port->blindFixtureAddressBySN(quint8(path), kSerial, 300);

    QCOMPARE(rig.supply.count(), 1);
    const ZqCommand& cmd = *rig.supply.command(0);
    const QVector<QVariant>& args = cmd.arguments();
    QCOMPARE(commonBlindSlots(cmd), expectedBlindSlots(path, QStringLiteral("fixture_dmx_offset"), 300));
    // QTEST compares with the current row's column, so a row holding an empty QVariant demands an
    // unset slot.
    QTEST(args.at(12), "code");
    // Slot 21 tells the two blind calls apart: it stays unset here, while blindSetFixtureProperty
    // sets it to true.
    QVERIFY(!args.at(21).isValid());
    if (eeprom) {
        QCOMPARE(args.mid(9, 3), QVector<QVariant>({64, 64, 65}));
        QCOMPARE(args.at(13), QVariant(0));
    } else {
        QVERIFY(unset(cmd, {9, 10, 11, 13}));
    }
}

void TestPortProgramming::blindProperty_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QVariant>("first"); // slot 9
    QTest::addColumn<QVariant>("code");  // slot 12
    QTest::newRow("EEPROM address") << 0 << "fixture_dmx_offset" << true << QVariant(64) << QVariant();
    QTest::newRow("EEPROM curve") << 0 << "curve_type" << true << QVariant(109) << QVariant();
    // On paths 0 and 1 a name that the path's table cannot write sends nothing at all. Path 2
    // consults no table, so even "anything" goes out.
    QTest::newRow("no EEPROM row") << 0 << "dorv_fixed_red" << false << QVariant() << QVariant();
    QTest::newRow("property code") << 1 << "dorv_fixed_red" << true << QVariant() << QVariant(312);
    QTest::newRow("written and read apart") << 1 << "dorv_master_mode" << true << QVariant() << QVariant(344);
    QTest::newRow("read-only code") << 1 << "dorv_segment_size" << false << QVariant() << QVariant();
    QTest::newRow("no code") << 1 << "curve_type" << false << QVariant() << QVariant();
    QTest::newRow("no table") << 2 << "anything" << true << QVariant() << QVariant();
}

void TestPortProgramming::blindProperty()
{
    QFETCH(int, path);
    QFETCH(QString, name);
    QFETCH(bool, sent);
    Rig rig;
    rig.port->blindSetFixtureProperty(quint8(path), kSerial, name, QVariant(5u));

    // The count comes first because the rows that send nothing have no command 0 to look at.
    QCOMPARE(rig.supply.count(), sent ? 1 : 0);
    if (!sent)
        return;
    const ZqCommand& cmd = *rig.supply.command(0);
    const QVector<QVariant>& args = cmd.arguments();
    // The caller's value goes as it is.
    QCOMPARE(commonBlindSlots(cmd), expectedBlindSlots(path, name, 5u));
    QCOMPARE(args.at(21), QVariant(true));
    QTEST(args.at(9), "first");
    QTEST(args.at(12), "code");
    if (path == 2)
        QVERIFY(unset(cmd, {9, 10, 11, 12, 13}));
}

void TestPortProgramming::blindCodeTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("supplyType");
    QTest::addColumn<QVariant>("code");
    QTest::newRow("address") << "fixture_dmx_offset" << kPlainSupplyType << QVariant(28);
    QTest::newRow("address, trim supply") << "fixture_dmx_offset" << kTrimSupplyType << QVariant(17);
    QTest::newRow("trim offset") << "trim_dmx_offset" << kPlainSupplyType << QVariant(17);
    QTest::newRow("rainbow brightness") << "dorv_rainbow_brightness" << kPlainSupplyType << QVariant(339);
    QTest::newRow("trigger slot") << "dorv_dmx_trigger_slot" << kTrimSupplyType << QVariant(345);
    QTest::newRow("intensity") << "dorv_intensity_channel" << kPlainSupplyType << QVariant(347);
    QTest::newRow("start-up blue") << "trim_startup_blue" << kPlainSupplyType << QVariant(502);
    // The lookup is case-sensitive: dorv_fixed_red has code 312, but this spelling is unknown and
    // leaves the text "invalid" in slot 12 instead of a number.
    QTest::newRow("case matters") << "Dorv_Fixed_Red" << kPlainSupplyType << QVariant(QStringLiteral("invalid"));
}

void TestPortProgramming::blindCodeTable()
{
    QFETCH(QString, name);
    QFETCH(quint32, supplyType);
    Rig rig(supplyType);
    ZqCommand cmd;
    cmd.setCommand(ASYNCCMD::FixturePropertySet);
    // A value placed beforehand in slot 7 shows that the lookup fills slot 12 without disturbing
    // what the caller has already stored. Nothing may reach the supply either.
    cmd.arguments()[7] = 12;
    rig.port->setBlindSetVXTYPECommandArguements(name, &cmd);

    QTEST(cmd.arguments().at(12), "code");
    QCOMPARE(cmd.arguments().at(7), QVariant(12));
    QVERIFY(unset(cmd, {9, 10, 11, 13}));
    QCOMPARE(rig.supply.count(), 0);
}

void TestPortProgramming::dvProgram()
{
    Rig rig;
    rig.port->dorv60DvProgram({4, 8, 1, 0, 255, 0, 0});

    QCOMPARE(rig.supply.count(), 1);
    const ZqCommand& cmd = *rig.supply.command(0);
    QCOMPARE(cmd.command(), ASYNCCMD::DvDorvProgram);
    QCOMPARE(cmd.arguments().at(0), QVariant(7u));
    QCOMPARE(cmd.arguments().at(1), QVariant(1));
    const auto* packet = qobject_cast<const ZqDMX_DvDorvProgramPacket*>(cmd.zqdmxPacket());
    QVERIFY(packet);
    QCOMPARE(packet->startCode(), ZqDMX_DvDorvProgramPacket::StartCode);
    // The payload contains zero bytes, so it is built with an explicit size, as is the expected
    // array. The seven values sit in call order after the two leading letters.
    const QByteArray payload(reinterpret_cast<const char*>(packet->constData()), packet->payloadSize());
    QCOMPARE(payload, QByteArray("Zq\x04\x08\x01\x00\xFF\x00\x00\xAF", 10));

    // Any non-zero fourth value means the same address.
    rig.port->dorv60DvProgram({1, 2, 3, 9, 4, 5, 6, 77});
    const auto* second = qobject_cast<const ZqDMX_DvDorvProgramPacket*>(rig.supply.command(1)->zqdmxPacket());
    QVERIFY(second->sameAddress());
    QCOMPARE(int(second->b()), 6);
}

void TestPortProgramming::dvProgramNeedsSevenValues()
{
    Rig rig;
    QSignalSpy logs(&rig.supply, &RecordingSupply::log);
    // Six values and none at all are each refused with one log entry and no command.
    rig.port->dorv60DvProgram({4, 8, 1, 0, 255, 0});
    rig.port->dorv60DvProgram({});
    QCOMPARE(rig.supply.count(), 0);
    QCOMPARE(logs.size(), 2);
    QCOMPARE(logs.at(0).at(0).value<LOGPRIORITY>(), LOG_WARNING);
}

LP_TEST_MAIN(TestPortProgramming)
#include "tst_portprogramming.moc"
