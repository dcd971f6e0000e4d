#include "pathlibrary.h"

#include "path.h"

PathLibrary* PathLibrary::Instance()
{
    static PathLibrary* s_instance = new PathLibrary;
    return s_instance;
}

Path* PathLibrary::createNewPath()
{
    auto* path = new Path;
    addPath(*path);
    return path;
}

void PathLibrary::addPath(Path& path)
{
    m_paths.insert(path.uid(), &path);
}
