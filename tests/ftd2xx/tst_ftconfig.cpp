/*
 * Runs the chip driver's library against a simulated USB bus and checks which USB ids it counts,
 * which version it reports and how an ftd2xx.cfg in the working directory sets the flags of opened
 * devices. A test plugs chips into the bus, may change the working directory, then calls the FT_
 * functions and looks at counts or at the DevExt behind a handle. The settable id and the working
 * directory belong to the process, so cleanup() puts them back after a test; the library's started
 * state is not undone.
 */
#include "support/simusbbus.h"
#include "support/testmain.h"

#include "ftd2xx/ftd2xx.h"
#include "ftd2xx/ftinternal.h"

#include <QProcess>
#include <QTest>

#include <dlfcn.h>

using namespace Ftd2xx;

class TestFtConfig : public QObject
{
    Q_OBJECT

private:
    SimUsbBus m_bus;
    QString m_startDir;

    // A failed listing comes back as 9999, a count no test expects, so it shows up as a failed
    // comparison.
    uint32_t count()
    {
        uint32_t n = 0;
        if (FT_ListDevices(&n, nullptr, ListNumberOnly) != StatusOk)
            return 9999;
        return n;
    }

    SimChip* plug(uint16_t product, const QByteArray& serial = "S1")
    {
        SimChipSpec s;
        s.productId = product;
        s.serial = serial;
        return m_bus.addChip(s);
    }

    // QVERIFY returns from this helper alone, so after a failed open the calling test carries on.
    // The file is closed when f goes out of scope, so the text is written out before the library
    // looks for it.
    static void writeFile(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private slots:
    void initTestCase() { m_startDir = QDir::currentPath(); }

    // QtTest runs this after a failed test too. The temporary directories are already removed by
    // then, so without the last step the process would stay in a deleted directory.
    void cleanup()
    {
        m_bus.clear();
        FT_SetVIDPID(0x0403, 0x6017);
        QDir::setCurrent(m_startDir);
    }

    // Keep this test first: QtTest runs the slots in the order they are declared, and a library
    // call in an earlier test could start it.
    void startsOnFirstCall()
    {
        // Nothing ran before main: the bus sees libusb start only now.
        QVERIFY(!libraryInitialised());
        QCOMPARE(m_bus.initCalls(), 0);
        QCOMPARE(count(), 0u);
        QVERIFY(libraryInitialised());
        QCOMPARE(m_bus.initCalls(), 1);
        QCOMPARE(count(), 0u);
        QCOMPARE(m_bus.initCalls(), 1);
    }

    void acceptsTheTableAndTheSettableEntry()
    {
        plug(0x6001);
        plug(0x6018, "S2");
        QCOMPARE(count(), 1u);
        QCOMPARE(FT_SetVIDPID(0x0403, 0x6018), StatusOk);
        QCOMPARE(count(), 2u);
        m_bus.clear();
        // The settable entry holds one pair. Setting 6018 pushed out 6017, which cleanup() had
        // set, so this chip is not counted.
        plug(0x6017);
        QCOMPARE(count(), 0u);

        uint32_t vid = 0, pid = 0;
        QCOMPARE(FT_SetVIDPID(0, 0x1234), StatusOk);
        QCOMPARE(FT_GetVIDPID(&vid, &pid), StatusOk);
        QCOMPARE(vid, 0x0403u);
        QCOMPARE(pid, 0x1234u);
        QCOMPARE(FT_GetVIDPID(&vid, nullptr), StatusInvalidParameter);
    }

    void reportsVersions()
    {
        uint32_t version = 0;
        QCOMPARE(FT_GetLibraryVersion(&version), StatusOk);
        QCOMPARE(version, 0x00010202u);
        QCOMPARE(FT_GetLibraryVersion(nullptr), StatusInvalidParameter);
        // Cleared so that the value left by the first call cannot satisfy the second check.
        version = 0;
        QCOMPARE(FT_GetDriverVersion(nullptr, &version), StatusOk);
        QCOMPARE(version, 0x00010202u);
    }

    void ignoresAPlugInInTheWorkingDirectory()
    {
        // The plug-in would accept 0403/6018 if it were ever loaded.
        void* lib = dlopen(LP_ACCEPT_ALL_PLUGIN, RTLD_NOW);
        QVERIFY(lib);
        auto check = reinterpret_cast<int (*)(int, int)>(dlsym(lib, "lib_check_device"));
        QVERIFY(check);
        // Shows that the plug-in loads and answers, so the count of 0 below means it was not used,
        // not that it is broken.
        QCOMPARE(check(0x0403, 0x6018), 1);
        dlclose(lib);

        QTemporaryDir dir;
        QVERIFY(QFile::copy(LP_ACCEPT_ALL_PLUGIN, dir.filePath(pluginLibraryName())));
        QVERIFY(QDir::setCurrent(dir.path()));
        plug(0x6018);
        QCOMPARE(count(), 0u);
    }

    // Found through the system's library search, the plug-in replaces the table.
    // Runs itself again in a child whose search path holds the plug-in.
    void usesAPlugInFromTheLibrarySearchPath()
    {
        // The variable marks the child; without this branch the child would start another child in
        // turn. The test above counts 0 for a 6018 chip without the plug-in, so a count of 2 here
        // needs it.
        if (qEnvironmentVariableIsSet("LP_FT_PLUGIN_CHILD")) {
            plug(0x6018);
            plug(0x1234, "S2");
            QCOMPARE(count(), 2u);
            return;
        }
        QTemporaryDir dir;
        QVERIFY(QFile::copy(LP_ACCEPT_ALL_PLUGIN, dir.filePath(pluginLibraryName())));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LP_FT_PLUGIN_CHILD", "1");
        // The dynamic loader reads this variable when a process starts, so changing it in the
        // running test would not affect its own searches.
        env.insert("LD_LIBRARY_PATH", dir.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), { "usesAPlugInFromTheLibrarySearchPath" });
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
    }

