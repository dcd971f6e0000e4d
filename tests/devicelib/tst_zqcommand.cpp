/*
 * Checks the command object that carries a request as a command code, a fixed row of 34 QVariant
 * argument slots, an optional light packet and two extra buffers. The tests move from the empty
 * state, through writing slots by index, to who deletes the packet. Ownership is watched from
 * outside through guards that turn null when a packet is destroyed.
 */
#include "devicelib/zqcommand.h"
#include "support/testmain.h"
#include "zqdmx/zqdmx_lightdata.h"

#include <QPointer>

class TestZqCommand : public QObject
{
    Q_OBJECT
private slots:
    void newCommandIsEmpty();
    void slotsAreAssignedInPlace();
    void commandOwnsItsPacket();
};

void TestZqCommand::newCommandIsEmpty()
{
    ZqCommand cmd;
    QCOMPARE(int(cmd.command()), 0xFFFF);
    QCOMPARE(cmd.arguments().size(), ZqCommand::ArgumentCount);
    QCOMPARE(cmd.arguments().size(), 34);
    for (const QVariant& slot : cmd.arguments())
        QVERIFY(!slot.isValid());
    QVERIFY(cmd.zqdmxPacket() == nullptr);
    QVERIFY(cmd.miscData().isEmpty());
    QVERIFY(cmd.byteArray().isEmpty());
    QVERIFY(cmd.parent() == nullptr);
}

void TestZqCommand::slotsAreAssignedInPlace()
{
    ZqCommand cmd;
    cmd.setCommand(ASYNCCMD::FixturePropertySet);
    // Index 33 is the last slot, so writing it in place must leave the size at 34.
    cmd.arguments()[33] = true;
    cmd.arguments()[8] = quint64(0x1A2B3C4D);
    cmd.miscData().append(12);
    cmd.byteArray().append("fw");
    QCOMPARE(cmd.command(), ASYNCCMD::FixturePropertySet);
    QCOMPARE(int(cmd.command()), 18);
    QCOMPARE(cmd.arguments().size(), 34);
    QCOMPARE(cmd.arguments().at(33).toBool(), true);
    QCOMPARE(cmd.arguments().at(8).toULongLong(), quint64(0x1A2B3C4D));
    // An unset slot converts to the empty values readers expect.
    QCOMPARE(cmd.arguments().at(5).toInt(), 0);
    QCOMPARE(cmd.arguments().at(6).toString(), QString());
    QCOMPARE(cmd.miscData().size(), 1);
    QCOMPARE(cmd.byteArray(), QByteArray("fw"));
}

void TestZqCommand::commandOwnsItsPacket()
{
    // The fixture form of a light command carries no packet.
    ZqCommand fixtureForm;
    fixtureForm.setCommand(ASYNCCMD::SendZqDMX);
    QVERIFY(fixtureForm.zqdmxPacket() == nullptr);

    auto* cmd = new ZqCommand;
    auto* first = new ZqDMX_LightData;
    // QPointer becomes null when its QObject is destroyed, which shows a deletion without touching
    // freed memory.
    QPointer<ZqDMX> firstGuard(first);
    cmd->setZqDMXPacket(first);
    QCOMPARE(cmd->zqdmxPacket(), first);
    // Setting the packet already held must not delete it, or the command would keep a dangling
    // pointer.
    cmd->setZqDMXPacket(first);
    QVERIFY(firstGuard);

    // Replacing the packet frees the old one; deleting the command the new one.
    auto* second = new ZqDMX_LightData;
    QPointer<ZqDMX> secondGuard(second);
    cmd->setZqDMXPacket(second);
    QVERIFY(!firstGuard);
    delete cmd;
    QVERIFY(!secondGuard);
}

LP_TEST_MAIN(TestZqCommand)
#include "tst_zqcommand.moc"
