#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QtGlobal>

#include <functional>
#include <optional>

// Moves the contents of dragged slots within a fixed slot table; every slot
// keeps its number. Moving up, the contents of row r land on r + offset;
// moving down, each dragged slot is moved from where it lies now, so a
// contiguous block lands with its last row on the drop row. The slots passed
// over shift by one the other way. Undo puts back what every slot held
// before, rather than deriving inverse moves, which cannot restore rows that
// were not adjacent.
//
// Contents is what a slot holds besides its number (comparable with ==);
// Access reads and writes it by row. A row without a slot is skipped.
template <typename Contents>
class SlotMover
{
public:
    struct Access
    {
        std::function<int()> rowCount;
        std::function<bool(int row)> hasSlot;
        std::function<Contents(int row)> contents;
        // Writes contents into the slot of a row; the row keeps its number.
        std::function<void(int row, const Contents& contents)> setContents;
        // Optional: called before a move touches any slot.
        std::function<void()> beginMove;
        // Optional: false once the slots were emptied for another project;
        // what the mover remembers is then no longer theirs.
        std::function<bool()> current;
    };

    explicit SlotMover(Access access) : m_access(std::move(access)) {}

    // False for offset 0: nothing moves. rows are ascending, without repeats.
    bool move(const QList<int>& rows, int offset)
    {
        if (offset == 0 || !isCurrent())
            return false;
        const int count = m_access.rowCount();
        if (count <= 0)
            return false;
        if (m_access.beginMove)
            m_access.beginMove();
        // Only the rows between the dragged rows and their targets can change.
        const int first = rows.isEmpty() ? 0 : rows.first();
        const int last = rows.isEmpty() ? 0 : rows.last();
        m_firstRow = qBound(0, qMin(first, first + offset), count - 1);
        const int lastRow = qBound(0, qMax(last, last + offset), count - 1);
        m_before.clear();
        for (int row = m_firstRow; row <= lastRow; ++row)
            m_before.append(slotContents(row));

        QList<int> at = rows; // where each dragged slot's contents lie now
        for (int k = 0; k < at.size(); ++k) {
            const int from = at.at(k);
            if (from < 0 || from >= count || !m_access.hasSlot(from))
                continue;
            const int to = qBound(0, from + offset, count - 1);
            rotate(from, to);
            for (int m = k + 1; m < at.size(); ++m)
                at[m] = shifted(at.at(m), from, to);
        }
        return true;
    }

    // Puts back what every slot held before the last move.
    void restore()
    {
        if (!isCurrent())
            return;
        for (int i = 0; i < m_before.size(); ++i) {
            const int row = m_firstRow + i;
            if (m_before.at(i) && m_access.hasSlot(row) && !(m_access.contents(row) == *m_before.at(i)))
                m_access.setContents(row, *m_before.at(i));
        }
    }

private:
    bool isCurrent() const { return !m_access.current || m_access.current(); }

    std::optional<Contents> slotContents(int row) const
    {
        if (!m_access.hasSlot(row))
            return std::nullopt;
        return m_access.contents(row);
    }

    // The contents of from go to to; the rows between shift one towards from.
    void rotate(int from, int to)
    {
        const Contents moving = m_access.contents(from);
        const int step = to > from ? 1 : -1;
        int i = from;
        while (i != to) {
            if (m_access.hasSlot(i) && m_access.hasSlot(i + step))
                m_access.setContents(i, m_access.contents(i + step));
            i += step;
        }
        if (m_access.hasSlot(to))
            m_access.setContents(to, moving);
    }

    // Where a row's contents lie after the contents of from went to to.
    static int shifted(int row, int from, int to)
    {
        if (to > from && row > from && row <= to)
            return row - 1;
        if (to < from && row >= to && row < from)
            return row + 1;
        return row;
    }

    Access m_access;
    QList<std::optional<Contents>> m_before; // from m_firstRow on
    int m_firstRow = 0;
};
