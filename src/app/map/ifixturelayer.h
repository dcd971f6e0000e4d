#pragma once

#include "ilayer.h"

// The fixture layer as its input state machine sees it.
class IFixtureLayer : public ILayer
{
public:
    ~IFixtureLayer() override = default;
};
