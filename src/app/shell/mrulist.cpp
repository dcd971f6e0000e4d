/*
 * Keeps a list of paths in memory, newest first, and mirrors it to numbered settings keys after
 * each change. Changes go through write(), which also clears leftover keys. Adding and removing
 * announce updated(), while setDepth() does not.
 */
#include "mrulist.h"

#include <QSettings>

MRUList::MRUList(QObject* parent, const QString& name, unsigned int depth)
    : QObject(parent), m_name(name.isEmpty() ? QStringLiteral("MRUList") : name), m_depth(depth)
{
    QSettings s;
    for (unsigned int i = 0; i < m_depth; ++i) {
        const QString value = s.value(key(int(i)), QString()).toString();
        if (!value.isEmpty())
            m_items.append(value);
    }
}

QString MRUList::key(int index) const
{
    return m_name + QString::number(index);
}

void MRUList::append(const QString& path)
{
    // Taking the path out first moves a known one to the front instead of listing it twice.
    m_items.removeOne(path);
    m_items.prepend(path);
    trim();
    write();
    emit updated();
}

void MRUList::remove(const QString& path)
{
    m_items.removeOne(path);
    write();
    emit updated();
}

void MRUList::setDepth(unsigned int depth)
{
    m_depth = depth;
    trim();
    write();
}

void MRUList::trim()
{
    while (m_items.size() > int(m_depth))
        m_items.removeLast();
}

void MRUList::write()
{
    QSettings s;
    for (int i = 0; i < m_items.size(); ++i)
        s.setValue(key(i), m_items.at(i));
    // Drop the keys a longer list left behind, up to the first gap.
    for (int i = m_items.size();; ++i) {
        // After a list shrinks from five to three, keys 3 and 4 go and the empty key 5 ends the
        // loop.
        if (s.value(key(i), QString()).toString().isEmpty())
            break;
        s.remove(key(i));
    }
}
