#include "projectswatchcommands.h"

#include "addcolortofavoritescommand.h"
#include "deletecolorfromfavoritescommand.h"
#include "renamecolorinfavoritescommand.h"

#include "undo/macrocommand.h"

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
}

void ProjectSwatchCommands::endEdit()
{
    if (m_depth == 0 || --m_depth > 0)
        return;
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
