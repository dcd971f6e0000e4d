/*
 * Checks how Os3Controller writes the project's triggers and alarms to table files and reads them
 * back. The tests fill the shared slot models with the put functions, or write table bytes
 * straight into a temporary folder, then export or import and compare records, item texts, uids
 * and the undo count. verifyImportsBack() serves tables that must be taken, verifyRefused() those
 * that must be turned down whole. The models and the UndoManager outlive a single test, so init()
 * empties them, while the controller, folder and prompts are made anew.
 */
#include "support/fenrowrig.h"
#include "support/filesizelimit.h"
#include "support/fileslots.h"
#include "support/scriptedprompts.h"
#include "support/slotmodels.h"
#include "support/testmain.h"

#include "controllers/alarmitem.h"
#include "controllers/alarmsmodel.h"
#include "controllers/configactionfactory.h"
#include "controllers/configactionutils.h"
#include "controllers/configitemfactory.h"
#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/enginealarm.h"
#include "controllers/fixedconfigaction.h"
#include "controllers/rainbowconfigaction.h"
#include "controllers/storedshowconfigaction.h"
#include "player3/os3controller.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QColor>
#include <QDomDocument>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <iterator>

namespace {
const QString Triggers = QStringLiteral("TRIGGER.OS3");
// Table of 18-byte alarm records. When a folder holds both alarm files, this is the one an import
// reads.
const QString Alarms = QStringLiteral("ALARMEX.OS3");
// Older table of 12-byte records, read when there is no ALARMEX.OS3.
const QString OldAlarms = QStringLiteral("ALARM.OS3");

// The record comes from a real action and not from bytes written by hand, so the expected value
// follows the program's own encoding. The time serves as a mark that tells one slot's record from
// another's.
engine_state rainbowRecord(unsigned long time)
{
    RainbowConfigAction action(nullptr);
    action.setTime(time);
    engine_state record;
    action.fillEngineState(record);
    return record;
}

void putRainbow(int n, unsigned long time)
{
    // n counts from 0, so 255 is the last slot. The item is not deleted here: it is handed on to
    // putItem().
    auto* item = new ConfigItem(triggers(), n, AbstractConfigAction::Rainbow);
    // The cast holds because the item was constructed with the Rainbow kind on the line above;
    // change both together.
    static_cast<RainbowConfigAction*>(item->action())->setTime(time);
    putItem(item);
}

// Alarms made for different n can be told apart by showNum even where the hour repeats: n = 0 and
// n = 24 both get hour 0, but showNum 1 and 25.
engine_alarmEx fileAlarm(int n)
{
    engine_alarmEx record;
    record.days = 3;
    record.timeHr = quint8(n % 24);
    record.startYear = 25;
    record.endYear = 27;
    // Months and days are stored counting from 0, so 5 and 14 mean 15 June.
    record.endMonth = 5;
    record.endDay = 14;
    record.showNum = quint16(n + 1);
    return record;
}

QByteArray records(int count, const std::function<QByteArray(int)>& record)
{
    // The callback runs for 0 up to count - 1 in that order. A count of 0 gives no bytes, which
    // the tests use for an empty table file.
    QByteArray bytes;
    for (int n = 0; n < count; ++n)
        bytes += record(n);
    return bytes;
}

// The bytes with patches written over them: "offset:hex offset:hex".
QByteArray patched(QByteArray bytes, const QString& patches)
{
    // Offsets are decimal and values hexadecimal, in file order: "4:07 16:0800" puts 07 at byte 4,
    // then 08 and 00 at bytes 16 and 17, which is the little-endian number 8. An empty string
    // leaves the bytes as they are.
    for (const QString& patch : patches.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QByteArray value = QByteArray::fromHex(patch.section(QLatin1Char(':'), 1).toLatin1());
        // As many bytes are taken out as are put in, so the record keeps its length as long as the
        // patch lies inside it. A patch reaching past the end would lengthen it and shift the
        // records after it in a table.
        bytes.replace(patch.section(QLatin1Char(':'), 0, 0).toInt(), value.size(), value);
    }
    return bytes;
}

// A record of each kind's defaults, patched.
engine_state patchedRecord(AbstractConfigAction::ActionType type, const QString& patches)
{
    // Created without a parent, so the unique_ptr is the owner.
    std::unique_ptr<AbstractConfigAction> action(ConfigActionFactory::createAction(nullptr, type));
    // A stored show needs a name here, so that patches such as "30:07" land among the characters
    // of a name.
    if (auto* show = qobject_cast<StoredShowConfigAction*>(action.get()))
        show->setShowName(QStringLiteral("SUNSET.SHO"));
    engine_state record;
    action->fillEngineState(record);
    // The patch is made on the bytes and read back, which lets a record hold values that no action
    // would write.
    return engine_state::fromBytes(patched(record.toByteArray(), patches));
}

// A weekday alarm at noon playing trigger 13, patched.
engine_alarmEx patchedAlarm(const QString& patches)
{
    return engine_alarmEx::fromBytes(patched(fileAlarm(12).toByteArray(), patches));
}

QStringList projectTriggerTexts()
{
    // Compares content slot by slot and leaves uids out, as an import makes new items whose uids
    // differ from those of the exported ones.
    QStringList texts;
    for (ConfigItem* item : triggers()->itemList())
        texts << item->renderText(true);
    return texts;
}

// Every project trigger and alarm in words.
QStringList projectTexts()
{
    QStringList texts = projectTriggerTexts();
    for (AlarmItem* item : alarms()->itemList())
        texts << item->renderText();
    return texts;
}

QStringList projectUids()
{
    // Uids tell whether the items themselves are still the same. Equal texts alone would not show
    // that a refused import had swapped items for others with the same content.
    QStringList uids;
    for (ConfigItem* item : triggers()->itemList())
        uids << item->uid();
    for (AlarmItem* item : alarms()->itemList())
        uids << item->uid();
    return uids;
}

// Where the tables in the folder differ from those bytes: the first record
// that does, in words; empty when none does.
QString tablesDiffer(const QByteArray& triggersBefore, const QByteArray& alarmsBefore, const QString& folder)
{
    const QByteArray triggersNow = readLocalFile(folder + "/" + Triggers);
    const QByteArray alarmsNow = readLocalFile(folder + "/" + Alarms);
    const auto firstDifference = [](const QByteArray& before, const QByteArray& now, int size, const char* kind) {
        // Sizes are compared first, so the loop below can step through both tables at the same
        // offsets.
        if (before.size() != now.size())
            return QStringLiteral("%1 table of %2 bytes, was %3").arg(kind).arg(now.size()).arg(before.size());
        // The number reported counts from 1, as the program's messages do: offset 640 in a table
        // of 64-byte triggers is trigger 11.
        for (int at = 0; at < before.size(); at += size) {
            if (before.mid(at, size) != now.mid(at, size))
                return QStringLiteral("%1 %2: %3, was %4")
                    .arg(kind)
                    .arg(at / size + 1)
                    .arg(QString::fromLatin1(now.mid(at, size).toHex(' ')),
                         QString::fromLatin1(before.mid(at, size).toHex(' ')));
        }
        return QString();
    };
    // The local name hides the triggers() model within this function. An alarm difference is
    // reported just when the trigger tables are equal.
    const QString triggers = firstDifference(triggersBefore, triggersNow, engine_state::Size, "trigger");
    return triggers.isEmpty() ? firstDifference(alarmsBefore, alarmsNow, engine_alarmEx::Size, "alarm") : triggers;
}

// The project's triggers and alarms as its file holds them, without the
// items' uids unless asked for them (an import makes new items).
QString projectSlotsFile(bool withUids = false)
{
    QDomDocument doc;
    bool ok = false;
    QDomElement root = doc.createElement(QStringLiteral("Slots"));
    doc.appendChild(root);
    root.appendChild(triggers()->createElement(doc, ok));
    root.appendChild(alarms()->createElement(doc, ok));
    QString text = doc.toString();
    if (withUids)
        return text;
    // The pattern stays inside one tag, as [^>] cannot cross its end, and takes the uid of
    // ConfigItem and AlarmItem elements alone. The space before uid keeps attributes such as
    // colorUid out of it, so the colours remain part of the comparison.
    static const QRegularExpression uid(QStringLiteral("(<(?:ConfigItem|AlarmItem)\\b[^>]*?) uid=\"[^\"]*\""));
    // Group 1 is the tag up to the uid, so this removes the attribute and keeps what stands before
    // and after it.
    return text.replace(uid, QStringLiteral("\\1"));
}

// The project saved and opened again, as far as its slots go: they then
// hold only what the file holds.
void reopenSlots()
{
    QDomDocument doc;
    QString error;
    // The text is taken from the models before they are emptied below; the other way round there
    // would be nothing to load. The uids stay in, as in a saved project. QVERIFY2 returns from
    // this function alone, so after a failure the calling test goes on, already marked as failed.
    QVERIFY2(doc.setContent(projectSlotsFile(true), &error), qPrintable(error));
    QDomElement root = doc.documentElement();
    triggers()->resetItems();
    alarms()->resetItems();
    QVERIFY2(triggers()->loadElement(root, error), qPrintable(error));
    QVERIFY2(alarms()->loadElement(root, error), qPrintable(error));
}

// 256 slots of the colour kind (an ActionType), their colours from all over
// the colour cube: dark, pale and grey ones among them.
void putColourSlots(int type)
{
    // Fixed has one colour and Fade a start and an end; the other kinds passed in have a
    // foreground and a background. The names must match the attributes the actions load.
    const QString names = type == AbstractConfigAction::Fixed  ? QStringLiteral("colorUid")
                          : type == AbstractConfigAction::Fade ? QStringLiteral("startColorUid endColorUid")
                                                               : QStringLiteral("fgColorUid bgColorUid");
    const QStringList edgeColours = {"#807f7f", "#0a0b0c", "#010000", "#ff0001", "#fefefe",
                                     "#000000", "#ffffff", "#7f8080", "#200010", "#03fc02"};
    // A fixed seed gives the same colours on each run, so a failure can be repeated, and adding
    // the type gives each kind a different series.
    QRandomGenerator generator(quint32(132 + type));
    // Counts colours, not slots: the ten edge colours fill slots 0 to 9 of a kind with one colour,
    // but slots 0 to 4 of a kind with two. The random ones follow.
    int next = 0;
    for (int n = 0; n < 256; ++n) {
        QString attributes;
        for (const QString& name : names.split(QLatin1Char(' '))) {
            // bounded() leaves out its upper limit, so the largest colour is 0xffffff. name() then
            // writes it as #rrggbb, the form the edge colours have.
            const QString colour = next < edgeColours.size() ? edgeColours.at(next)
                                                             : QColor(QRgb(generator.bounded(0x1000000))).name();
            ++next;
            attributes += QStringLiteral(" %1='%2'").arg(name, colour);
        }
        // The attributes begin with a space, which is why %2 follows the closing quote of the type
        // directly.
        putSlot(n, QString(), QStringLiteral("<ConfigAction type='%1'%2/>").arg(type).arg(attributes));
    }
}

void putShowSlot(int n, const QString& name)
{
    // The name is set on the action and not through markup as in putSlot(), because XML 1.0 cannot
    // carry control characters such as \x01.
    auto* item = new ConfigItem(triggers(), n, AbstractConfigAction::StoredShow);
    static_cast<StoredShowConfigAction*>(item->action())->setShowName(name);
    putItem(item);
}
} // namespace

