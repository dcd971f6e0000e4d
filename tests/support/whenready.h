#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// A test's hand inside a wait that serves events (a nested event loop):
// step runs at every turn of the event loop until it answers true, so the
// test acts the moment the wait reaches the state it looks for, without
// waiting any number of milliseconds for it.
class WhenReady : public QObject
{
public:
    explicit WhenReady(std::function<bool()> step);
    // The step has answered true.
    bool done() const { return m_done; }

private:
    void look();

    std::function<bool()> m_step;
    QTimer m_timer;
    bool m_done = false;
};
