/*
 * Edits one alarm: setAlarm() spreads a stored record over the form and createAlarmItem() reads
 * the form into a new item, so the two must mirror each other's encodings. In between, a change of
 * the alarm type or of the kind of time goes to updateWidgetState(), which enables the fields that
 * apply and then runs ensureValidDateRange(). Changes to dates and years call that check directly.
 * It corrects fields whose signals would call it again, so m_busy bars nested runs. Many
 * corrections skip a field that has the focus and happen once it is left.
 */
#include "alarmitemeditwidget.h"

#include "controllers/alarmitem.h"
#include "shell/widgetutils.h"
#include "shell/zqcombobox.h"
#include "zqcommon/clock.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// The position of "Specific Month/Day" in the type box. The record's days field stores that
// position, so the order of the list is part of the stored format.
constexpr int kSpecificMonthDay = 1;
// While a year box says "every year" the dates live in a leap year, so that
// 29 February can be chosen.
constexpr int kAnyYear = 2008;
// A year is stored as two digits and 0 stands for "every year", so 2000 itself cannot be stored;
// 2001 to 2099 become 1 to 99.
constexpr int kFirstYear = 2001;
constexpr int kLastYear = 2099;

// These texts are translated under the form's own context, apart from those the dialog looks up
// with tr().
QString formText(const char* text)
{
    return QCoreApplication::translate("AlarmItemEditForm", text);
}

QFrame* horizontalLine(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void addRow(QVBoxLayout* layout, std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    row->addStretch();
    layout->addLayout(row);
}

int yearOf(const QString& text, bool* valid)
{
    return text.toInt(valid);
}

int currentYear()
{
    return ZqCommonUtils::Clock::instance()->now().date().year();
}

// Makes a date edit span the one calendar year, keeping its month and day.
// Only the years the player stores (and the stand-in leap year) are taken:
// a half-typed year must not move the dates.
void bindDate(QDateEdit* edit, int year)
{
    if (year < kFirstYear || year > kLastYear)
        return;
    // A date edit that already starts or ends with this year is left alone, which also spares a
    // round of change signals.
    if (edit->minimumDate() == QDate(year, 1, 1) || edit->maximumDate() == QDate(year, 12, 31))
        return;
    // Read before the range moves, because setDateRange() pushes a date outside the new range to
    // its nearest limit and the month and day would be lost.
    const QDate current = edit->date();
    edit->setDateRange(QDate(year, 1, 1), QDate(year, 12, 31));
    QDate moved(year, current.month(), current.day());
    if (!moved.isValid()) // 29 February outside a leap year
        moved = QDate(year, current.month(), 28);
    edit->setDate(moved);
}

// Also puts the item's text into the edit field when the index stays.
void selectItem(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    if (index >= 0 && box->isEditable())
        box->setEditText(box->itemText(index));
}

// Puts "every year" at position 0 and the first year at position 1; ensureValidDateRange() relies
// on both. Clearing and filling change the current index, so this runs before the box is connected
// or while m_busy is set.
void fillYears(QComboBox* box, const QString& everyYear, int from)
{
    box->clear();
    box->addItem(everyYear);
    for (int year = from; year <= kLastYear; ++year)
        box->addItem(QString::number(year));
}

// "every year" and years up to 2000 are stored as 0, later ones by their last two digits.
quint8 storedYear(const QString& text)
{
    bool valid = false;
    const int year = text.toInt(&valid);
    if (!valid || year <= 2000)
        return 0;
    // 2027 gives 27, which setAlarm() shows again as 2000 + 27.
    return quint8(text.right(2).toInt());
}
} // namespace