// The trigger and alarm tables as the player's files on disk: exported
// whole, imported as one undo step, refused whole when broken.
class TestOs3TableFiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Os3Controller> m_controller;

    Os3Controller& controller() { return *m_controller; }
    QString path(const QString& name) const { return m_dir->filePath(name); }

    using Import = bool (Os3Controller::*)(const QString&);

    // The project, emptied, gets back from the tables just exported all it
    // held, without a word.
    void verifyImportsBack(Import import)
    {
        // Must be taken before the models are emptied, as it is what the import has to bring back.
        const QStringList exported = projectTexts();
        // Both models are emptied although the caller imports one table, so the other model has to
        // be at its defaults when this is called; otherwise the final comparison fails.
        triggers()->resetItems();
        alarms()->resetItems();
        QVERIFY((controller().*import)(m_dir->path()));
        QCOMPARE(m_prompts->messageBoxes(), QStringList());
        QCOMPARE(projectTexts(), exported);
    }

    // The table file ("a trigger table") of slots of the kind ("trigger") is
    // refused with one box naming the slot and what it holds (holds, a
    // pattern: "201 holds action code 10"); nothing imported, no undo step.
    void verifyRefused(Import import, const QString& file, const QString& table, const QString& kind,
                       const QString& holds)
    {
        // Uids show that no item was replaced, texts that none was altered; a refused import must
        // pass both.
        const QStringList before = projectUids();
        const QStringList texts = projectTexts();

        QVERIFY(!(controller().*import)(m_dir->path()));
        const QStringList boxes = m_prompts->messageBoxes();
        QCOMPARE(boxes.size(), 1);
        const QString box = QStringLiteral("Load Error|%1 is not %2: %3 ").arg(path(file), table, kind);
        // arg() fills both places of %1, so "trigger" gives "no trigger has" and "the project's
        // triggers".
        const QString unchanged =
            QStringLiteral(", which no %1 has.\n\nNothing was imported; the project's %1s are unchanged.").arg(kind);
        // The fixed parts are escaped because a path holds dots, which a pattern would match with
        // any character. holds goes in as a pattern, so callers escape the literal text they pass.
        // The anchors rule out extra text in the box.
        const QRegularExpression whole("^" + QRegularExpression::escape(box) + holds
                                       + QRegularExpression::escape(unchanged) + "$");
        QVERIFY2(whole.match(boxes.first()).hasMatch(), qPrintable(boxes.first()));
        QCOMPARE(projectUids(), before);
        QCOMPARE(projectTexts(), texts);
        // Relies on the undo stack being empty since init(), so a test must not make an undo step
        // before calling this.
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    }