    void readsTheConfigurationFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<uint32_t>("flags6001");
        QTest::addColumn<uint32_t>("flags6014");
        // The 6014 chip gets 0 although [Globals] sets the flag: here that section follows another
        // one. In the next row it stands first and serves both chips.
        QTest::newRow("id section")
            << QByteArray("[VID_0403&PID_6001]\nConfigFlags=0x40000000\n[Globals]\nConfigFlags=0x40000000\n")
            << 0x40000000u << 0u;
        QTest::newRow("globals") << QByteArray("[Globals]\nConfigFlags=0x40000000\n") << 0x40000000u << 0x40000000u;
        QTest::newRow("globals, empty key line") << QByteArray("[Globals]\n\nConfigFlags=0x40000000\n") << 0u << 0u;
        QTest::newRow("globals, other key") << QByteArray("[Globals]\nFlags=0x40000000\n") << 0u << 0u;
        // 1073741824 is 0x40000000 in decimal, and without the 0x form it counts as unreadable.
        // The 6014 chip still finds its own section further down; the 6001 chip has none and stays
        // at 0.
        QTest::newRow("unreadable value goes on")
            << QByteArray("[Globals]\nConfigFlags=1073741824\n[VID_0403&PID_6014]\nConfigFlags=0x40000000\n") << 0u
            << 0x40000000u;
        QTest::newRow("named section") << QByteArray("[B2]\nConfigFlags=0x40000000\n") << 0u << 0x40000000u;
        QTest::newRow("not a section") << QByteArray("Globals\nConfigFlags=0x40000000\n") << 0u << 0u;
    }

    void readsTheConfigurationFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(uint32_t, flags6001);
        QFETCH(uint32_t, flags6014);
        QTemporaryDir dir;
        writeFile(dir.filePath("ftd2xx.cfg"), file);
        QVERIFY(QDir::setCurrent(dir.path()));
        plug(0x6001, "S1");
        SimChipSpec h;
        h.productId = 0x6014;
        h.bcdDevice = 0x0900;
        h.serial = "B2";
        m_bus.addChip(h);

        FT_HANDLE a = nullptr, b = nullptr;
        QCOMPARE(FT_OpenEx(const_cast<char*>("S1"), OpenBySerialNumber, &a), StatusOk);
        QCOMPARE(FT_OpenEx(const_cast<char*>("B2"), OpenBySerialNumber, &b), StatusOk);
        auto* da = static_cast<DevExt*>(a);
        auto* db = static_cast<DevExt*>(b);
        QCOMPARE(da->ConfigFlags, flags6001);
        QCOMPARE(db->ConfigFlags, flags6014);
        // The flag 0x40000000 also decides how the device writes: with it write_fn is
        // FT_WriteMultiThread, without it some other function.
        QCOMPARE(da->write_fn == FT_WriteMultiThread, flags6001 != 0);
        QCOMPARE(db->write_fn == FT_WriteMultiThread, flags6014 != 0);
        QCOMPARE(FT_Close(a), StatusOk);
        QCOMPARE(FT_Close(b), StatusOk);
    }

    void namesDualPortSectionsWithTheirLetter()
    {
        QTemporaryDir dir;
        // The section name is the serial, a space and the port letter, so the flag reaches port B
        // (index 1) and leaves port A at 0.
        writeFile(dir.filePath("ftd2xx.cfg"), "[D1 B]\nConfigFlags=0x40000000\n");
        QVERIFY(QDir::setCurrent(dir.path()));
        SimChipSpec d;
        d.productId = 0x6010;
        d.bcdDevice = 0x0700;
        d.serial = "D1";
        d.interfaces = 2;
        m_bus.addChip(d);
        FT_HANDLE a = nullptr, b = nullptr;
        QCOMPARE(FT_Open(0, &a), StatusOk);
        QCOMPARE(FT_Open(1, &b), StatusOk);
        QCOMPARE(static_cast<DevExt*>(a)->ConfigFlags, 0u);
        QCOMPARE(static_cast<DevExt*>(b)->ConfigFlags, 0x40000000u);
        QCOMPARE(FT_Close(a), StatusOk);
        QCOMPARE(FT_Close(b), StatusOk);
    }
};

LP_TEST_MAIN(TestFtConfig)
#include "tst_ftconfig.moc"
