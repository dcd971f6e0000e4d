/*
 * Moves the clock, the place and the daylight-saving table between the settings widgets and the
 * active player. A read fetches the clock, then the location, and looks the coordinates up in the
 * city table to select a country and city. A write sends clock and location, reads both back, and
 * lets the country and city found that way choose the table file. Place fields and city follow
 * each other: choosing a city fills the coordinates and zone with their signals blocked, while
 * editing one of those resets the city and searches again.
 */
#include "configurationwidget_p.h"

#include "citytable.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/playertables.h"
#include "shell/widgetutils.h"
#include "zqcommon/apppaths.h"
#include "zqcommon/clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

namespace {

// The settings tab is the fourth while a third-generation player is active.
constexpr int kSettingsTab = 3;
// In milliseconds: two seconds after a result is shown, eraseWriteResultLabel() clears it.
constexpr int kResultShownMs = 2000;

Controller* activeController() { return ControllerModel::Instance()->activeController(); }

// A country or city text that may become part of a file name beside the program.
bool plainNamePart(const QString& text)
{
    // The ".." test is broader than a path step: a text such as "a..b" is refused too.
    return !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')) &&
           !text.contains(QStringLiteral(".."));
}

} // namespace

void ConfigurationWidget::Impl::connectSettingsTab()
{
    ConfigurationWidget* page = &owner;
    // clicked() does not fire for setChecked(), so code that changes the box itself must also see
    // to the timer.
    QObject::connect(useComputerTimeBox, &QCheckBox::clicked, page,
                     &ConfigurationWidget::handleUseComputerDateTimeChecked);
    QObject::connect(clockTimer, &QTimer::timeout, page, &ConfigurationWidget::updateDateTime);
    QComboBox* countries = countryCombo;
    QObject::connect(countryCombo, &QComboBox::currentIndexChanged, page,
                     [page, countries](int index) { page->handleCountryChanged(countries->itemText(index)); });
    QObject::connect(cityCombo, &QComboBox::currentIndexChanged, page, &ConfigurationWidget::handleCityChanged);
    // A change to one of these three fields can make the shown city wrong, so the lookup runs
    // again. handleCityChanged() blocks these signals while it fills the same fields.
    QObject::connect(latitudeEdit, &QLineEdit::textChanged, page, &ConfigurationWidget::invalidateCityCountry);
    QObject::connect(longitudeEdit, &QLineEdit::textChanged, page, &ConfigurationWidget::invalidateCityCountry);
    QObject::connect(timeZoneCombo, &QComboBox::currentIndexChanged, page,
                     &ConfigurationWidget::invalidateCityCountry);
    QObject::connect(readButton, &QPushButton::clicked, page,
                     &ConfigurationWidget::handleReadFromOstrelButtonClicked);
    QObject::connect(writeButton, &QPushButton::clicked, page,
                     &ConfigurationWidget::handleWriteToOstrelButtonClicked);
}

void ConfigurationWidget::Impl::getComputerDateTime(QDateTime& dateTime, bool& observingDst)
{
    dateTime = ZqCommonUtils::Clock::instance()->now();
    observingDst = dateTime.isDaylightTime();
}

// Exact, case-sensitive match on the shown text; the first hit wins and -1 means there is none.
int ConfigurationWidget::Impl::findStrInCombo(QComboBox* combo, const QString& text)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text)
            return i;
    }
    return -1;
}

void ConfigurationWidget::handleUseComputerDateTimeChecked()
{
    const bool computerTime = d->useComputerTimeBox->isChecked();
    if (computerTime)
        d->clockTimer->start();
    else
        d->clockTimer->stop();
    d->dateTimeEdit->setEnabled(!computerTime);
    d->dstBox->setEnabled(!computerTime);
    // Refreshes at once instead of at the next tick. After unticking, this goes back to the
    // player's clock if one was read and the player is still connected.
    updateDateTime();
}

void ConfigurationWidget::stopAutoUpdatingTime()
{
    // setChecked() does not emit clicked(), so the handler that stops the timer does not run; the
    // next line stops it.
    d->useComputerTimeBox->setChecked(false);
    d->clockTimer->stop();
}

