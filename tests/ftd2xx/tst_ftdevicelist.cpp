/*
 * Checks how the library lists, names and opens the ports on a simulated bus, by index, serial,
 * description and location, and what it copies into the caller's buffers. init() plugs in a
 * single-port and a dual-port chip before a test, which gives three ports: index 0 is S1, 1 is D1A
 * and 2 is D1B. Tests that need other chips clear the bus first, and cleanup() empties it again.
 * Open handle and claim counts on the simulated chips show whether the library let go of a device.
 */
#include "support/simusbbus.h"
#include "support/testmain.h"

#include "ftd2xx/ftd2xx.h"
#include "ftd2xx/ftinternal.h"

#include <QTest>

#include <cstring>

using namespace Ftd2xx;

class TestFtDeviceList : public QObject
{
    Q_OBJECT

private:
    SimUsbBus m_bus;
    // Both pointers are set by plugDefault(). Tests that clear the bus themselves do not use them
    // afterwards.
    SimChip* m_single = nullptr;
    SimChip* m_dual = nullptr;

    // The bus every test starts from: a 232R-style chip and a dual-port chip.
    void plugDefault()
    {
        // The order of adding fixes the indexes the tests rely on: the single chip first, then the
        // two ports of the dual one.
        SimChipSpec s;
        s.serial = "S1";
        s.product = "Single";
        m_single = m_bus.addChip(s);
        SimChipSpec d;
        d.productId = 0x6010;
        d.bcdDevice = 0x0500;
        d.serial = "D1";
        d.product = "Dual";
        d.interfaces = 2;
        m_dual = m_bus.addChip(d);
    }

private slots:
    void init() { plugDefault(); }
    void cleanup() { m_bus.clear(); }

    void countsAndNamesEveryInterface()
    {
        uint32_t count = 0;
        QCOMPARE(FT_ListDevices(&count, nullptr, ListNumberOnly), StatusOk);
        QCOMPARE(count, 3u);

        char names[3][64];
        // One slot per port, then a null pointer that ends the array.
        char* pointers[4] = { names[0], names[1], names[2], nullptr };
        uint32_t filled = 0;
        QCOMPARE(FT_ListDevices(pointers, &filled, ListAll | ListSerialNumber), StatusOk);
        QCOMPARE(filled, 3u);
        QCOMPARE(QByteArray(names[0]), QByteArray("S1"));
        QCOMPARE(QByteArray(names[1]), QByteArray("D1A"));
        QCOMPARE(QByteArray(names[2]), QByteArray("D1B"));

        char text[64];
        // With ListByIndex the first argument is the index itself, cast to a pointer. A port's
        // description gets a space before its letter, its serial does not: "Dual B" but "D1B".
        QCOMPARE(FT_ListDevices(reinterpret_cast<void*>(uintptr_t(2)), text, ListByIndex | ListDescription), StatusOk);
        QCOMPARE(QByteArray(text), QByteArray("Dual B"));
        QCOMPARE(FT_ListDevices(reinterpret_cast<void*>(uintptr_t(3)), text, ListByIndex | ListSerialNumber),
                 StatusDeviceNotFound);

        uint32_t locations[3] = {};
        QCOMPARE(FT_ListDevices(locations, &filled, ListAll | ListLocation), StatusOk);
        // A two-port chip's location is shifted up by four bits to make room for the port number.
        // With address 5 the base is 0x1050, so the ports are 0x1051 and 0x1052, while a single
        // chip at that address is plain 0x105.
        const uint32_t dualBase = ((1u << 8) | m_dual->spec().address) << 4;
        QCOMPARE(locations[0], (1u << 8) | m_single->spec().address);
        QCOMPARE(locations[1], dualBase | 1);
        QCOMPARE(locations[2], dualBase | 2);
    }

    // The flags must name one form, such as ListAll or ListByIndex, and a known item.
    void listingRefusesBadArguments_data()
    {
        QTest::addColumn<uint32_t>("flags");
        QTest::newRow("no form") << uint32_t(ListSerialNumber);
        QTest::newRow("two forms") << uint32_t(ListAll | ListByIndex | ListSerialNumber);
        QTest::newRow("all, unknown item") << uint32_t(ListAll | 3);
    }

    void listingRefusesBadArguments()
    {
        QFETCH(uint32_t, flags);
        char name[64];
        char* pointers[1] = { name };
        uint32_t filled = 0;
        QCOMPARE(FT_ListDevices(pointers, &filled, flags), StatusInvalidParameter);
        // The count pointer is required even when nothing but the number is asked for.
        QCOMPARE(FT_ListDevices(nullptr, nullptr, ListNumberOnly), StatusInvalidParameter);
    }

