#pragma once

#include "makeallshowsdirtycommand.h"

#include "groups/background.h"

#include <QPointer>

#include <utility>

// The shape the background edits share: a pair of values (both offsets, or
// both sizes) kept before the edit and restored by undo, so the value the
// edit did not mean to change comes back as well. Each stamps every show.
template <typename T>
class BackgroundValuesCommand : public MakeAllShowsDirtyCommand
{
public:
    using Values = std::pair<T, T>;

    BackgroundValuesCommand(QObject* parent, Background* background, const Values& values, const QString& text)
        : MakeAllShowsDirtyCommand(parent), m_background(background), m_new(values), m_text(text)
    {
    }

    bool execute() override
    {
        Q_ASSERT(m_background);
        m_old = read(*m_background);
        m_new = applyFirst(*m_background, m_new);
        setDescription(m_text);
        addToUndoManager();
        return MakeAllShowsDirtyCommand::execute();
    }

    void undo() override
    {
        if (m_background)
            apply(*m_background, m_old);
        MakeAllShowsDirtyCommand::undo();
    }

    void redo() override
    {
        if (m_background)
            apply(*m_background, m_new);
        MakeAllShowsDirtyCommand::redo();
    }

protected:
    virtual Values read(const Background& background) const = 0;
    virtual void apply(Background& background, const Values& values) = 0;
    // The first execution; what it returns is what redo applies again.
    virtual Values applyFirst(Background& background, const Values& values)
    {
        apply(background, values);
        return values;
    }

private:
    QPointer<Background> m_background;
    Values m_new;
    Values m_old{};
    QString m_text;
};
