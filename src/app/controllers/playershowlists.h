#pragma once

#include <QList>

class ControllerFileListModel;
class QStandardItemModel;
class QString;
class Show;

// The two lists a stand-alone player's controller shows side by side: the
// project's shows under their player file names and the player's files.
namespace PlayerShowLists {

// The show's uid on a project row.
constexpr int ShowUidRole = 0x0100 + 1; // Qt::UserRole + 1

// One row per show, its player file name with its uid, sorted.
void fillProjectShows(QStandardItemModel& project, const QList<Show*>& shows, QString (*fileName)(const QString&));
// Row k of one list faces row k of the other: both sides are sorted, and a
// name stands beside its equal (exactly) or beside an empty row.
void align(QStandardItemModel& project, ControllerFileListModel& player);

} // namespace PlayerShowLists
