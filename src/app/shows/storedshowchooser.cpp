/*
 * Fills the combo box once, in its constructor, first with the file names stored on the active
 * controller, then with the file names of project shows not among them. Each item's user data is a
 * flag that the delegate reads back while painting, so this code sets no colours itself.
 */
#include "storedshowchooser.h"

#include "showmodel.h"
#include "show.h"
#include "storedshowchooserdeligate.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"

#include <QDebug>
#include <QIcon>

StoredShowChooser::StoredShowChooser(QWidget* parent)
    : QComboBox(parent),
      m_delegate(new StoredShowChooserDeligate(this, this))
{
    setItemDelegate(m_delegate);

    // The project's own controller is swapped with every project, so there
    // may be no active one for a moment: then there is nothing to offer.
    Controller* controller = ControllerModel::Instance()->activeController();
    if (!controller) {
        qDebug() << "StoredShowChooser: no active controller";
        return;
    }
    const bool connected = controller->isConnected();
    QStringList stored = controller->getShowFilenames();
    stored.removeDuplicates();
    for (const QString& name : std::as_const(stored))
        addItem(QIcon(), name, false);
    for (Show* show : ShowModel::Instance()->listShows()) {
        const QString file = controller->showName2FileName(show->showName());
        // While the controller is disconnected the flag is false, so these entries are painted
        // like the stored ones.
        if (!stored.contains(file, Qt::CaseSensitive))
            addItem(QIcon(), file, connected);
    }
    setCurrentIndex(count() > 0 ? 0 : -1);
}

void StoredShowChooser::setCurrentShow(const QString& name)
{
    const int index = findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        setCurrentIndex(index);
}