void ConfigurationWidget::updateDateTime()
{
    if (!isVisible() || d->tabWidget->currentIndex() != kSettingsTab)
        return;
    const bool computerTime = d->useComputerTimeBox->isChecked();
    // With neither the computer's time wanted nor a player's clock read, the fields keep what they
    // hold.
    if (!computerTime && !d->playerClockRead)
        return;
    QDateTime shown;
    bool observingDst = false;
    Impl::getComputerDateTime(shown, observingDst);
    Controller* active = activeController();
    if (!computerTime && active && active->isConnected()) {
        // The player's clock has run on since it was read.
        const qint64 since = d->computerTimeAtClockRead.secsTo(shown);
        // If the player said 10:00:00 when the computer said 10:05:00, then at 10:05:30 by the
        // computer 30 seconds have passed and 10:00:30 is shown.
        shown = d->playerClock.addSecs(since);
        observingDst = d->playerObservingDst;
    }
    // A refresh is not an edit, so the two fields change without emitting signals.
    const QSignalBlocker quietEdit(d->dateTimeEdit);
    const QSignalBlocker quietBox(d->dstBox);
    d->dateTimeEdit->setDateTime(shown);
    d->dstBox->setChecked(observingDst);
}

// A failed read returns before a member is changed, so an earlier reading stays the base for
// updateDateTime().
void ConfigurationWidget::Impl::readDateTimeFromOstrel()
{
    Controller* active = activeController();
    if (!active)
        return;
    QDateTime read = QDateTime::currentDateTime();
    bool observing = false;
    if (!active->readDateTime(read, observing))
        return;
    playerClock = read;
    playerObservingDst = observing;
    playerClockRead = true;
    {
        const QSignalBlocker quietEdit(dateTimeEdit);
        const QSignalBlocker quietBox(dstBox);
        dateTimeEdit->setDateTime(playerClock);
        dstBox->setChecked(playerObservingDst);
    }
    bool unused = false;
    // Taken once the read has returned, to pair with playerClock: updateDateTime() adds the time
    // passed since this moment to the player's clock.
    getComputerDateTime(computerTimeAtClockRead, unused);
}

void ConfigurationWidget::Impl::readLocationFromOstrel()
{
    Controller* active = activeController();
    if (!active)
        return;
    double latitude = 0;
    double longitude = 0;
    short offset = 0;
    if (!active->readLocation(latitude, longitude, offset))
        return;
    const QString latitudeText = QStringLiteral("%1").arg(latitude);
    const QString longitudeText = QStringLiteral("%1").arg(longitude);
    // These signals are not blocked: a changed text runs invalidateCityCountry() at once, even
    // with the new latitude beside the old longitude. The lookup at the end of this method runs
    // with all three values in place.
    if (latitudeEdit->text() != latitudeText)
        latitudeEdit->setText(latitudeText);
    if (longitudeEdit->text() != longitudeText)
        longitudeEdit->setText(longitudeText);
    // The menu starts at offset -12, so offset -5 selects entry 7.
    timeZoneCombo->setCurrentIndex(offset + 12);
    // Starts from no country, so that a place without a match does not keep the earlier one.
    countryCombo->setCurrentIndex(0);
    tryToSelectCountryCityForLatLon(latitudeText, longitudeText, offset);
}

void ConfigurationWidget::handleReadFromOstrelButtonClicked()
{
    // Lives until the handler returns and so spans both reads; without a grant no widget is
    // touched.
    const Impl::Request request(*d);
    if (!request.granted())
        return;
    // setChecked() does not run the box's click handler, so the timer and the two fields are
    // switched over here.
    d->useComputerTimeBox->setChecked(false);
    d->clockTimer->stop();
    d->dateTimeEdit->setEnabled(true);
    d->dstBox->setEnabled(true);
    d->readDateTimeFromOstrel();
    d->readLocationFromOstrel();
}

