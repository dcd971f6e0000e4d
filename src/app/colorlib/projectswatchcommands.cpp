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
    qDeleteAll(m_copies);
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
    settleCopies();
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
    const bool alone = m_depth == 0;
    copy->setAddToUndoManager(alone);
    if (!copy->execute()) {
        delete copy;
        return QString();
    }
    const QString made = copy->colorUid();
    if (!alone) {
        m_copies.append(copy);
        m_pushesAtLastCopy = UndoManager::Instance()->pushCount();
    }
    return made;
}

void ProjectSwatchCommands::settleCopies()
{
    const QList<Command*> copies = std::exchange(m_copies, {});
    if (copies.isEmpty())
        return;
    // The edit that took the colours records its step after the copies.
    UndoManager* undo = UndoManager::Instance();
    if (undo->pushCount() > m_pushesAtLastCopy && undo->joinToLastStep(copies))
        return;
    // Nothing took them (a refused value): the project gets no copy either.
    for (auto it = copies.crbegin(); it != copies.crend(); ++it) {
        (*it)->undo();
        delete *it;
    }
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
