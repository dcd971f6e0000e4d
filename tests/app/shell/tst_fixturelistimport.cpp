/*
 * Writes fixture lists to a temporary folder, imports them through a real main window, and checks
 * the fixtures, undo steps and message boxes that result. Before each test, init() makes the
 * folder, clears the settings, sets up the scripted prompts, shows the window and empties the undo
 * stack; cleanup() takes window, prompts and folder down in the reverse order. Most tests go
 * through import(), which queues the list's path as the dialog's answer before it calls the
 * window's handler. The spreadsheet test triggers the File menu entries instead, exporting first
 * and reading its own export back.
 */
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "undo/command.h"
#include "project/project.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "undo/undomanager.h"

#include "support/abortpresser.h"
#include "support/fakevisualizer.h"
#include "support/filebytes.h"
#include "support/scriptedprompts.h"
#include "support/shownwindow.h"
#include "support/spreadsheettext.h"
#include "support/testmain.h"

#include <QApplication>
#include <QProgressDialog>
#include <QSettings>
#include <QStringEncoder>
#include <QTemporaryDir>

// A fixture list imported through the window: the one message that says
// what did not come as the list says, and a long import's progress.
class TestFixtureListImport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs init and cleanup around each data row, not just each function, so no row sees
    // the fixtures or prompts of the row before.
    void init();
    void cleanup();

    void listsAsSpreadsheetsNameThemImport_data();
    void listsAsSpreadsheetsNameThemImport();
    void theMessageSaysWhatDidNotComeAsListed_data();
    void theMessageSaysWhatDidNotComeAsListed();
    void manyRefusedRowsNameTheFirstAndCountTheRest();
    void refusedListsSayWhy_data();
    void refusedListsSayWhy();
    void longImportShowsProgressAndCancels_data();
    void longImportShowsProgressAndCancels();

private:
    void import(const QByteArray& list);
    int fixtureCount() const { return m_window->mapWidget()->fixtureLayer()->fixtures().size(); }

    // Members are destroyed last to first, so the window goes before the prompts and the folder,
    // the same order as in cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
};

void TestFixtureListImport::initTestCase()
{
    // Set once, ahead of the first window that init() makes.
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
}

void TestFixtureListImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Preferences is one object shared by all tests, so it has to read again after the stored
    // settings are cleared; the other way round it would reload the old values.
    QSettings().clear();
    Preferences::Instance()->reload();
    // Made before the window is shown and dropped after it is closed, so the prompts are in place
    // for the window's whole life.
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(showMainWindow(m_window));
    // The undo stack is shared too. The tests compare undoCount() with 0 or 1, not with a count
    // taken beforehand, so it must start empty.
    UndoManager::Instance()->clear();
}

void TestFixtureListImport::cleanup()
{
    closeMainWindow(m_window);
    m_prompts.reset();
    m_dir.reset();
}

// Runs one import from start to end; when it returns, the fixtures, the undo stack and the
// recorded prompts can be checked.
void TestFixtureListImport::import(const QByteArray& list)
{
    // The expected messages and the progress label quote this file name, so a change here must be
    // made there as well.
    const QString path = m_dir->filePath("list.csv");
    writeFileBytes(path, list);
    // Earlier calls are forgotten, so a test that counts message boxes counts those of this import
    // alone.
    m_prompts->calls.clear();
    // The answer must be waiting before the handler runs, because the handler asks for the file
    // while it is being called.
    m_prompts->answerText(path);
    m_window->handleImportFixturesAction();
}

// The exporter's list saved again by a spreadsheet, under the name it gives
// it, chosen in the Import entry's dialog: every fixture comes back.
void TestFixtureListImport::listsAsSpreadsheetsNameThemImport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unicodeText");
    QTest::newRow("Unicode text saved as .txt") << "list.txt" << true;
    QTest::newRow("Unicode text saved as .tsv") << "list.tsv" << true;
    QTest::newRow("the exporter's .csv") << "list.csv" << false;
    // The dot inside the name must not confuse the import: ".2024" is not the file's extension.
    QTest::newRow("a name with two dots") << "show.2024.txt" << true;
}