// Empty when no country is chosen (entry 0) or a text is unfit for a file name. Country "A" with
// city "B" gives DST/A.B.txt; whether that file exists is left to the caller.
QString ConfigurationWidget::Impl::daylightSavingFile() const
{
    if (countryCombo->currentIndex() <= 0)
        return QString();
    const QString country = countryCombo->currentText();
    const QString city = cityCombo->currentText();
    // The texts come from a table file: never let them leave the folder.
    if (!plainNamePart(country) || !plainNamePart(city))
        return QString();
    // Both texts go into one arg() call, so a "%2" inside the country's text is not replaced by
    // the city.
    return ZqCommonUtils::AppPaths::resourceFile(QStringLiteral("DST/%1.%2.txt").arg(country, city));
}

void ConfigurationWidget::handleWriteToOstrelButtonClicked()
{
    // The entries are taken first because the read-back further down overwrites the same widgets.
    QDateTime when = d->dateTimeEdit->dateTime();
    const bool observingDst = d->dstBox->isChecked();
    const int zoneIndex = d->timeZoneCombo->currentIndex();

    bool ok = false;
    const float latitude = d->latitudeEdit->text().toFloat(&ok);
    // Checked before the player is contacted, so a refused entry writes nothing. The limits
    // themselves pass: 90 is taken, 90.5 is not.
    if (!ok || latitude < -90 || latitude > 90) {
        WidgetUtils::msg(tr("Illegal latitude. Cancelling."));
        return;
    }
    const float longitude = d->longitudeEdit->text().toFloat(&ok);
    if (!ok || longitude < -180 || longitude > 180) {
        WidgetUtils::msg(tr("Illegal longitude. Cancelling."));
        return;
    }

    Controller* active = activeController();
    if (!active) {
        WidgetUtils::msg(tr("No player to write the settings to. Connect one, then write them again."));
        return;
    }
    // Held to the end of the method, so it spans the writes and the read-back between them.
    const Impl::Request request(*d);
    if (!request.granted())
        return;
    // Each step may wait on the player: shown, with Abort, as transfers are.
    const std::unique_ptr<QProgressDialog> progress =
        PlayerTables::progressDialog(tr("Writing the settings to the player..."), 3);
    progress->setObjectName(QStringLiteral("writingSettingsProgress"));
    // One box for a step that failed: the player's own when it said why, this
    // one otherwise; none when it was lost or disconnected meanwhile (its
    // loss, or the user, said it).
    const auto failedStep = [&](const QString& text) {
        if (active->isConnected() && !d->failureReported)
            WidgetUtils::errorMsg(text);
    };
    // Abort between steps: what was written stays written.
    const auto aborted = [&](int done) {
        progress->setValue(done);
        // Delivers a waiting click on Abort before wasCanceled() is asked.
        QCoreApplication::processEvents();
        if (!progress->wasCanceled())
            return false;
        d->writeResultLabel->setText(tr("Writing the settings was aborted."));
        // Passing this as the context drops the call if the page is destroyed first.
        QTimer::singleShot(kResultShownMs, this, &ConfigurationWidget::eraseWriteResultLabel);
        return true;
    };
    d->failureReported = false;
    if (!active->writeDateTime(when, observingDst)) {
        failedStep(tr("The date and time could not be written to the player. Check its cable and power, then "
                      "write the settings again."));
        return;
    }
    if (aborted(1))
        return;
    // Subtracting 12 undoes the menu's shift: entry 7 is offset -5.
    if (!active->writeLocation(double(latitude), double(longitude), qint16(zoneIndex - 12))) {
        failedStep(tr("The location could not be written to the player. Check its cable and power, then write "
                      "the settings again."));
        return;
    }
    if (aborted(2))
        return;

    // The country and city of the place the player now holds choose the table.
    d->readDateTimeFromOstrel();
    // Must run before daylightSavingFile(), which builds its path from the two combos that a match
    // here sets.
    d->readLocationFromOstrel();
    // The two reads return no result, so a connection lost during them is noticed here.
    if (!active->isConnected())
        return;
    const QString table = d->daylightSavingFile();
    // Cleared again, or a failure reported during the read-back would silence the box for this
    // step.
    d->failureReported = false;
    if (!active->writeDSTInfo(table)) {
        // A place without a table is no failure; a table the player did not take is.
        if (!table.isEmpty() && QFileInfo::exists(table)) {
            failedStep(tr("The player's clock and place were written, but not its daylight-saving table. Check "
                          "its cable and power, then write the settings again."));
            return;
        }
        // Control goes on to the success text: the note stands along with it, and both are erased
        // together.
        d->dstNoteLabel->setText(tr("No DST information available\nfor location."));
    }
    progress->setValue(3);
    d->writeResultLabel->setText(tr("Settings written successfully."));
    QTimer::singleShot(kResultShownMs, this, &ConfigurationWidget::eraseWriteResultLabel);
}

