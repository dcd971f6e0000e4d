/*
 * Checks the receive side of the library against a chip on a simulated USB bus. init opens a new
 * chip for each test; the test pushes bytes, status or faults into the chip and compares what the
 * FT_ calls hand out. Data reaches the device's ring in the background, so tests that count bytes
 * poll held() for up to ArrivesMs before they read. cleanup closes the handle, if it is still
 * open, before it clears the bus.
 */
#include "support/arrives.h"
#include "support/simusbbus.h"
#include "support/testmain.h"

#include "ftd2xx/ftd2xx.h"
#include "ftd2xx/ftinternal.h"

#include <QTest>

#include <thread>

using namespace Ftd2xx;

namespace {

// Byte k is (from + k) % 251, so a block can be checked from any offset: pattern(4, 6) equals the
// last six bytes of pattern(0, 10). As 251 is prime, a shift by a packet or by a power of two does
// not give the same bytes again.
QByteArray pattern(int from, int n)
{
    QByteArray out(n, 0);
    for (int k = 0; k < n; ++k)
        out[k] = char((from + k) % 251);
    return out;
}

} // namespace

class TestFtReceive : public QObject
{
    Q_OBJECT

private:
    SimUsbBus m_bus;
    SimChip* m_chip = nullptr;
    FT_HANDLE m_handle = nullptr;

    // The handle is a DevExt pointer, so this is good only while the handle is open.
    DevExt* device() const { return static_cast<DevExt*>(m_handle); }

    // A failed call gives 0xFFFFFFFF, which none of the expected counts equals, so a poll on it
    // goes on instead of passing.
    uint32_t held()
    {
        uint32_t n = 0;
        return FT_GetQueueStatusEx(m_handle, &n) == StatusOk ? n : 0xFFFFFFFFu;
    }

    // Cuts the buffer to the bytes that really came. A failed read gives an empty array, which
    // then fails the comparison with the pattern.
    QByteArray read(uint32_t n)
    {
        QByteArray out(int(n), 0);
        uint32_t got = 0;
        if (FT_Read(m_handle, out.data(), n, &got) != StatusOk)
            return QByteArray();
        out.resize(int(got));
        return out;
    }

private slots:
    void init()
    {
        m_chip = m_bus.addChip(SimChipSpec());
        QCOMPARE(FT_Open(0, &m_handle), StatusOk);
    }

    void cleanup()
    {
        // A test may have closed the handle itself, and m_handle keeps its old value after that,
        // so ask before closing.
        if (IsDeviceValid(m_handle))
            QCOMPARE(FT_Close(m_handle), StatusOk);
        m_handle = nullptr;
        m_bus.clear();
    }

    void stripsStatusBytesFromEveryPacket()
    {
        // The first two packets carry 2 status and 62 data bytes each, the third just its status:
        // 2 * 64 + 2 = 130 raw bytes, of which 124 are data.
        const QByteArray data = pattern(0, 124);
        QByteArray raw;
        raw += "\x31\x60" + data.left(62);
        raw += "\x31\x60" + data.mid(62);
        raw += QByteArray("\x31\x60", 2); // status only
        QCOMPARE(raw.size(), 130);
        m_chip->pushRaw(0, raw);
        QTRY_COMPARE_WITH_TIMEOUT(held(), 124u, ArrivesMs);
        QCOMPARE(read(124), data);
    }

    void keepsTheModemStatusOfTheLatestPacket()
    {
        m_chip->setModemStatus(0, 0xB1);
        uint32_t status = 0;
        // Set as 0xB1 but read back as 0xB0: bit 0 is not part of the reported status. The comma
        // expression asks the library anew on each poll.
        QTRY_VERIFY_WITH_TIMEOUT((FT_GetModemStatus(m_handle, &status), status == 0xB0), ArrivesMs);
        QCOMPARE(held(), 0u);
    }

