#pragma once

#include <QList>
#include <QTableView>

#include <memory>

class ControllerContextMenu;
class QAction;

// What the project's and the player's configuration tables share: a
// single-selection table with alternating rows, its values in a stretching
// last column, and a menu whose copy action follows the connection.
class BrxConfigurationTableView : public QTableView
{
    Q_OBJECT
public:
    ~BrxConfigurationTableView() override;

    // 100 for the value column.
    int sizeHintForColumn(int column) const override;
    void setModel(QAbstractItemModel* model) override;
    // The copy action is enabled only while connected.
    void setConnected(bool connected);
    bool isConnected() const;
    // Off: every action of the menu, while a configuration is being
    // written. On again: the copy action follows the connection once more.
    void setMenusEnabled(bool enabled);
    // For the page's tool bar.
    QList<QAction*> sharedActions() const;

protected:
    BrxConfigurationTableView(QWidget* parent, ControllerContextMenu* (*makeMenu)(QWidget* view));
    ControllerContextMenu* menu() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
