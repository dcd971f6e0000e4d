/*
 * Drives the alarm dialog with real mouse and key events and compares what it shows with the
 * engine record it loads and builds. Each test fills a record, passes it to open(), which lets an
 * AlarmItem create and load the dialog, then acts on the form and reads back either the widgets or
 * the record of a newly created AlarmItem. The clock is fixed at 1 May 2024 before any dialog
 * exists, because the year lists start at the current year. Records count months, days, alarm
 * numbers and trigger numbers from zero while the form counts from one, and a stored year is the
 * distance from 2000, with 0 for "every year".
 */
#include "support/fakeclock.h"
#include "support/testmain.h"
#include "support/widgetvalues.h"

#include "config/alarmitemeditwidget.h"
#include "controllers/alarmitem.h"
#include "shell/zqcombobox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTest>

#include <memory>

namespace {
// Shown for a stored year of 0. It is the first entry of both year boxes, so a real year sits one
// row further down than its distance from the first year listed.
const QString kEveryYear = QStringLiteral("every year");

// Base record for most tests: type 2 runs every day, and the zero-based end 11/30 means December
// 31. The years are left alone, so tests that need real years set them afterwards.
engine_alarmEx everyDay()
{
    engine_alarmEx record;
    record.days = 2;
    record.endMonth = 11;
    record.endDay = 30;
    return record;
}

// Picks an entry the way the user does: opens the list and clicks it.
void choose(QComboBox* box, const QString& text)
{
    // findText gives -1 for a text that is not in the list. The check returns from this helper
    // only, not from the test that called it.
    const int row = box->findText(text);
    QVERIFY(row >= 0);
    box->showPopup();
    QAbstractItemView* view = box->view();
    // The popup is a window of its own, and a click sent before it is exposed could miss it.
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    // Scrolling has to come before the rectangle is read, since visualRect is relative to the
    // viewport and an entry further down a long year list would lie outside it.
    view->scrollTo(view->model()->index(row, 0));
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    // The popup may close a little after the click, so this keeps checking while events run
    // instead of testing once.
    QTRY_VERIFY(!view->isVisible());
}

// Builds the expected content of a year box, both ends included: years(2030, 2099) is "every year"
// followed by 70 years.
QStringList years(int from, int to)
{
    QStringList texts{kEveryYear};
    for (int year = from; year <= to; ++year)
        texts << QString::number(year);
    return texts;
}
} // namespace

// The alarm dialog: the record it shows and builds, which fields it offers,
// how it ends, and how it keeps dates and years consistent as the user types.
class TestAlarmItemEditWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sunOffsets_data();
    void sunOffsets();
    void yearsLoadWithoutCorrection();
    void timeOfDayAndTrigger();
    void fieldsFollowTheType_data();
    void fieldsFollowTheType();
    void numberMovesTheAlarm();
    void yearTextsAreStored_data();
    void yearTextsAreStored();
    void endings_data();
    void endings();

    void typedYearsAreCorrected_data();
    void typedYearsAreCorrected();
    void everyYearStartFixesTheEnd();
    void endBeforeStartMovesToTheStart();
    void specificDayEndFollowsTheStart();
    void startYearRefillsTheEndYears();

private:
    // Returns null when the window does not become active, so callers wrap it in QVERIFY. The
    // dialog stays owned by m_dialog, and a second call destroys the first one.
    AlarmItemEditWidget* open(int num, const engine_alarmEx& record);
    const Ui_AlarmItemEditForm& ui() const { return m_dialog->form(); }
    // Types into a year box and moves the focus away, as the user does.
    void typeYear(ZqComboBox* box, const QString& text);

    std::unique_ptr<FakeClock> m_clock;
    // Declared after the clock so that it is also destroyed before it, the same order cleanup()
    // uses.
    std::unique_ptr<AlarmItemEditWidget> m_dialog;
};

// Runs before each test and each data row. The fixed date makes 2024 the first real year in the
// start year box, whatever the day the test runs.
void TestAlarmItemEditWidget::init()
{
    m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    m_clock->install();
}

void TestAlarmItemEditWidget::cleanup()
{
    // The dialog goes first so that it does not outlive the fake clock.
    m_dialog.reset();
    m_clock.reset();
}

