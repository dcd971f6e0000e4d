#pragma once

#include "zqcommon/keepawake.h"

// Counts the keep-awake calls; installed for its lifetime.
class CountingKeepAwake : public ZqCommonUtils::KeepAwake
{
public:
    CountingKeepAwake() { setInstance(this); }
    ~CountingKeepAwake() override { setInstance(nullptr); }
    void updateSystemActivity(int) override { ++calls; }
    int calls = 0;
};
