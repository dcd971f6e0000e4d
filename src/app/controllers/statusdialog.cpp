#include "statusdialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

StatusDialog::StatusDialog(QWidget* parent, const QPixmap& pixmap, bool cancellable) : QDialog(parent)
{
    if (cancellable) {
        // A popup would close, and so cancel, at any click elsewhere.
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        auto* layout = new QVBoxLayout(this);
        auto* picture = new QLabel(this);
        picture->setPixmap(pixmap);
        layout->addWidget(picture);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        m_cancel = buttons->button(QDialogButtonBox::Cancel);
        m_cancel->setObjectName(QStringLiteral("cancelConnectButton"));
        connect(buttons, &QDialogButtonBox::rejected, this, &StatusDialog::reject);
        layout->addWidget(buttons);
        setFixedSize(sizeHint());
    } else {
        setWindowFlags(Qt::Popup);
        setFixedSize(pixmap.size());
        QPalette palette = this->palette();
        palette.setBrush(QPalette::All, backgroundRole(), QBrush(pixmap));
        setPalette(palette);
        setAutoFillBackground(true);
    }

    // Centred on the parent; with no window to centre on (none may be active
    // when a controller connects) the primary screen stands in for it.
    QRect area;
    if (parent)
        area = parent->geometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
}

void StatusDialog::reject()
{
    if (!m_cancel) {
        QDialog::reject();
        return;
    }
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_cancel->setEnabled(false);
    emit cancelled();
}
