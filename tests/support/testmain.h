#pragma once

#include "zqcommon/apppaths.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace LpTest {
using Main = int (*)(int argc, char* argv[]);
// The test of a source file (tst_group for .../tst_group.cpp) offers its
// program here. Several tests are compiled in one unit, and each test program
// carries the unit: its main runs the one test it is named after.
bool registerTest(const char* sourceFile, Main main);
int run(const char* name, int argc, char* argv[]);
} // namespace LpTest

// Like QTEST_MAIN, but every test runs headless with the settings and data
// folders in test mode, under the product's organisation and application names.
#define LP_TEST_MAIN(TestObject)                                                  \
    static int lpTestMain_##TestObject(int argc, char* argv[])                    \
    {                                                                             \
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty()           \
                                       ? QByteArray("offscreen")                  \
                                       : qgetenv("QT_QPA_PLATFORM"));             \
        /* A home of its own: tests run in parallel and must not share the  */ \
        /* test-mode settings and data folders.                             */ \
        QTemporaryDir lpTestHome;                                                 \
        qputenv("HOME", lpTestHome.path().toLocal8Bit());                         \
        QStandardPaths::setTestModeEnabled(true);                                 \
        /* Nothing beside the test program: the user guide and the demo     */ \
        /* movie the build puts beside the real one are found only by the   */ \
        /* tests that point the paths there.                                */ \
        ZqCommonUtils::AppPaths::setApplicationDir(lpTestHome.filePath(QStringLiteral("bin"))); \
        QApplication app(argc, argv);                                             \
        QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));          \
        QCoreApplication::setApplicationName(QStringLiteral("Lumaplot 3"));       \
        TestObject tc;                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                \
        return QTest::qExec(&tc, argc, argv);                                     \
    }                                                                             \
    [[maybe_unused]] static const bool lpTestRegistered_##TestObject =           \
        LpTest::registerTest(__FILE__, &lpTestMain_##TestObject);
