#pragma once

#include <QFrame>

// The clickable preview picture of the node order chooser.
class MyFrame : public QFrame
{
    Q_OBJECT
public:
    explicit MyFrame(QWidget* parent = nullptr) : QFrame(parent) {}

signals:
    void clicked(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* e) override;
};
