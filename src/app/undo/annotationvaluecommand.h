#pragma once

#include "makeallshowsdirtycommand.h"

#include "groups/annotation.h"

#include <QPointer>

// The shape every single-value annotation edit shares: execute() keeps the
// old value, applies the new one, takes its undo text and pushes itself;
// undo() and redo() apply the old or the new value. Each stamps every show.
template <typename T>
class AnnotationValueCommand : public MakeAllShowsDirtyCommand
{
public:
    AnnotationValueCommand(QObject* parent, Annotation* annotation, const T& value, const QString& text)
        : MakeAllShowsDirtyCommand(parent), m_annotation(annotation), m_new(value), m_text(text)
    {
    }

    bool execute() override
    {
        Q_ASSERT(m_annotation);
        if (!accepts(m_new))
            return false;
        m_old = read(*m_annotation);
        apply(*m_annotation, m_new);
        setDescription(m_text);
        addToUndoManager();
        return MakeAllShowsDirtyCommand::execute();
    }

    void undo() override
    {
        if (m_annotation)
            apply(*m_annotation, m_old);
        MakeAllShowsDirtyCommand::undo();
    }

    void redo() override
    {
        if (m_annotation)
            apply(*m_annotation, m_new);
        MakeAllShowsDirtyCommand::redo();
    }

    T value() const { return m_new; }

protected:
    virtual T read(const Annotation& annotation) const = 0;
    virtual void apply(Annotation& annotation, const T& value) = 0;
    // A value the command refuses fails execute() and changes nothing.
    virtual bool accepts(const T&) const { return true; }

private:
    QPointer<Annotation> m_annotation;
    T m_new;
    T m_old{};
    QString m_text;
};
