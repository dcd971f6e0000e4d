#pragma once

#include <QHash>
#include <QString>

class Path;

// Every outline path of the program by uid. Paths stay registered, and alive,
// for the whole run: undo steps and groups refer to them by uid.
class PathLibrary
{
public:
    static PathLibrary* Instance();

    // A new registered path with a fresh uid and one empty shape.
    Path* createNewPath();
    // Registers the path under its uid, replacing any other of that uid.
    void addPath(Path& path);
    Path* getPath(const QString& uid) const { return m_paths.value(uid); }

private:
    PathLibrary() = default;
    QHash<QString, Path*> m_paths;
};
