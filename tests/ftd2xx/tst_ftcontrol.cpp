/*
 * Checks which USB control requests the library sends for baud rate, latency, line, flow, modem
 * and purge calls, and which values it keeps in the DevExt behind the handle. Most tests open a
 * simulated chip with openChip(), make a call and then read the chip's control log, which
 * openChip() has emptied so that it holds nothing from the opening. Two tests call the divisor
 * functions directly and need no chip. cleanup() closes the handle before it clears the bus.
 */
#include "support/arrives.h"
#include "support/simusbbus.h"
#include "support/testmain.h"

#include "ftd2xx/ftd2xx.h"
#include "ftd2xx/ftinternal.h"

#include <QTest>

#include <cstdlib>

using namespace Ftd2xx;

class TestFtControl : public QObject
{
    Q_OBJECT

private:
    SimUsbBus m_bus;
    // cleanup() does not reset this pointer, so use it after openChip() in the same test.
    SimChip* m_chip = nullptr;
    FT_HANDLE m_handle = nullptr;

    // The packet size follows the high byte of bcd: 0x0900 gives 9, inside 7 to 0x10, so 512;
    // 0x0600 gives 6, so 64. The port is the index over the bus, so with one dual-port chip 0 is
    // port A and 1 is port B.
    void openChip(uint16_t bcd, int interfaces = 1, int port = 0)
    {
        SimChipSpec s;
        s.bcdDevice = bcd;
        s.interfaces = interfaces;
        s.maxPacket = (bcd >> 8) >= 0x07 && (bcd >> 8) <= 0x10 ? 512 : 64;
        m_chip = m_bus.addChip(s);
        QCOMPARE(FT_Open(port, &m_handle), StatusOk);
        m_chip->clearControlLog();
    }

    DevExt* device() const { return static_cast<DevExt*>(m_handle); }

    // A failed query reads as 0xFFFFFFFF, not as an empty queue.
    uint32_t held()
    {
        uint32_t n = 0;
        return FT_GetQueueStatusEx(m_handle, &n) == StatusOk ? n : 0xFFFFFFFFu;
    }

private slots:
    void cleanup()
    {
        // Tests that open no chip leave the handle null, and this check then skips the close.
        if (IsDeviceValid(m_handle))
            QCOMPARE(FT_Close(m_handle), StatusOk);
        m_handle = nullptr;
        m_bus.clear();
    }

    // A value of -1 marks a rate that must be refused without a request. For the others the value
    // holds the whole divisor in its low 14 bits and a code for the fraction above them.
    void sendsBaudRateDivisors_data()
    {
        QTest::addColumn<int>("bcd");
        QTest::addColumn<int>("interfaces");
        QTest::addColumn<uint32_t>("baud");
        QTest::addColumn<FT_STATUS>("status");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("index");
        // 3000000 / 9600 = 312.5: 312 is 0x138 and the half is 0x4000, together 0x4138.
        QTest::newRow("9600, 232R") << 0x0600 << 1 << 9600u << FT_STATUS(StatusOk) << 0x4138 << 0;
        QTest::newRow("9600, dual port A") << 0x0500 << 2 << 9600u << FT_STATUS(StatusOk) << 0x4138 << 0x0001;
        QTest::newRow("250k, 232R") << 0x0600 << 1 << 250000u << FT_STATUS(StatusOk) << 0x000C << 0;
        // The high clock counts from 12 MHz: 12000000 / 250000 = 48 = 0x30, marked by 0x0200 in
        // the index. On a two-port chip the port number joins it in the low byte, as in 0x0201.
        QTest::newRow("250k, 232H") << 0x0900 << 1 << 250000u << FT_STATUS(StatusOk) << 0x0030 << 0x0200;
        QTest::newRow("250k, 2232H port A") << 0x0700 << 2 << 250000u << FT_STATUS(StatusOk) << 0x0030 << 0x0201;
        QTest::newRow("14400, index bit") << 0x0600 << 1 << 14400u << FT_STATUS(StatusOk) << 0x00D0 << 0x0001;
        QTest::newRow("3M") << 0x0600 << 1 << 3000000u << FT_STATUS(StatusOk) << 0 << 0;
        // 3000000 / 2000000 = 1.5, so 1 plus the code for a half.
        QTest::newRow("2M") << 0x0600 << 1 << 2000000u << FT_STATUS(StatusOk) << 0x4001 << 0;
        // The lowest rate taken: 3000000 / 184 is about 16304.35, sent as 16304 (0x3FB0) plus 3/8.
        // For 183 the divisor would be about 16393, more than the 16383 that fit in 14 bits.
        QTest::newRow("184") << 0x0600 << 1 << 184u << FT_STATUS(StatusOk) << 0x3FB0 << 0x0001;
        QTest::newRow("183") << 0x0600 << 1 << 183u << FT_STATUS(StatusAllBits) << -1 << -1;
        QTest::newRow("10M, high clock") << 0x0900 << 1 << 10000000u << FT_STATUS(StatusAllBits) << -1 << -1;
        QTest::newRow("12M, high clock") << 0x0900 << 1 << 12000000u << FT_STATUS(StatusOk) << 0 << 0x0200;
    }

