#pragma once

#include "effects/effect.h"

#include <limits>

// An effect's progress at one frame, worked out once for all the nodes that
// ask during that frame; another frame or other timing works it out again.
// Only for effects whose progress depends on nothing else.
class FrameProgress
{
public:
    double of(Effect& effect, qint64 frame)
    {
        const qint64 start = effect.startFrame();
        const qint64 end = effect.endFrame();
        const int repeat = effect.effectRepeat();
        if (frame != m_frame || start != m_start || end != m_end || repeat != m_repeat) {
            m_value = effect.progress(frame);
            m_frame = frame;
            m_start = start;
            m_end = end;
            m_repeat = repeat;
        }
        return m_value;
    }

private:
    qint64 m_frame = std::numeric_limits<qint64>::min();
    qint64 m_start = 0;
    qint64 m_end = 0;
    int m_repeat = 0;
    double m_value = 0.0;
};
