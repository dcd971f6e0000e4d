#include "zqapplication.h"

#include "quillon.h"

#include "zqcommon/desktopkeepawake.h"

#include <QFileInfo>
#include <QFileOpenEvent>

ZqApplication::ZqApplication(int& argc, char** argv)
    : QApplication(argc, argv), m_keepAwake(std::make_unique<ZqCommonUtils::DesktopKeepAwake>())
{
    ZqCommonUtils::KeepAwake::setInstance(m_keepAwake.get());
}

ZqApplication::~ZqApplication()
{
    ZqCommonUtils::KeepAwake::setInstance(nullptr);
}

bool ZqApplication::event(QEvent* event)
{
    if (event->type() != QEvent::FileOpen)
        return QApplication::event(event);
    loadFile(static_cast<QFileOpenEvent*>(event)->file());
    // Handled in every case, also when the user keeps the open project.
    return true;
}

void ZqApplication::loadFile(const QString& path)
{
    if (!Quillon::appIsInitialized()) {
        // The last request made while starting wins.
        Quillon::setLaunchProject(path);
        return;
    }
    Quillon* window = Quillon::instance();
    if (window && window->okToDiscardChanges())
        window->openProject(path);
}

void ZqApplication::loadFilesFromArguments(const QStringList& arguments)
{
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (argument.isEmpty() || (options && argument.startsWith(QLatin1Char('-'))))
            continue;
        // Opening a project changes the current folder: the path is made whole first.
        loadFile(QFileInfo(argument).absoluteFilePath());
    }
}
