#include "playertables.h"

#include "alarmitem.h"
#include "alarmsmodel.h"
#include "configitem.h"
#include "configitemfactory.h"
#include "configurationlistmodel.h"
#include "enginealarm.h"
#include "enginestate.h"
#include "undo/addalarmitemcommand.h"
#include "undo/addconfigitemcommand.h"
#include "undo/deletealarmitemcommand.h"
#include "undo/deleteconfigitemcommand.h"
#include "shell/widgetutils.h"
#include "undo/macrocommand.h"
#include "zqcommon/prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QSaveFile>

#include <memory>

namespace {
// Long work's progress; see PlayerTables::progressDialog.
class WorkProgress : public QProgressDialog
{
public:
    using QProgressDialog::QProgressDialog;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget* program = parentWidget();
        while (program && program->window()->parentWidget())
            program = program->window()->parentWidget();
        if (!event->spontaneous() || !program) {
            QProgressDialog::closeEvent(event);
            return;
        }
        // The user closes the program, not just the progress: its window's
        // close stops the work, outside this event.
        event->ignore();
        QPointer<QWidget> window = program->window();
        QMetaObject::invokeMethod(
            window,
            [window] {
                if (window)
                    window->close();
            },
            Qt::QueuedConnection);
    }
};

// The window long work stands over: the active one, else the program's main
// window. A progress standing alone would be a window of its own, and would
// keep the program open once its main window had closed.
QWidget* workParent()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window) && window->isVisible())
            return window;
    }
    return nullptr;
}

template <typename Item, typename Model, typename Lookup>
QList<Item*> changed(const Model& model, const QList<Item*>& items, Lookup onPlayer)
{
    QList<Item*> out;
    for (Item* item : items) {
        if (!item)
            continue;
        const Item* playerSlot = onPlayer(model, *item);
        if (!playerSlot || *playerSlot != *item)
            out.append(item);
    }
    return out;
}

const ConfigItem* playerTrigger(const ConfigurationListModel& model, const ConfigItem& item)
{
    return model.controllerItemFromTrigger(item.trigNum());
}

const AlarmItem* playerAlarm(const AlarmsModel& model, const AlarmItem& item)
{
    return model.controllerItemFromNum(item.num());
}

// A replaced player entry goes once the views have let it go.
void dropOwned(QObject* item, QObject* owner)
{
    if (item && item->parent() == owner)
        item->deleteLater();
}

// Only the record of an unused slot leaves a slot empty on import: a trigger
// that plays Nothing with a transition keeps it.
bool writesAsUnusedSlot(const ConfigItem& item)
{
    if (!item.actionIsNoShow())
        return false;
    engine_state record;
    item.fillEngineState(record);
    return record == engine_state::noShowRecord();
}

bool isEmptySlot(const ConfigItem& item)
{
    return item.actionIsNoShow();
}

bool isEmptySlot(const AlarmItem& item)
{
    return item.isOff();
}

// The player's items that differ from the project's slot of their number,
// or fill a slot the project lacks, replace it as one undo step.
template <typename Model, typename Item, typename Lookup>
void copyInto(Model& model, QObject* owner, const QList<Item*>& items, const QString& description,
              Lookup inProjectOf)
{
    auto* macro = new MacroCommand(owner, true);
    for (Item* item : items) {
        if (!item)
            continue;
        Item* inProject = inProjectOf(*item);
        if ((!inProject && !isEmptySlot(*item)) || (inProject && *inProject != *item)) {
            auto* copy = new Item(&model);
            *copy = *item;
            macro->addCommand(model.createAddItemCommand(owner, copy));
        }
    }
    macro->setDescription(description);
    PlayerTables::runMacro(macro);
}
} // namespace

namespace PlayerTables {

// Inside the namespace, so that it hides (rather than clashes with) another
// file's helper of the same name when the files are compiled together.
namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("PlayerTables", text);
}
} // namespace

void warning(const QString& title, const QString& text)
{
    PromptRequest box;
    box.icon = QMessageBox::Warning;
    box.title = title;
    box.text = text;
    box.buttons = QMessageBox::Ok;
    box.parent = QApplication::activeWindow();
    Prompts::instance()->messageBox(box);
}

QList<ConfigItem*> changedItems(const ConfigurationListModel& model, const QList<ConfigItem*>& items)
{
    return changed<ConfigItem>(model, items, playerTrigger);
}

QList<AlarmItem*> changedItems(const AlarmsModel& model, const QList<AlarmItem*>& items)
{
    return changed<AlarmItem>(model, items, playerAlarm);
}

