#pragma once

#include <QLineEdit>

// The map's one-line editor of a node's DMX address. Tab, Return and Enter
// commit and step to the next node, Backtab commits and steps back, Up and
// Down count, Escape cancels; losing the focus commits and closes.
class NodeAddressEditWidget : public QLineEdit
{
    Q_OBJECT
public:
    explicit NodeAddressEditWidget(QWidget* parent = nullptr);

signals:
    void nextNode();
    void previousNode();
    void gotAddress(QString addr);
    void canceled();

protected:
    bool event(QEvent* event) override;
};