    void readsWhatIsThereWhenTheTimeOutEnds()
    {
        m_chip->pushData(0, pattern(0, 10));
        QTRY_COMPARE_WITH_TIMEOUT(held(), 10u, ArrivesMs);
        QCOMPARE(read(4), pattern(0, 4));

        QCOMPARE(FT_SetTimeouts(m_handle, 100, 0), StatusOk);
        QElapsedTimer timer;
        timer.start();
        // Six of the ten bytes remain, so the read for 20 runs into the 100 ms time-out and still
        // succeeds, with those six.
        QCOMPARE(read(20), pattern(4, 6));
        const qint64 ms = timer.elapsed();
        // Not before the time-out; after it, as soon as a loaded machine lets it.
        QVERIFY2(ms >= 100 && ms < ArrivesMs, QByteArray::number(ms).constData());

        // Starting from 77 shows that a read of zero bytes does write its count.
        uint32_t got = 77;
        char byte;
        QCOMPARE(FT_Read(m_handle, &byte, 0, &got), StatusOk);
        QCOMPARE(got, 0u);
        QCOMPARE(FT_Read(m_handle, nullptr, 1, &got), StatusInvalidParameter);
        QCOMPARE(FT_Read(nullptr, &byte, 1, &got), StatusInvalidHandle);
    }

    void waitsWithoutTimeOutUntilEverythingIsThere()
    {
        m_chip->pushData(0, pattern(0, 10));
        std::thread later([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_chip->pushData(0, pattern(10, 10));
        });
        // No time-out is set on this handle, so the read has to outlast the 50 ms gap. Join before
        // comparing: a failed QCOMPARE returns at once, and destroying a std::thread that was not
        // joined ends the program.
        const QByteArray got = read(20);
        later.join();
        QCOMPARE(got, pattern(0, 20));
    }

    void keepsOrderAcrossTheEndOfTheRing()
    {
        m_chip->pushData(0, pattern(0, 200000));
        QTRY_COMPARE_WITH_TIMEOUT(held(), 200000u, ArrivesMs);
        // Leaves 50000 bytes in the ring; the next 150000 bring it back to 200000 and run past its
        // end. The check on ring_head and ring_tail makes sure of that wrap, without which the
        // last read would prove nothing about the seam.
        QCOMPARE(read(150000), pattern(0, 150000));
        m_chip->pushData(0, pattern(200000, 150000));
        QTRY_COMPARE_WITH_TIMEOUT(held(), 200000u, ArrivesMs);
        QVERIFY(device()->ring_head < device()->ring_tail);
        QCOMPARE(read(200000), pattern(150000, 200000));
    }

    void capsTheQueueCount()
    {
        // held() sees the full 100000 through FT_GetQueueStatusEx, while FT_GetQueueStatus and
        // FT_GetStatus stop at 65536.
        m_chip->pushData(0, pattern(0, 100000));
        QTRY_COMPARE_WITH_TIMEOUT(held(), 100000u, ArrivesMs);
        uint32_t count = 0, tx = 9, events = 0;
        QCOMPARE(FT_GetQueueStatus(m_handle, &count), StatusOk);
        QCOMPARE(count, 65536u);
        QCOMPARE(FT_GetStatus(m_handle, &count, &tx, &events), StatusOk);
        QCOMPARE(count, 65536u);
        QCOMPARE(tx, 0u);
        QCOMPARE(FT_GetQueueStatus(m_handle, nullptr), StatusInvalidParameter);
    }

    void reportsAnUnpluggedDevice()
    {
        // A read time-out far longer than load can stretch the call: waiting
        // for it shows as a read of a minute.
        QCOMPARE(FT_SetTimeouts(m_handle, 60000, 0), StatusOk);
        m_chip->unplug();
        char buffer[8];
        uint32_t got = 0;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(FT_Read(m_handle, buffer, sizeof buffer, &got), StatusIoError);
        QVERIFY2(timer.elapsed() < 30000, QByteArray::number(timer.elapsed()).constData());
        uint32_t count = 0;
        QCOMPARE(FT_GetQueueStatus(m_handle, &count), StatusIoError);
        // Losing the chip does not end the handle, so cleanup still has to close it.
        QVERIFY(IsDeviceValid(m_handle));
    }

    void marksASilentDeviceGone()
    {
        QCOMPARE(FT_SetDeadmanTimeout(m_handle, 100), StatusOk);
        QCOMPARE(FT_SetLatencyTimer(m_handle, 1), StatusOk);
        // Integer division: 4096 / 62 = 66, times the latency of 1, plus 100 gives 166. The wait
        // of 200 ms below is longer than that.
        QCOMPARE(device()->usb_timeout.load(), (4096u / 62u) * 1u + 100u);
        // Let every slot go round once with the short time-out.
        QTest::qWait(200);
        m_chip->setInSilent(true);
        // The read itself may take 5 seconds, and running out of that time would give StatusOk.
        // The error therefore has to come from the silent transfers.
        QCOMPARE(FT_SetTimeouts(m_handle, 5000, 0), StatusOk);
        char buffer[8];
        uint32_t got = 0;
        QCOMPARE(FT_Read(m_handle, buffer, sizeof buffer, &got), StatusIoError);
        QCOMPARE(FT_SetDeadmanTimeout(m_handle, 0), StatusInvalidParameter);
    }

