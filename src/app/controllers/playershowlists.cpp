/*
 * Builds the project's list of shows and lines it up with the player's list of files.
 * fillProjectShows sorts its rows, and align depends on that: it merges the two lists in one pass
 * without sorting either, so unsorted input would leave equal names on different rows. align
 * rewrites both models, padding them to the same length.
 */
#include "playershowlists.h"

#include "config/controllerfilelistmodel.h"
#include "shows/show.h"

#include <QStandardItemModel>
#include <QStringList>

namespace PlayerShowLists {

static_assert(ShowUidRole == Qt::UserRole + 1, "the project rows keep the uid one role above the user role");

void fillProjectShows(QStandardItemModel& project, const QList<Show*>& shows, QString (*fileName)(const QString&))
{
    project.clear();
    for (Show* show : shows) {
        if (!show)
            continue;
        auto* item = new QStandardItem(fileName(show->name()));
        item->setData(show->uid(), ShowUidRole);
        project.appendRow(item);
    }
    project.sort(0, Qt::AscendingOrder);
}

void align(QStandardItemModel& projectModel, ControllerFileListModel& playerModel)
{
    struct Entry
    {
        QString text;
        QVariant uid;
    };
    // Empty rows are left out, so the gaps of an earlier align do not pile up when it runs again.
    QList<Entry> project;
    for (int row = 0; row < projectModel.rowCount(); ++row) {
        const QStandardItem* item = projectModel.item(row);
        if (item && !item->text().isEmpty())
            project.append({item->text(), item->data(ShowUidRole)});
    }
    QStringList player;
    for (const QString& name : playerModel.stringList()) {
        if (!name.isEmpty())
            player.append(name);
    }

    // Both sides are sorted: walk them together.
    QList<Entry> left;
    QStringList right;
    int p = 0;
    int c = 0;
    // Each turn makes one row and takes from at least one side, so the walk ends. A, C against B,
    // C gives A beside a gap, a gap beside B, then C beside C. Of two equal project names facing
    // one file, the second gets a gap.
    while (p < project.size() || c < player.size()) {
        const bool takeProject = c >= player.size() || (p < project.size() && project.at(p).text <= player.at(c));
        const bool takePlayer = p >= project.size() || (c < player.size() && player.at(c) <= project.at(p).text);
        left.append(takeProject ? project.at(p++) : Entry());
        right.append(takePlayer ? player.at(c++) : QString());
    }

    // This deletes the old items, so their texts and uids had to be copied out beforehand.
    projectModel.clear();
    for (const Entry& entry : std::as_const(left)) {
        auto* item = new QStandardItem(entry.text);
        if (entry.uid.isValid())
            item->setData(entry.uid, ShowUidRole);
        projectModel.appendRow(item);
    }
    playerModel.setStringList(right);
}

} // namespace PlayerShowLists
