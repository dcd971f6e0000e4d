#pragma once

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

// The map is a widget: one headless application for a benchmark program,
// made on first use, with settings and data in a folder of its own.
// LP_BENCH_PLATFORM names another platform to measure on (xcb on a display).
inline void ensureBenchApplication(const char* programName)
{
    static int argc = 1;
    static QByteArray name(programName);
    static char* argv[] = {name.data(), nullptr};
    static QTemporaryDir home;
    if (QApplication::instance())
        return;
    const QByteArray platform = qgetenv("LP_BENCH_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    qputenv("HOME", home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    new QApplication(argc, argv);
}