void TestFixtureListImport::listsAsSpreadsheetsNameThemImport()
{
    QFETCH(QString, name);
    QFETCH(bool, unicodeText);

    // Used again after doNewProject(), so the test relies on the window keeping the same layer
    // object when a new project starts.
    FixtureLayer* layer = m_window->mapWidget()->fixtureLayer();
    // Values copied from a fixture, not a pointer to it: the new project empties the layer before
    // the comparison is made.
    struct Kept
    {
        int type;
        int nodeType;
        int ioMode;
        QList<int> addresses;
        int port; // place among the supply ports: New makes them afresh
    };
    // Keyed by fixture name, so the names must differ. The map's size also serves as the counter:
    // the fixtures stand at x 0, 60 and 120 and are called "Fixture 1" to "Fixture 3".
    QMap<QString, Kept> before;
    for (const int model : {0, 45, 12}) {
        // The undo stack keeps the command.
        QVERIFY(layer->createAddFixtureCommand(nullptr, model, 60.0 * before.size(), 40, -1, -1)->execute());
        Fixture* f = layer->lastFixtureAdded();
        f->setName(QStringLiteral("Fixture %1").arg(before.size() + 1));
        QList<int> addresses;
        for (int i = 0; i < f->nodeCount(); ++i)
            addresses << f->nodeAddress(i);
        before.insert(f->name(), {f->type(), f->nodeType(), f->ioMode(), addresses, f->portNameIndex()});
    }

    // The save dialog's name without its extension: the export adds it.
    m_prompts->answerText(m_dir->filePath("fixtures"));
    QAction* exportEntry = fileMenuEntry(*m_window, "&Export Fixture Information");
    QVERIFY(exportEntry);
    exportEntry->trigger();
    // The file must exist only under the completed name, not also under the bare one typed in the
    // dialog.
    QVERIFY(!QFile::exists(m_dir->filePath("fixtures")));
    const QString text = QString::fromUtf8(fileBytes(m_dir->filePath("fixtures.csv")));
    // One header line and three fixtures, each line ended by a newline.
    QCOMPARE(text.count('\n'), 4);

    // The Unicode form is built from the exporter's own cells: split, joined again with tabs and
    // CRLF line ends, then encoded as UTF-16. The other form is the exported text unchanged, as
    // UTF-8.
    const QByteArray bytes = unicodeText
        ? encoded(spreadsheetText(spreadsheetCells(text), '\t', false, false, "\r\n"), QStringConverter::Utf16LE)
        : text.toUtf8();
    const QString path = m_dir->filePath(name);
    writeFileBytes(path, bytes);
    // Empties the project, so that whatever is found afterwards came from the list.
    m_window->doNewProject();
    QCOMPARE(fixtureCount(), 0);

    m_prompts->calls.clear();
    m_prompts->answerText(path);
    QAction* importEntry = fileMenuEntry(*m_window, "&Import Fixture Information");
    QVERIFY(importEntry);
    importEntry->trigger();

    QVERIFY2(m_prompts->messageBoxes().isEmpty(), qPrintable(m_prompts->messageBoxes().join('\n')));
    QCOMPARE(fixtureCount(), before.size());
    for (const Fixture* f : layer->fixtures()) {
        QVERIFY2(before.contains(f->name()), qPrintable(f->name()));
        const Kept kept = before.value(f->name());
        QCOMPARE(f->type(), kept.type);
        QCOMPARE(f->nodeType(), kept.nodeType);
        QCOMPARE(f->ioMode(), kept.ioMode);
        QList<int> addresses;
        for (int i = 0; i < f->nodeCount(); ++i)
            addresses << f->nodeAddress(i);
        QCOMPARE(addresses, kept.addresses);
        QCOMPARE(f->portNameIndex(), kept.port);
        // Keeps the comparison above from passing merely because both sides are at index 0.
        QVERIFY(kept.port > 0);
    }
    // The dialog offers the text lists first, every file beside them.
    QCOMPARE(m_prompts->calls.first().kind, QString("open"));
    QCOMPARE(m_prompts->calls.first().label, QString("Fixture Lists (*.csv *.txt *.tsv);;All Files (*.* *)"));
}