    // An interface of -1 marks a row whose open must fail.
    void opensByNameAndNumber_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<uint32_t>("flags");
        QTest::addColumn<FT_STATUS>("status");
        QTest::addColumn<int>("interface");
        // The port letter is matched in either case.
        QTest::newRow("serial, port b lower case") << QByteArray("D1b") << uint32_t(OpenBySerialNumber) << FT_STATUS(StatusOk) << 1;
        QTest::newRow("serial, port A") << QByteArray("D1A") << uint32_t(OpenBySerialNumber) << FT_STATUS(StatusOk) << 0;
        // A dual-port chip is not found by its bare serial: the letter is part of the name, and it
        // has to belong to an existing port.
        QTest::newRow("bare dual serial") << QByteArray("D1") << uint32_t(OpenBySerialNumber) << FT_STATUS(StatusDeviceNotFound) << -1;
        QTest::newRow("dual serial, port E") << QByteArray("D1E") << uint32_t(OpenBySerialNumber) << FT_STATUS(StatusDeviceNotFound) << -1;
        QTest::newRow("single serial") << QByteArray("S1") << uint32_t(OpenBySerialNumber) << FT_STATUS(StatusOk) << 0;
        QTest::newRow("single serial, extra") << QByteArray("S1X") << uint32_t(OpenBySerialNumber) << FT_STATUS(StatusDeviceNotFound) << -1;
        QTest::newRow("description") << QByteArray("Dual B") << uint32_t(OpenByDescription) << FT_STATUS(StatusOk) << 1;
        QTest::newRow("unknown serial") << QByteArray("Q9") << uint32_t(OpenBySerialNumber) << FT_STATUS(StatusDeviceNotFound) << -1;
        QTest::newRow("bad flags") << QByteArray("S1") << uint32_t(3) << FT_STATUS(StatusInvalidParameter) << -1;
    }

    void opensByNameAndNumber()
    {
        QFETCH(QByteArray, text);
        QFETCH(uint32_t, flags);
        QFETCH(FT_STATUS, status);
        QFETCH(int, interface);
        // A marker value rather than null, so that the test can see that a failed open leaves the
        // caller's handle untouched.
        FT_HANDLE handle = reinterpret_cast<FT_HANDLE>(uintptr_t(0x1234));
        QCOMPARE(FT_OpenEx(text.data(), flags, &handle), status);
        if (status != StatusOk) {
            QCOMPARE(handle, reinterpret_cast<FT_HANDLE>(uintptr_t(0x1234)));
            // A failed open must not leave either chip open.
            QCOMPARE(m_dual->openHandles() + m_single->openHandles(), 0);
            return;
        }
        QCOMPARE(static_cast<DevExt*>(handle)->interface, interface);
        QCOMPARE(FT_Close(handle), StatusOk);
    }

    void opensByNumberAndLocationAndClosesOnce()
    {
        FT_HANDLE handle = nullptr;
        // Three ports have the indexes 0 to 2, so 3 is the first one past the end.
        QCOMPARE(FT_Open(3, &handle), StatusDeviceNotFound);
        QCOMPARE(FT_Open(2, &handle), StatusOk);
        QVERIFY(IsDeviceValid(handle));
        char serial[16];
        uint32_t type = 0, id = 0, location = 0;
        QCOMPARE(FT_GetDeviceInfo(handle, &type, &id, serial, nullptr), StatusOk);
        QCOMPARE(QByteArray(serial), QByteArray("D1B"));
        QCOMPARE(type, 4u);
        // The vendor id is in the upper 16 bits and the product id in the lower: 0x0403 and
        // 0x6010.
        QCOMPARE(id, 0x04036010u);
        QCOMPARE(FT_GetDeviceLocId(handle, &location), StatusOk);
        QCOMPARE(m_dual->claimed(1), 1);
        QCOMPARE(FT_Close(handle), StatusOk);
        QVERIFY(!IsDeviceValid(handle));
        // A closed handle is no longer valid, so a second close is refused instead of releasing
        // the interface again.
        QCOMPARE(FT_Close(handle), StatusInvalidHandle);
        QCOMPARE(m_dual->openHandles(), 0);
        QCOMPARE(m_dual->claimed(1), 0);

        FT_HANDLE byLocation = nullptr;
        // The location is passed as the pointer value, not as a pointer to it. It was read through
        // the closed handle's port, so it must lead back to interface 1.
        QCOMPARE(FT_OpenEx(reinterpret_cast<void*>(uintptr_t(location)), OpenByLocation, &byLocation), StatusOk);
        QCOMPARE(static_cast<DevExt*>(byLocation)->interface, 1);
        // The same port twice: the interface is taken.
        QCOMPARE(FT_Open(2, &handle), StatusDeviceNotOpened);
        QCOMPARE(FT_Close(byLocation), StatusOk);
    }

    // Both chips are counted and listed, and the refusal comes at opening, with a different status
    // for each: 0x0200 is not supported, while 0x0300 is reported as not found.
    void refusesChipsWithoutLatencyTimerAndUnknownTypes()
    {
        m_bus.clear();
        SimChipSpec old;
        old.bcdDevice = 0x0200;
        old.serial = "OLD";
        SimChip* oldChip = m_bus.addChip(old);
        SimChipSpec unknown;
        unknown.bcdDevice = 0x0300;
        unknown.serial = "UNK";
        m_bus.addChip(unknown);

        uint32_t count = 0;
        QCOMPARE(FT_ListDevices(&count, nullptr, ListNumberOnly), StatusOk);
        QCOMPARE(count, 2u);
        char name[64];
        QCOMPARE(FT_ListDevices(reinterpret_cast<void*>(uintptr_t(1)), name, ListByIndex | ListSerialNumber), StatusOk);
        QCOMPARE(QByteArray(name), QByteArray("UNK"));

        FT_HANDLE handle = nullptr;
        QCOMPARE(FT_Open(0, &handle), StatusNotSupported);
        // The refused chip must not stay open.
        QCOMPARE(oldChip->openHandles(), 0);
        QCOMPARE(FT_Open(1, &handle), StatusDeviceNotFound);
        QVERIFY(!handle);
    }

    void infoListMarksDevicesHeldOpen()
    {
        FT_HANDLE held = nullptr;
        QCOMPARE(FT_Open(0, &held), StatusOk);
        uint32_t count = 0;
        // Builds the list that the next calls read, so it comes after the open whose mark is
        // checked.
        QCOMPARE(FT_CreateDeviceInfoList(&count), StatusOk);
        QCOMPARE(count, 3u);
        FtDeviceInfoRecord records[3];
        QCOMPARE(FT_GetDeviceInfoList(records, &count), StatusOk);
        // Bit 0 of the flags means the port is held open, and the record then carries that same
        // handle. A port that is not open has flags 0 and a null handle.
        QCOMPARE(records[0].flags & 1u, 1u);
        QCOMPARE(records[0].handle, held);
        QCOMPARE(QByteArray(records[0].serialNumber), QByteArray("S1"));
        QCOMPARE(records[1].flags, 0u);
        QCOMPARE(records[1].handle, FT_HANDLE(nullptr));
        QCOMPARE(QByteArray(records[2].serialNumber), QByteArray("D1B"));
        QCOMPARE(QByteArray(records[2].description), QByteArray("Dual B"));

        uint32_t flags = 0, type = 0;
        char serial[16];
        // Outputs the caller does not want may be null.
        QCOMPARE(FT_GetDeviceInfoDetail(1, &flags, &type, nullptr, nullptr, serial, nullptr, nullptr), StatusOk);
        QCOMPARE(type, 4u);
        QCOMPARE(QByteArray(serial), QByteArray("D1A"));
        QCOMPARE(FT_GetDeviceInfoDetail(3, &flags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                 StatusDeviceNotFound);
        QCOMPARE(FT_Close(held), StatusOk);
    }

    // Over-long strings from a device are cut to the fields they land in.
    void cutsLongStringsToTheirFields()
    {
        m_bus.clear();
        SimChipSpec s;
        s.serial = QByteArray(40, 'S');
        s.product = QByteArray(120, 'P');
        m_bus.addChip(s);
        // The dual chip shares the long strings, so its ports also cover names that get a letter
        // added.
        SimChipSpec d = s;
        d.bcdDevice = 0x0700;
        d.productId = 0x6010;
        d.interfaces = 2;
        m_bus.addChip(d);

        for (int n = 0; n < 3; ++n) {
            char buffer[80];
            // The fill byte 0x7E shows how far the library writes: 63 characters and the
            // terminator take bytes 0 to 63, so byte 64 must still hold it.
            std::memset(buffer, 0x7E, sizeof buffer);
            QCOMPARE(FT_ListDevices(reinterpret_cast<void*>(uintptr_t(n)), buffer, ListByIndex | ListDescription),
                     StatusOk);
            QCOMPARE(std::strlen(buffer), size_t(63));
            QCOMPARE(buffer[64], char(0x7E));
        }
        FT_HANDLE handle = nullptr;
        QCOMPARE(FT_Open(1, &handle), StatusOk);
        // Eight bytes beyond the 16 and 64 the library may fill, so that writing too far lands
        // inside the array and is seen at the first extra byte.
        char serial[16 + 8];
        char description[64 + 8];
        std::memset(serial, 0x7E, sizeof serial);
        std::memset(description, 0x7E, sizeof description);
        QCOMPARE(FT_GetDeviceInfo(handle, nullptr, nullptr, serial, description), StatusOk);
        QCOMPARE(std::strlen(serial), size_t(15));
        QCOMPARE(serial[16], char(0x7E));
        QCOMPARE(std::strlen(description), size_t(63));
        QCOMPARE(description[64], char(0x7E));
        auto* device = static_cast<DevExt*>(handle);
        // The copies kept in the device record have to fit their fields as well, not just those
        // handed to the caller.
        QCOMPARE(std::strlen(device->info_serial), size_t(15));
        QVERIFY(std::strlen(device->cfg_description) < sizeof device->cfg_description);
        QCOMPARE(FT_Close(handle), StatusOk);
    }
};

LP_TEST_MAIN(TestFtDeviceList)
#include "tst_ftdevicelist.moc"
