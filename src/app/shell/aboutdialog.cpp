/*
 * Builds a frameless modal box the size of the splash picture and keeps it for reuse. The first
 * doShow() creates it, and later calls show the same object again. Mouse presses on the dialog and
 * its labels run through eventFilter(), which closes it by accept().
 */
#include "aboutdialog.h"

#include "productidentity.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

QPointer<AboutDialog> AboutDialog::s_instance;

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    // The style sheet paints only the picture; the white text comes from the palette, which
    // makeLabel() also gives to each label.
    setStyleSheet(QStringLiteral("QDialog { background-image: url(%1) }").arg(ProductIdentity::pictureResource()));
    QPalette palette = this->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::WindowText, Qt::white);
    }
    setPalette(palette);
    setFont(ProductIdentity::font());

    auto makeLabel = [&](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setPalette(palette);
        label->setFont(ProductIdentity::font());
        label->setAlignment(Qt::AlignHCenter);
        // A click on a line reaches the dialog, which closes.
        label->installEventFilter(this);
        return label;
    };
    m_versionLabel = makeLabel(ProductIdentity::versionLine());
    m_noticeLabel = makeLabel(ProductIdentity::noticeLine());

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_versionLabel);
    layout->addWidget(m_noticeLabel);
    layout->setContentsMargins(33, 4, 8, 20);
    layout->setSpacing(0);

    // Equal minimum and maximum sizes pin the dialog to the picture, so the background neither
    // repeats nor gets cut off.
    const QSize pictureSize = QPixmap(ProductIdentity::pictureResource()).size();
    setMinimumSize(pictureSize);
    setMaximumSize(pictureSize);
    setModal(true);
    installEventFilter(this);
}

void AboutDialog::doShow(QWidget* parent)
{
    // Closing only hides the dialog, so a later call finds it here and its parent argument has no
    // effect. If the old parent was destroyed, the pointer is null and a new dialog is made.
    if (!s_instance)
        s_instance = new AboutDialog(parent);
    s_instance->show();
    s_instance->activateWindow();
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        accept();
    return QDialog::eventFilter(watched, event);
}
