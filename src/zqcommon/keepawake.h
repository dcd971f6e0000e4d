#pragma once

namespace ZqCommonUtils {

// Keeps the computer from going to sleep while a long transfer or live play
// runs: callers report user activity now and then. Linux has no call that
// every desktop honours, so the default does nothing; tests install one that
// counts.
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

} // namespace ZqCommonUtils

// Tells the platform the user is active (selector 0: any kind of activity).
void UpdateSystemActivity(int selector);