// Creates the widgets and rows from top to bottom. The object names are needed at run time, since
// connectSlotsByName() finds the dialog's on_... slots through them.
void Ui_AlarmItemEditForm::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("AlarmItemEditForm"));
    dialog->setFixedSize(505, 335);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    m_alarmNumber = new QSpinBox(dialog);
    m_alarmNumber->setObjectName(QStringLiteral("m_alarmNumber"));
    m_alarmNumber->setRange(1, 16);
    addRow(verticalLayout, {label_2, m_alarmNumber});
    line = horizontalLine(dialog, "line");
    verticalLayout->addWidget(line);

    label_19 = new QLabel(dialog);
    label_19->setObjectName(QStringLiteral("label_19"));
    label_19->setMaximumWidth(36);
    m_alarmType = new QComboBox(dialog);
    m_alarmType->setObjectName(QStringLiteral("m_alarmType"));
    // Twelve empty entries, which retranslateUi() fills by position; the count has to match its
    // list of types.
    for (int i = 0; i < 12; ++i)
        m_alarmType->addItem(QString());
    addRow(verticalLayout, {label_19, m_alarmType});

    // Builds one date row and hands the three widgets back through the pointer references, so the
    // start and end rows cannot differ in their settings.
    const auto dateRow = [&](QLabel*& label, const char* labelName, QDateEdit*& date, const char* dateName,
                             ZqComboBox*& year, const char* yearName) {
        label = new QLabel(dialog);
        label->setObjectName(QLatin1String(labelName));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        date = new QDateEdit(dialog);
        date->setObjectName(QLatin1String(dateName));
        // The year is not shown here; it follows the year box beside it and decides whether 29
        // February can be chosen.
        date->setDisplayFormat(QStringLiteral("MMM d"));
        year = new ZqComboBox(dialog);
        year->setObjectName(QLatin1String(yearName));
        year->setEditable(true);
        // A typed year is checked, never added to the list.
        year->setInsertPolicy(QComboBox::NoInsert);
        year->setMinimumWidth(100);
        year->setMaximumWidth(180);
        addRow(verticalLayout, {label, date, year});
    };
    dateRow(label_3, "label_3", m_alarmDate, "m_alarmDate", m_startYear, "m_startYear");
    dateRow(label_4, "label_4", m_endAlarmDate, "m_endAlarmDate", m_endYear, "m_endYear");

    m_timeOfDayButton = new QRadioButton(dialog);
    m_timeOfDayButton->setObjectName(QStringLiteral("m_timeOfDayButton"));
    m_timeOfDayButton->setChecked(true);
    m_alarmTime = new QTimeEdit(dialog);
    m_alarmTime->setObjectName(QStringLiteral("m_alarmTime"));
    m_alarmTime->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    addRow(verticalLayout, {m_timeOfDayButton, m_alarmTime});

    // Both radio buttons are children of the dialog, so Qt makes them exclusive: checking one
    // clears the other.
    m_astroButton = new QRadioButton(dialog);
    m_astroButton->setObjectName(QStringLiteral("m_astroButton"));
    m_hoursMins = new QTimeEdit(dialog);
    m_hoursMins->setObjectName(QStringLiteral("m_hoursMins"));
    m_hoursMins->setDisplayFormat(QStringLiteral("h:mm"));
    m_hoursMinutesLabel = new QLabel(dialog);
    m_hoursMinutesLabel->setObjectName(QStringLiteral("m_hoursMinutesLabel"));
    m_sunriseSunset = new QComboBox(dialog);
    m_sunriseSunset->setObjectName(QStringLiteral("m_sunriseSunset"));
    for (int i = 0; i < 4; ++i)
        m_sunriseSunset->addItem(QString());
    addRow(verticalLayout, {m_astroButton, m_hoursMins, m_hoursMinutesLabel, m_sunriseSunset});
    line_2 = horizontalLine(dialog, "line_2");
    verticalLayout->addWidget(line_2);

    label_24 = new QLabel(dialog);
    label_24->setObjectName(QStringLiteral("label_24"));
    m_trigNum = new QSpinBox(dialog);
    m_trigNum->setObjectName(QStringLiteral("m_trigNum"));
    m_trigNum->setRange(1, 256);
    m_trigNum->setValue(1);
    addRow(verticalLayout, {label_24, m_trigNum});
    line_3 = horizontalLine(dialog, "line_3");
    verticalLayout->addWidget(line_3);

    m_OkCanceButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    m_OkCanceButtonBox->setObjectName(QStringLiteral("m_OkCanceButtonBox"));
    // Tab passes over the buttons. A click still moves the focus to them, so a year or date being
    // edited is left, and thereby corrected, before the dialog closes.
    for (QAbstractButton* button : m_OkCanceButtonBox->buttons())
        button->setFocusPolicy(Qt::ClickFocus);
    verticalLayout->addWidget(m_OkCanceButtonBox);

    retranslateUi(dialog);
    // accept() and reject() are virtual, so these connections reach the overrides in
    // AlarmItemEditWidget.
    QObject::connect(m_OkCanceButtonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(m_OkCanceButtonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui_AlarmItemEditForm::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(formText("Alarm"));
    label_2->setText(formText("ALARM:"));
    label_19->setText(formText("Type:"));
    const char* const types[] = {"Off",       "Specific Month/Day", "Every Day", "Weekdays",
                                 "Weekends",  "Mondays",            "Tuesdays",  "Wednesdays",
                                 "Thursdays", "Fridays",            "Saturdays", "Sundays"};
    for (int i = 0; i < 12; ++i)
        m_alarmType->setItemText(i, formText(types[i]));
    label_3->setText(formText("Start:"));
    label_4->setText(formText("End:"));
    m_timeOfDayButton->setText(formText("Time of Day:  "));
    m_astroButton->setText(formText("Astronomical:"));
    m_hoursMinutesLabel->setText(formText("  H:MM"));
    // Positions 0 and 1 are sunrise, 2 and 3 sunset; even ones mean before and odd ones after.
    // setAlarm() and createAlarmItem() calculate with these positions.
    const char* const events[] = {"Before Sunrise", "After Sunrise", "Before Sunset", "After Sunset"};
    for (int i = 0; i < 4; ++i)
        m_sunriseSunset->setItemText(i, formText(events[i]));
    label_24->setText(formText("Play Trigger:"));
}

// ---------------------------------------------------------------- the dialog

AlarmItemEditWidget::AlarmItemEditWidget(QWidget* parent)
    : QDialog(parent)
{
    m_ui.setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    setModal(true);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);

    const QString everyYear = tr("every year");
    fillYears(m_ui.m_startYear, everyYear, currentYear());
    fillYears(m_ui.m_endYear, everyYear, currentYear());
    for (QDateEdit* date : {m_ui.m_alarmDate, m_ui.m_endAlarmDate}) {
        date->setDateRange(QDate(kAnyYear, 1, 1), QDate(kAnyYear, 12, 31));
        date->setDate(QDate(kAnyYear, 1, 1));
    }
    m_ui.m_endAlarmDate->setDate(QDate(kAnyYear, 12, 31));
    // Differs from the 1 that accept() sets and the 0 that reject() sets.
    setResult(-1);

    QFont small = m_ui.m_hoursMinutesLabel->font();
    small.setPointSizeF(small.pointSizeF() - 2);
    m_ui.m_hoursMinutesLabel->setFont(small);

    // Connected after the fields have their first values, so that filling them starts no
    // correction.
    for (QDateEdit* date : {m_ui.m_alarmDate, m_ui.m_endAlarmDate}) {
        connect(date, &QDateEdit::dateChanged, this, &AlarmItemEditWidget::ensureValidDateRange);
        connect(date, &QDateEdit::editingFinished, this, &AlarmItemEditWidget::ensureValidDateRange);
    }
    for (ZqComboBox* year : {m_ui.m_startYear, m_ui.m_endYear}) {
        // A year arrives by a choice from the list or by typing; the loss of focus is needed as
        // well, because a box is mostly left uncorrected while it is being typed in.
        connect(year, &QComboBox::currentIndexChanged, this, &AlarmItemEditWidget::ensureValidDateRange);
        connect(year, &QComboBox::editTextChanged, this, &AlarmItemEditWidget::ensureValidDateRange);
        connect(year, &ZqComboBox::focusLost, this, &AlarmItemEditWidget::ensureValidDateRange);
    }
    // Connects the type box and the time-of-day button to their slots by name, so it must come
    // after setupUi().
    QMetaObject::connectSlotsByName(this);
    updateWidgetState();
}

