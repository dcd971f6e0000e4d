#include "statusdialog.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

StatusDialog::StatusDialog(QWidget* parent, const QPixmap& pixmap) : QDialog(parent)
{
    setWindowFlags(Qt::Popup);
    setFixedSize(pixmap.size());

    // Centred on the parent; with no window to centre on (none may be active
    // when a controller connects) the primary screen stands in for it.
    QRect area;
    if (parent)
        area = parent->geometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);

    QPalette palette = this->palette();
    palette.setBrush(QPalette::All, backgroundRole(), QBrush(pixmap));
    setPalette(palette);
    setAutoFillBackground(true);
}
