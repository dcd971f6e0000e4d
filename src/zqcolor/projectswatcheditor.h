#pragma once

#include "zqcolor/zqcolorlibrary.h"

#include <QString>

// Carries out the edits a user makes to "Project Swatches" in a view. That
// list belongs to the project and is written into its file, so an
// application that keeps an undo history installs an editor
// (ZqColorLibrary::setProjectSwatchEditor) that makes each user action one
// step of it; without one, views edit the list as they edit every other.
class ProjectSwatchEditor
{
public:
    virtual ~ProjectSwatchEditor() = default;

    // The edits between these two calls are one user action: a delete of
    // several rows, or a paste or drop of several colours. They nest.
    virtual void beginEdit() = 0;
    virtual void endEdit() = 0;

    virtual void removeSwatch(const QString& uid) = 0;
    // False, with nothing changed, when the list refuses the name.
    virtual bool renameSwatch(const QString& uid, const QString& name) = 0;
    virtual void addSwatch(const ZqColorLibrary::NewSwatch& swatch) = 0;
    // Copies the colour of another list that an edit is about to use into
    // the list (ZqColorLibrary::getExposableUidFromUid) and returns the
    // copy's uid. Inside an action the copy belongs to the step the action
    // records after it, and goes again when the action records none; alone
    // it is a step of its own.
    virtual QString copyForUse(const QString& uid) = 0;

    // Holds one user action open while it lives; a null editor holds nothing.
    class Action
    {
    public:
        explicit Action(ProjectSwatchEditor* editor) : m_editor(editor)
        {
            if (m_editor)
                m_editor->beginEdit();
        }
        ~Action()
        {
            if (m_editor)
                m_editor->endEdit();
        }
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;

    private:
        ProjectSwatchEditor* m_editor;
    };
};