AlarmItemEditWidget::~AlarmItemEditWidget()
{
    // The dialog base hides the window as it goes, and a field losing the focus then
    // (a year box, a date) would call back into this part of the object, already gone.
    const QList<QObject*> fields = findChildren<QObject*>();
    for (QObject* field : fields)
        disconnect(field, nullptr, this, nullptr);
}

void AlarmItemEditWidget::setAlarm(int num, const engine_alarmEx& record)
{
    // Holds the date check back while the form is partly filled; otherwise it would compare new
    // values with those of the alarm shown before. It stays set through updateWidgetState() below,
    // so the record's values are shown uncorrected.
    m_busy = true;
    m_num = num;
    m_record = record;

    // The form starts with 16 numbers. The wider range has to come first, since setValue() would
    // clamp: index 20 is shown as 21.
    m_ui.m_alarmNumber->setRange(1, 64);
    m_ui.m_alarmNumber->setValue(num + 1);
    m_ui.m_alarmType->setCurrentIndex(record.days);

    const bool specific = record.days == kSpecificMonthDay;
    // An earlier alarm may have left the dates bound to another year. Back in the leap year, a
    // stored 29 February fits as well.
    for (QDateEdit* date : {m_ui.m_alarmDate, m_ui.m_endAlarmDate})
        date->setDateRange(QDate(kAnyYear, 1, 1), QDate(kAnyYear, 12, 31));
    // Months and days count from 0 in the record, so month 1 and day 28 are 29 February. A
    // specific day has one date, which both fields show.
    m_ui.m_alarmDate->setDate(specific ? QDate(kAnyYear, record.month + 1, record.day + 1)
                                       : QDate(kAnyYear, record.startMonth + 1, record.startDay + 1));
    m_ui.m_endAlarmDate->setDate(specific ? QDate(kAnyYear, record.month + 1, record.day + 1)
                                          : QDate(kAnyYear, record.endMonth + 1, record.endDay + 1));

    const QString everyYear = tr("every year");
    m_ui.m_startYear->setEditText(record.startYear == 0 ? everyYear : QString::number(2000 + record.startYear));
    m_ui.m_endYear->setEditText(record.endYear == 0 ? everyYear : QString::number(2000 + record.endYear));

    // Qt ignores setChecked(false) on the checked button of an exclusive pair, so for type 1 it is
    // the call on the astronomical button below that makes the switch.
    m_ui.m_timeOfDayButton->setChecked(record.type == 0);
    m_ui.m_alarmTime->setTime(QTime(record.timeHr, record.timeMin, record.timeSec));
    m_ui.m_astroButton->setChecked(record.type == 1);

    // A negative hour means before the event and is shifted by one, so that 0 hours before (-1)
    // differs from 0 hours after (0). A stored -3 shows as 2 hours before.
    const int hours = record.offsetHr >= 0 ? record.offsetHr : -record.offsetHr - 1;
    m_ui.m_hoursMins->setTime(QTime(hours, record.offsetMin));
    m_ui.m_sunriseSunset->setCurrentIndex((record.sunrise != 0 ? 2 : 0) + (record.offsetHr >= 0 ? 1 : 0));

    m_ui.m_trigNum->setValue(record.showNum + 1);
    setWindowTitle(tr("Alarm %1").arg(num + 1));

    center();
    updateWidgetState();
    m_busy = false;
}

