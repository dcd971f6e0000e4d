/*
 * Gives script engines a global hold() that blocks the calling thread until release() or a limit
 * of one minute. Engines and owner share one State; hold() counts itself in it, queues entered()
 * to the owner's thread and waits. A release is final: later calls return at once.
 */
#include "stubbornbuiltin.h"

#include "script/scriptinterpreter.h"

#include <QJSEngine>

#include <chrono>
#include <condition_variable>
#include <mutex>

struct StubbornBuiltin::State
{
    std::mutex lock;
    std::condition_variable released;
    bool free = false;
    int holding = 0;
};

// One for each engine, made on its thread and deleted with it.
class StubbornBuiltin::Hold : public QObject
{
    Q_OBJECT
public:
    Hold(StubbornBuiltin* owner, std::shared_ptr<State> state, QObject* parent)
        : QObject(parent), m_owner(owner), m_state(std::move(state))
    {
    }

    Q_INVOKABLE void hold()
    {
        std::unique_lock<std::mutex> locked(m_state->lock);
        ++m_state->holding;
        QMetaObject::invokeMethod(m_owner, &StubbornBuiltin::entered, Qt::QueuedConnection);
        // The wait gives up the lock, so isHolding() and release() can get in meanwhile.
        m_state->released.wait_for(locked, std::chrono::minutes(1), [this] { return m_state->free; });
        --m_state->holding;
    }

private:
    StubbornBuiltin* m_owner;
    std::shared_ptr<State> m_state;
};

StubbornBuiltin::StubbornBuiltin() : m_state(std::make_shared<State>())
{
    ScriptInterpreter::setEngineSetUp([this](QJSEngine* engine) { setUp(engine); });
}

void StubbornBuiltin::setUp(QJSEngine* engine)
{
    auto* hold = new Hold(this, m_state, engine);
    // The engine is the parent and deletes the object; the script's garbage collector must not.
    QJSEngine::setObjectOwnership(hold, QJSEngine::CppOwnership);
    engine->globalObject().setProperty(QStringLiteral("hold"),
                                       engine->newQObject(hold).property(QStringLiteral("hold")));
}

StubbornBuiltin::~StubbornBuiltin()
{
    // Comes first, so that no new engine runs the set-up, which captures this.
    ScriptInterpreter::setEngineSetUp(nullptr);
    release();
}

void StubbornBuiltin::release()
{
    {
        std::lock_guard<std::mutex> locked(m_state->lock);
        m_state->free = true;
    }
    m_state->released.notify_all();
}

bool StubbornBuiltin::isHolding() const
{
    std::lock_guard<std::mutex> locked(m_state->lock);
    return m_state->holding > 0;
}

#include "stubbornbuiltin.moc"
