#pragma once

#include "zqcolor/projectswatcheditor.h"

#include <QCoreApplication>
#include <QList>

class Command;

// Makes the edits a user makes to the project's swatches in a colour list
// undo steps that count, as every other edit of what Save writes: one step
// for each action, however many colours it touches. A colour of another
// list copied into them because an edit takes it is part of that edit's
// step, so undoing the edit takes the copy too.
class ProjectSwatchCommands : public ProjectSwatchEditor
{
    Q_DECLARE_TR_FUNCTIONS(ProjectSwatchCommands)
public:
    ~ProjectSwatchCommands() override;

    // Installs one on the colour library; the program does it at start-up.
    static void install();

    void beginEdit() override;
    void endEdit() override;
    void removeSwatch(const QString& uid) override;
    bool renameSwatch(const QString& uid, const QString& name) override;
    void addSwatch(const ZqColorLibrary::NewSwatch& swatch) override;
    QString copyForUse(const QString& uid) override;

private:
    // Executes the command: pushed at once outside an action, else kept for
    // the action's step. A refused one is dropped.
    bool run(Command* command);
    // The commands the action ran, recorded as its one step.
    void recordRan();

    int m_depth = 0;
    QList<Command*> m_ran;
};
