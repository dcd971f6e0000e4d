#pragma once

#include "makeallshowsdirtycommand.h"

#include <type_traits>
#include <utility>

class Fixture;

// The shape every single-value fixture edit shares: execute() reads the old
// value, applies the new one through the fixture's setter, takes its undo
// text and pushes itself; undo() and redo() apply the old or the new value.
// Built on MakeAllShowsDirtyCommand it also stamps every show; built on plain
// Command it touches no show.
template <typename T, typename Base>
class FixtureValueCommand : public Base
{
public:
    template <typename... BaseArgs>
    FixtureValueCommand(Fixture* fixture, const T& value, const QString& text, BaseArgs&&... baseArgs)
        : Base(std::forward<BaseArgs>(baseArgs)...), m_fixture(fixture), m_new(value), m_text(text)
    {
    }

    bool execute() override
    {
        m_old = read();
        keep();
        apply(m_new);
        this->setDescription(m_text);
        this->addToUndoManager();
        if constexpr (kStampsShows)
            return Base::execute();
        return true;
    }

    void undo() override
    {
        giveBack(m_old);
        if constexpr (kStampsShows)
            Base::undo();
    }

    void redo() override
    {
        apply(m_new);
        if constexpr (kStampsShows)
            Base::redo();
    }

protected:
    virtual T read() const = 0;
    virtual void apply(const T& value) = 0;
    // What undo needs beyond the old value, taken before the new one is applied.
    virtual void keep() {}
    // Undo's way back: the old value through the setter.
    virtual void giveBack(const T& old) { apply(old); }
    Fixture* fixture() const { return m_fixture; }

private:
    static constexpr bool kStampsShows = std::is_base_of_v<MakeAllShowsDirtyCommand, Base>;

    Fixture* m_fixture;
    T m_new;
    T m_old{};
    QString m_text;
};
