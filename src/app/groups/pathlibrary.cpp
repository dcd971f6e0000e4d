/*
 * Maps uids to paths and frees a path according to its user count. m_paths answers lookups, while
 * m_entries also keeps replaced paths that are still drawn. Paths enter through addPath and leave
 * through forget, whether the library or someone else deletes them.
 */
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
    const QString uid = path.uid();
    Path* previous = m_paths.value(uid);
    if (previous == &path)
        return;
    auto own = m_entries.find(&path);
    if (own == m_entries.end()) {
        own = m_entries.insert(&path, Entry());
        // Whoever deletes a path of ours must not leave it registered.
        QObject::connect(&path, &QObject::destroyed, [this, p = &path]() { forget(p); });
    } else if (!own->replaced && m_paths.value(own->uid) == &path) {
        m_paths.remove(own->uid); // registered under an older uid
    }
    own->uid = uid;
    own->replaced = false;
    m_paths.insert(uid, &path);
    if (!previous)
        return;
    Entry& old = m_entries[previous];
    // A drawn path stays alive without its uid until release brings its users to 0.
    if (old.users > 0)
        old.replaced = true;
    else
        destroy(previous);
}

void PathLibrary::beginLoad()
{
    m_loadedUids.clear();
    m_loading = true;
}

void PathLibrary::endLoad()
{
    m_loadedUids.clear();
    m_loading = false;
}

bool PathLibrary::claimForLoad(const QString& uid)
{
    if (!m_loading)
        return true;
    if (m_loadedUids.contains(uid))
        return false;
    m_loadedUids.insert(uid);
    return true;
}

void PathLibrary::retain(Path* path)
{
    auto it = m_entries.find(path);
    if (it != m_entries.end())
        ++it->users;
}

void PathLibrary::release(Path* path)
{
    auto it = m_entries.find(path);
    if (it == m_entries.end() || it->users == 0)
        return;
    // A registered path stays at 0 users, ready to be drawn again, until releaseUnused.
    if (--it->users == 0 && it->replaced)
        destroy(path);
}

void PathLibrary::releaseUnused()
{
    // Collected first because destroy erases from the hash being walked.
    QList<Path*> unused;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it->users == 0 && !it->replaced)
            unused.append(it.key());
    }
    for (Path* path : std::as_const(unused))
        destroy(path);
    // If several replaced paths share a freed uid, the first one met takes it and the others stay
    // replaced.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->replaced && !m_paths.contains(it->uid)) {
            m_paths.insert(it->uid, it.key());
            it->replaced = false;
        }
    }
}

void PathLibrary::destroy(Path* path)
{
    // Forgetting first means the destroyed signal finds no entry and does nothing.
    forget(path);
    delete path;
}

void PathLibrary::forget(Path* path)
{
    const auto it = m_entries.constFind(path);
    if (it == m_entries.cend())
        return;
    // A replaced path's uid belongs to another path, whose registration must stay.
    if (m_paths.value(it->uid) == path)
        m_paths.remove(it->uid);
    m_entries.erase(it);
}
