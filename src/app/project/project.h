#pragma once

#include <QImage>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// The project document. For now it holds the change counter that decides
// whether the project differs from its file; the document's models join it
// as they are built.
class Project : public QObject
{
    Q_OBJECT
public:
    static Project* Instance();

    // Counter of unsaved modifications: +1 per modifying push or redo, -1 per
    // undo; 0 after new, open and save. Undoing past a save makes it negative.
    int changeCount() const { return m_changeCount; }
    void incrementChangeCount();
    void decrementChangeCount();
    void resetChangeCount();
    bool modified() const { return m_changeCount != 0; }

    // The window whose window-modified flag follows the counter.
    void setMainWindow(QWidget* window);

    // Images the project carries for files that may be missing elsewhere,
    // keyed by the path exactly as the map or an effect references it.
    // The cached image for exactly this path, or null; valid until the cache changes.
    const QImage* image(const QString& path) const;
    // Reads the file into the cache under its path, whether or not it loads.
    void addImageToCache(const QString& path);

signals:
    void modifiedChanged(bool modified);

private:
    explicit Project(QObject* parent = nullptr);
    void changeCountChanged(bool wasModified);

    int m_changeCount = 0;
    QMap<QString, QImage> m_imageCache;
    QPointer<QWidget> m_mainWindow;
};
