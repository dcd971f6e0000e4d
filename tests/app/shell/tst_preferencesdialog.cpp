/*
 * Opens the preferences dialog, clicks and types in it, and compares what OK or Cancel leaves in
 * memory, in the settings file and in the keychain. init() empties the stores and saves the
 * defaults, so each test starts from known values and from a file with content. open() sets
 * m_dialog, through which ui() and the helpers that click and type reach the widgets, so it must
 * succeed before they are used. Edits stay in the widgets until press() clicks OK. A fake clock
 * and scripted prompts stand in for the system time and the colour dialog.
 */
#include "colorlib/colorpatch.h"
#include "shell/editpreferencesdialog.h"
#include "shell/preferences.h"

#include "support/fakeclock.h"
#include "support/memorysecretstore.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>

// The preferences dialog, opened through its action and typed into as a user does.
class TestPreferencesDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithTheValuesInMemory();
    void cancelChangesNothing();
    void mapSizeText_data();
    void mapSizeText();
    void passwordIsHiddenAndKeptInTheKeychain();
    void storedGridSizeIsClamped();
    void untickingAutomaticChecksStoresNeverCheck();
    void eachChangedDisplayPreferenceEmitsOnce();
    void lastCheckedLabel_data();
    void lastCheckedLabel();
    void colourDialogStartsAtTheStoredColour();
    void firstLinesSitAtTheTopOfTheirPages();

private:
    EditPreferencesDialog* open();
    void press(QDialogButtonBox::StandardButton button);
    void showPageOf(QWidget* widget);
    void retype(QLineEdit* edit, const QString& text);
    void clickBox(QCheckBox* box);
    // Goes through m_dialog, which is null until the first open().
    const Ui_editpreferencesdialog& ui() const { return m_dialog->ui(); }
    static QByteArray settingsBytes();

    // Borrowed from Preferences and never deleted here; cleanup() only hides it.
    EditPreferencesDialog* m_dialog = nullptr;
    MemorySecretStore m_keychain;
    // Made anew for each test, so queued answers and recorded calls do not carry over.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // The morning hour matters to lastCheckedLabel(): 23:59 on the day before is only nine hours
    // and a minute earlier, yet has to count as one day.
    FakeClock m_clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0))};
};

void TestPreferencesDialog::initTestCase()
{
    m_clock.install();
}

