#include "project.h"

#include <QImageReader>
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

const QImage* Project::image(const QString& path) const
{
    const auto it = m_imageCache.constFind(path);
    return it == m_imageCache.constEnd() ? nullptr : &it.value();
}

void Project::addImageToCache(const QString& path)
{
    // The reader refuses images beyond its allocation limit: a file that
    // claims a huge size caches a null image instead of exhausting memory.
    QImageReader reader(path);
    m_imageCache.insert(path, reader.read());
}
