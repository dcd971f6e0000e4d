#pragma once

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QTextDocumentFragment>
#include <QTimer>

#include <functional>

// A real message box as the user sees it: what its labels show, and a hook
// that acts on the next box once it is up, from inside its event loop.
namespace ShownBox {

// The text a label shows: its text as it stands, or what is left of it when
// the label reads it as markup (the label's own rule for automatic format).
inline QString shownText(const QLabel* label)
{
    if (!label)
        return QString();
    const bool markup = label->textFormat() == Qt::RichText
                        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return markup ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
}

inline QString mainText(const QMessageBox* box)
{
    return shownText(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")));
}

inline QString informativeText(const QMessageBox* box)
{
    return shownText(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")));
}

// Runs act on the next message box once it shows, then closes the box as
// Escape does if act left it up.
inline void whenOpen(std::function<void(QMessageBox*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(box);
        if (box->isVisible())
            box->reject();
    });
    poll->start();
}

} // namespace ShownBox