void ConfigurationWidget::eraseWriteResultLabel()
{
    d->writeResultLabel->clear();
    d->dstNoteLabel->clear();
}

void ConfigurationWidget::handleCountryChanged(const QString& country)
{
    d->buildCityCombo(country);
}

void ConfigurationWidget::handleCityChanged(int index)
{
    // An emptied combo reports index -1, and a disabled one offers no choice; neither may change
    // the coordinates.
    if (!d->cityCombo->isEnabled() || index == -1)
        return;
    const QString data = d->cityCombo->itemData(index).toString();
    if (data == QLatin1String("X"))
        return;
    const QStringList parts = data.split(QLatin1Char('\t'));
    // The table's reader keeps only lines that hold a place; the menu's range is checked all the same.
    bool ok = false;
    // With fewer than three parts ok stays false and the next test returns, so the at() calls
    // below find their parts.
    const int offset = parts.size() < 3 ? 0 : parts.at(2).toInt(&ok);
    if (!ok || offset < CityTable::kMinOffset || offset > CityTable::kMaxOffset)
        return;
    // Without these blockers, filling the fields would run invalidateCityCountry() and reset the
    // city just chosen.
    const QSignalBlocker quietLongitude(d->longitudeEdit);
    const QSignalBlocker quietLatitude(d->latitudeEdit);
    const QSignalBlocker quietZone(d->timeZoneCombo);
    d->longitudeEdit->setText(parts.at(0));
    d->latitudeEdit->setText(parts.at(1));
    // The lowest offset selects entry 0.
    d->timeZoneCombo->setCurrentIndex(offset - CityTable::kMinOffset);
}

void ConfigurationWidget::invalidateCityCountry()
{
    {
        // With both combos silent the reset does not reach their handlers, so the city list is
        // rebuilt by a direct call. The blockers end before the search below, whose city choice
        // may then reach handleCityChanged().
        const QSignalBlocker quietCountry(d->countryCombo);
        const QSignalBlocker quietCity(d->cityCombo);
        d->countryCombo->setCurrentIndex(0);
        d->buildCityCombo(QString());
        d->cityCombo->setCurrentIndex(0);
        d->cityCombo->setEnabled(false);
    }
    d->tryToSelectCountryCityForLatLon(d->latitudeEdit->text(), d->longitudeEdit->text(),
                                       qint16(d->timeZoneCombo->currentIndex() - 12));
}

void ConfigurationWidget::Impl::tryToSelectCountryCityForLatLon(const QString& latitude, const QString& longitude,
                                                                qint16 offset)
{
    // Each value holds city, longitude, latitude and offset, separated by tabs, under its country
    // as key. Fields are compared as text, not as numbers: "48.0" does not match "48".
    const QString offsetText = QString::number(offset);
    // Every match is selected in turn: the last one met wins.
    const QMultiMap<QString, QString> table = citiesByCountry;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const QString& entry = it.value();
        // A cheap test before the split. It lets latitude "5" through for an entry with "15"; the
        // field-by-field comparison then refuses it.
        if (!entry.contains(latitude) || !entry.contains(longitude) || !entry.contains(offsetText))
            continue;
        const QStringList parts = entry.split(QLatin1Char('\t'));
        if (parts.size() < 4 || parts.at(2) != latitude || parts.at(1) != longitude || parts.at(3) != offsetText)
            continue;
        const int country = findStrInCombo(countryCombo, it.key());
        if (country < 0)
            continue;
        countryCombo->setCurrentIndex(country);
        // Called directly because the country's signal is not sent when the index stays the same;
        // the city list must be this country's before the city is looked up.
        buildCityCombo(it.key());
        const int city = findStrInCombo(cityCombo, parts.at(0));
        if (city >= 0)
            cityCombo->setCurrentIndex(city);
    }
}
