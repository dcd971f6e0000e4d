#pragma once

#include <QList>

// A list with a current position that wraps around at both ends. The
// position is an element, or none (the end) while the list is empty.
template <typename T>
class CircularList
{
public:
    void clear()
    {
        m_items.clear();
        m_current = -1;
    }

    // The position goes back to the first element after every append.
    void push_back(const T& value)
    {
        m_items.append(value);
        m_current = 0;
    }

    bool isEmpty() const { return m_items.isEmpty(); }
    int size() const { return int(m_items.size()); }
    const QList<T>& items() const { return m_items; }

    // A default T (null for pointers) when there is no current element.
    T current() const { return m_current >= 0 ? m_items.at(m_current) : T(); }

    void increment()
    {
        if (m_items.isEmpty())
            return;
        m_current = (m_current + 1) % int(m_items.size());
    }

    void decrement()
    {
        if (m_items.isEmpty())
            return;
        m_current = m_current <= 0 ? int(m_items.size()) - 1 : m_current - 1;
    }

private:
    QList<T> m_items;
    int m_current = -1;
};