    void sendsBaudRateDivisors()
    {
        QFETCH(int, bcd);
        QFETCH(int, interfaces);
        QFETCH(uint32_t, baud);
        QFETCH(FT_STATUS, status);
        QFETCH(int, value);
        QFETCH(int, index);
        openChip(uint16_t(bcd), interfaces);
        QCOMPARE(FT_SetBaudRate(m_handle, baud), status);
        const auto log = m_chip->controlLog(3);
        // A refused rate must not reach the chip at all.
        if (value < 0) {
            QVERIFY(log.isEmpty());
            return;
        }
        QCOMPARE(log.size(), 1);
        QCOMPARE(int(log[0].value), value);
        QCOMPARE(int(log[0].index), index);
        QCOMPARE(device()->baud_rate, baud);
    }

    void widensFractionsOnlyWithTheFeatureSet()
    {
        uint16_t divisor = 0, index = 0;
        uint32_t actual = 0;
        // 3000000 / 14400 is about 208.33. Without the feature set the nearest fraction is 1/4,
        // giving 208.25 and 14405 baud; with it 3/8 is available through the index bit, giving
        // 208.375 and 14397 baud.
        QCOMPARE(FT_GetDivisor(14400, &divisor, &index, &actual, nullptr, nullptr, 0), 1);
        QCOMPARE(divisor, uint16_t(0x80D0));
        QCOMPARE(index, uint16_t(0));
        QCOMPARE(actual, 14405u);
        QCOMPARE(FT_GetDivisor(14400, &divisor, &index, &actual, nullptr, nullptr, 1), 1);
        QCOMPARE(divisor, uint16_t(0x00D0));
        QCOMPARE(index, uint16_t(1));
        QCOMPARE(actual, 14397u);
        QCOMPARE(FT_GetDivisor(14400, nullptr, &index, &actual, nullptr, nullptr, 1), 0);
        // 12000000 / 1.25 = 9600000 is 4 % below the wanted rate, so the call returns 0, yet it
        // still reports the rate it came to.
        QCOMPARE(FT_GetDivisorHi(10000000, &divisor, &index, &actual, nullptr, nullptr), 0);
        QCOMPARE(actual, 9600000u);
    }

    // Whatever a divisor is accepted for reaches that rate within 3 %.
    void acceptsOnlyCloseRates()
    {
        int accepted = 0;
        // Steps of 0.7 % give about 1700 rates, tried in three forms: 0 and 1 are the feature set
        // argument of FT_GetDivisor(), 2 is the high clock.
        for (double b = 100; b < 13000000; b *= 1.007) {
            const uint32_t baud = uint32_t(b);
            for (int form = 0; form < 3; ++form) {
                uint16_t divisor = 0, index = 0;
                uint32_t actual = 0;
                const int ok = form == 2 ? FT_GetDivisorHi(baud, &divisor, &index, &actual, nullptr, nullptr)
                                         : FT_GetDivisor(baud, &divisor, &index, &actual, nullptr, nullptr, form);
                if (ok != 1)
                    continue;
                ++accepted;
                const uint32_t rate = form == 2 ? FT_CalcBaudRateHi(divisor, index)
                                                : FT_CalcBaudRate(divisor, index, form);
                // Decoding the divisor must give the same rate the encoder reported.
                QCOMPARE(rate, actual);
                const double off = std::abs(double(rate) - double(baud)) / double(baud);
                QVERIFY2(off <= 0.03, qPrintable(QStringLiteral("%1 baud, form %2: %3").arg(baud).arg(form).arg(rate)));
            }
        }
        // Keeps the test from passing when nearly everything is refused, since refused rates skip
        // the checks above.
        QVERIFY(accepted > 2000);
    }

