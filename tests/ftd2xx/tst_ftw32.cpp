/*
 * Checks the FT_W32_ calls, which are modelled on the Win32 serial port functions, against a chip
 * on a simulated bus. Control requests are checked by counting entries in the chip's log, which
 * init clears after the open so that the open itself is not counted. For most waits, a Waiter
 * blocks on a second thread while the test causes the event that should end it. A failed call
 * mostly returns 0 and leaves the reason for FT_W32_GetLastError, but some calls answer a null
 * argument with 6 directly.
 */
#include "support/arrives.h"
#include "support/simusbbus.h"
#include "support/testmain.h"

#include "ftd2xx/ftd2xx.h"
#include "ftd2xx/ftinternal.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace Ftd2xx;

class TestFtW32 : public QObject
{
    Q_OBJECT

private:
    SimUsbBus m_bus;
    SimChip* m_chip = nullptr;
    FT_HANDLE m_handle = nullptr;

    DevExt* device() const { return static_cast<DevExt*>(m_handle); }

    // A negative value, the default, counts the request whatever value it carried.
    int countRequests(uint8_t request, int value = -1) const
    {
        int n = 0;
        for (const auto& r : m_chip->controlLog(request))
            if (value < 0 || r.value == value)
                ++n;
        return n;
    }

    // Runs FT_W32_WaitCommEvent on a thread of its own.
    struct Waiter
    {
        // Stays -1 until the call returns, so a wait still running differs from both results, 0
        // and 1. events is a plain field, to be read only after the join. The thread works on this
        // object through its address, so join before the Waiter goes out of scope.
        std::atomic<int> result { -1 };
        uint32_t events = 0xDEAD;
        std::thread thread;
        void start(FT_HANDLE handle)
        {
            thread = std::thread([this, handle] { result = FT_W32_WaitCommEvent(handle, &events); });
        }
    };

    // Takes comm_lock because other threads update the events while the test looks.
    uint32_t pending()
    {
        std::lock_guard<std::mutex> lock(device()->comm_lock);
        return device()->comm_events;
    }

    // True once a thread sits inside the wait.
    bool waiting()
    {
        // Polled before the step that should end a wait. Without it the step could come before the
        // thread is inside, and the test would not show that a sleeping waiter is woken.
        std::lock_guard<std::mutex> lock(device()->comm_lock);
        return device()->comm_waiters > 0;
    }

private slots:
    void init()
    {
        SimChipSpec s;
        // createsByNameOnly opens the chip under this name.
        s.serial = "S1";
        m_chip = m_bus.addChip(s);
        m_handle = FT_W32_OpenFile(0);
        QVERIFY(m_handle);
        m_chip->clearControlLog();
    }

    void cleanup()
    {
        if (IsDeviceValid(m_handle))
            QVERIFY(FT_W32_CloseHandle(m_handle));
        m_handle = nullptr;
        m_bus.clear();
    }

    void purgesTheSidesAskedFor_data()
    {
        QTest::addColumn<uint32_t>("flags");
        QTest::addColumn<int>("rx");
        QTest::addColumn<int>("tx");
        // The bits of 0x0A stand for the receive side and those of 0x05 for the transmit side.
        // Purging receive sends its request six times, purging transmit once.
        QTest::newRow("receive side") << 0x000Au << 6 << 0;
        QTest::newRow("both") << 0x000Fu << 6 << 1;
        QTest::newRow("transmit side") << 0x0005u << 0 << 1;
    }

    void purgesTheSidesAskedFor()
    {
        QFETCH(uint32_t, flags);
        QFETCH(int, rx);
        QFETCH(int, tx);
        QVERIFY(FT_W32_PurgeComm(m_handle, flags));
        QCOMPARE(countRequests(0, 1), rx);
        QCOMPARE(countRequests(0, 2), tx);
    }

    void escapesAndKeepsTheLastError()
    {
        uint32_t errors = 0;
        // The missing status pointer and the function number 7 both leave error 6. The next call
        // that succeeds sets the error back to 0.
        QVERIFY(!FT_W32_ClearCommError(m_handle, &errors, nullptr));
        QCOMPARE(FT_W32_GetLastError(m_handle), 6u);
        QVERIFY(!FT_W32_EscapeCommFunction(m_handle, 7));
        QCOMPARE(FT_W32_GetLastError(m_handle), 6u);
        QVERIFY(FT_W32_EscapeCommFunction(m_handle, 3));
        QCOMPARE(FT_W32_GetLastError(m_handle), 0u);
        QCOMPARE(countRequests(1, 0x0202), 1);
        QVERIFY(FT_W32_EscapeCommFunction(m_handle, 8));
        QCOMPARE(countRequests(4, 0x4008), 1);
        // Fails with 17 even on a valid handle. Asked with a null handle, FT_W32_GetLastError
        // itself answers 1.
        QVERIFY(!FT_W32_CancelIo(m_handle));
        QCOMPARE(FT_W32_GetLastError(m_handle), 17u);
        QCOMPARE(FT_W32_GetLastError(nullptr), 1u);
    }

