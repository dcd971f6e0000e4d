#pragma once

#include "zqcommon/randomsource.h"

#include <QList>

#include <memory>

// A random source that hands out the values it was given, in order, and counts
// the draws. Once the script runs out it gives the fallback value. The shared
// state stays with the test after the source itself moves into an effect.
class ScriptedRandom : public ZqCommonUtils::RandomSource
{
public:
    struct State
    {
        QList<int> script;
        int fallback = 0;
        int draws = 0;
        // Draws past the end of the script.
        int overruns = 0;
    };

    explicit ScriptedRandom(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    int next() override
    {
        State& s = *m_state;
        const int index = s.draws++;
        if (index < s.script.size())
            return s.script.at(index);
        ++s.overruns;
        return s.fallback;
    }

    // A source for an effect and the state the test keeps to script and count it.
    static std::pair<std::unique_ptr<ZqCommonUtils::RandomSource>, std::shared_ptr<State>>
    make(const QList<int>& script = {}, int fallback = 0)
    {
        auto state = std::make_shared<State>();
        state->script = script;
        state->fallback = fallback;
        return {std::make_unique<ScriptedRandom>(state), state};
    }

private:
    std::shared_ptr<State> m_state;
};