    void setsTheLatencyTimerAndTheTransferTimeOut()
    {
        openChip(0x0600);
        QCOMPARE(FT_SetLatencyTimer(m_handle, 2), StatusOk);
        const auto log = m_chip->controlLog(9);
        QCOMPARE(log.size(), 1);
        QCOMPARE(int(log[0].value), 2);
        // The division is in whole numbers: 4096 / 62 = 66, times a latency of 2 is 132, plus the
        // device's deadman value.
        QCOMPARE(device()->usb_timeout.load(), (4096u / 62u) * 2u + device()->deadman);
        uint8_t latency = 0;
        QCOMPARE(FT_GetLatencyTimer(m_handle, &latency), StatusOk);
        QCOMPARE(latency, uint8_t(2));
        QCOMPARE(FT_GetLatencyTimer(m_handle, nullptr), StatusInvalidParameter);
    }

    void purgesTheRingWhileDataArrives()
    {
        openChip(0x0600);
        m_chip->pushData(0, QByteArray(100000, 0x11));
        QTRY_COMPARE_WITH_TIMEOUT(held(), 100000u, ArrivesMs);
        // A different fill byte from the 0x11 above, so that the read after the purge can tell new
        // data from old.
        m_chip->setStream(0, 200000, 0x22);
        QTRY_VERIFY_WITH_TIMEOUT(held() > 100000u, ArrivesMs);
        m_chip->clearControlLog();
        QCOMPARE(FT_Purge(m_handle, PurgeRx), StatusOk);
        // The stream keeps running, so the queue need not be empty; it must have lost the 100000
        // bytes held before.
        QVERIFY(held() < 50000u);
        const auto log = m_chip->controlLog(0);
        // Purging the receive side repeats the request with value 1 six times, while the transmit
        // side below takes a single one with value 2.
        QCOMPARE(log.size(), 6);
        for (const auto& r : log)
            QCOMPARE(int(r.value), 1);

        // Lets the read wait up to 3 s for its 4000 bytes, as the purge may have left fewer.
        QCOMPARE(FT_SetTimeouts(m_handle, 3000, 0), StatusOk);
        QByteArray after(4000, 0);
        uint32_t got = 0;
        QCOMPARE(FT_Read(m_handle, after.data(), 4000, &got), StatusOk);
        QCOMPARE(got, 4000u);
        QCOMPARE(after, QByteArray(4000, 0x22));

        m_chip->clearControlLog();
        QCOMPARE(FT_Purge(m_handle, 0), StatusOk);
        QVERIFY(m_chip->controlLog().isEmpty());
        QCOMPARE(FT_Purge(m_handle, PurgeTx), StatusOk);
        QCOMPARE(m_chip->controlLog().size(), 1);
        QCOMPARE(int(m_chip->controlLog()[0].value), 2);
    }

    void resetsAndPurgesBothSides()
    {
        openChip(0x0600);
        QCOMPARE(FT_ResetDevice(m_handle), StatusOk);
        const auto log = m_chip->controlLog(0);
        // One reset with value 0 comes first and the transmit purge with value 2 last; the six
        // between match the receive purge in the test above.
        QCOMPARE(log.size(), 8);
        QCOMPARE(int(log.first().value), 0);
        QCOMPARE(int(log.last().value), 2);
    }