    void recoversFromAStall()
    {
        m_chip->stallNextIn(0);
        // Wait for the halt to be cleared before pushing, so the 300 bytes show that receiving
        // goes on after it.
        QTRY_VERIFY_WITH_TIMEOUT(m_chip->clearHalts() >= 1, ArrivesMs);
        m_chip->pushData(0, pattern(0, 300));
        QTRY_COMPARE_WITH_TIMEOUT(held(), 300u, ArrivesMs);
        QCOMPARE(read(300), pattern(0, 300));
    }

    void notifiesOnceUntilTheStatusIsTaken()
    {
        FtEventHandle event;
        pthread_cond_init(&event.cond, nullptr);
        pthread_mutex_init(&event.mutex, nullptr);
        QCOMPARE(FT_SetEventNotification(m_handle, 3, nullptr), StatusInvalidParameter);
        QCOMPARE(FT_SetEventNotification(m_handle, EventRxChar | EventModemStatus, &event), StatusOk);

        m_chip->pushData(0, "hello");
        // The received data sets the status to 1. The modem change that follows reaches
        // modem_status but leaves event_status at 1 until FT_GetEventStatus takes it; after that,
        // the change to 0x31 shows as 2.
        QTRY_COMPARE_WITH_TIMEOUT(device()->event_status.load(), 1u, ArrivesMs);
        m_chip->setModemStatus(0, 0xB1);
        QTRY_COMPARE_WITH_TIMEOUT(uint32_t(device()->modem_status.load()), 0xB0u, ArrivesMs);
        QCOMPARE(device()->event_status.load(), 1u);
        uint32_t events = 0;
        QCOMPARE(FT_GetEventStatus(m_handle, &events), StatusOk);
        QCOMPARE(events, 1u);
        m_chip->setModemStatus(0, 0x31);
        QTRY_COMPARE_WITH_TIMEOUT(device()->event_status.load(), 2u, ArrivesMs);

        QCOMPARE(FT_SetEventNotification(m_handle, 0, &event), StatusOk);
        QCOMPARE(device()->notify_flags.load() & 1u, 0u);
        // Close before the condition and the mutex are destroyed, since the driver was given a
        // pointer to them.
        QCOMPARE(FT_Close(m_handle), StatusOk);
        pthread_cond_destroy(&event.cond);
        pthread_mutex_destroy(&event.mutex);
    }

    void servesAReadRequestFromTheProcessor()
    {
        m_chip->pushData(0, pattern(0, 50));
        QByteArray buffer(50, 0);
        uint32_t count = 0;
        QCOMPARE(FT_SetTimeouts(m_handle, 3000, 0), StatusOk);
        QCOMPARE(RequestReadData(device(), 50, buffer.data(), &count), StatusOk);
        QCOMPARE(count, 50u);
        QCOMPARE(buffer, pattern(0, 50));
    }

    void usesTheTransferSizeOnTheNextSubmission()
    {
        QCOMPARE(FT_SetUSBParameters(m_handle, 0x20000, 16), StatusOk);
        // 0x20000 is cut to 0x10000, and asking for 16 on the out side ends as 4096. The second
        // call's 128 and 512 are taken as they are.
        QCOMPARE(device()->in_size, 0x10000u);
        QCOMPARE(device()->out_size, 4096u);
        QCOMPARE(FT_SetUSBParameters(m_handle, 128, 512), StatusOk);
        QCOMPARE(device()->in_size, 128u);
        QCOMPARE(device()->out_size, 512u);
        m_chip->pushData(0, pattern(0, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(held(), 1000u, ArrivesMs);
        QCOMPARE(read(1000), pattern(0, 1000));
    }
};

// The test class is declared in this source, so the moc output has to be included after it, or the
// code behind Q_OBJECT would be missing.
LP_TEST_MAIN(TestFtReceive)
#include "tst_ftreceive.moc"
