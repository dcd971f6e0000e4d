#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class AlarmItem;
class AlarmsModel;
class ConfigItem;
class ConfigurationListModel;
class MacroCommand;
class QIODevice;
class QObject;
class QProgressDialog;

// What the player controllers do alike with the trigger and alarm tables:
// choosing what to upload, keeping the player's side of the lists in step,
// copying the player's slots into the project as one undo step, and the
// tables as files on disk ("TRIGGER.OS3", "ALARMEX.OS3").
namespace PlayerTables {

// A warning box over the active window with an OK button.
void warning(const QString& title, const QString& text);

// The project items an upload must write: those whose player slot differs,
// and those the player's list has no slot for (a table it could not read at
// connection leaves none, and writing then must still reach the player).
QList<ConfigItem*> changedItems(const ConfigurationListModel& model, const QList<ConfigItem*>& items);
QList<AlarmItem*> changedItems(const AlarmsModel& model, const QList<AlarmItem*>& items);

// After a slot reached the player: the player's list holds a copy of the
// item (owned by owner) in place of its entry of that number.
void replaceControllerItem(ConfigurationListModel& model, QObject* owner, const ConfigItem& item);
void replaceControllerItem(AlarmsModel& model, QObject* owner, const AlarmItem& item);

// The player's slots that differ from the project's (or fill a slot the
// project lacks) replace them as one undo step; nothing differing adds no
// step. The copies belong to the model: the project outlives controllers.
void copyIntoProject(ConfigurationListModel& model, QObject* owner, const QList<ConfigItem*>& items);
void copyIntoProject(AlarmsModel& model, QObject* owner, const QList<AlarmItem*>& items);

// Runs the macro when it holds anything (the undo stack then keeps it); an
// empty or failed one is dropped.
void runMacro(MacroCommand* macro);

// --- Table files.
// The file of a folder, or, with no folder, the one the user picks (an open
// or a save dialog captioned caption, filter "*.OS3"); empty when cancelled.
// Saving offers fileName, and gives a name typed without an extension the
// extension of fileName, so that the open dialog's filter finds it again.
QString tablePath(const QString& folder, const QString& fileName, const QString& caption, bool forSaving);
// Every slot an unused trigger, then each project item in the slot of its
// number; empty when an item's number lies outside the table.
QByteArray triggerTable(const ConfigurationListModel& model);
// Every slot zero, then each project alarm in the slot of its number; empty
// when a number lies outside the table.
QByteArray alarmTable(const AlarmsModel& model);
// Replaces the file with the bytes only once all of them are written; a
// failure keeps the old file and says so in a "Save Error" box. An empty
// table (one of the builders above refused) is refused the same way.
bool saveTable(const QString& path, const QByteArray& bytes);
// Reads records of size bytes from the device's start, up to count of them
// or the end of the file, handing each to take with its slot number; take
// answering false stops the reading with false. A short record answers
// false after a "Load Error" box with damaged, whose %1 is path, %2 the
// bytes of the short record and %3 the record size.
bool readRecords(QIODevice& file, const QString& path, int size, int count, const QString& damaged,
                 const std::function<bool(int, const QByteArray&)>& take);
// One undo step "Import Triggers": every project slot emptied, then filled
// from the file's record of its number unless that is an unused trigger's
// (Nothing with a Snap transition of no time).
// False, with the project unchanged, when the file cannot be read whole or
// a record holds a value no trigger has (a "Load Error" box naming it).
bool importTriggers(ConfigurationListModel& model, QObject* owner, const QString& path);
// The same for alarms ("Import Alarms"), from 18-byte records, or from the
// older 12-byte ones when oldRecords. An alarm switched off fills its slot
// only when it keeps a schedule of its own (AlarmItem::keepsValuesWhenOff);
// an alarm that is on holding a value no alarm has refuses the file.
// A file that cannot be opened is named as shownName in the box.
bool importAlarms(AlarmsModel& model, QObject* owner, const QString& path, bool oldRecords,
                  const QString& shownName);

// The progress of long work with the player, from 0 to maximum:
// application modal over the active window (the main window when none is
// active), its cancel button "Abort", shown at once. The window system
// closing it (alt+F4, as it has the keys) closes the program's window it
// stands over, as closing that window does: the work stops there, after
// any question about saving.
std::unique_ptr<QProgressDialog> progressDialog(const QString& label, int maximum);

} // namespace PlayerTables