// The project has two outputs.
void TestFixtureListImport::theMessageSaysWhatDidNotComeAsListed_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("fixtures");
    QTest::addColumn<QString>("text"); // empty: no message

    const QByteArray header = "Fixture,Supply,PortName,DMX Address\n";
    QTest::newRow("every row as listed") << header + "Rectangular Fixture,Supply on Output 2,2,10\n" << 1 << "";
    // Three carriage returns and no line feed: a header and two rows. The list has a "Fixture"
    // column alone, so the other columns may be absent without a message.
    QTest::newRow("lines ended as old Macs end them")
        << QByteArray("Fixture\rRectangular Fixture\rRectangular Fixture\r") << 2 << "";
    {
        // A spreadsheet's "Unicode text": UTF-16 with its mark, tabs between cells.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        // The header says "FIXTURE" in capitals, so column names must match whatever their case.
        const QByteArray unicodeText = utf16(QStringLiteral("FIXTURE\tSupply\tPortName\tDMX Address\r\n"
                                                           "Rectangular Fixture\tSupply on Output 2\t2\t10\r\n"));
        QTest::newRow("Unicode text of a spreadsheet") << unicodeText << 1 << "";
    }
    // The semicolon inside the quotes must not split the name, and the comma in "12,5" must not be
    // taken for the separator. Only the count and the silence are checked here, not the name or
    // position read.
    QTest::newRow("semicolons of a spreadsheet")
        << QByteArray("Fixture;Fixture Name;X;Y\nRectangular Fixture;\"Spot; left\";12,5;30\n") << 1 << "";
    // Outputs 7 and 9 are missing, yet all three fixtures are imported; the message counts the two
    // left unpatched.
    QTest::newRow("outputs the project lacks")
        << header + "Rectangular Fixture,Supply on Output 1,1,10\nRectangular Fixture,Supply on Output 7,7,10\n"
                    "Rectangular Fixture,Supply on Output 9,9,10\n"
        << 3
        << "2 fixtures were left unpatched: their rows name outputs or supplies this project does not have. "
           "Add the outputs on the Patch page, then patch the fixtures there.";
    QTest::newRow("one output the project lacks")
        << header + "Rectangular Fixture,Supply on Output 7,7,10\n" << 1
        << "One fixture was left unpatched: its row names an output or supply this project does not have. "
           "Add the outputs on the Patch page, then patch the fixtures there.";
    // Both troubles share one box: the refused row gives no fixture, the unpatched row still gives
    // one.
    QTest::newRow("a row left out, one unpatched")
        << header + "Floodlight 9,Supply on Output 1,1,10\nRectangular Fixture,Supply on Output 7,7,10\n" << 1
        << "One line of list.csv could not be read and was left out; the others were imported. One fixture was "
           "left unpatched: its row names an output or supply this project does not have. Add the outputs on the "
           "Patch page, then patch the fixtures there.";
    QTest::newRow("no rows") << header << 0
                             << "list.csv holds no fixtures: there are no rows below its first line. Nothing was "
                                "imported.";
    QTest::newRow("no row read") << header + "Floodlight 9,,,\nFloodlight 9,,,\n" << 0
                                 << "None of the 2 rows of list.csv could be read. Nothing was imported.";
}

void TestFixtureListImport::theMessageSaysWhatDidNotComeAsListed()
{
    QFETCH(QByteArray, list);
    QFETCH(int, fixtures);
    QFETCH(QString, text);

    import(list);
    QCOMPARE(fixtureCount(), fixtures);
    // However many fixtures a list brings, the import is one undo step; an import that brings none
    // records no step.
    QCOMPARE(UndoManager::Instance()->undoCount(), fixtures > 0 ? 1 : 0);
    const QStringList boxes = m_prompts->messageBoxes();
    if (text.isEmpty()) {
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
        return;
    }
    QCOMPARE(boxes.size(), 1);
    const PromptRequest box = m_prompts->lastCall().request;
    QCOMPARE(box.title, QString("Import Warning"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.text, text);
}

// Rows named in the box up to ten, in its details up to a hundred; the rest counted.
void TestFixtureListImport::manyRefusedRowsNameTheFirstAndCountTheRest()
{
    // The header is row 1 and the good fixture row 2, so the refused rows run from 3 to 152.
    QByteArray list = "Fixture\nRectangular Fixture\n";
    for (int i = 0; i < 150; ++i)
        list += "Floodlight 9\n";
    import(list);
    QCOMPARE(fixtureCount(), 1);
    QCOMPARE(m_prompts->messageBoxes().size(), 1);
    const PromptRequest box = m_prompts->lastCall().request;
    QCOMPARE(box.text, QString("150 lines of list.csv could not be read and were left out; the others were imported."));
    QStringList shown = box.informativeText.split('\n');
    // Ten named rows and the closing line. The tenth, at index 9, is row 3 + 9 = 12, and 150 - 10
    // leaves 140 to count.
    QCOMPARE(shown.size(), 11);
    QCOMPARE(shown.first(), QString("Row 3: Fixture \"Floodlight 9\""));
    QCOMPARE(shown.at(9), QString("Row 12: Fixture \"Floodlight 9\""));
    QCOMPARE(shown.last(), QString("... and 140 more."));
    const QStringList details = box.detailedText.split('\n');
    // A hundred named rows and the closing line: index 99 is row 3 + 99 = 102, and 50 remain.
    QCOMPARE(details.size(), 101);
    QCOMPARE(details.at(99), QString("Row 102: Fixture \"Floodlight 9\""));
    QCOMPARE(details.last(), QString("... and 50 more."));
}

// A list that gives no fixtures says why, in words that say what to change.
void TestFixtureListImport::refusedListsSayWhy_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("reason");
    // The bar is not a separator, so the whole first line is read as a single column name.
    QTest::newRow("one column") << QByteArray("Fixture|Supply\nRectangular Fixture|Supply on Output 1\n")
                                << "The fixture list has no \"Fixture\" column: its first line was read as one "
                                   "column, \"Fixture|Supply\", with no comma, semicolon or tab between names. The "
                                   "first line must name the columns, one of them \"Fixture\" with each fixture's "
                                   "model, separated by commas, semicolons or tabs.";
    // "Fixture" and a newline in UTF-16 without the mark at the start. The length, 16, is given
    // because the literal would otherwise end at its first zero byte.
    QTest::newRow("zero bytes") << QByteArray("F\0i\0x\0t\0u\0r\0e\0\n\0", 16)
                                << "The fixture list is not text: it holds zero bytes, and no mark at its start says "
                                   "it is UTF-16 or UTF-32 text. Save it from the spreadsheet as CSV, or as Unicode "
                                   "text.";
}