// Builds the record from the fields alone. Disabled fields are read too, so an alarm set to "Off"
// still carries its dates, time and trigger number.
AlarmItem* AlarmItemEditWidget::createAlarmItem(QObject* parent) const
{
    engine_alarmEx record;
    record.days = quint8(m_ui.m_alarmType->currentIndex());
    const QDate start = m_ui.m_alarmDate->date();
    const QDate end = m_ui.m_endAlarmDate->date();
    // The start date goes into both pairs of fields, since setAlarm() reads month and day for a
    // specific day and startMonth and startDay for the other types.
    record.month = record.startMonth = quint8(start.month() - 1);
    record.day = record.startDay = quint8(start.day() - 1);
    record.endMonth = quint8(end.month() - 1);
    record.endDay = quint8(end.day() - 1);
    record.startYear = storedYear(m_ui.m_startYear->lineEdit()->text());
    record.endYear = storedYear(m_ui.m_endYear->lineEdit()->text());

    record.type = m_ui.m_timeOfDayButton->isChecked() ? 0 : 1;
    const QTime time = m_ui.m_alarmTime->time();
    record.timeHr = quint8(time.hour());
    record.timeMin = quint8(time.minute());
    record.timeSec = quint8(time.second());

    const QTime offset = m_ui.m_hoursMins->time();
    const int event = m_ui.m_sunriseSunset->currentIndex();
    const bool before = event == 0 || event == 2;
    // The field is 1 for the two sunset entries and 0 for the two sunrise ones, as setAlarm()
    // reads it.
    record.sunrise = event >= 2 ? 1 : 0;
    // The reverse of the shift in setAlarm(): 2 hours before gives -3, 2 hours after gives 2.
    record.offsetHr = qint8(before ? -offset.hour() - 1 : offset.hour());
    record.offsetMin = qint8(offset.minute());
    record.showNum = quint16(m_ui.m_trigNum->value() - 1);

    auto* item = new AlarmItem(parent, record);
    // The number comes from the box, not from m_num, so the user can move the alarm to another
    // number.
    item->setNum(m_ui.m_alarmNumber->value() - 1);
    return item;
}

void AlarmItemEditWidget::resetFocus()
{
    m_ui.m_alarmType->setFocus(Qt::OtherFocusReason);
}

void AlarmItemEditWidget::center()
{
    WidgetUtils::centerWidgetOnActiveWindow(this);
}

