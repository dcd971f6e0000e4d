/*
 * Polls the top-level windows every millisecond and clicks the button of the first visible
 * progress dialog that the condition accepts. Dialogs turned down have their bar's valueChanged
 * signal connected to the same check, so look() is entered from the timer and from moving bars
 * alike.
 */
#include "abortpresser.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

AbortPresser::AbortPresser(std::function<bool(QProgressDialog*)> when) : m_when(std::move(when))
{
    connect(&m_timer, &QTimer::timeout, this, &AbortPresser::look);
    m_timer.start(1);
}

void AbortPresser::look()
{
    // Stopping the timer is not enough: watched bars stay connected and still call in here after
    // the press.
    if (presses)
        return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QProgressDialog*>(widget);
        if (!dialog || !dialog->isVisible())
            continue;
        if (!m_when(dialog)) {
            // Looked at again the moment its bar moves, not a timer tick later.
            if (auto* bar = dialog->findChild<QProgressBar*>(); bar && !m_watched.contains(bar)) {
                m_watched.append(bar);
                connect(bar, &QProgressBar::valueChanged, this, &AbortPresser::look);
            }
            continue;
        }
        auto* abort = dialog->findChild<QPushButton*>();
        if (!abort)
            continue;
        label = dialog->labelText();
        m_timer.stop();
        QTest::mouseClick(abort, Qt::LeftButton);
        ++presses;
        if (afterPress)
            QTimer::singleShot(0, this, afterPress);
        return;
    }
}
