#include "projectswatchcommands.h"

#include "addcolortofavoritescommand.h"
#include "deletecolorfromfavoritescommand.h"
#include "renamecolorinfavoritescommand.h"

#include "undo/macrocommand.h"
#include "undo/undomanager.h"

#include <memory>
#include <utility>

ProjectSwatchCommands::~ProjectSwatchCommands()
{
    qDeleteAll(m_ran);
}

void ProjectSwatchCommands::install()
{
    ZqColorLibrary::Instance()->setProjectSwatchEditor(std::make_unique<ProjectSwatchCommands>());
}

void ProjectSwatchCommands::beginEdit()
{
    ++m_depth;
    // The action is one of the undo history too: copies made for the
    // colours it takes wait there for its step.
    UndoManager::Instance()->beginEdit();
}

void ProjectSwatchCommands::endEdit()
{
    if (m_depth == 0)
        return;
    if (--m_depth == 0)
        recordRan();
    // After the action's own step: what was made for the action joins it.
    UndoManager::Instance()->endEdit();
}

void ProjectSwatchCommands::recordRan()
{
    const QList<Command*> ran = std::exchange(m_ran, {});
    if (ran.isEmpty())
        return;
    if (ran.size() == 1) {
        ran.first()->setAddToUndoManager(true);
        ran.first()->addToUndoManager();
        return;
    }
    // Already run: the step only records them.
    auto* step = new MacroCommand(nullptr, true);
    for (Command* command : ran)
        step->addCommand(command);
    step->setDescription(qobject_cast<DeleteColorFromFavoritesCommand*>(ran.first())
                             ? tr("Delete Colors from Favorites")
                             : tr("Add Colors to Favorites"));
    step->addToUndoManager();
}

void ProjectSwatchCommands::removeSwatch(const QString& uid)
{
    run(new DeleteColorFromFavoritesCommand(nullptr, uid));
}

bool ProjectSwatchCommands::renameSwatch(const QString& uid, const QString& name)
{
    return run(new RenameColorInFavoritesCommand(nullptr, uid, name));
}

void ProjectSwatchCommands::addSwatch(const ZqColorLibrary::NewSwatch& swatch)
{
    run(new AddColorToFavoritesCommand(nullptr, swatch));
}

QString ProjectSwatchCommands::copyForUse(const QString& uid)
{
    ZqColorLibrary::NewSwatch source;
    source.sourceUid = uid;
    auto* copy = new AddColorToFavoritesCommand(nullptr, source);
    copy->setAddToUndoManager(false);
    if (!copy->execute()) {
        delete copy;
        return QString();
    }
    const QString made = copy->colorUid();
    // Inside an action the copy goes with the step the action records;
    // alone it is a step of its own.
    if (!UndoManager::Instance()->keepForStep(copy)) {
        copy->setAddToUndoManager(true);
        copy->addToUndoManager();
    }
    return made;
}

bool ProjectSwatchCommands::run(Command* command)
{
    const bool alone = m_depth == 0;
    command->setAddToUndoManager(alone);
    if (!command->execute()) {
        delete command;
        return false;
    }
    if (!alone)
        m_ran.append(command);
    return true;
}