AlarmItemEditWidget* TestAlarmItemEditWidget::open(int num, const engine_alarmEx& record)
{
    // The item is only needed to create and fill the dialog and is gone when this returns, so the
    // tests ask the dialog for a new item when they want a record.
    AlarmItem item(nullptr, record);
    // The number is zero-based: 5 gives the title "Alarm 6".
    item.setNum(num);
    m_dialog.reset(item.createEditor(nullptr));
    item.initializeEditor(*m_dialog);
    m_dialog->show();
    // Focus moves only work in an active window, and the tests that type depend on them.
    if (!QTest::qWaitForWindowActive(m_dialog.get()))
        return nullptr;
    return m_dialog.get();
}

// Leaving the box is what triggers the correction of the typed year; yearTextsAreStored skips that
// step on purpose. The trigger number takes the focus, so it must be enabled, which rules out an
// alarm of type 0.
void TestAlarmItemEditWidget::typeYear(ZqComboBox* box, const QString& text)
{
    box->setFocus();
    // Selects the whole text so that the typed one replaces it instead of being added to it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    ui().m_trigNum->setFocus();
}

void TestAlarmItemEditWidget::sunOffsets_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QTime>("offset");
    QTest::addColumn<int>("sunrise");
    QTest::addColumn<int>("offsetHr");
    QTest::addColumn<int>("offsetMin");
    // An offset before the event is stored as minus the hours minus one, with the minutes
    // unchanged: 2:05 becomes -3 and 5, and 0:30 becomes -1 and 30. The extra one keeps zero hours
    // before apart from zero hours after. The sunrise column is 0 for sunrise and 1 for sunset.
    QTest::newRow("before sunrise") << 0 << QTime(2, 5) << 0 << -3 << 5;
    QTest::newRow("after sunrise") << 1 << QTime(1, 15) << 0 << 1 << 15;
    QTest::newRow("before sunset") << 2 << QTime(0, 30) << 1 << -1 << 30;
    QTest::newRow("after sunset") << 3 << QTime(0, 0) << 1 << 0 << 0;
}

void TestAlarmItemEditWidget::sunOffsets()
{
    QFETCH(int, event);
    QFETCH(QTime, offset);
    QFETCH(int, sunrise);
    QFETCH(int, offsetHr);
    QFETCH(int, offsetMin);
    QVERIFY(open(0, everyDay()));
    // Choosing the astronomical trigger enables the event box and disables the clock time; the
    // event can only be picked from the list after this.
    QTest::mouseClick(ui().m_astroButton, Qt::LeftButton);
    QVERIFY(ui().m_astroButton->isChecked());
    QVERIFY(ui().m_sunriseSunset->isEnabled());
    QVERIFY(!ui().m_alarmTime->isEnabled());
    choose(ui().m_sunriseSunset, ui().m_sunriseSunset->itemText(event));
    ui().m_hoursMins->setTime(offset);

    std::unique_ptr<AlarmItem> made(m_dialog->createAlarmItem(nullptr));
    engine_alarmEx record;
    made->fillEngineAlarm(record);
    // Type 1 is the astronomical trigger, type 0 the time of day.
    QCOMPARE(int(record.type), 1);
    QCOMPARE(int(record.sunrise), sunrise);
    QCOMPARE(int(record.offsetHr), offsetHr);
    QCOMPARE(int(record.offsetMin), offsetMin);

    // And back.
    QVERIFY(open(0, record));
    QVERIFY(ui().m_astroButton->isChecked());
    QCOMPARE(ui().m_sunriseSunset->currentIndex(), event);
    QCOMPARE(ui().m_hoursMins->time(), offset);
}

void TestAlarmItemEditWidget::yearsLoadWithoutCorrection()
{
    // 2019 lies before the fixed clock's year, so it is not in the list, and loading must still
    // show it as it is.
    engine_alarmEx record = everyDay();
    record.startYear = 19;
    record.endYear = 20;
    record.startMonth = 2;
    record.startDay = 9;
    QVERIFY(open(5, record));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Alarm 6"));
    QCOMPARE(ui().m_startYear->currentText(), QStringLiteral("2019"));
    QCOMPARE(ui().m_endYear->currentText(), QStringLiteral("2020"));
    // Right after loading, the dates sit in 2008 although the record names 2019 and 2020. Month 2
    // and day 9 are March 10 once both are counted from one.
    QCOMPARE(ui().m_alarmDate->date(), QDate(2008, 3, 10));
    QCOMPARE(ui().m_endAlarmDate->date(), QDate(2008, 12, 31));
    QCOMPARE(ui().m_alarmDate->text(), QStringLiteral("Mar 10"));
    QCOMPARE(itemTexts(ui().m_startYear), years(2024, 2099));
    // The first change puts the dates into their years.
    typeYear(ui().m_endYear, QStringLiteral("2030"));
    QCOMPARE(ui().m_endAlarmDate->date().year(), 2030);
}

