/*
 * Shows a menu under a button and takes over the chosen entry's text. Menu positions serve as
 * indexes, so a pick is turned into a position, made current and then announced.
 */
#include "popupbutton.h"

#include <QAction>
#include <QMenu>

PopupButton::PopupButton(const QPixmap& up) : CustomButton(up)
{
    init();
}

PopupButton::PopupButton(const QPixmap& up, const QPixmap& down) : CustomButton(up, down)
{
    init();
}

PopupButton::PopupButton(const QPixmap& up, const QPixmap& down, const QPixmap& checked)
    : CustomButton(up, down, checked)
{
    init();
}

PopupButton::~PopupButton()
{
    delete m_menu;
}

void PopupButton::init()
{
    // The menu has no parent, so the destructor has to delete it.
    m_menu = new QMenu;
    connect(m_menu, &QMenu::triggered, this, &PopupButton::handleMenuActionTriggered);
    setMenu(m_menu);
    setPopupMode(QToolButton::InstantPopup);
    textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    setCurrentIndex(0);
}

void PopupButton::setCurrentIndex(int index)
{
    if (!isIndexValid(index))
        return;
    m_currentIndex = index;
    const QList<QAction*> actions = m_menu->actions();
    if (index < actions.size())
        setText(actions.at(index)->text());
}

int PopupButton::currentIndex() const
{
    return m_currentIndex;
}

void PopupButton::removeItem(int index)
{
    Q_ASSERT(isIndexValid(index));
    // removeAction() takes the action out without freeing it, hence the delete. Later items move
    // down by one index.
    QAction* action = m_menu->actions().at(index);
    m_menu->removeAction(action);
    delete action;
}

void PopupButton::addItem(const QString& text)
{
    // The button's text stays as it is, even for the first item, until setCurrentIndex() or a pick
    // changes it.
    m_menu->addAction(text);
}

void PopupButton::addSeparator()
{
    m_menu->addSeparator();
}

int PopupButton::count() const
{
    return m_menu ? int(m_menu->actions().size()) : 0;
}

bool PopupButton::isIndexValid(int index) const
{
    return index >= 0 && index < count();
}

void PopupButton::handleMenuActionTriggered(QAction* action)
{
    if (!action)
        return;
    const int index = int(m_menu->actions().indexOf(action));
    // An action outside this menu's own list gives -1 and is dropped here.
    if (!isIndexValid(index))
        return;
    setCurrentIndex(index);
    emit currentIdxChanged(index);
}
