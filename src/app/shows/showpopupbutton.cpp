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
    if (popupItems.size() != kFixedItems || mainItems.size() != kFixedItems) {
        qDebug() << "ShowPopupButton didn't get initial items correctly...";
        return;
    }
    m_popupSeparator1 = popupItems.at(0);
    m_popupAdd = popupItems.at(1);
    m_popupDelete = popupItems.at(2);
    m_popupRename = popupItems.at(3);
    m_popupSeparator2 = popupItems.at(4);
    m_popupDeleteUnused = popupItems.at(5);
    m_mainSeparator1 = mainItems.at(0);
    m_mainAdd = mainItems.at(1);
    m_mainDelete = mainItems.at(2);
    m_mainRename = mainItems.at(3);
    m_mainSeparator2 = mainItems.at(4);
    m_mainDeleteUnused = mainItems.at(5);
    connect(m_mainMenu, &QMenu::triggered, this, &ShowPopupButton::handleMainMenuActionTriggered);
}

void ShowPopupButton::addItem(const QString& name, const QString& uid)
{
    QMenu* popup = popupMenu();
    if (!popup)
        return;
    auto* entry = new QAction(name, popup);
    entry->setCheckable(true);
    popup->insertAction(m_popupSeparator1, entry);
    auto* mainEntry = new QAction(name, m_mainMenu);
    mainEntry->setCheckable(true);
    m_mainMenu->insertAction(m_mainSeparator1, mainEntry);
    m_uids.append(uid);
}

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
    for (int i = int(m_uids.size()); i > 0; --i)
        removeItem(0);
    m_uids.clear();
}

void ShowPopupButton::setShows(const QList<Show*>& shows)
{
    const int previous = currentIndex();
    removeAllShows();
    for (Show* show : shows)
        addItem(show->showName(), show->uid());
    setCurrentIndex(isIndexValid(previous) ? previous : 0);
    setDeleteEnabled(shows.size() > 1);
}

void ShowPopupButton::setDeleteEnabled(bool enabled)
{
    if (m_popupDelete)
        m_popupDelete->setEnabled(enabled);
    if (m_mainDelete)
        m_mainDelete->setEnabled(enabled);
}

QString ShowPopupButton::uidAtIndex(int index) const
{
    return isIndexValid(index) ? m_uids.at(index) : QString();
}

int ShowPopupButton::indexOfUid(const QString& uid) const { return int(m_uids.indexOf(uid)); }

bool ShowPopupButton::isIndexValid(int index) const { return index >= 0 && index < count() - kFixedItems; }

void ShowPopupButton::setCurrentIndex(int index)
{
    if (m_uids.isEmpty() || !isIndexValid(index))
        return;
    for (QMenu* menu : {popupMenu(), m_mainMenu}) {
        for (QAction* action : menu->actions()) {
            if (action->isCheckable() && action->isChecked())
                action->setChecked(false);
        }
    }
    PopupButton::setCurrentIndex(index);
    popupMenu()->actions().at(index)->setChecked(true);
    m_mainMenu->actions().at(index)->setChecked(true);
    if (!m_popupDelete)
        return;
    const QString caption = text();
    for (QAction* action : {m_popupDelete, m_mainDelete})
        action->setText(tr("Delete ") + caption);
    for (QAction* action : {m_popupRename, m_mainRename})
        action->setText(tr("Rename ") + caption + QStringLiteral("..."));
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
        setCurrentIndex(a);
        emit currentIdxChanged(a);
        return;
    }
    if (c == a + 1)
        emit hideUnusedGroups();
    else if (c == a + 3)
        emit rename();
    else if (c == a + 4)
        emit remove();
    else if (c == a + 5)
        emit add();
}
