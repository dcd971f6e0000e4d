#include "project.h"

#include <QWidget>

Project* Project::Instance()
{
    static Project* instance = new Project;
    return instance;
}

Project::Project(QObject* parent) : QObject(parent) {}

void Project::incrementChangeCount()
{
    const bool was = modified();
    ++m_changeCount;
    changeCountChanged(was);
}

void Project::decrementChangeCount()
{
    const bool was = modified();
    --m_changeCount;
    changeCountChanged(was);
}

void Project::resetChangeCount()
{
    const bool was = modified();
    m_changeCount = 0;
    changeCountChanged(was);
}

void Project::setMainWindow(QWidget* window)
{
    m_mainWindow = window;
    if (m_mainWindow)
        m_mainWindow->setWindowModified(modified());
}

void Project::changeCountChanged(bool wasModified)
{
    if (m_mainWindow)
        m_mainWindow->setWindowModified(modified());
    if (wasModified != modified())
        emit modifiedChanged(modified());
}