void TestAlarmItemEditWidget::timeOfDayAndTrigger()
{
    engine_alarmEx record = everyDay();
    record.timeHr = 21;
    record.timeMin = 5;
    record.timeSec = 9;
    record.showNum = 41;
    QVERIFY(open(0, record));
    QCOMPARE(ui().m_alarmTime->text(), QStringLiteral("21:05:09"));
    // The trigger number is shown one higher than it is stored: 41 appears as 42, one step up
    // makes 43, and 42 is stored again.
    QCOMPARE(ui().m_trigNum->value(), 42);
    QVERIFY(ui().m_timeOfDayButton->isChecked());
    QVERIFY(!ui().m_hoursMins->isEnabled());
    QVERIFY(!ui().m_hoursMinutesLabel->isEnabled());
    ui().m_trigNum->setFocus();
    QTest::keyClick(ui().m_trigNum, Qt::Key_Up);
    std::unique_ptr<AlarmItem> made(m_dialog->createAlarmItem(nullptr));
    engine_alarmEx back;
    made->fillEngineAlarm(back);
    QCOMPARE(int(back.type), 0);
    QCOMPARE(int(back.timeHr), 21);
    QCOMPARE(int(back.timeMin), 5);
    QCOMPARE(int(back.timeSec), 9);
    QCOMPARE(int(back.showNum), 42);
    QCOMPARE(int(back.days), 2);
}

void TestAlarmItemEditWidget::fieldsFollowTheType_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("fieldsEnabled");
    QTest::addColumn<bool>("endDateEnabled");
    // Type 0 switches the fields off, and type 1 leaves everything but the end date usable,
    // because a specific day ends on its start.
    QTest::newRow("off") << 0 << false << false;
    QTest::newRow("specific day") << 1 << true << false;
    QTest::newRow("weekends") << 4 << true << true;
}

void TestAlarmItemEditWidget::fieldsFollowTheType()
{
    QFETCH(int, days);
    QFETCH(bool, fieldsEnabled);
    QFETCH(bool, endDateEnabled);
    engine_alarmEx record;
    record.days = quint8(days);
    // Real years are needed here: with "every year" as the start the end year box would be
    // disabled in every row.
    record.startYear = 25;
    record.endYear = 26;
    QVERIFY(open(0, record));
    QVERIFY(ui().m_alarmType->isEnabled());
    QVERIFY(ui().m_alarmNumber->isEnabled());
    for (QWidget* field : {static_cast<QWidget*>(ui().m_alarmDate), static_cast<QWidget*>(ui().m_startYear),
                           static_cast<QWidget*>(ui().m_endYear), static_cast<QWidget*>(ui().m_timeOfDayButton),
                           static_cast<QWidget*>(ui().m_astroButton), static_cast<QWidget*>(ui().m_alarmTime),
                           static_cast<QWidget*>(ui().m_trigNum)})
        QCOMPARE(field->isEnabled(), fieldsEnabled);
    QCOMPARE(ui().m_endAlarmDate->isEnabled(), endDateEnabled);
    QCOMPARE(ui().m_sunriseSunset->isEnabled(), false);
}

void TestAlarmItemEditWidget::numberMovesTheAlarm()
{
    QVERIFY(open(2, everyDay()));
    QCOMPARE(ui().m_alarmNumber->value(), 3);
    // 64 holds for a dialog filled from an item; one constructed bare stops at 16, as endings()
    // checks.
    QCOMPARE(ui().m_alarmNumber->maximum(), 64);
    ui().m_alarmNumber->setFocus();
    QTest::keyClick(ui().m_alarmNumber, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(ui().m_alarmNumber, QStringLiteral("7"));
    // The typed number takes effect without leaving the box, and 7 becomes the zero-based 6.
    std::unique_ptr<AlarmItem> made(m_dialog->createAlarmItem(nullptr));
    QCOMPARE(made->num(), 6);
}

void TestAlarmItemEditWidget::yearTextsAreStored_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    QTest::newRow("year") << "2031" << 31;
    // Text that is not a number is stored as 0, which is also what 2000 gives, so both read back
    // as "every year".
    QTest::newRow("not a number") << "soon" << 0;
    QTest::newRow("2000") << "2000" << 0;
}

