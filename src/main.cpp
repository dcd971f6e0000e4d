#include "app/shell/hugepageheap.h"
#include "app/shell/quillon.h"
#include "app/shell/splashscreen.h"
#include "app/shell/zqapplication.h"
#include "script/scriptinterpreter.h"
#include "zqcolorpicker/colorscreenrepresentation.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTimer>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Without a display the window system would fail deep inside Qt; say so plainly.
bool haveDisplay()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[])
{
    HugePageHeap::enable(argv);
    if (!haveDisplay()) {
        std::fprintf(stderr, "Lumaplot 3 needs a display: none was found (DISPLAY and WAYLAND_DISPLAY are empty).\n"
                             "Start it on a desktop, under xvfb-run, or with QT_QPA_PLATFORM=offscreen.\n");
        return 2;
    }
    // The start-up test runs with the settings and data folders of test mode.
    if (qEnvironmentVariableIsSet("LP_TEST_SETTINGS"))
        QStandardPaths::setTestModeEnabled(true);

    ZqApplication app(argc, argv);
    app.loadFilesFromArguments(QCoreApplication::arguments());
    int result = 0;
    {
        Quillon window(nullptr, {});
        QCoreApplication::processEvents();
        auto splash = std::make_unique<SplashScreen>();
        splash->show();
        window.startSplashTimer(splash.get());
        QCoreApplication::processEvents();
        ZqColorPickerLib::ColorScreenRepresentation::instance();
        Quillon::setMainWidget(&window);
        window.show();
        window.processCommandLineArgs();
        QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);

        // The start-up test closes the window the way a user would, after a while.
        bool ok = false;
        const int closeAfter = qEnvironmentVariableIntValue("LP_CLOSE_AFTER_MS", &ok);
        if (ok && closeAfter >= 0) {
            QTimer::singleShot(closeAfter, &window, [&window] {
                QTextStream(stdout) << "shown: " << (window.isVisible() ? "yes" : "no") << " title: "
                                    << window.windowTitle() << Qt::endl;
                window.close();
            });
        }

        result = app.exec();
        splash.reset();
    }
    // The window has done its own shut-down. A built-in of the script engine
    // that looked at no stop may still run on the thread it was let go with:
    // the static destructors and Qt's own end would pull what it uses away
    // from under it, so the process ends here without them.
    if (!ScriptInterpreter::waitForScriptThreads(250)) {
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
