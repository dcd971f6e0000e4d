#pragma once

#include <QDialog>

class QPixmap;

// The borderless picture a device controller shows while it connects.
class StatusDialog : public QDialog
{
    Q_OBJECT
public:
    StatusDialog(QWidget* parent, const QPixmap& pixmap);
};