void TestAlarmItemEditWidget::yearTextsAreStored()
{
    QFETCH(QString, text);
    QFETCH(int, stored);
    engine_alarmEx record = everyDay();
    record.startYear = 30;
    record.endYear = 40;
    QVERIFY(open(0, record));
    // Still in the box, not yet corrected.
    ui().m_endYear->setFocus();
    QTest::keyClick(ui().m_endYear, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(ui().m_endYear, text);
    std::unique_ptr<AlarmItem> made(m_dialog->createAlarmItem(nullptr));
    engine_alarmEx back;
    made->fillEngineAlarm(back);
    QCOMPARE(int(back.endYear), stored);
    QCOMPARE(int(back.startYear), 30);
}

void TestAlarmItemEditWidget::endings_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << "ok" << 1;
    QTest::newRow("return") << "return" << 1;
    QTest::newRow("cancel") << "cancel" << 0;
    QTest::newRow("escape") << "escape" << 0;
    QTest::newRow("close") << "close" << 0;
}

void TestAlarmItemEditWidget::endings()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    AlarmItemEditWidget fresh(nullptr);
    // -1 means the dialog has not ended yet, which keeps that state apart from 0 for rejected and
    // 1 for accepted.
    QCOMPARE(fresh.result(), -1);
    QCOMPARE(fresh.size(), QSize(505, 335));
    QCOMPARE(fresh.windowTitle(), QStringLiteral("Alarm"));
    QCOMPARE(fresh.form().m_alarmNumber->maximum(), 16);

    QVERIFY(open(0, everyDay()));
    QCOMPARE(m_dialog->result(), -1);
    if (how == QLatin1String("ok"))
        QTest::mouseClick(ui().m_OkCanceButtonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    else if (how == QLatin1String("cancel"))
        QTest::mouseClick(ui().m_OkCanceButtonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    else if (how == QLatin1String("close"))
        m_dialog->close();
    else
        QTest::keyClick(ui().m_trigNum, how == QLatin1String("return") ? Qt::Key_Return : Qt::Key_Escape);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), result);
}

// ---------------------------------------------------------------- keeping dates and years consistent

void TestAlarmItemEditWidget::typedYearsAreCorrected_data()
{
    QTest::addColumn<bool>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("startShown");
    QTest::addColumn<QString>("endShown");
    // All rows start from 2030 to 2040. A start below the range becomes 2001, not the first year
    // listed, and an end above it becomes 2099. An end before the start becomes the start year,
    // while a start that is too late or unreadable takes the end year.
    QTest::newRow("start too early") << true << "1999" << "2001" << "2040";
    QTest::newRow("end too late") << false << "2150" << "2030" << "2099";
    QTest::newRow("end too early") << false << "1999" << "2030" << "2030";
    QTest::newRow("start too late takes the end") << true << "2150" << "2040" << "2040";
    QTest::newRow("start not a year takes the end") << true << "soon" << "2040" << "2040";
}

void TestAlarmItemEditWidget::typedYearsAreCorrected()
{
    QFETCH(bool, start);
    QFETCH(QString, typed);
    QFETCH(QString, startShown);
    QFETCH(QString, endShown);
    engine_alarmEx record = everyDay();
    record.startYear = 30;
    record.endYear = 40;
    QVERIFY(open(0, record));
    typeYear(start ? ui().m_startYear : ui().m_endYear, typed);
    QCOMPARE(ui().m_startYear->currentText(), startShown);
    QCOMPARE(ui().m_endYear->currentText(), endShown);
    // The dates live in their years.
    QCOMPARE(ui().m_alarmDate->date().year(), startShown.toInt());
    QCOMPARE(ui().m_endAlarmDate->date().year(), endShown.toInt());
}