void AlarmItemEditWidget::on_m_alarmType_currentIndexChanged(int)
{
    updateWidgetState();
}

// One slot serves both radio buttons, because choosing the astronomical one also toggles this one.
void AlarmItemEditWidget::on_m_timeOfDayButton_toggled(bool)
{
    updateWidgetState();
}

void AlarmItemEditWidget::updateWidgetState()
{
    QWidget* const fields[] = {m_ui.m_alarmDate,    m_ui.m_timeOfDayButton, m_ui.m_astroButton,
                               m_ui.m_alarmTime,    m_ui.m_sunriseSunset,   m_ui.m_hoursMins,
                               m_ui.m_hoursMinutesLabel, m_ui.m_trigNum,    m_ui.m_startYear,
                               m_ui.m_endYear,      m_ui.m_endAlarmDate};
    const bool off = m_ui.m_alarmType->currentIndex() == 0;
    // Everything is enabled first and the exceptions are switched off afterwards, so no field
    // stays disabled from an earlier state. The type and the alarm number are not in the list and
    // remain usable when the alarm is off.
    for (QWidget* field : fields)
        field->setEnabled(!off);
    if (off)
        return;
    if (m_ui.m_alarmType->currentIndex() == kSpecificMonthDay)
        m_ui.m_endAlarmDate->setEnabled(false);
    // This compares displayed text, so the string must be the same one that the constructor puts
    // into the year boxes.
    if (m_ui.m_startYear->currentText() == tr("every year"))
        m_ui.m_endYear->setEnabled(false);
    if (m_ui.m_timeOfDayButton->isChecked()) {
        m_ui.m_sunriseSunset->setEnabled(false);
        m_ui.m_hoursMins->setEnabled(false);
        m_ui.m_hoursMinutesLabel->setEnabled(false);
    } else {
        m_ui.m_alarmTime->setEnabled(false);
    }
    ensureValidDateRange();
}

