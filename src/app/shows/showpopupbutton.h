#pragma once

#include "shell/popupbutton.h"

#include <QStringList>

class QAction;
class QMenu;
class Show;

// The show menu button of the Timelines panel: one checkable entry per
// show, the active one checked and shown as the caption, then "Add...",
// "Delete", "Rename..." and "Delete Unused Timeline Rows". The main window's
// "&Shows" menu holds the same entries. The button only reports choices;
// the show chooser turns them into commands.
class ShowPopupButton : public PopupButton
{
    Q_OBJECT
public:
    explicit ShowPopupButton(const QPixmap& up);
    ShowPopupButton(const QPixmap& up, const QPixmap& down);
    ShowPopupButton(const QPixmap& up, const QPixmap& down, const QPixmap& checked);

    void setShows(const QList<Show*>& shows);
    void removeAllShows();
    void addItem(const QString& name, const QString& uid);
    int showCount() const { return int(m_uids.size()); }
    void removeItem(int index) override;
    // Empty for an index that is no show entry.
    QString uidAtIndex(int index) const;
    int indexOfUid(const QString& uid) const;
    // Show entries only: the fixed items after them are not indexes.
    bool isIndexValid(int index) const override;
    // Checks the entry in both menus and retitles Delete and Rename; emits nothing.
    void setCurrentIndex(int index) override;
    QMenu* getMainMenu() const { return m_mainMenu; }

    // The fixed items of either menu, for the window's and tests' use.
    QAction* deleteAction(bool mainMenu) const { return (mainMenu ? m_mainItems : m_popupItems).remove; }
    QAction* renameAction(bool mainMenu) const { return (mainMenu ? m_mainItems : m_popupItems).rename; }

public slots:
    void handleMenuActionTriggered(QAction* action) override;
    void handleMainMenuActionTriggered(QAction* action);

signals:
    void add();
    void remove();
    void rename();
    void hideUnusedGroups();

private:
    void init();
    void handleTriggered(QMenu* menu, QAction* action);
    void setDeleteEnabled(bool enabled);

    // The fixed items that follow the show entries in one menu.
    struct FixedItems
    {
        QAction* separator1 = nullptr; // show entries go in before it
        QAction* add = nullptr;
        QAction* remove = nullptr;
        QAction* rename = nullptr;
        QAction* separator2 = nullptr;
        QAction* deleteUnused = nullptr;
    };
    static FixedItems fixedItems(const QList<QAction*>& actions);

    QStringList m_uids;
    FixedItems m_popupItems;
    FixedItems m_mainItems;
    QMenu* m_mainMenu = nullptr;
};