private slots:
    void init()
    {
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_controller = std::make_unique<Os3Controller>(nullptr, ControllerType::Os3);
        triggers()->resetItems();
        alarms()->resetItems();
        // Cleared last, so that the counts in the tests start from 0 whatever the setup above has
        // done.
        UndoManager::Instance()->clear();
    }

    void cleanup()
    {
        // Commands go before the controller, so none is left when it is destroyed. The folder
        // stays until the next init() replaces it.
        UndoManager::Instance()->clear();
        m_controller.reset();
        m_prompts.reset();
    }

    void exportedTablesAreWhole()
    {
        putRainbow(17, 3);
        auto* alarm = new AlarmItem(alarms(), fileAlarm(5));
        // The record carries no slot number, so it is set by hand before the item joins the model.
        alarm->setNum(5);
        alarms()->addItem(alarm);

        QVERIFY(controller().exportTriggerFile(m_dir->path()));
        QVERIFY(controller().exportAlarmFile(m_dir->path()));
        const QByteArray table = readLocalFile(path(Triggers));
        // 256 records of 64 bytes: the table is written in full though the project has one
        // trigger.
        QCOMPARE(table.size(), 16384);
        // A slot without a trigger is not left as zeros: its record is the byte 9 followed by 63
        // zeros.
        for (int n = 0; n < 256; ++n) {
            const QByteArray record = table.mid(n * 64, 64);
            if (n == 17)
                QCOMPARE(record, rainbowRecord(3).toByteArray());
            else
                QCOMPARE(record, char(9) + QByteArray(63, '\0'));
        }
        const QByteArray alarmTable = readLocalFile(path(Alarms));
        // 64 records of 18 bytes.
        QCOMPARE(alarmTable.size(), 1152);
        // An unused alarm is off, its range ending on 31 December.
        engine_alarmEx off;
        AlarmItem(nullptr).fillEngineAlarm(off);
        QCOMPARE(off.days, quint8(0));
        const QByteArray unused = off.toByteArray();
        // Slots 0 to 4 unused, slot 5 the alarm, slots 6 to 63 unused: 5 + 1 + 58 = 64 records.
        QCOMPARE(alarmTable, unused.repeated(5) + fileAlarm(5).toByteArray() + unused.repeated(58));
        // An export changes nothing in the project, so it leaves no undo step and asks nothing.
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
        QVERIFY(m_prompts->calls.isEmpty());
    }

    void exportThenImportGivesTheSameTriggers()
    {
        // The first and the last slot, where a table shifted by one record would show.
        putRainbow(0, 11);
        putRainbow(255, 12);
        QVERIFY(controller().exportTriggerFile(m_dir->path()));
        const QStringList exported = projectTriggerTexts();
        triggers()->resetItems();
        // A trigger the file does not have. The import must clear it, since it replaces the whole
        // table and does not merge into it.
        putRainbow(40, 13);

        QVERIFY(controller().importTriggerFile(m_dir->path()));
        QCOMPARE(projectTriggerTexts(), exported);
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QString("Import Triggers"));
        // One undo has to take back all 256 slots: slot 40 gets its rainbow again and slot 0 is
        // empty again.
        UndoManager::Instance()->undo();
        QCOMPARE(triggers()->itemFromTrigger(40)->action()->type(), AbstractConfigAction::Rainbow);
        QVERIFY(triggers()->itemFromTrigger(0)->actionIsNoShow());
    }

    void triggerFilesOfOtherLengths_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("extraBytes");
        // An empty text means that the import succeeds.
        QTest::addColumn<QString>("error");
        // More records than the 256 slots: the last 44 are passed over without an error.
        QTest::newRow("300 records") << 300 << 0 << QString();
        // No bytes at all still count as a whole table, and the import empties each slot.
        QTest::newRow("empty") << 0 << 0 << QString();
        // Says what the file is and that nothing changed.
        QTest::newRow("100 records and 10 bytes")
            << 100 << 10
            << "%1 is not a whole trigger table: its last record is cut short, 10 of 64 bytes.\n\n"
               "Nothing was imported; the project's triggers are unchanged.";
    }
    void triggerFilesOfOtherLengths()
    {
        QFETCH(int, records);
        QFETCH(int, extraBytes);
        QFETCH(QString, error);
        // The :: is needed because the fetched int named records hides the function. Times start
        // at 1, so record 0 has time 1; the extra bytes make up the record that is cut short.
        QVERIFY(writeLocalFile(path(Triggers),
                               ::records(records, [](int n) { return rainbowRecord(ulong(n + 1)).toByteArray(); })
                                   + QByteArray(extraBytes, '\x07')));
        // Time 999 differs from the 4 that the file holds for this slot, so it shows which of the
        // two the project ends up with.
        putRainbow(3, 999);
        const QStringList before = projectUids();

        QCOMPARE(controller().importTriggerFile(m_dir->path()), error.isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(m_prompts->messageBoxes(), QStringList{"Load Error|" + error.arg(path(Triggers))});
            QCOMPARE(projectUids(), before);
            QCOMPARE(UndoManager::Instance()->undoCount(), 0);
            // The checks below are for files that are taken.
            return;
        }
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
        QCOMPARE(triggers()->itemList().size(), 256);
        for (int n = 0; n < 256; ++n) {
            engine_state record;
            triggers()->itemFromTrigger(n)->fillEngineState(record);
            // Slots past the end of the file must hold the empty record and not what the project
            // had there before, such as the 999 in slot 3 when the file is empty.
            QCOMPARE(record, n < records ? rainbowRecord(ulong(n + 1)) : engine_state::noShowRecord());
        }
    }

    // Every kind at the edges of its values, as this program writes them,
    // comes back whole: nothing it exports is refused.
    void everyKindExportedImportsBack()
    {
        // Hues near the top of the circle, achromatic grey, black and white.
        putSlot(0, QString(), "<ConfigAction type='0' colorUid='#ff0001'/>");
        putSlot(1, QString(), "<ConfigAction type='1' startColorUid='#808080' endColorUid='#ffffff'/>");
        putSlot(2, QString(), "<ConfigAction type='4' fgColorUid='#000000' bgColorUid='#ff00ff'/>");
        putSlot(3, QString(), "<ConfigAction type='5' fgColorUid='#fe0000' bgColorUid='#ff0100'/>");
        putSlot(4, QString(), "<ConfigAction type='6' fgColorUid='#00ffff' bgColorUid='#ffff00'/>");
        putSlot(5, "transitionType='2' transitionTime='58130'", "<ConfigAction type='2' dir='3'/>");
        putSlot(6, QString(),
                "<ConfigAction type='7' showName='A_NAME_OF_24_CHARACTERS' endBehavior='2' jumpShowNum='256'/>");
        putSlot(7, "transitionType='1'", "<ConfigAction type='3'/>");
        // A name past ASCII is written as Latin-1, from its first printable
        // character on to the last.
        putSlot(9, QString(), "<ConfigAction type='7' showName='CAF\u00C9\u00A0\u00FF.SHO'/>");
        // A kind this program does not know is written as zeros.
        putSlot(8, QString(), "<ConfigAction type='99'/>");
        QVERIFY(controller().exportTriggerFile(m_dir->path()));
        // Record 8 starts at byte 512. The import below has to take these zeros, unlike a record
        // with action code 0 and other bytes set, which recordsOfUnknownValuesAreRefused() expects
        // to be refused.
        QCOMPARE(readLocalFile(path(Triggers)).mid(8 * 64, 64), QByteArray(64, '\0'));
        verifyImportsBack(&Os3Controller::importTriggerFile);
    }

    // What the program writes into its tables it reads back as written:
    // exported, imported and exported again, twice, every record comes back
    // the same bytes and the project's slots the same file; also when the
    // project is saved and opened between the trips.
    void tablesReadBackAsTheyWereWritten_data()
    {
        // An index into the names below. The test picks its slots by this number, so a name added
        // or moved here needs the same change in the conditions there.
        QTest::addColumn<int>("set");
        QTest::addColumn<bool>("reopened");
        const char* const sets[] = {"fixed colours", "fade colours", "sparkle colours", "sweep colours",
                                    "streak colours", "nothing with a transition", "show names with control characters",
                                    "switched-off alarms", "every kind"};
        // Each set gives two rows, one that keeps the project in memory and one that saves and
        // opens it between the trips.
        for (int set = 0; set < int(std::size(sets)); ++set) {
            QTest::addRow("%s", sets[set]) << set << false;
            QTest::addRow("%s, the project opened between", sets[set]) << set << true;
        }
    }
    void tablesReadBackAsTheyWereWritten()
    {
        QFETCH(int, set);
        QFETCH(bool, reopened);
        using Type = AbstractConfigAction::ActionType;
        // In the order of the first five set names, since the set number is the index.
        const Type colourKinds[] = {Type::Fixed, Type::Fade, Type::Sparkle, Type::Sweep, Type::Streak};
        if (set < 5)
            putColourSlots(colourKinds[set]);
        // Set 8 joins the groups in one project. This works because they use separate trigger
        // slots: 0 to 3 and 255 here, 10 to 17 for the show names, 20 to 28 for the other kinds.
        if (set == 5 || set == 8) {
            // Nothing, as the trigger dialog leaves a slot with a transition.
            putSlot(0, "transitionType='1' transitionTime='80'", "<ConfigAction type='8'/>");
            putSlot(1, "transitionType='2' transitionTime='2400'", "<ConfigAction type='8'/>");
            putSlot(2, "transitionType='2' transitionTime='1'", "<ConfigAction type='8'/>");
            putSlot(3, "transitionType='1' transitionTime='0'", "<ConfigAction type='8'/>");
            // The largest 16-bit time, in the last slot.
            putSlot(255, "transitionType='0' transitionTime='65535'", "<ConfigAction type='8'/>");
        }
        if (set == 6 || set == 8) {
            putShowSlot(10, QStringLiteral("DUSK\tEVE.SHO"));
            // A \x escape takes in all the hex digits that follow it. S and the dot end it here; a
            // name going on with a digit or a letter from A to F would need its literal split.
            putShowSlot(11, QStringLiteral("\x01START.SHO"));
            putShowSlot(12, QStringLiteral("END\x1f.SHO"));
            putShowSlot(13, QStringLiteral("LINE\nTWO\r.SHO"));
            putShowSlot(14, QStringLiteral("DEL\x7f.SHO"));
            putShowSlot(15, QStringLiteral("NEL\u0085\u009f.SHO"));
            // Nothing is left of this name once its control character is dropped.
            putShowSlot(16, QStringLiteral("\t"));
            // The accented letters beside the tab are printable Latin-1 and must survive where the
            // tab does not.
            putShowSlot(17, QStringLiteral("CAF\u00C9\t\u00FF.SHO"));
        }
        if (set == 7 || set == 8) {
            // Switched off in the alarm dialog, which keeps what was set.
            putAlarm(0, "days='0' timeHr='7' showNum='8' endMonth='11' endDay='30'");
            putAlarm(1, "days='0' timeHr='7' timeMin='30' timeSec='15' showNum='9' endMonth='11' endDay='30'");
            putAlarm(2, "days='0' type='1' sunrise='1' offsetHr='-3' offsetMin='45' showNum='255' month='2' "
                        "day='4' endMonth='9' endDay='20' startYear='25' endYear='26'");
            // Last slot, with a range that begins and ends on 29 February, as months and days
            // count from 0.
            putAlarm(63, "days='0' month='1' day='28' endMonth='1' endDay='28'");
            // And alarms that are on, beside them.
            for (int days = 1; days <= 11; ++days)
                putAlarm(days + 2, QStringLiteral("days='%1' type='%2' timeHr='%1' sunrise='1' offsetHr='-1' "
                                                  "offsetMin='30' showNum='%1' month='1' day='28' endMonth='11' "
                                                  "endDay='30'")
                                       .arg(days)
                                       .arg(days % 2));
        }
        if (set == 8) {
            putSlot(20, "transitionType='2' transitionTime='120'", "<ConfigAction type='0' colorUid='#3c2a19'/>");
            putSlot(21, "transitionType='1' transitionTime='40'",
                    "<ConfigAction type='1' startColorUid='#102030' endColorUid='#fafbf0' fade='40' hold='80' "
                    "offset='3'/>");
            putSlot(22, QString(), "<ConfigAction type='2' time='400' offset='-5' dir='2'/>");
            putSlot(23, QString(), "<ConfigAction type='3' hold='10' fade='20' offset='7' count='4'/>");
            putSlot(24, QString(), "<ConfigAction type='4' fgColorUid='#7f8081' bgColorUid='#050505' density='33' "
                                   "fade='12'/>");
            putSlot(25, QString(), "<ConfigAction type='5' fgColorUid='#12fe34' bgColorUid='#808081' time='99'/>");
            putSlot(26, QString(), "<ConfigAction type='6' fgColorUid='#c0ffee' bgColorUid='#0badde' time='7' "
                                   "width='-3'/>");
            putSlot(27, "transitionType='2' transitionTime='4'",
                    "<ConfigAction type='7' showName='SUNSET.SHO' endBehavior='2' jumpShowNum='12'/>");
            putSlot(28, QString(), "<ConfigAction type='99'/>");
        }

        const QString folder = m_dir->path();
        QVERIFY(controller().exportTriggerFile(folder));
        QVERIFY(controller().exportAlarmFile(folder));
        // The first export is the reference: the table after each trip is compared with these
        // bytes and not with those of the trip before, so a slow drift cannot pass.
        const QByteArray triggerTable = readLocalFile(path(Triggers));
        const QByteArray alarmTable = readLocalFile(path(Alarms));
        // No name on the player holds a control character.
        for (int n = 0; n < 256; ++n) {
            // Uses the import's own check on the exported bytes: an empty answer means that an
            // import finds nothing to refuse in the record.
            const engine_state record = TriggerTable::record(triggerTable, n);
            if (record.actionCode() == engine_state::StoredShowCode)
                QVERIFY2(ConfigItemFactory::unknownValue(record).isEmpty(), qPrintable(QString::number(n + 1)));
        }
        QString firstFile;
        // The first trip shows that exported bytes come back, the second that a project filled by
        // an import behaves in the same way.
        for (int trip = 1; trip <= 2; ++trip) {
            // Read anew on each trip, as the steps of the earlier one may still be there. Each of
            // the two imports must add exactly one.
            const int steps = UndoManager::Instance()->undoCount();
            QVERIFY(controller().importTriggerFile(folder));
            QVERIFY(controller().importAlarmFile(folder));
            QCOMPARE(m_prompts->messageBoxes(), QStringList());
            QCOMPARE(UndoManager::Instance()->undoCount(), steps + 2);
            const QString file = projectSlotsFile();
            // The reference is the project after the first import, not the one set up above,
            // because an export may change a slot: it drops control characters from a show name.
            // From then on nothing may change.
            if (trip == 1)
                firstFile = file;
            else
                QCOMPARE(file.split(QLatin1Char('\n')), firstFile.split(QLatin1Char('\n')));
            // Comes between import and export, so the bytes written next depend on what the
            // project file keeps and not on what the items still hold in memory.
            if (reopened)
                reopenSlots();
            QVERIFY(controller().exportTriggerFile(folder));
            QVERIFY(controller().exportAlarmFile(folder));
            const QString differs = tablesDiffer(triggerTable, alarmTable, folder);
            QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("trip %1: %2").arg(trip).arg(differs)));
        }
        // Equal bytes would also result if each trip lost the same thing, so the kept hour and
        // show number are looked at directly.
        if (set == 7) {
            engine_alarmEx off;
            alarms()->itemFromNum(0)->fillEngineAlarm(off);
            QCOMPARE(off.days, quint8(0));
            QCOMPARE(off.timeHr, quint8(7));
            QCOMPARE(off.showNum, quint16(8));
        }
        if (set == 6) {
            const auto* show = qobject_cast<StoredShowConfigAction*>(triggers()->itemFromTrigger(10)->action());
            QVERIFY(show);
            // The tab is taken out and not replaced by a space or another character.
            QCOMPARE(show->showName(), QStringLiteral("DUSKEVE.SHO"));
        }
    }

    // Colours another writer put in a table, which no colour of the program
    // writes, go back into it as they were read.
    void coloursOfAnotherWriterGoBackAsRead()
    {
        QByteArray table = TriggerTable::emptyTable();
        const engine_hsb odd[] = {{2, 17, 3, 9}, {5, 200, 1, 1}, {0, 1300, 7, 4}, {3, -100, 2, 99}, {0, -1530, 0, 37}};
        for (int n = 0; n < int(std::size(odd)); ++n) {
            engine_state record = patchedRecord(AbstractConfigAction::Sweep, QString());
            record.setHsb(engine_state::Color1Offset, odd[n]);
            // The second colour is the next in the list, the last slot wrapping round to the
            // first, so each odd colour is tried in both places.
            record.setHsb(engine_state::Color2Offset, odd[(n + 1) % int(std::size(odd))]);
            QVERIFY(TriggerTable::setRecord(table, n, record));
            record = patchedRecord(AbstractConfigAction::Fixed, QString());
            record.setHsb(engine_state::Color1Offset, odd[n]);
            // The fixed colours go to slots 100 to 104, clear of the sweeps in slots 0 to 4.
            QVERIFY(TriggerTable::setRecord(table, 100 + n, record));
        }
        QVERIFY(writeLocalFile(path(Triggers), table));
        QVERIFY(controller().importTriggerFile(m_dir->path()));
        QVERIFY(controller().exportTriggerFile(m_dir->path()));
        QCOMPARE(readLocalFile(path(Triggers)), table);
        // A copy of the slot, as the trigger lists make, writes them so too;
        // a colour set anew is written from the colour.
        ConfigItem copy(nullptr);
        // Assignment has to carry over the colour values as they were read, and not just the
        // colour derived from them.
        copy = *triggers()->itemFromTrigger(100);
        engine_state record;
        copy.fillEngineState(record);
        QCOMPARE(record.hsb(engine_state::Color1Offset), odd[0]);
        // duplicate() returns a raw pointer, and without a parent the unique_ptr has to delete the
        // action.
        std::unique_ptr<AbstractConfigAction> fresh(copy.action()->duplicate(nullptr));
        auto* fixed = qobject_cast<FixedConfigAction*>(fresh.get());
        QVERIFY(fixed);
        // Sets the colour it already has. Even so the values read from the table must be given up,
        // and the next record is worked out from the colour.
        fixed->setColorUid(fixed->colorUid());
        engine_state again;
        fixed->fillEngineState(again);
        QCOMPARE(again.hsb(engine_state::Color1Offset), ConfigActionUtils::hsbOfQColor(fixed->colorUid()));
    }

    // An alarm switched off keeps the schedule its record holds, when those
    // are values an alarm has; other bytes of an alarm that is off leave its
    // slot empty, as before, and refuse nothing.
    void switchedOffAlarmsKeepTheirSchedule_data()
    {
        QTest::addColumn<bool>("old");
        QTest::addColumn<QString>("patches"); // over a weekday alarm at noon playing trigger 13
        // True where the record's schedule survives, false where the slot must come out as a
        // default alarm that is off.
        QTest::addColumn<bool>("kept");
        // Hour 7 at byte 4, and 8 at bytes 16 and 17, which is trigger 9 as the stored number
        // counts from 0.
        QTest::newRow("off at 07:00 playing trigger 9") << false << "0:00 4:07 16:0800" << true;
        // Byte 8 is signed, so fe is -2 hours, and 1e is 30 minutes.
        QTest::newRow("off at sunset") << false << "0:00 3:01 7:01 8:fe 9:1e" << true;
        QTest::newRow("off, an older record") << true << "0:00 4:07 16:0800" << true;
        QTest::newRow("off holding hour 24") << false << "0:00 4:18" << false;
        // Month 1 and day 29, both counted from 0, are 30 February.
        QTest::newRow("off holding 30 February as its date") << false << "0:00 1:01 2:1d" << false;
        QTest::newRow("off holding a range ending on 31 April") << false << "0:00 14:03 15:1e" << false;
        QTest::newRow("off holding trigger 257") << false << "0:00 16:0001" << false;
        QTest::newRow("off holding time type 2") << false << "0:00 3:02" << false;
    }
    void switchedOffAlarmsKeepTheirSchedule()
    {
        QFETCH(bool, old);
        QFETCH(QString, patches);
        QFETCH(bool, kept);
        const engine_alarmEx record = patchedAlarm(patches);
        QByteArray table;
        for (int n = 0; n < AlarmsModel::SlotCount; ++n) {
            // The one record under test sits among alarms with valid values, so the import has a
            // full table to work through.
            const engine_alarmEx alarm = n == 40 ? record : fileAlarm(n);
            // Patches are made on the 18-byte record; for an older table the patched record is
            // converted to 12 bytes afterwards.
            table += old ? engine_alarm::fromExtended(alarm).toByteArray() : alarm.toByteArray();
        }
        QVERIFY(writeLocalFile(path(old ? OldAlarms : Alarms), table));
        // The slot starts with an alarm that is on, so finding it off later proves that the import
        // has written it.
        putAlarm(40, "days='2' timeHr='20'");
        // Has to be registered before the import that logs the warning. QtTest fails the test if
        // the message does not come, so it is expected just for the row with time type 2.
        if (record.type > 1)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\"type\": unknown value \"2\""));

        QVERIFY(controller().importAlarmFile(m_dir->path()));
        QCOMPARE(m_prompts->messageBoxes(), QStringList());
        AlarmItem* item = alarms()->itemFromNum(40);
        QVERIFY(item->isOff());
        engine_alarmEx read;
        item->fillEngineAlarm(read);
        // Three cases: values no alarm has give a default alarm, an older record is expected as an
        // AlarmItem made from the same 12 bytes fills it, and an extended one must come back byte
        // for byte.
        engine_alarmEx expected;
        if (!kept)
            AlarmItem(nullptr).fillEngineAlarm(expected);
        else if (old)
            AlarmItem(nullptr, engine_alarm::fromExtended(record)).fillEngineAlarm(expected);
        else
            expected = record;
        // Compared as spaced hex so that a failure shows which byte differs.
        QCOMPARE(read.toByteArray().toHex(' '), expected.toByteArray().toHex(' '));
    }

    // A file of other bytes, or a record holding a value no trigger has, is
    // refused whole, saying where: nothing imported, no undo step.
    void recordsOfUnknownValuesAreRefused_data()
    {
        using Type = AbstractConfigAction::ActionType;
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("holds"); // what trigger 201 holds; empty: the first record is at fault
        QByteArray random(TriggerTable::FileSize, '\0');
        // The seed matters beyond repeating the run: the test expects the very first record to be
        // refused, and another seed could make that one acceptable and a later one the first at
        // fault.
        QRandomGenerator generator(129);
        for (char& byte : random)
            byte = char(generator.bounded(256));
        QTest::newRow("random bytes") << random << QString();

        struct Bad
        {
            const char* name;
            Type type;
            const char* patches;
            const char* holds;
        };
        // Values of two bytes are little-endian and signed: "14:0400" is 4, "14:ffff" is -1 and
        // "12:6500" is 101. The first row needs "1:01" as well, because a record of nothing but
        // zeros is accepted.
        const Bad bad[] = {
            {"action code 0 in a used record", Type::Rainbow, "0:00 1:01", "action code 0"},
            {"action code 10", Type::NoShow, "0:0a", "action code 10"},
            {"action code 99", Type::NoShow, "0:63", "action code 99"},
            {"action code 255", Type::Fixed, "0:ff", "action code 255"},
            {"transition type 3", Type::Rainbow, "1:03", "transition type 3"},
            {"end behaviour 3", Type::StoredShow, "26:03", "end behaviour 3"},
            {"a control character in the show name", Type::StoredShow, "30:07", "a show name with the byte 7"},
            {"delete in the show name", Type::StoredShow, "28:7f", "a show name with the byte 127"},
            {"a control byte past ASCII in the show name", Type::StoredShow, "29:9f", "a show name with the byte 159"},
            {"rainbow direction 4", Type::Rainbow, "14:0400", "rainbow direction 4"},
            {"rainbow direction -1", Type::Rainbow, "14:ffff", "rainbow direction -1"},
            {"hue sector 6", Type::Fixed, "8:0600 10:0000", "a colour of hue sector 6 and fraction 0"},
            {"hue past the circle", Type::Sweep, "8:0500 10:ff00", "a colour of hue sector 5 and fraction 255"},
            {"hue below the circle", Type::Sparkle, "16:0000 18:ffff", "a colour of hue sector 0 and fraction -1"},
            {"saturation 101", Type::Fixed, "12:6500", "a colour saturation of 101 percent"},
            {"brightness -1 in the second colour", Type::Fade, "22:ffff", "a colour brightness of -1 percent"},
        };
        for (const Bad& row : bad) {
            QByteArray table = TriggerTable::emptyTable();
            // A valid record ahead of the broken one: an import that stored records while it was
            // still checking would have changed slot 3 by the time it reached slot 200.
            TriggerTable::setRecord(table, 3, rainbowRecord(40));
            // Slot 200 counting from 0 is the trigger 201 of the message.
            TriggerTable::setRecord(table, 200, patchedRecord(row.type, QString::fromLatin1(row.patches)));
            QTest::newRow(row.name) << table << QString::fromLatin1(row.holds);
        }
    }
    void recordsOfUnknownValuesAreRefused()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, holds);
        QVERIFY(writeLocalFile(path(Triggers), table));
        // Slot 3 differs from the table's time of 40, so a partial import would be noticed.
        putRainbow(3, 999);
        // Random bytes can break a record in many ways, so for them just the record number is
        // fixed; a patched row must give its exact reason.
        const QString at =
            holds.isEmpty() ? QStringLiteral("1 holds .+") : "201 holds " + QRegularExpression::escape(holds);
        verifyRefused(&Os3Controller::importTriggerFile, Triggers, QStringLiteral("a trigger table"),
                      QStringLiteral("trigger"), at);
    }

    void alarmFilesByKind_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<bool>("old");
        QTest::newRow("16 old records, no extended table") << false << true;
        QTest::newRow("both tables: the extended one") << true << true;
        QTest::newRow("the extended table") << true << false;
    }
    void alarmFilesByKind()
    {
        QFETCH(bool, extended);
        QFETCH(bool, old);
        // The old table's alarms play trigger 100 + n, the extended one's n + 1.
        if (old) {
            QVERIFY(writeLocalFile(path(OldAlarms), records(16, [](int n) {
                                       engine_alarm record = engine_alarm::fromExtended(fileAlarm(n));
                                       // Replaces the n + 1 of fileAlarm(), so the number alone
                                       // tells which of the two files an alarm came from.
                                       record.showNum = quint16(100 + n);
                                       return record.toByteArray();
                                   })));
        }
        if (extended)
            QVERIFY(writeLocalFile(path(Alarms), records(30, [](int n) { return fileAlarm(n).toByteArray(); })));
        // Slot 40 lies past the end of both files, of 16 and 30 records, and must be switched off
        // by the import.
        auto* stale = new AlarmItem(alarms(), fileAlarm(40));
        stale->setNum(40);
        alarms()->addItem(stale);

        QVERIFY(controller().importAlarmFile(m_dir->path()));
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QString("Import Alarms"));
        // With both files present the extended one decides, so 30 slots are filled and not 16.
        const int filled = extended ? 30 : 16;
        for (int n = 0; n < 64; ++n) {
            AlarmItem* item = alarms()->itemFromNum(n);
            QVERIFY(item);
            // A short table leaves no gap in the model: an item exists for each of the 64 numbers,
            // and those past the file are off.
            if (n >= filled) {
                QVERIFY2(item->isOff(), qPrintable(QString::number(n)));
                continue;
            }
            if (extended) {
                AlarmItem expected(nullptr, fileAlarm(n));
                // The expected item gets its slot number the way the imported one has it before
                // the two are compared.
                expected.setNum(n);
                QVERIFY2(*item == expected, qPrintable(QString::number(n)));
            } else {
                // Read back in the older form, as the file had it.
                engine_alarm read;
                item->fillEngineAlarm(read);
                QCOMPARE(read.showNum, quint16(100 + n));
                QCOMPARE(read.days, quint8(3));
            }
        }
    }

    void brokenAlarmFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("box");
        // Just the start of the message is given, since the reason after the line break comes from
        // the system. It names the extended table although neither file is there.
        QTest::newRow("no table") << QString() << 0 << "Load Error|Cannot read file ALARMEX.OS3:\n";
        QTest::newRow("short extended record")
            << Alarms << 18 * 3 + 5
            << "Load Error|%1 is not a whole alarm table: its last record is cut short, 5 of 18 bytes.\n\n"
               "Nothing was imported; the project's alarms are unchanged.";
        QTest::newRow("short old record")
            << OldAlarms << 12 * 2 + 1
            << "Load Error|%1 is not a whole alarm table: its last record is cut short, 1 of 12 bytes.\n\n"
               "Nothing was imported; the project's alarms are unchanged.";
    }
    void brokenAlarmFilesChangeNothing()
    {
        QFETCH(QString, file);
        QFETCH(int, size);
        QFETCH(QString, box);
        // The sizes are 59 and 25 bytes: 59 = 3 * 18 + 5 and 25 = 2 * 12 + 1, which leaves the 5
        // and 1 bytes that the messages name.
        if (!file.isEmpty())
            QVERIFY(writeLocalFile(path(file), QByteArray(size, '\0')));
        const QStringList before = projectUids();
        QVERIFY(!controller().importAlarmFile(m_dir->path()));
        QCOMPARE(m_prompts->messageBoxes().size(), 1);
        const QString shown = m_prompts->messageBoxes().first();
        // The text for a missing table has no %1, so arg() is applied just where a file was
        // written.
        QVERIFY2(shown.startsWith(file.isEmpty() ? box : box.arg(path(file))), qPrintable(shown));
        QCOMPARE(projectUids(), before);
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    }

    // Every kind of alarm at the edges of its values, as this program writes
    // them, comes back whole: nothing it exports is refused.
    void everyAlarmKindExportedImportsBack()
    {
        // 29 February, the last second of the day, the last trigger, years.
        putAlarm(0, "days='1' month='1' day='28' timeHr='23' timeMin='59' timeSec='59' showNum='255' "
                    "startYear='25' endYear='27'");
        // 23:59 before sunrise and after sunset; any byte but 0 is sunset.
        putAlarm(1, "days='2' type='1' offsetHr='-24' offsetMin='59' endMonth='11' endDay='30'");
        // Any byte but 0 counts the same in sunrise, so 200 must come back without being refused.
        putAlarm(2, "days='3' type='1' sunrise='200' offsetHr='23' offsetMin='0' month='1' day='28' endMonth='11' "
                    "endDay='30'");
        // The lowest and highest years used here, with a range from 29 February to 29 February.
        putAlarm(3, "days='4' startYear='1' endYear='99' month='1' day='28' endMonth='1' endDay='28'");
        // Days 5 to 11 go to slots 4 to 10, odd ones with a sun-based time and even ones with a
        // clock time. 11 is the highest kind taken; 12 is refused below.
        for (int days = 5; days <= 11; ++days)
            putAlarm(days - 1, QStringLiteral("days='%1' type='%2' sunrise='1' offsetHr='-1' offsetMin='30' "
                                              "timeHr='%1' showNum='%1' endMonth='11' endDay='30'")
                                   .arg(days)
                                   .arg(days % 2));
        // Off, as the dialog leaves an alarm switched off.
        putAlarm(11, "days='0' timeHr='7' showNum='9' endMonth='11' endDay='30'");
        QVERIFY(controller().exportAlarmFile(m_dir->path()));
        verifyImportsBack(&Os3Controller::importAlarmFile);
    }

    // A file of other bytes, or a record holding a value no alarm has, is
    // refused whole, saying where: nothing imported, no undo step.
    void alarmRecordsOfUnknownValuesAreRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("holds"); // what alarm 41 holds; empty: any alarm may be at fault
        // As long as a whole table of 64 records, so the content must be refused and not the
        // length.
        QByteArray random(AlarmsModel::SlotCount * engine_alarmEx::Size, '\0');
        QRandomGenerator generator(129);
        for (char& byte : random)
            byte = char(generator.bounded(256));
        QTest::newRow("random bytes") << Alarms << random << QString();

        struct Bad
        {
            const char* name;
            // Rows of the older kind still give their patches at the offsets of the 18-byte
            // record; the conversion to 12 bytes comes afterwards.
            bool old;
            const char* patches; // over patchedAlarm's record
            const char* holds;
        };
        // Hex bytes next to the limits: "8:18" is 24 and "8:e7" is -25 hours, while 23 and -24 are
        // taken in everyAlarmKindExportedImportsBack(). Dates count from 0, so "1:01 2:1d" is
        // reported as 2/30, and trigger numbers too, so "16:0001", which is 256, is trigger 257.
        const Bad bad[] = {
            {"alarm type 12", false, "0:0c", "alarm type 12"},
            {"alarm type 255", false, "0:ff", "alarm type 255"},
            {"a specific day in month 13", false, "0:01 1:0c 2:00", "the date 13/1"},
            {"30 February", false, "0:01 1:01 2:1d", "the date 2/30"},
            {"day 32", false, "0:01 1:00 2:1f", "the date 1/32"},
            {"a range starting in month 13", false, "11:0c", "a range start of 13/1"},
            {"a range ending on 31 April", false, "14:03 15:1e", "a range end of 4/31"},
            {"time type 2", false, "3:02", "time type 2"},
            {"hour 24", false, "4:18", "the time 24:00:00"},
            {"minute 60", false, "5:3c", "the time 12:60:00"},
            {"second 60", false, "6:3c", "the time 12:00:60"},
            {"24 hours after", false, "3:01 8:18", "an offset of 24 hours"},
            {"24 hours before", false, "3:01 8:e7", "an offset of 24 hours"},
            {"offset minute 60", false, "3:01 9:3c", "an offset of 60 minutes"},
            {"offset minute -1", false, "3:01 9:ff", "an offset of -1 minutes"},
            {"trigger 257", false, "16:0001", "trigger 257"},
            {"trigger 65536", false, "16:ffff", "trigger 65536"},
            {"time type 2 in an older record", true, "3:02", "time type 2"},
            {"trigger 257 in an older record", true, "16:0001", "trigger 257"},
        };
        for (const Bad& row : bad) {
            const engine_alarmEx record = patchedAlarm(QString::fromLatin1(row.patches));
            // Writes a record in the form of the row's table. It captures row by reference, which
            // is fine as it is used up within this pass of the loop.
            const auto bytes = [&](const engine_alarmEx& alarm) {
                return row.old ? engine_alarm::fromExtended(alarm).toByteArray() : alarm.toByteArray();
            };
            // Alarm 3 is valid and comes before the broken one in slot 40, so an import that
            // stored as it read would be caught; the other slots hold default records.
            QByteArray table = records(AlarmsModel::SlotCount, [&](int n) {
                return bytes(n == 3 ? fileAlarm(3) : n == 40 ? record : engine_alarmEx());
            });
            QTest::newRow(row.name) << (row.old ? OldAlarms : Alarms) << table << QString::fromLatin1(row.holds);
        }
    }
    void alarmRecordsOfUnknownValuesAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, table);
        QFETCH(QString, holds);
        QVERIFY(writeLocalFile(path(file), table));
        // Differs from the table's alarm 3, which has days 3 and hour 3, so the project would show
        // a partial import.
        putAlarm(3, "days='2' timeHr='20'");
        const QString at =
            holds.isEmpty() ? QStringLiteral("[0-9]+ holds .+") : "41 holds " + QRegularExpression::escape(holds);
        verifyRefused(&Os3Controller::importAlarmFile, file, QStringLiteral("an alarm table"), QStringLiteral("alarm"),
                      at);
    }

    void failedExportKeepsTheOldFile()
    {
        QVERIFY(writeLocalFile(path(Triggers), "old table"));
        QVERIFY(writeLocalFile(path(Alarms), "old alarms"));
        putRainbow(1, 2);
        {
            // Below the size of both tables, 16384 and 1152 bytes, so each export fails while
            // writing and not while opening.
            FileSizeLimit limit(1000);
            QVERIFY(!controller().exportTriggerFile(m_dir->path()));
            QVERIFY(!controller().exportAlarmFile(m_dir->path()));
        }
        // The old content must survive a write that broke off half-way, so the export may not
        // empty the file before the new table is complete.
        QCOMPARE(readLocalFile(path(Triggers)), QByteArray("old table"));
        QCOMPARE(readLocalFile(path(Alarms)), QByteArray("old alarms"));
        const QStringList shown = m_prompts->messageBoxes();
        QCOMPARE(shown.size(), 2);
        // The system's own reason follows the line break, so the text is compared up to there.
        QVERIFY2(shown.at(0).startsWith("Save Error|Cannot write file " + path(Triggers) + ":\n"),
                 qPrintable(shown.at(0)));
        QVERIFY2(shown.at(1).startsWith("Save Error|Cannot write file " + path(Alarms) + ":\n"),
                 qPrintable(shown.at(1)));

        // Here the file cannot even be created, which gives a different message, "Cannot open" in
        // place of "Cannot write".
        QVERIFY(!controller().exportTriggerFile("/nonexistent-folder/below"));
        QVERIFY(m_prompts->messageBoxes().last().startsWith(
            "Save Error|Cannot open file /nonexistent-folder/below/TRIGGER.OS3:\n"));
    }

    void withoutAFolderTheUserPicksTheFile()
    {
        // Cancelled: nothing happens.
        m_prompts->answerCancel();
        // An empty folder name makes the controller ask for a file. A cancelled dialog returns
        // false without an error box, unlike a failure.
        QVERIFY(!controller().exportAlarmFile(QString()));
        QCOMPARE(m_prompts->lastCall().kind, QString("save"));
        QCOMPARE(m_prompts->lastCall().title, QString("Save ALARMEX.OS3"));
        m_prompts->answerCancel();
        QVERIFY(!controller().importTriggerFile(QString()));
        QCOMPARE(m_prompts->lastCall().kind, QString("open"));
        QCOMPARE(m_prompts->lastCall().title, QString("Open TRIGGER.OS3"));
        QCOMPARE(m_prompts->messageBoxes(), QStringList());

        const QString chosen = path("mine.OS3");
        // The answer is queued before the call that asks for it. The table goes to the chosen name
        // and not to TRIGGER.OS3.
        m_prompts->answerText(chosen);
        QVERIFY(controller().exportTriggerFile(QString()));
        QCOMPARE(readLocalFile(chosen).size(), 16384);
        // An alarm file picked where there is none: the old table beside it.
        QVERIFY(writeLocalFile(path(OldAlarms), engine_alarm::fromExtended(fileAlarm(0)).toByteArray()));
        // The chosen file does not exist, so the import falls back on ALARM.OS3 in the same
        // folder, which holds one 12-byte record for slot 0.
        m_prompts->answerText(path("missing.OS3"));
        QVERIFY(controller().importAlarmFile(QString()));
        QCOMPARE(m_prompts->lastCall().title, QString("Open ALARMEX.OS3"));
        // fileAlarm(0) has days set to 3, so the alarm being on shows that the older table was
        // read.
        QVERIFY(!alarms()->itemFromNum(0)->isOff());
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header; without it the class's meta-object code would be missing when linking.
LP_TEST_MAIN(TestOs3TableFiles)
#include "tst_os3tablefiles.moc"