void TestAlarmItemEditWidget::everyYearStartFixesTheEnd()
{
    engine_alarmEx record = everyDay();
    record.startYear = 30;
    record.endYear = 40;
    QVERIFY(open(0, record));
    QVERIFY(ui().m_endYear->isEnabled());
    choose(ui().m_startYear, kEveryYear);
    // Moves the focus away as typeYear does, so that the correction has run before the checks.
    ui().m_trigNum->setFocus();
    QCOMPARE(ui().m_startYear->currentText(), kEveryYear);
    QCOMPARE(ui().m_endYear->currentText(), kEveryYear);
    QVERIFY(!ui().m_endYear->isEnabled());
    // Without a real year both dates go back to 2008, the same year they have after loading.
    QCOMPARE(ui().m_alarmDate->date().year(), 2008);
    QCOMPARE(ui().m_endAlarmDate->date().year(), 2008);
    std::unique_ptr<AlarmItem> made(m_dialog->createAlarmItem(nullptr));
    engine_alarmEx back;
    made->fillEngineAlarm(back);
    QCOMPARE(int(back.startYear), 0);
    QCOMPARE(int(back.endYear), 0);
}

void TestAlarmItemEditWidget::endBeforeStartMovesToTheStart()
{
    engine_alarmEx record = everyDay();
    record.startYear = 31;
    record.startMonth = 6;
    record.startDay = 3;
    record.endYear = 35;
    QVERIFY(open(0, record));
    // December 31, 2030 lies before the start of July 4, 2031. The end takes over the whole start
    // date, not only its year, since December 31, 2031 would already have been late enough.
    typeYear(ui().m_endYear, QStringLiteral("2030"));
    QCOMPARE(ui().m_endYear->currentText(), QStringLiteral("2031"));
    QCOMPARE(ui().m_alarmDate->date(), QDate(2031, 7, 4));
    QCOMPARE(ui().m_endAlarmDate->date(), QDate(2031, 7, 4));
}

void TestAlarmItemEditWidget::specificDayEndFollowsTheStart()
{
    engine_alarmEx record = everyDay();
    record.startMonth = 1;
    record.startDay = 13;
    QVERIFY(open(0, record));
    choose(ui().m_alarmType, QStringLiteral("Specific Month/Day"));
    QCOMPARE(ui().m_alarmType->currentText(), QStringLiteral("Specific Month/Day"));
    QVERIFY(!ui().m_endAlarmDate->isEnabled());
    // The end leaves December 31 for the start date as soon as the type changes; month 1 and day
    // 13 are February 14.
    QCOMPARE(ui().m_endAlarmDate->date(), QDate(2008, 2, 14));
    // Moving the start moves the end.
    ui().m_alarmDate->setFocus();
    // The key steps whichever part of the date is current, so the checks compare the end with the
    // start instead of expecting a certain date.
    QTest::keyClick(ui().m_alarmDate, Qt::Key_Up);
    QCOMPARE(ui().m_endAlarmDate->date().month(), ui().m_alarmDate->date().month());
    QCOMPARE(ui().m_endAlarmDate->date().day(), ui().m_alarmDate->date().day());
    QVERIFY(ui().m_alarmDate->date() != QDate(2008, 2, 14));
    std::unique_ptr<AlarmItem> made(m_dialog->createAlarmItem(nullptr));
    engine_alarmEx back;
    made->fillEngineAlarm(back);
    // For a specific day the record carries the date three times, as month and day, as start and
    // as end, and all three must agree.
    QCOMPARE(back.month, back.startMonth);
    QCOMPARE(back.day, back.startDay);
    QCOMPARE(back.endMonth, back.startMonth);
    QCOMPARE(back.endDay, back.startDay);
}

void TestAlarmItemEditWidget::startYearRefillsTheEndYears()
{
    engine_alarmEx record = everyDay();
    record.startYear = 25;
    record.endYear = 40;
    QVERIFY(open(0, record));
    typeYear(ui().m_startYear, QStringLiteral("2030"));
    // The end list now begins at the new start year, so an end before the start cannot be picked
    // from it.
    QCOMPARE(itemTexts(ui().m_endYear), years(2030, 2099));
    QCOMPARE(ui().m_endYear->currentText(), QStringLiteral("2040"));
    // The chosen 2040 survives the refill at a new row: "every year" is row 0, 2030 is row 1 and
    // 2040 is row 11. The start list still begins at 2024, which puts 2030 at row 7.
    QCOMPARE(ui().m_endYear->currentIndex(), 11);
    QCOMPARE(ui().m_startYear->currentIndex(), 2030 - 2024 + 1);
    QVERIFY(ui().m_endYear->isEnabled());
}

LP_TEST_MAIN(TestAlarmItemEditWidget)
#include "tst_alarmitemeditwidget.moc"
