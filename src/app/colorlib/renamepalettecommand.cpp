/*
 * Asks for a palette name and applies it through the palette library; undo and redo then switch
 * between the two stored names without asking again.
 */
#include "renamepalettecommand.h"

#include "colorlib/palettelibrary.h"
#include "shell/widgetutils.h"
#include "zqcommon/domtext.h"

RenamePaletteCommand::RenamePaletteCommand(QObject* parent, const QString& uid)
    : Command(parent, true), m_uid(uid)
{
    m_oldName = m_newName = PaletteLibrary::Instance()->getName(uid);
}

bool RenamePaletteCommand::execute()
{
    const QString answer =
        ZqCommonUtils::DomText::writable(WidgetUtils::inputDialog(tr("Palette Name"), tr("Name:"), m_oldName));
    // The comparison sees the text after writable(), so an answer that becomes empty or equal to
    // the old name there also fails.
    if (answer.isEmpty() || answer == m_oldName) {
        setLastError(tr("The palette name did not change"));
        return false;
    }
    m_newName = answer;
    PaletteLibrary::Instance()->rename(m_uid, m_newName);
    setDescription(tr("Rename Palette"));
    addToUndoManager();
    return true;
}

void RenamePaletteCommand::undo()
{
    PaletteLibrary::Instance()->rename(m_uid, m_oldName);
}

void RenamePaletteCommand::redo()
{
    PaletteLibrary::Instance()->rename(m_uid, m_newName);
}
