#pragma once

namespace ZqCommonUtils {

// Keeps the computer from going to sleep while a long transfer or live play
// runs: callers report user activity now and then. The default does nothing;
// the application installs the desktop's inhibitor (DesktopKeepAwake), tests
// one that counts.
class KeepAwake
{
public:
    virtual ~KeepAwake() = default;
    virtual void updateSystemActivity(int selector) = 0;

    // The one in use; the no-op unless one was installed.
    static KeepAwake* instance();
    // Installs keepAwake (not owned); nullptr restores the no-op.
    static void setInstance(KeepAwake* keepAwake);
};

class Timer;

// Reports user activity at most once per period: the first poke reports and
// starts a single-shot timer (from the timer seam, so tests move its time);
// pokes while it runs do nothing.
class KeepAwakePacer
{
public:
    explicit KeepAwakePacer(int periodMs);
    ~KeepAwakePacer();
    KeepAwakePacer(const KeepAwakePacer&) = delete;
    KeepAwakePacer& operator=(const KeepAwakePacer&) = delete;

    void poke();

private:
    Timer* m_timer;
    int m_periodMs;
};

} // namespace ZqCommonUtils

// Tells the platform the user is active (selector 0: any kind of activity).
void UpdateSystemActivity(int selector);