void replaceControllerItem(ConfigurationListModel& model, QObject* owner, const ConfigItem& item)
{
    if (ConfigItem* old = model.controllerItemFromTrigger(item.trigNum())) {
        model.removeControllerItem(old);
        dropOwned(old, owner);
    }
    auto* copy = new ConfigItem(owner);
    *copy = item;
    model.addControllerItem(copy);
}

void replaceControllerItem(AlarmsModel& model, QObject* owner, const AlarmItem& item)
{
    if (AlarmItem* old = model.controllerItemFromNum(item.num())) {
        model.removeControllerItem(old);
        dropOwned(old, owner);
    }
    auto* copy = new AlarmItem(owner);
    *copy = item;
    model.addControllerItem(copy);
}

void copyIntoProject(ConfigurationListModel& model, QObject* owner, const QList<ConfigItem*>& items)
{
    copyInto(model, owner, items, tr("Copy triggers from Controller to Project"),
             [&model](const ConfigItem& item) { return model.itemFromTrigger(item.trigNum()); });
}

void copyIntoProject(AlarmsModel& model, QObject* owner, const QList<AlarmItem*>& items)
{
    copyInto(model, owner, items, tr("Copy alarms from Controller to Project"),
             [&model](const AlarmItem& item) { return model.itemFromNum(item.num()); });
}

void runMacro(MacroCommand* macro)
{
    QObject* before = macro->parent();
    if (macro->commandCount() > 0 && macro->execute() && macro->parent() != before)
        return; // the undo stack has it now
    delete macro;
}

QString tablePath(const QString& folder, const QString& fileName, const QString& caption, bool forSaving)
{
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + fileName;
    QWidget* parent = QApplication::activeWindow();
    const QString start = QStringLiteral(".");
    const QString filter = QStringLiteral("*.OS3");
    if (!forSaving)
        return Prompts::instance()->getOpenFileName(parent, caption, start, filter);
    const QString suggested = QDir(start).filePath(fileName);
    for (;;) {
        const QString typed = Prompts::instance()->getSaveFileName(parent, caption, suggested, filter);
        if (typed.isEmpty() || !QFileInfo(typed).suffix().isEmpty())
            return typed;
        const QString path = typed + QLatin1Char('.') + QFileInfo(fileName).suffix();
        // The dialog asked about the name as typed, not about this one.
        QFileInfo target(path);
        if (!target.exists() || WidgetUtils::replaceFileQuestion(parent, target))
            return path;
    }
}

QByteArray triggerTable(const ConfigurationListModel& model)
{
    QByteArray table = TriggerTable::emptyTable();
    for (ConfigItem* item : model.itemList()) {
        engine_state record;
        item->fillEngineState(record);
        if (!TriggerTable::setRecord(table, item->trigNum(), record))
            return QByteArray();
    }
    return table;
}

QByteArray alarmTable(const AlarmsModel& model)
{
    QByteArray table(AlarmsModel::SlotCount * engine_alarmEx::Size, '\0');
    for (AlarmItem* item : model.itemList()) {
        if (item->num() < 0 || item->num() >= AlarmsModel::SlotCount)
            return QByteArray();
        engine_alarmEx record;
        item->fillEngineAlarm(record);
        table.replace(item->num() * engine_alarmEx::Size, engine_alarmEx::Size, record.toByteArray());
    }
    return table;
}

