#pragma once

#include <QList>
#include <QObject>

class QAction;
class QString;
class QWidget;

// An ordered list of actions that goes onto a widget as its right-click menu
// or becomes a menu: the base of the map's, timeline's and configuration
// page's context menus. The list does not own the actions; subclasses make
// theirs with the menu as parent.
class ContextMenu : public QObject
{
    Q_OBJECT
public:
    explicit ContextMenu(QWidget* parent);

    virtual void addToWidget(QWidget* widget);
    virtual QWidget* createWidget(QWidget* parent, Qt::Orientation orientation);
    virtual void enable();
    virtual void disable();

    void appendAction(QAction* action);
    void addSeparator();
    QList<QAction*> actions() const { return m_actions; }
    // Icons of the actions are drawn at this width in pixels.
    int iconWidth() const { return 22; }

protected:
    // Appends an action with the plus icon and that text, made with the menu
    // as parent: the one entry of the element picker's menus.
    QAction* appendAddAction(const QString& text);

private:
    QList<QAction*> m_actions;
};
