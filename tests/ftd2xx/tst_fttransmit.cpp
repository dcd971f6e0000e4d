/*
 * Runs the write tests on the direct path and again through the write thread, and expects the same
 * results from both. The path is settled when the chip is opened: openChip first changes the
 * current directory, and one of the two directories holds the ftd2xx.cfg that initTestCase wrote.
 * The chip's written() shows what came out at the far end. cleanup closes the handle, clears the
 * bus and goes back to the start directory.
 */
#include "support/arrives.h"
#include "support/simusbbus.h"
#include "support/testmain.h"

#include "ftd2xx/ftd2xx.h"
#include "ftd2xx/ftinternal.h"

#include <QTest>

#include <thread>

using namespace Ftd2xx;

class TestFtTransmit : public QObject
{
    Q_OBJECT

private:
    SimUsbBus m_bus;
    SimChip* m_chip = nullptr;
    FT_HANDLE m_handle = nullptr;
    QString m_startDir;
    // Lives as long as the test object, so the configuration file is there for all threaded rows.
    QTemporaryDir m_threadedDir;

    // Opens the chip on the direct path, or on the write thread through the configuration file.
    void openChip(bool threaded)
    {
        QVERIFY(QDir::setCurrent(threaded ? m_threadedDir.path() : m_startDir));
        m_chip = m_bus.addChip(SimChipSpec());
        QCOMPARE(FT_Open(0, &m_handle), StatusOk);
        // Makes sure the row runs on the path it names. If the file were not picked up, both rows
        // would quietly test the direct path.
        QCOMPARE(static_cast<DevExt*>(m_handle)->write_fn == FT_WriteMultiThread, threaded);
    }

    static void addPaths()
    {
        QTest::addColumn<bool>("threaded");
        QTest::newRow("direct") << false;
        QTest::newRow("write thread") << true;
    }

private slots:
    void initTestCase()
    {
        m_startDir = QDir::currentPath();
        QFile cfg(m_threadedDir.filePath("ftd2xx.cfg"));
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        // The section has to match the ids of the simulated chip, or the flag that turns on the
        // write thread would not apply to it.
        cfg.write("[VID_0403&PID_6001]\nConfigFlags=0x40000000\n");
    }

    void cleanup()
    {
        if (IsDeviceValid(m_handle))
            QCOMPARE(FT_Close(m_handle), StatusOk);
        m_handle = nullptr;
        m_bus.clear();
        // The current directory belongs to the whole process, so the next test must not inherit
        // it.
        QDir::setCurrent(m_startDir);
    }

    void writesWholeBuffers_data() { addPaths(); }
    void writesWholeBuffers()
    {
        QFETCH(bool, threaded);
        openChip(threaded);
        QByteArray data(5000, 'x');
        uint32_t count = 1234;
        // A write of zero bytes succeeds and leaves the count alone, so it is still 1234.
        QCOMPARE(FT_Write(m_handle, data.data(), 0, &count), StatusOk);
        QCOMPARE(count, 1234u);
        QCOMPARE(FT_Write(m_handle, data.data(), uint32_t(data.size()), &count), StatusOk);
        QCOMPARE(count, 5000u);
        // Compared without polling: once FT_Write has returned, the bytes are at the chip, on the
        // thread path too.
        QCOMPARE(m_chip->written(0), data);
        QCOMPARE(FT_Write(m_handle, nullptr, 1, &count), StatusInvalidParameter);
        QCOMPARE(FT_Write(nullptr, data.data(), 1, &count), StatusInvalidHandle);
    }

    void neverInterleavesTwoWriters_data() { addPaths(); }
    void neverInterleavesTwoWriters()
    {
        QFETCH(bool, threaded);
        openChip(threaded);
        const int rounds = 20;
        // Runs on two threads, so failures are gathered in result and compared after the joins;
        // 0x100 marks a short count. The constant rounds can be used without a capture.
        auto writer = [this](char c, FT_STATUS* result) {
            QByteArray data(1000, c);
            for (int r = 0; r < rounds; ++r) {
                uint32_t count = 0;
                *result |= FT_Write(m_handle, data.data(), 1000, &count);
                if (count != 1000)
                    *result |= 0x100;
            }
        };
        FT_STATUS ra = 0, rb = 0;
        std::thread a(writer, 'A', &ra);
        std::thread b(writer, 'B', &rb);
        a.join();
        b.join();
        QCOMPARE(ra, 0u);
        QCOMPARE(rb, 0u);
        const QByteArray out = m_chip->written(0);
        QCOMPARE(out.size(), 2 * rounds * 1000);
        // Which writer comes first is open, so each block of 1000 is compared with its own first
        // byte. A block that mixes A and B means that one write was split by the other.
        for (int k = 0; k < out.size(); k += 1000)
            QCOMPARE(out.mid(k, 1000), QByteArray(1000, out[k]));
    }

    void endsAHeldWriteAtItsTimeOut_data() { addPaths(); }
    void endsAHeldWriteAtItsTimeOut()
    {
        QFETCH(bool, threaded);
        openChip(threaded);
        // The chip takes 64 bytes and holds back the rest. The write then ends at its time-out
        // with StatusOk, so the caller learns of the missing 936 bytes from the count, not from
        // the status.
        m_chip->setOutHeld(0, true, 64);
        QCOMPARE(FT_SetTimeouts(m_handle, 0, 1000), StatusOk);
        QByteArray data(1000, 'h');
        uint32_t count = 0;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(FT_Write(m_handle, data.data(), 1000, &count), StatusOk);
        const qint64 ms = timer.elapsed();
        // Not before the time-out; after it, as soon as a loaded machine lets it.
        QVERIFY2(ms >= 950 && ms < ArrivesMs, QByteArray::number(ms).constData());
        QCOMPARE(count, 64u);
    }

    void failsOnAnUnpluggedChip_data() { addPaths(); }
    void failsOnAnUnpluggedChip()
    {
        QFETCH(bool, threaded);
        openChip(threaded);
        m_chip->unplug();
        QByteArray data(10, 'u');
        uint32_t count = 0;
        QCOMPARE(FT_Write(m_handle, data.data(), 10, &count), StatusIoError);
        QCOMPARE(count, 0u);
    }
};

LP_TEST_MAIN(TestFtTransmit)
#include "tst_fttransmit.moc"