bool saveTable(const QString& path, const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        warning(tr("Save Error"), tr("Cannot open file %1:\n%2.").arg(path, tr("a slot lies outside the table")));
        return false;
    }
    QSaveFile file(path);
    // Unbuffered: a buffered write that the disk takes only in part is
    // reported as whole, and the commit then passes a cut table as saved.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        warning(tr("Save Error"), tr("Cannot open file %1:\n%2.").arg(path, file.errorString()));
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        warning(tr("Save Error"), tr("Cannot write file %1:\n%2.").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool readRecords(QIODevice& file, const QString& path, int size, int count, const QString& damaged,
                 const std::function<bool(int, const QByteArray&)>& take)
{
    if (!file.reset())
        return false;
    for (int number = 0; number < count && !file.atEnd(); ++number) {
        const QByteArray bytes = file.read(size);
        if (bytes.size() < size) {
            // In one pass, so a path holding "%2" stays as it is.
            warning(tr("Load Error"), damaged.arg(path, QString::number(bytes.size()), QString::number(size)));
            return false;
        }
        if (!take(number, bytes))
            return false;
    }
    return true;
}

// Every project slot emptied, then the file's records through makeItem (null
// for a record that leaves its slot empty), as one undo step. A record in
// which unknownValue finds a value no slot has (another kind of file, or
// damage) would fill slots with nonsense: the whole file is refused in a
// "Load Error" box, refused with %1 the path, %2 the one-based slot and %3
// the value.
template <typename Model, typename Item>
bool importTable(Model& model, QObject* owner, const QString& path, const QString& shownName, int recordSize,
                 int count, const QString& description, const QString& damaged, const QString& refused,
                 const std::function<QString(const QByteArray&)>& unknownValue,
                 const std::function<Item*(int, const QByteArray&)>& makeItem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warning(tr("Load Error"), tr("Cannot read file %1:\n%2.").arg(shownName, file.errorString()));
        return false;
    }
    auto macro = std::make_unique<MacroCommand>(owner, true);
    for (Item* item : model.itemList()) {
        if (Command* emptying = model.createDeleteItemCommand(owner, item->uid()))
            macro->addCommand(emptying);
    }
    QList<Item*> read;
    const bool whole = readRecords(file, path, recordSize, count, damaged, [&](int number, const QByteArray& bytes) {
        const QString value = unknownValue(bytes);
        if (!value.isEmpty()) {
            // In one pass, so a path holding "%2" stays as it is.
            warning(tr("Load Error"), refused.arg(path, QString::number(number + 1), value));
            return false;
        }
        if (Item* item = makeItem(number, bytes)) {
            read.append(item);
            macro->addCommand(model.createAddItemCommand(owner, item));
        }
        return true;
    });
    if (!whole) {
        macro.reset();
        qDeleteAll(read);
        return false;
    }
    macro->setDescription(description);
    runMacro(macro.release());
    return true;
}

bool importTriggers(ConfigurationListModel& model, QObject* owner, const QString& path)
{
    const std::function<ConfigItem*(int, const QByteArray&)> make = [&model](int number, const QByteArray& bytes) {
        const engine_state record = engine_state::fromBytes(bytes);
        auto item = std::make_unique<ConfigItem>(&model, &record);
        item->setTrigNum(number);
        return writesAsUnusedSlot(*item) ? nullptr : item.release();
    };
    return importTable(model, owner, path, path, engine_state::Size, TriggerTable::RecordCount, tr("Import Triggers"),
                       tr("%1 is not a whole trigger table: its last record is cut short, %2 of %3 bytes.\n\n"
                          "Nothing was imported; the project's triggers are unchanged."),
                       tr("%1 is not a trigger table: trigger %2 holds %3, which no trigger has.\n\n"
                          "Nothing was imported; the project's triggers are unchanged."),
                       [](const QByteArray& bytes) {
                           return ConfigItemFactory::unknownValue(engine_state::fromBytes(bytes));
                       },
                       make);
}

bool importAlarms(AlarmsModel& model, QObject* owner, const QString& path, bool oldRecords, const QString& shownName)
{
    const std::function<AlarmItem*(int, const QByteArray&)> make = [&](int number, const QByteArray& bytes) {
        auto item = oldRecords ? std::make_unique<AlarmItem>(&model, engine_alarm::fromBytes(bytes))
                               : std::make_unique<AlarmItem>(&model, engine_alarmEx::fromBytes(bytes));
        item->setNum(number);
        if (!item->isOff())
            return item.release();
        // Switched off, it keeps the schedule the record holds, judged as
        // read: the item has read choices no alarm has as 0 already.
        engine_alarmEx held;
        item->fillEngineAlarm(held);
        const engine_alarmEx read = oldRecords ? engine_alarmEx::fromOld(engine_alarm::fromBytes(bytes), held)
                                               : engine_alarmEx::fromBytes(bytes);
        return AlarmItem::keepsValuesWhenOff(read) ? item.release() : nullptr;
    };
    return importTable(model, owner, path, shownName, oldRecords ? engine_alarm::Size : engine_alarmEx::Size,
                       AlarmsModel::SlotCount, tr("Import Alarms"),
                       tr("%1 is not a whole alarm table: its last record is cut short, %2 of %3 bytes.\n\n"
                          "Nothing was imported; the project's alarms are unchanged."),
                       tr("%1 is not an alarm table: alarm %2 holds %3, which no alarm has.\n\n"
                          "Nothing was imported; the project's alarms are unchanged."),
                       [oldRecords](const QByteArray& bytes) {
                           return AlarmItem::unknownValue(oldRecords
                                                              ? engine_alarmEx::fromOld(engine_alarm::fromBytes(bytes))
                                                              : engine_alarmEx::fromBytes(bytes));
                       },
                       make);
}

std::unique_ptr<QProgressDialog> progressDialog(const QString& label, int maximum)
{
    auto dialog = std::make_unique<WorkProgress>(label, QStringLiteral("Abort"), 0, maximum, workParent());
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setValue(0);
    dialog->show();
    return dialog;
}

} // namespace PlayerTables