void TestFixtureListImport::refusedListsSayWhy()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, reason);

    import(list);
    QCOMPARE(fixtureCount(), 0);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QCOMPARE(m_prompts->messageBoxes().size(), 1);
    const PromptRequest box = m_prompts->lastCall().request;
    QCOMPARE(box.title, QString("Import Error"));
    // For a refused list the reason stands in the informative text, whereas the import warnings
    // above carry their message in the main text.
    QCOMPARE(box.informativeText, reason);
}

// A list of a quarter megabyte and more shows its progress from the start;
// Cancel leaves the project as it was.
void TestFixtureListImport::longImportShowsProgressAndCancels_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("to the end") << false;
    QTest::newRow("cancelled") << true;
}

void TestFixtureListImport::longImportShowsProgressAndCancels()
{
    QFETCH(bool, cancel);

    QByteArray list = "Fixture,Fixture Name,Supply,PortName,DMX Address\n";
    const int rows = 4000;
    // The row number is padded to five digits, so each row is 83 bytes long and 4000 of them make
    // 332000, above the 262144 checked below. Shorter rows or fewer of them could fall under that
    // size.
    for (int i = 0; i < rows; ++i)
        list += QStringLiteral("\"Rectangular Fixture\",\"A fixture of a long list, row %1\",Supply on Output 1,1,1\n")
                    .arg(i, 5, 10, QLatin1Char('0'))
                    .toUtf8();
    QVERIFY(list.size() >= 256 * 1024);
    // The project must start unmodified, or the last check could not tell what the import did.
    QVERIFY(!Project::Instance()->modified());

    QString label;
    bool modal = false;
    // Called while import() is still running, so what it sees of the dialog is stored for the
    // checks afterwards. Its return value decides whether the import is cancelled.
    AbortPresser presser([&](QProgressDialog* dialog) {
        label = dialog->labelText();
        modal = dialog->windowModality() == Qt::WindowModal && dialog->parentWidget() == m_window.get();
        return cancel;
    });
    import(list);

    // The label stays empty if no dialog was ever met, so this also proves that one appeared.
    QCOMPARE(label, QString("Importing \"list.csv\"..."));
    QVERIFY(modal);
    // After either ending, no progress dialog may remain visible and the map must accept repaints
    // again.
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog*>(widget) || !widget->isVisible());
    QVERIFY(m_window->mapWidget()->updatesEnabled());
    QVERIFY2(m_prompts->messageBoxes().isEmpty(), qPrintable(m_prompts->messageBoxes().join('\n')));
    QCOMPARE(presser.presses, cancel ? 1 : 0);
    // Cancelling keeps no part of the list: no fixtures, no undo step and an unmodified project.
    // Run to the end, all 4000 rows make one step.
    QCOMPARE(fixtureCount(), cancel ? 0 : rows);
    QCOMPARE(UndoManager::Instance()->undoCount(), cancel ? 0 : 1);
    QCOMPARE(Project::Instance()->modified(), !cancel);
}

LP_TEST_MAIN(TestFixtureListImport)
#include "tst_fixturelistimport.moc"
