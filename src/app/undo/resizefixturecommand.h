#pragma once

#include "fixturevaluecommand.h"
#include "project/fixture.h"

// A fixture's width or height set. The setter scales every node's place and
// size, and scaling back only comes near the old values: undo gives back the
// very ones kept before the change.
class ResizeFixtureCommand : public FixtureValueCommand<double, MakeAllShowsDirtyCommand>
{
public:
    using FixtureValueCommand::FixtureValueCommand;

protected:
    void keep() override { m_before = fixture()->sizeState(); }
    void giveBack(const double&) override { fixture()->restoreSizeState(m_before); }

private:
    Fixture::SizeState m_before;
};