    void encodesLineFlowAndModemRequests()
    {
        openChip(0x0700, 2, 1); // port B: wIndex low byte 2
        QCOMPARE(FT_SetDataCharacteristics(m_handle, 7, 2, 1), StatusOk);
        QCOMPARE(FT_SetBreakOn(m_handle), StatusOk);
        QCOMPARE(FT_SetBreakOff(m_handle), StatusOk);
        QCOMPARE(FT_SetFlowControl(m_handle, 0x0100, 0, 0), StatusOk);
        QCOMPARE(FT_SetFlowControl(m_handle, 0x0400, 0x11, 0x13), StatusOk);
        QCOMPARE(FT_ClrDtr(m_handle), StatusOk);
        QCOMPARE(FT_SetChars(m_handle, 'E', 1, '?', 0), StatusOk);
        QCOMPARE(FT_SetBitMode(m_handle, 0xFF, 0x01), StatusOk);
        uint8_t mode = 0;
        QCOMPARE(FT_GetBitMode(m_handle, &mode), StatusOk);
        QCOMPARE(mode, uint8_t(0x01));

        struct Expected { int request, value, index; };
        // Nine calls make eleven requests, because the first flow control call also sends a modem
        // request (0x0202) and FT_SetChars() sends one request for each character. The line word
        // is 7 bits, parity 1 in bit 8 and stop 2 from bit 11: 0x1107. A break resends it with
        // 0x4000 added. XON/XOFF puts 0x13 above 0x11 in the value, and an enabled character adds
        // 0x0100, so 'E' becomes 0x0145.
        const Expected expected[] = {
            { 4, 0x1107, 2 }, { 4, 0x5107, 2 }, { 4, 0x1107, 2 }, { 2, 0, 0x0102 }, { 1, 0x0202, 2 },
            { 2, 0x1311, 0x0402 }, { 1, 0x0100, 2 }, { 6, 0x0145, 2 }, { 7, 0x003F, 2 }, { 11, 0x01FF, 2 },
            { 12, 0, 2 },
        };
        const auto log = m_chip->controlLog();
        QCOMPARE(log.size(), int(std::size(expected)));
        for (int k = 0; k < log.size(); ++k) {
            QCOMPARE(int(log[k].request), expected[k].request);
            QCOMPARE(int(log[k].value), expected[k].value);
            QCOMPARE(int(log[k].index), expected[k].index);
        }
        QCOMPARE(int(device()->event_char.load()), int('E'));
        QCOMPARE(device()->flow_mode, uint16_t(0x0400));
    }

    // The stored values do not follow one rule after a failed request: baud_rate and line_word
    // already hold the new setting, while word_length and latency keep the old one. Code that
    // reads these fields must not take them for what the chip uses.
    void reportsFailedRequests()
    {
        openChip(0x0600);
        m_chip->setControlStall(true);
        QCOMPARE(FT_SetBaudRate(m_handle, 115200), StatusIoError);
        QCOMPARE(device()->baud_rate, 115200u);
        QCOMPARE(FT_SetDataCharacteristics(m_handle, 7, 0, 0), StatusIoError);
        QCOMPARE(device()->line_word, uint16_t(7));
        QCOMPARE(device()->word_length, uint8_t(0));
        QCOMPARE(FT_SetLatencyTimer(m_handle, 1), StatusIoError);
        QCOMPARE(device()->latency, uint8_t(16));
        QCOMPARE(FT_Purge(m_handle, PurgeRx), StatusIoError);
        // Lifted before cleanup() closes the handle, so that the close does not run into stalled
        // requests.
        m_chip->setControlStall(false);
    }

    void refusesUnavailableCalls()
    {
        openChip(0x0600);
        uint32_t mask = 0;
        QCOMPARE(FT_IoCtl(m_handle), StatusNotSupported);
        QCOMPARE(FT_SetWaitMask(m_handle, 1), StatusNotSupported);
        QCOMPARE(FT_WaitOnMask(m_handle, &mask), StatusNotSupported);
        QCOMPARE(FT_SetResetPipeRetryCount(m_handle, 1), StatusNotSupported);
        QCOMPARE(FT_ResetPort(m_handle), StatusNotSupported);
        // Unlike the calls around it, this one reports success.
        QCOMPARE(FT_CyclePort(m_handle), StatusOk);
        QCOMPARE(FT_SetBaudRate(nullptr, 9600), StatusInvalidHandle);
    }
};

LP_TEST_MAIN(TestFtControl)
#include "tst_ftcontrol.moc"
