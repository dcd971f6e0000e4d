#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class Path;

// Every outline path of the program by uid. The library owns the paths; groups
// and their outlines refer to them by uid, and each group tells the library
// which path it draws (retain and release), so that a path is freed only once
// no group uses it: a path replaced under its uid as soon as its last group lets
// go, a registered one when the document is cleared (releaseUnused).
class PathLibrary
{
public:
    static PathLibrary* Instance();

    // A new registered path with a fresh uid and one empty shape.
    Path* createNewPath();
    // Registers the path under its uid. A path it replaces is freed at once
    // when no group uses it, else when its last group lets go of it.
    void addPath(Path& path);
    Path* getPath(const QString& uid) const { return m_paths.value(uid); }
    // While a document's groups are read (between beginLoad and endLoad),
    // whether uid is still free in it: false once an earlier group of the same
    // document has taken it. Outside a load every uid is free.
    void beginLoad();
    void endLoad();
    bool claimForLoad(const QString& uid);

    // A group starts and stops drawing a path.
    void retain(Path* path);
    void release(Path* path);
    // Frees every registered path that no group uses; called when the document
    // is cleared. A replaced path still in use takes back its uid when the path
    // that replaced it goes, so every live group finds its outline by uid.
    void releaseUnused();

    // The registered paths.
    QList<Path*> paths() const { return m_paths.values(); }

private:
    PathLibrary() = default;
    void destroy(Path* path);
    void forget(Path* path);

    struct Entry
    {
        QString uid; // the uid it was registered under
        int users = 0; // groups drawing it
        bool replaced = false; // another path took its uid while it was drawn
    };
    QHash<QString, Path*> m_paths;
    // Every path the library owns, registered or replaced.
    QHash<Path*, Entry> m_entries;
    // Path uids taken by the document being read; none outside a load.
    QSet<QString> m_loadedUids;
    bool m_loading = false;
};
