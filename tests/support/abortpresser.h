#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTimer>

#include <functional>

// Presses the cancel button (Abort, Cancel) with the mouse on the first shown
// progress dialog that the condition accepts.
class AbortPresser : public QObject
{
public:
    explicit AbortPresser(std::function<bool(QProgressDialog*)> when);
    int presses = 0;
    QString label; // of the dialog pressed
    // Run once the press has been taken in, for instance to let an emulator
    // held half-way go on to meet the abort.
    std::function<void()> afterPress;

private:
    void look();
    std::function<bool(QProgressDialog*)> m_when;
    QTimer m_timer;
    QList<QPointer<QObject>> m_watched;
};
