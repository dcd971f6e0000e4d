#pragma once

class Effect;
class QMouseEvent;

// What the timeline's state machine asks the canvas about the pointer.
class ITimelineWidget
{
public:
    virtual ~ITimelineWidget() = default;

    // The effect under the pointer, or none; the pointer's frame and row are
    // written back either way.
    virtual Effect* overEffect(QMouseEvent* event, long long& frame, int& row) = 0;
    // Each answers the effect when the frame and row lie on that handle of it,
    // else none (none for no effect).
    virtual Effect* overLeftResize(Effect* effect, long long frame, int row) = 0;
    virtual Effect* overRightResize(Effect* effect, long long frame, int row) = 0;
    virtual Effect* overFadeIn(Effect* effect, long long frame, int row) = 0;
    virtual Effect* overFadeOut(Effect* effect, long long frame, int row) = 0;
};