void AlarmItemEditWidget::ensureValidDateRange()
{
    // The corrections below change fields whose signals lead back here; the flag ends those nested
    // calls at once.
    if (m_busy)
        return;
    m_busy = true;

    ZqComboBox* const startYear = m_ui.m_startYear;
    ZqComboBox* const endYear = m_ui.m_endYear;
    QDateEdit* const startDate = m_ui.m_alarmDate;
    QDateEdit* const endDate = m_ui.m_endAlarmDate;
    const QString everyYear = tr("every year");

    // "every year" is not a number, so it reads as year 0 with the valid flag false.
    bool sValid = false;
    int s = yearOf(startYear->currentText(), &sValid);
    bool eValid = false;
    int e = yearOf(endYear->currentText(), &eValid);

    // Start year: too early becomes the first year the player takes; too late
    // or not a year takes the end year.
    if (sValid && s <= 2000 && !startYear->hasFocus()) {
        startYear->setEditText(QString::number(kFirstYear));
        s = kFirstYear;
    } else if (((sValid && s > kLastYear) || (!sValid && startYear->currentText() != everyYear))
               && !startYear->hasFocus()) {
        sValid = false;
        if (eValid && e <= kLastYear) {
            startYear->setEditText(QString::number(e));
            s = e;
            sValid = true;
        } else if (endYear->currentText() == everyYear) {
            selectItem(startYear, 0);
            s = e;
        }
    }

    if (startDate->date().year() != e && !endYear->hasFocus()
        && !(startDate->date().year() == kAnyYear && endYear->currentText() == everyYear))
        bindDate(startDate, s);

    // End year: kept within the years the player takes.
    if (eValid && e <= 2000 && !endYear->hasFocus()) {
        endYear->setEditText(QString::number(kFirstYear));
        e = kFirstYear;
    } else if (eValid && e > kLastYear && !endYear->hasFocus()) {
        endYear->setEditText(QString::number(kLastYear));
        e = kLastYear;
    }

    const int thisYear = currentYear();
    // A start of "every year" forces the same on the end. The other way round, the end does so
    // only while its box has the focus, that is, when the user has just chosen it there.
    if (startYear->currentText() == everyYear) {
        selectItem(endYear, 0);
        endYear->setEnabled(false);
    } else if (endYear->currentText() == everyYear && endYear->hasFocus()) {
        selectItem(startYear, 0);
        endYear->setEnabled(false);
    } else if (sValid && s >= 2002 && s <= kLastYear) {
        endYear->setEnabled(true);
    }

    if (endYear->currentText() != everyYear && !endYear->hasFocus() && endDate->date().year() != e)
        bindDate(endDate, e);

    // The end never lies before the start.
    const bool endBeforeStart = e < s || (e == s && endDate->date() < startDate->date());
    if (endBeforeStart && !endDate->hasFocus() && s >= 2002 && s <= kLastYear
        && (!endYear->hasFocus() || e == s)) {
        // The range moves first, because setDate() cannot leave the range of the old year.
        endDate->setDateRange(QDate(s, 1, 1), QDate(s, 12, 31));
        endYear->setEditText(startYear->currentText());
        endDate->setDate(QDate(s, startDate->date().month(), startDate->date().day()));
    }

    // The steps above may have changed a year box after its date was bound, so both dates are
    // matched once more to what the boxes now show.
    if (startYear->currentText() == everyYear) {
        bindDate(startDate, kAnyYear);
    } else {
        const int year = startYear->currentText().toInt();
        if (year != startDate->date().year() && !startYear->hasFocus())
            bindDate(startDate, year);
    }
    if (endYear->currentText() == everyYear) {
        bindDate(endDate, kAnyYear);
    } else {
        const int year = endYear->currentText().toInt();
        if (year >= thisYear && year != endDate->date().year() && !endYear->hasFocus())
            bindDate(endDate, year);
    }

    // A specific day has no range of its own: the end follows the start's month and day, and
    // updateWidgetState() keeps its field disabled.
    if (m_ui.m_alarmType->currentIndex() == kSpecificMonthDay)
        endDate->setDate(QDate(endDate->date().year(), startDate->date().month(), startDate->date().day()));

    // Typing a listed year changes the text but not necessarily the index, which the test below
    // uses. A past year from a stored alarm may not be in the list and then stays as text only.
    const int startIndex = startYear->findText(startYear->currentText(), Qt::MatchExactly);
    if (startIndex >= 0)
        selectItem(startYear, startIndex);

    // A chosen start year makes the end box offer that year onwards.
    bool startChosen = false;
    const int chosen = startYear->currentText().toInt(&startChosen);
    // Position 0 is "every year", so a real year has a higher index. Comparing with the end box's
    // entry 1 avoids refilling a list that already begins with the chosen year.
    if (startYear->currentIndex() > 0 && startChosen && chosen >= kFirstYear && chosen <= kLastYear
        && startYear->currentText() != endYear->itemText(1) && !endYear->hasFocus()) {
        const QString keptEnd = QString::number(endYear->currentText().toInt());
        fillYears(endYear, everyYear, chosen);
        // Found by text because refilling shifts the positions: 2035 is entry 12 in a list from
        // 2024 but entry 6 in one from 2030.
        selectItem(endYear, endYear->findText(keptEnd, Qt::MatchExactly));
    } else {
        const int endIndex = endYear->findText(endYear->currentText(), Qt::MatchExactly);
        if (endIndex >= 0 && endIndex != endYear->currentIndex())
            selectItem(endYear, endIndex);
    }

    // No path between setting the flag and this line returns early; one that did would leave the
    // check switched off.
    m_busy = false;
}

void AlarmItemEditWidget::accept()
{
    // Leaving a field runs its correction first.
    for (QWidget* field : {static_cast<QWidget*>(m_ui.m_startYear), static_cast<QWidget*>(m_ui.m_endYear),
                           static_cast<QWidget*>(m_ui.m_alarmDate), static_cast<QWidget*>(m_ui.m_endAlarmDate)}) {
        // Clearing the focus makes the field send its signal at once, so the check has run before
        // the dialog closes and createAlarmItem() reads the form.
        if (field->hasFocus())
            field->clearFocus();
    }
    setResult(1);
    QDialog::accept();
}

void AlarmItemEditWidget::reject()
{
    setResult(0);
    QDialog::reject();
}

// Handles the keys that the focused field does not use up. Return and Enter confirm directly,
// without going through a default button; other keys are ignored here and passed on.
void AlarmItemEditWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        break;
    case Qt::Key_Escape:
        reject();
        break;
    default:
        event->ignore();
        break;
    }
}

void AlarmItemEditWidget::closeEvent(QCloseEvent* event)
{
    setResult(0);
    // Drops the connections from the dialog's own signals before it is rejected, so closing the
    // window notifies none of its listeners and shows only in the result of 0. The fields'
    // connections to the dialog are not affected.
    disconnect(this, nullptr, nullptr, nullptr);
    QDialog::reject();
    event->accept();
}
