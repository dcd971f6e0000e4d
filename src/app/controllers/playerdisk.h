#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Controller;
class Show;

// What the player controllers do alike when shows go to a folder for the
// player's memory card.
namespace PlayerDisk {

// Copies a file whole through a save file: an existing destination is
// replaced only once the copy is complete, so a failure keeps it as it was.
bool copyWhole(const QString& source, const QString& destination);

// The card folder: the folder the user picks, or its subfolder imageFolder
// unless the pick already bears that name (in any case); a missing one is
// made on request. Empty when the user declines or it cannot be made.
QString chooseImageFolder(const QString& imageFolder);

// Copies each show's rendered file into the folder under the controller's
// file name for the show. An existing file is replaced only when the user
// agrees (declining skips that show) and only by a complete copy. A failed
// copy is reported, sets error and stops; the answer lists the files written.
QStringList writeShows(Controller& controller, const QList<Show*>& shows, const QString& folder, bool& error);

} // namespace PlayerDisk