    void readsAndWritesThroughTheFtCalls()
    {
        char out[] = "abc";
        uint32_t count = 0;
        QVERIFY(FT_W32_WriteFile(m_handle, out, 3, &count));
        QCOMPARE(m_chip->written(0), QByteArray("abc"));
        m_chip->pushData(0, "xyz");
        // The two total constants come back as set, while the interval reads back as 0. The 2000
        // ms also limit the FT_W32_ReadFile below.
        FtCommTimeouts timeouts { 1, 2, 2000, 3, 500 };
        QVERIFY(FT_W32_SetCommTimeouts(m_handle, &timeouts));
        FtCommTimeouts back {};
        QVERIFY(FT_W32_GetCommTimeouts(m_handle, &back));
        QCOMPARE(back.readTotalTimeoutConstant, 2000u);
        QCOMPARE(back.writeTotalTimeoutConstant, 500u);
        QCOMPARE(back.readIntervalTimeout, 0u);
        char in[3];
        QVERIFY(FT_W32_ReadFile(m_handle, in, 3, &count));
        QCOMPARE(QByteArray(in, 3), QByteArray("xyz"));
        // The result is the code 6 itself. That is not zero, so a plain truth test would take it
        // for success; compare the number.
        QCOMPARE(FT_W32_GetCommTimeouts(m_handle, nullptr), 6);
    }

    void appliesTheStateStepByStep()
    {
        FtCommState state {};
        state.baudRate = 9600;
        state.byteSize = 8;
        state.flags = CommOutxCtsFlow | 0x1000;
        state.eventChar = 'E';
        QVERIFY(FT_W32_SetCommState(m_handle, &state));
        // RTS on through the flow control and again because the RTS field changed.
        QCOMPARE(countRequests(1, 0x0202), 2);
        QCOMPARE(countRequests(3, 0x4138), 1);
        QCOMPARE(countRequests(2), 1);
        QCOMPARE(countRequests(6, 0x0145), 1);
        // Count the second call alone: with an unchanged state RTS is set once, through the flow
        // control, and not a second time for the field.
        m_chip->clearControlLog();
        QVERIFY(FT_W32_SetCommState(m_handle, &state));
        QCOMPARE(countRequests(1, 0x0202), 1);
        FtCommState back {};
        QVERIFY(FT_W32_GetCommState(m_handle, &back));
        QCOMPARE(back.baudRate, 9600u);
        QCOMPARE(FT_W32_SetCommState(m_handle, nullptr), 6);

        // The state is applied as far as it goes; the call still reports true.
        m_chip->setControlStall(true);
        state.baudRate = 19200;
        QVERIFY(FT_W32_SetCommState(m_handle, &state));
        // Let requests through again before cleanup closes the handle.
        m_chip->setControlStall(false);
    }

    void collectsLineErrors()
    {
        // Set the line status before pushing, so that the packets with the data carry it. Of 0x6E
        // the bits 0x0E are reported as errors; the 0x60 that stays on is not.
        m_chip->setLineStatus(0, 0x6E);
        m_chip->pushData(0, "err");
        uint32_t held = 0;
        QTRY_VERIFY(FT_GetQueueStatus(m_handle, &held) == StatusOk && held == 3);
        // Take the error bits away again, or packets that follow could raise new errors and spoil
        // the last check for 0.
        m_chip->setLineStatus(0, 0x60);
        // The errors are noted just after the data lands in the ring: collect until they show.
        uint32_t errors = 0, seen = 0;
        FtCommStatus status { 0xFFFFFFFFu, 0, 9 };
        QElapsedTimer timer;
        timer.start();
        while (seen == 0 && timer.elapsed() < ArrivesMs) {
            // Filled with ones for each round, because the call changes it: the low seven bits are
            // cleared and the rest kept, which gives 0xFFFFFF80.
            status.flags = 0xFFFFFFFFu;
            QVERIFY(FT_W32_ClearCommError(m_handle, &errors, &status));
            seen |= errors;
            if (!seen)
                QTest::qWait(2);
        }
        QCOMPARE(seen, 0x0Eu);
        QCOMPARE(status.flags, 0xFFFFFF80u);
        QCOMPARE(status.bytesToRead, 3u);
        QCOMPARE(status.bytesToWrite, 0u);
        // Reading the errors takes them, so the next call finds none.
        QVERIFY(FT_W32_ClearCommError(m_handle, &errors, &status));
        QCOMPARE(errors, 0u);
    }