void TestPreferencesDialog::init()
{
    QSettings().clear();
    // Emptied before the reload, which would otherwise fetch the password of the test before.
    m_keychain.secrets.clear();
    Preferences::Instance()->reload();
    // Writes the defaults out, so that cancelChangesNothing() has a file to compare and a rejected
    // map size still finds 5000 and 3125 in the store.
    Preferences::Instance()->savePreferences();
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void TestPreferencesDialog::cleanup()
{
    // A failed check leaves a test early, with the modal dialog perhaps still open; hiding it
    // keeps it out of the next test's way. The pointer is null if no test has opened it yet.
    if (m_dialog)
        m_dialog->hide();
    m_prompts.reset();
}

// Returns null when any step fails, so callers wrap it in QVERIFY and stop there.
EditPreferencesDialog* TestPreferencesDialog::open()
{
    QAction* action = Preferences::Instance()->createEditPreferencesAction(nullptr);
    // Asking twice must give the same action, not a second one.
    if (action != Preferences::Instance()->createEditPreferencesAction(nullptr) || action->text() != "Preferences")
        return nullptr;
    action->trigger();
    m_dialog = Preferences::Instance()->editPreferencesDialog();
    if (!QTest::qWaitForWindowExposed(m_dialog))
        return nullptr;
    // The dialog is modal but still visible after trigger() has returned, so showing it does not
    // block and the test can go on to type into it.
    return m_dialog->isVisible() && m_dialog->isModal() ? m_dialog : nullptr;
}

void TestPreferencesDialog::press(QDialogButtonBox::StandardButton button)
{
    QTest::mouseClick(ui().buttonBox->button(button), Qt::LeftButton);
    // OK and Cancel must both close the dialog. A failed check here returns from this helper only;
    // the calling test runs on.
    QVERIFY(!m_dialog->isVisible());
}

void TestPreferencesDialog::showPageOf(QWidget* widget)
{
    // Climbs from the widget through its parents to the one the tab widget knows as a page;
    // indexOf() gives -1 for those in between. The page must be in front, since a widget on a
    // hidden page cannot take focus or a click.
    QWidget* page = widget;
    while (page && ui().m_tabs->indexOf(page) < 0)
        page = page->parentWidget();
    QVERIFY(page);
    ui().m_tabs->setCurrentWidget(page);
}

void TestPreferencesDialog::retype(QLineEdit* edit, const QString& text)
{
    showPageOf(edit);
    edit->setFocus();
    edit->selectAll();
    // Emptied by key before typing: with an empty text keyClicks() types nothing, and the old
    // content would stay.
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Typed key by key, so the field's own limits apply as they do for a user.
    QTest::keyClicks(edit, text);
}

void TestPreferencesDialog::clickBox(QCheckBox* box)
{
    showPageOf(box);
    // Aims near the left edge, at the box itself. The default is the widget's centre, which can
    // lie beyond the label when the layout stretches the check box, and a click there does not
    // toggle it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
}

// Gives the settings file as it is on disk, after pending writes are flushed. A file that cannot
// be opened gives an empty array, so a caller that checks for absence should also check that there
// is content.
QByteArray TestPreferencesDialog::settingsBytes()
{
    QSettings s;
    s.sync();
    QFile file(s.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestPreferencesDialog::opensWithTheValuesInMemory()
{
    Preferences* p = Preferences::Instance();
    p->setSnapToGrid(false); // as the tool bar does, unsaved
    // Not saved either: the dialog has to show 4321 from memory, while the store still holds 5000.
    p->setMapWidth(4321);
    p->setUseProxy(false);
    QVERIFY(open());
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Preferences"));
    QCOMPARE(ui().m_tabs->currentIndex(), 0);
    QCOMPARE(ui().m_tabs->count(), 5);
    // The program is named as it is named everywhere else.
    bool namesTheProgram = false;
    for (const QLabel* label : m_dialog->findChildren<QLabel*>()) {
        QVERIFY2(!label->text().contains("Lumaplot3"), qPrintable(label->text()));
        namesTheProgram = namesTheProgram || label->text().startsWith("Lumaplot 3 can broadcast DMX data");
    }
    QVERIFY(namesTheProgram);
    QVERIFY(!ui().m_snapToGrid->isChecked());
    QCOMPARE(ui().m_mapWidth->text(), QStringLiteral("4321"));
    QCOMPARE(ui().m_mapHeight->text(), QStringLiteral("3125"));
    QCOMPARE(ui().m_gridSize->value(), 30);
    QCOMPARE(ui().m_checkForUpdateEveryNDaysSpinBox->value(), 14);
    QVERIFY(ui().m_autoCheckForUpdatesCheckbox->isChecked());
    QVERIFY(ui().m_checkForUpdatesNowButton->isEnabled());

    // Ticking the proxy box enables its fields at once.
    QVERIFY(!ui().proxyFrame->isEnabled());
    clickBox(ui().proxyCheckBox);
    QVERIFY(ui().proxyFrame->isEnabled());
    press(QDialogButtonBox::Cancel);
    // The tick changed only the widget; the preference would have followed on OK.
    QVERIFY(!p->useProxy());
}

void TestPreferencesDialog::cancelChangesNothing()
{
    // Taken before the dialog opens, so a write made by merely opening it would be noticed too.
    const QByteArray before = settingsBytes();
    // Two failed reads would compare equal below, so the first must have content.
    QVERIFY(!before.isEmpty());
    Preferences* p = Preferences::Instance();
    QSignalSpy changed(p, &Preferences::prefsChanged);
    QVERIFY(open());
    clickBox(ui().m_snapToGrid);
    clickBox(ui().m_showDebugProperties);
    retype(ui().m_mapWidth, "777");
    retype(ui().passwordLineEdit, "typed");
    press(QDialogButtonBox::Cancel);

    QCOMPARE(changed.count(), 0);
    QVERIFY(p->snapToGrid());
    QVERIFY(!p->showDebugProperties());
    QCOMPARE(p->mapWidth(), 5000);
    QVERIFY(p->proxyPass().isEmpty());
    QCOMPARE(settingsBytes(), before);
    QVERIFY(m_keychain.secrets.isEmpty());

    // The next opening shows the stored values again.
    QVERIFY(open());
    QVERIFY(ui().m_snapToGrid->isChecked());
    QCOMPARE(ui().m_mapWidth->text(), QStringLiteral("5000"));
    QVERIFY(ui().passwordLineEdit->text().isEmpty());
    press(QDialogButtonBox::Cancel);
}

void TestPreferencesDialog::mapSizeText_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("storedWidth");
    QTest::addColumn<int>("storedHeight");
    QTest::newRow("whole numbers") << "6000" << "2000" << 6000 << 2000;
    // "12x" keeps the old height instead of storing 12: the letter is not dropped while typing,
    // and the text counts only if all of it is a number.
    QTest::newRow("letters") << "abc" << "12x" << 5000 << 3125;
    QTest::newRow("zero") << "0" << "00" << 5000 << 3125;
    QTest::newRow("empty") << "" << "" << 5000 << 3125;
    QTest::newRow("negative") << "-40" << "-1" << 5000 << 3125;
    // A fraction is refused whole, not cut to 12, while 1 is accepted as a height.
    QTest::newRow("fraction") << "12.5" << "1" << 5000 << 1;
    // The field takes five characters: the 6 and 7 never get in, leaving 12345, and 99999 just
    // fits.
    QTest::newRow("longer than five characters") << "1234567" << "99999" << 12345 << 99999;
}

void TestPreferencesDialog::mapSizeText()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(int, storedWidth);
    QFETCH(int, storedHeight);
    QVERIFY(open());
    retype(ui().m_mapWidth, width);
    retype(ui().m_mapHeight, height);
    // OK closes the dialog even with unusable text in a field; the old size stays without a
    // message.
    press(QDialogButtonBox::Ok);
    QCOMPARE(Preferences::Instance()->mapWidth(), storedWidth);
    QCOMPARE(Preferences::Instance()->mapHeight(), storedHeight);
    QCOMPARE(QSettings().value("mapWidth").toInt(), storedWidth);
    QCOMPARE(QSettings().value("mapHeight").toInt(), storedHeight);
}

void TestPreferencesDialog::passwordIsHiddenAndKeptInTheKeychain()
{
    QVERIFY(open());
    QCOMPARE(ui().passwordLineEdit->echoMode(), QLineEdit::Password);
    clickBox(ui().proxyCheckBox);
    retype(ui().proxyLineEdit, "proxy.example");
    retype(ui().usernameLineEdit, "lee");
    retype(ui().passwordLineEdit, "hunter2!");
    // displayText() is what the field paints, so it must differ from the text it holds.
    QVERIFY(ui().passwordLineEdit->displayText() != QStringLiteral("hunter2!"));
    press(QDialogButtonBox::Ok);

    Preferences* p = Preferences::Instance();
    QVERIFY(p->useProxy());
    QCOMPARE(p->proxyHost(), QStringLiteral("proxy.example"));
    QCOMPARE(p->proxyUser(), QStringLiteral("lee"));
    QCOMPARE(m_keychain.secrets.value("proxy_password"), QStringLiteral("hunter2!"));
    QVERIFY(!settingsBytes().contains("hunter2"));
    // Shows that the dialog's save did reach the file; without it the check above would also pass
    // on an empty read.
    QVERIFY(settingsBytes().contains("proxy.example"));

    // Opened again, the field holds it (still hidden); OK writes nothing new.
    const int writes = m_keychain.writes;
    QVERIFY(open());
    QCOMPARE(ui().passwordLineEdit->text(), QStringLiteral("hunter2!"));
    press(QDialogButtonBox::Ok);
    QCOMPARE(m_keychain.writes, writes);
}

void TestPreferencesDialog::storedGridSizeIsClamped()
{
    QSettings().setValue("gridSize", 1);
    Preferences::Instance()->reload();
    // Loading takes the value as it stands. The limit of 2 belongs to the spin box, so the
    // preference becomes 2 only when OK writes the box back, though the user changed nothing.
    QCOMPARE(Preferences::Instance()->gridSize(), 1);
    QVERIFY(open());
    QCOMPARE(ui().m_gridSize->value(), 2);
    QCOMPARE(ui().m_gridSize->minimum(), 2);
    QCOMPARE(ui().m_gridSize->maximum(), 9999);
    press(QDialogButtonBox::Ok);
    QCOMPARE(Preferences::Instance()->gridSize(), 2);
    QCOMPARE(QSettings().value("gridSize").toInt(), 2);
}

void TestPreferencesDialog::untickingAutomaticChecksStoresNeverCheck()
{
    QVERIFY(open());
    QVERIFY(ui().m_autoCheckForUpdatesCheckbox->isChecked());
    clickBox(ui().m_autoCheckForUpdatesCheckbox);
    // Selected first, so that the typed 30 replaces the 14 instead of joining it.
    ui().m_checkForUpdateEveryNDaysSpinBox->selectAll();
    QTest::keyClicks(ui().m_checkForUpdateEveryNDaysSpinBox, "30");
    press(QDialogButtonBox::Ok);
    // The box and the preference are opposites: unticked means never check. The interval is stored
    // all the same.
    QVERIFY(Preferences::Instance()->neverCheckForUpdates());
    QCOMPARE(Preferences::Instance()->checkForUpdatesInterval(), 30);
    QCOMPARE(QSettings().value("update_never_check").toBool(), true);
}

void TestPreferencesDialog::eachChangedDisplayPreferenceEmitsOnce()
{
    // Watches from before the dialog opens, so a signal caused by filling in the widgets would be
    // counted as well.
    QSignalSpy changed(Preferences::Instance(), &Preferences::prefsChanged);
    QVERIFY(open());
    clickBox(ui().m_snapToGrid);
    clickBox(ui().m_loopWhileSimulating);
    clickBox(ui().m_sendDMXToVisualizer);
    press(QDialogButtonBox::Ok);
    // One signal for each of the three changed values, not one for the whole OK.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(QSettings().value("snapToGrid").toBool(), false);
    QCOMPARE(QSettings().value("loopWhileSimulating").toBool(), false);
    QCOMPARE(QSettings().value("sendDMXToVisualizer").toBool(), false);

    // OK without a change emits nothing.
    QVERIFY(open());
    press(QDialogButtonBox::Ok);
    QCOMPARE(changed.count(), 3);
}

void TestPreferencesDialog::lastCheckedLabel_data()
{
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<QString>("text");
    QTest::newRow("earlier today") << 0 << "Last checked: today";
    QTest::newRow("yesterday") << 1 << "Last checked: 1 day ago";
    QTest::newRow("two days") << 2 << "Last checked: 2 days ago";
    QTest::newRow("a year") << 365 << "Last checked: 365 days ago";
    // A full year is still given in days; at 400 the label reads "never".
    QTest::newRow("400 days") << 400 << "Last checked: never";
    // With -1 the test sets no date, which leaves the default at the Unix epoch, over 20,000 days
    // before the fake clock's date.
    QTest::newRow("never checked") << -1 << "Last checked: never";
}

void TestPreferencesDialog::lastCheckedLabel()
{
    QFETCH(int, daysAgo);
    QFETCH(QString, text);
    Preferences* p = Preferences::Instance();
    if (daysAgo >= 0) {
        // Calendar days: late yesterday is one day ago.
        QDateTime when = m_clock.now().addDays(-daysAgo);
        // For one day ago this gives 9 March 23:59 against a clock at 10 March 9:00. Counting full
        // 24-hour spans would give 0 and the text "today".
        when.setTime(daysAgo == 1 ? QTime(23, 59) : QTime(6, 0));
        p->setLastUpdateCheck(when);
    }
    p->updateLastCheckedOnLabel();
    // Reached through Preferences and not ui(), because this test never calls open() and m_dialog
    // may be null.
    QCOMPARE(p->editPreferencesDialog()->ui().m_lastUpdatedLabel->text(), text);

    // Reloading the widgets leaves the label alone; the checker's reset replaces it.
    p->editPreferencesDialog()->reloadPreferences();
    QCOMPARE(p->editPreferencesDialog()->ui().m_lastUpdatedLabel->text(), text);
    p->resetUpdateLabel();
    // This text has no colon, which tells it apart from the "Last checked: today" that a date of
    // the same day gives.
    QCOMPARE(p->editPreferencesDialog()->ui().m_lastUpdatedLabel->text(), QStringLiteral("Last checked today"));
}

void TestPreferencesDialog::colourDialogStartsAtTheStoredColour()
{
    Preferences::Instance()->setTimelineBgColor(QColor(Qt::blue));
    QVERIFY(open());
    ui().m_tabs->setCurrentWidget(ui().m_timeline);
    QCOMPARE(ui().m_backgroundColorPatch->color, QColor(Qt::blue));

    // Queued before the click, since the prompt asks for its answer while the click is being
    // handled.
    m_prompts->answerColor(QColor(Qt::red));
    QTest::mouseClick(ui().m_backgroundColorPatch, Qt::LeftButton);
    QCOMPARE(m_prompts->lastCall().kind, QStringLiteral("color"));
    QCOMPARE(m_prompts->lastCall().title, QStringLiteral("Timeline Background Color"));
    // The recorded text is the colour the prompt started from, with its alpha.
    QCOMPARE(m_prompts->lastCall().text, QColor(Qt::blue).name(QColor::HexArgb));
    QCOMPARE(m_prompts->lastCall().parent, m_dialog);
    QCOMPARE(ui().m_backgroundColorPatch->color, QColor(Qt::red));
    // Picking a colour repaints the patch only; the preference stays blue until OK.
    QCOMPARE(Preferences::Instance()->timelineBgColor(), QColor(Qt::blue));

    // Again: from the stored colour, not the one just picked; cancelled keeps red.
    QTest::mouseClick(ui().m_backgroundColorPatch, Qt::LeftButton);
    // No answer was queued for this second click, and that acts as the cancel.
    QCOMPARE(m_prompts->lastCall().text, QColor(Qt::blue).name(QColor::HexArgb));
    QCOMPARE(ui().m_backgroundColorPatch->color, QColor(Qt::red));

    press(QDialogButtonBox::Ok);
    QCOMPARE(Preferences::Instance()->timelineBgColor(), QColor(Qt::red));
}

// Every page starts at its top left: a lone check box does not float in
// the middle of its page.
void TestPreferencesDialog::firstLinesSitAtTheTopOfTheirPages()
{
    QVERIFY(open());
    // One check box for each of four pages, the one expected at the top.
    for (QCheckBox* first : {ui().m_saveProjectDataInShows, ui().m_alwaysShowFixtureAddresses,
                             ui().m_loopWhileSimulating, ui().m_showDebugProperties}) {
        showPageOf(first);
        QWidget* page = ui().m_tabs->currentWidget();
        // Mapped into the page's coordinates, because the box's own position is relative to its
        // direct parent, which may be a frame further down.
        const QRect box(first->mapTo(page, QPoint(0, 0)), first->size());
        QVERIFY2(box.top() < 40, qPrintable(first->objectName()));
        // The left edge must lie in the first third: under 200 on a page 600 wide. A box centred
        // on its page would fail this or the height check above.
        QVERIFY2(box.left() < page->width() / 3, qPrintable(first->objectName()));
    }
    press(QDialogButtonBox::Cancel);
}

LP_TEST_MAIN(TestPreferencesDialog)
#include "tst_preferencesdialog.moc"
