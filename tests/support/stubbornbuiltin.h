#pragma once

#include <QObject>

#include <memory>

class QJSEngine;

// A built-in of the script engine that looks at no stop, as the engine's own
// built-ins do while busy with a huge list or text: every engine made while
// one is installed has the global function hold(), which runs until the test
// releases it (or a minute has passed, so a failed test never hangs for good).
// It must outlive the scripts that call hold().
class StubbornBuiltin : public QObject
{
    Q_OBJECT
public:
    StubbornBuiltin();
    // Uninstalls it and releases every hold.
    ~StubbornBuiltin() override;

    // Gives engine its hold(), on the engine's thread: for a test that sets
    // up new engines its own way, with hold() among the rest.
    void setUp(QJSEngine* engine);
    void release();
    // Whether a hold() runs now.
    bool isHolding() const;

signals:
    // A hold() began (delivered on the GUI thread).
    void entered();

private:
    class Hold;
    struct State;
    std::shared_ptr<State> m_state;
};