    void waitsForEventsInTheMask()
    {
        QCOMPARE(FT_W32_WaitCommEvent(m_handle, nullptr), 6);
        uint32_t events = 0;
        // No mask is set yet, so the call fails at once with error 6 instead of blocking.
        QVERIFY(!FT_W32_WaitCommEvent(m_handle, &events));
        QCOMPARE(FT_W32_GetLastError(m_handle), 6u);

        // A CTS change pending from an earlier mask is dropped by the wait.
        QVERIFY(FT_W32_SetCommMask(m_handle, CommEventCts));
        m_chip->setModemStatus(0, 0x21);
        // The CTS change has to be pending before the mask moves on; if it came later, nothing
        // would be there to drop.
        QTRY_VERIFY(pending() == CommEventCts);
        QVERIFY(FT_W32_SetCommMask(m_handle, CommEventRxChar));
        Waiter w;
        w.start(m_handle);
        QTRY_VERIFY(waiting());
        m_chip->pushData(0, "d");
        w.thread.join();
        QCOMPARE(w.result.load(), 1);
        QCOMPARE(w.events, uint32_t(CommEventRxChar));
    }

    void reportsTheEndOfATransmit()
    {
        QVERIFY(FT_W32_SetCommMask(m_handle, CommEventTxEmpty));
        char out[] = "tx";
        uint32_t count = 0;
        QCOMPARE(FT_Write(m_handle, out, 2, &count), StatusOk);
        uint32_t events = 0;
        // The transmit may be over before this wait begins, and must be reported all the same.
        // There is no second thread here, so a lost event would block the test.
        QVERIFY(FT_W32_WaitCommEvent(m_handle, &events));
        QCOMPARE(events, uint32_t(CommEventTxEmpty));
    }

    void endsAWaitWhenTheMaskChanges()
    {
        QVERIFY(FT_W32_SetCommMask(m_handle, CommEventError));
        Waiter w;
        w.start(m_handle);
        QTRY_VERIFY(waiting());
        // Setting the very same mask is enough to end the wait, which then counts as a success
        // with no events.
        QVERIFY(FT_W32_SetCommMask(m_handle, CommEventError));
        w.thread.join();
        QCOMPARE(w.result.load(), 1);
        QCOMPARE(w.events, 0u);
    }

    void endsAWaitWhenTheHandleCloses()
    {
        // Data keeps streaming in, so the handle is closed while receiving is busy. A wait ended
        // by the close gives 0, unlike one ended by a new mask, which gives 1.
        m_chip->setStream(0, 500000);
        QVERIFY(FT_W32_SetCommMask(m_handle, CommEventError));
        Waiter w;
        w.start(m_handle);
        QTRY_VERIFY(waiting());
        QVERIFY(FT_W32_CloseHandle(m_handle));
        w.thread.join();
        QCOMPARE(w.result.load(), 0);
        QCOMPARE(w.events, 0u);
        QCOMPARE(m_chip->openHandles(), 0);
    }

    void createsByNameOnly_data()
    {
        QTest::addColumn<uint32_t>("flags");
        QTest::addColumn<bool>("opens");
        QTest::newRow("serial") << 1u << true;
        QTest::newRow("both bits") << 3u << false;
        QTest::newRow("location") << 4u << false;
    }

    void createsByNameOnly()
    {
        // Gives up the handle from init first, since the same chip is opened again here by name.
        QVERIFY(FT_W32_CloseHandle(m_handle));
        QFETCH(uint32_t, flags);
        QFETCH(bool, opens);
        FT_HANDLE h = FT_W32_CreateFile("S1", 0, 0, nullptr, 0, flags, nullptr);
        // A failed open gives a handle of all ones, not null, so a null check would miss it.
        const FT_HANDLE invalid = reinterpret_cast<FT_HANDLE>(~uintptr_t(0));
        QCOMPARE(h != invalid, opens);
        if (opens) {
            QCOMPARE(static_cast<DevExt*>(h)->device_type, 5u);
            // Passes the new handle to cleanup for closing. In the failing rows m_handle still
            // holds the closed one, which cleanup skips after asking IsDeviceValid.
            m_handle = h;
        }
    }
};

LP_TEST_MAIN(TestFtW32)
#include "tst_ftw32.moc"
