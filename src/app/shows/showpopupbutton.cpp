/*
 * Keeps two menus with the same layout: the button's popup and the menu for the main window. Show
 * entries come first, followed by the six fixed items, so an entry's position in either menu is
 * also its index in m_uids. Adding and removing must therefore touch both menus and the uid list
 * together. A click in either menu ends in handleTriggered(), which selects a show or emits the
 * signal of the fixed item.
 */
#include "shows/showpopupbutton.h"

#include "shows/show.h"

#include <QAction>
#include <QDebug>
#include <QMenu>

namespace {
// Separator, Add, Delete, Rename, separator, Delete Unused Timeline Rows.
const int kFixedItems = 6;
} // namespace

ShowPopupButton::ShowPopupButton(const QPixmap& up) : PopupButton(up)
{
    init();
}

ShowPopupButton::ShowPopupButton(const QPixmap& up, const QPixmap& down) : PopupButton(up, down)
{
    init();
}

ShowPopupButton::ShowPopupButton(const QPixmap& up, const QPixmap& down, const QPixmap& checked)
    : PopupButton(up, down, checked)
{
    init();
}

void ShowPopupButton::init()
{
    m_mainMenu = new QMenu(tr("&Shows"), this);
    QMenu* popup = popupMenu();
    PopupButton::addSeparator();
    // The class name is required: this class's own addItem(name, uid) hides the one-argument
    // version of the base.
    PopupButton::addItem(tr("Add..."));
    PopupButton::addItem(tr("Delete"));
    PopupButton::addItem(tr("Rename..."));
    PopupButton::addSeparator();
    PopupButton::addItem(tr("Delete Unused Timeline Rows"));
    m_mainMenu->addSeparator();
    m_mainMenu->addAction(tr("Add..."));
    m_mainMenu->addAction(tr("Delete"));
    m_mainMenu->addAction(tr("Rename..."));
    m_mainMenu->addSeparator();
    m_mainMenu->addAction(tr("Delete Unused Timeline Rows"));
    const QList<QAction*> popupItems = popup->actions();
    const QList<QAction*> mainItems = m_mainMenu->actions();
    // On a mismatch the stored actions stay null, which is why setDeleteEnabled() and
    // setCurrentIndex() test them before use.
    if (popupItems.size() != kFixedItems || mainItems.size() != kFixedItems) {
        qDebug() << "ShowPopupButton didn't get initial items correctly...";
        return;
    }
    m_popupItems = fixedItems(popupItems);
    m_mainItems = fixedItems(mainItems);
    connect(m_mainMenu, &QMenu::triggered, this, &ShowPopupButton::handleMainMenuActionTriggered);
}

// Reads by position, so the list must hold the items in the order init() adds them, and at least
// six of them.
ShowPopupButton::FixedItems ShowPopupButton::fixedItems(const QList<QAction*>& actions)
{
    FixedItems items;
    items.separator1 = actions.at(0);
    items.add = actions.at(1);
    items.remove = actions.at(2);
    items.rename = actions.at(3);
    items.separator2 = actions.at(4);
    items.deleteUnused = actions.at(5);
    return items;
}

void ShowPopupButton::addItem(const QString& name, const QString& uid)
{
    QMenu* popup = popupMenu();
    if (!popup)
        return;
    auto* entry = new QAction(name, popup);
    entry->setCheckable(true);
    popup->insertAction(m_popupItems.separator1, entry);
    auto* mainEntry = new QAction(name, m_mainMenu);
    mainEntry->setCheckable(true);
    m_mainMenu->insertAction(m_mainItems.separator1, mainEntry);
    m_uids.append(uid);
}

// The main menu entry and the uid go here, the popup entry through the base class. The index is
// checked first, while count() still includes the entry.
void ShowPopupButton::removeItem(int index)
{
    if (!isIndexValid(index))
        return;
    QAction* mainEntry = m_mainMenu->actions().at(index);
    m_mainMenu->removeAction(mainEntry);
    delete mainEntry;
    PopupButton::removeItem(index);
    m_uids.removeAt(index);
}

void ShowPopupButton::removeAllShows()
{
    // The count is taken once, because m_uids shrinks with each pass and the next entry moves to
    // index 0.
    for (int i = int(m_uids.size()); i > 0; --i)
        removeItem(0);
    m_uids.clear();
}

void ShowPopupButton::setShows(const QList<Show*>& shows)
{
    // Remembers a position, not a uid. If index 2 was current and only two shows come in, the
    // selection falls back to 0.
    const int previous = currentIndex();
    removeAllShows();
    for (Show* show : shows)
        addItem(show->showName(), show->uid());
    setCurrentIndex(isIndexValid(previous) ? previous : 0);
    setDeleteEnabled(shows.size() > 1);
}

void ShowPopupButton::setDeleteEnabled(bool enabled)
{
    for (QAction* action : {m_popupItems.remove, m_mainItems.remove}) {
        if (action)
            action->setEnabled(enabled);
    }
}

QString ShowPopupButton::uidAtIndex(int index) const
{
    return isIndexValid(index) ? m_uids.at(index) : QString();
}

int ShowPopupButton::indexOfUid(const QString& uid) const { return int(m_uids.indexOf(uid)); }

// With three shows count() is 9, so 0 to 2 are valid and 3, the first separator, is not.
bool ShowPopupButton::isIndexValid(int index) const { return index >= 0 && index < count() - kFixedItems; }

void ShowPopupButton::setCurrentIndex(int index)
{
    if (m_uids.isEmpty() || !isIndexValid(index))
        return;
    // The entries are in no exclusive action group, so the old check marks have to be cleared by
    // hand.
    for (QMenu* menu : {popupMenu(), m_mainMenu}) {
        for (QAction* action : menu->actions()) {
            if (action->isCheckable() && action->isChecked())
                action->setChecked(false);
        }
    }
    PopupButton::setCurrentIndex(index);
    popupMenu()->actions().at(index)->setChecked(true);
    m_mainMenu->actions().at(index)->setChecked(true);
    if (!m_popupItems.remove)
        return;
    // Read after the base class has switched entries, so Show2 gives "Delete Show2" and "Rename
    // Show2..." in both menus.
    const QString caption = text();
    for (const FixedItems* items : {&m_popupItems, &m_mainItems}) {
        items->remove->setText(tr("Delete ") + caption);
        items->rename->setText(tr("Rename ") + caption + QStringLiteral("..."));
    }
}

void ShowPopupButton::handleMenuActionTriggered(QAction* action) { handleTriggered(popupMenu(), action); }

void ShowPopupButton::handleMainMenuActionTriggered(QAction* action) { handleTriggered(m_mainMenu, action); }

void ShowPopupButton::handleTriggered(QMenu* menu, QAction* action)
{
    const int a = int(menu->actions().indexOf(action));
    if (a < 0)
        return;
    const int c = count();
    if (a < c - kFixedItems) {
        // Clicking a checkable entry toggles it, so choosing the current show would uncheck it;
        // this restores the mark and updates the other menu before the signal goes out.
        setCurrentIndex(a);
        emit currentIdxChanged(a);
        return;
    }
    // Fixed items are counted from the end, so the number of shows does not matter. With three
    // shows c is 9: Add is at 4, Delete at 5, Rename at 6 and the unused rows item at 8; the
    // separators at 3 and 7 match nothing.
    if (c == a + 1)
        emit hideUnusedGroups();
    else if (c == a + 3)
        emit rename();
    else if (c == a + 4)
        emit remove();
    else if (c == a + 5)
        emit add();
}
