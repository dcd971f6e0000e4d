/*
 * Builds the tabbed preferences window in code, fills it from Preferences and writes it back on
 * request. setupUi() creates and names the widgets, the constructor binds slots to those names,
 * and reloadPreferences() then copies the stored values in. Edits stay in the widgets until
 * savePreferences() reads them. The update check is the exception: it uses the proxy fields as
 * they stand on screen.
 */
#include "editpreferencesdialog.h"

#include "preferences.h"
#include "productinfo.h"
#include "prompts.h"
#include "updatechecker.h"

#include "colorlib/colorpatch.h"
#include "zqcommon/clock.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The context string is part of the key for finding a translation, so changing it makes the lookup
// fall back to the source text. Members of EditPreferencesDialog find the inherited tr() first;
// this one serves retranslateUi().
QString tr(const char* text)
{
    return QCoreApplication::translate("editpreferencesdialog", text);
}

// Creates a widget together with its object name. The name matters at run time:
// connectSlotsByName() uses it to find the sender for each on_name_signal slot. A null parent is
// allowed for tab pages, which addTab() adopts.
template <typename W>
W* named(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The notes are placed with a fixed width, so long or translated text has to wrap to stay
// readable.
QLabel* italicNote(QWidget* parent, const char* name)
{
    auto* label = named<QLabel>(parent, name);
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// A map size as typed: a whole number of at least 1, or nothing.
bool readMapSize(const QString& text, int& value)
{
    // The output is written only on success: "600" gives 600, while "", "12.5", "0" and "-5"
    // return false and leave value as it was. A number too large for int fails as well.
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (!ok || number < 1)
        return false;
    value = number;
    return true;
}

} // namespace

void Ui_editpreferencesdialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("editpreferencesdialog"));
    dialog->resize(550, 396);
    dialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The width is pinned at 550 because several pages place their children at absolute positions,
    // which do not adapt to a resized window.
    dialog->setMinimumSize(550, 396);
    dialog->setMaximumSize(550, 400);

    verticalLayout = new QVBoxLayout(dialog);
    m_tabs = named<QTabWidget>(dialog, "m_tabs");
    m_tabs->setMinimumHeight(194);
    verticalLayout->addWidget(m_tabs);
    buttonBox = named<QDialogButtonBox>(dialog, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);

    // General
    m_general = named<QWidget>(nullptr, "m_general");
    m_saveProjectDataInShows = named<QCheckBox>(m_general, "m_saveProjectDataInShows");
    m_saveProjectDataInShows->setGeometry(18, 10, 425, 41);
    label_7 = italicNote(m_general, "label_7");
    label_7->setGeometry(39, 40, 419, 52);
    m_sendDMXToVisualizer = named<QCheckBox>(m_general, "m_sendDMXToVisualizer");
    m_sendDMXToVisualizer->setGeometry(18, 107, 340, 21);
    label_2 = italicNote(m_general, "label_2");
    label_2->setGeometry(36, 125, 430, 52);
    // Titles stay empty here and are set in retranslateUi(), which finds each tab by its page.
    // Tabs can therefore be reordered without touching the titles. addTab() also makes the tab
    // widget the owner of the page.
    m_tabs->addTab(m_general, QString());

    // Mapping
    m_mapping = named<QWidget>(nullptr, "m_mapping");
    auto* mappingBlock = new QWidget(m_mapping);
    mappingBlock->setGeometry(12, 10, 350, 200);
    auto* mappingLayout = new QVBoxLayout(mappingBlock);
    mappingLayout->setContentsMargins(0, 0, 0, 0);
    m_alwaysShowFixtureAddresses = named<QCheckBox>(mappingBlock, "m_alwaysShowFixtureAddresses");
    m_alwaysShowFixtureProfile = named<QCheckBox>(mappingBlock, "m_alwaysShowFixtureProfile");
    m_snapToGrid = named<QCheckBox>(mappingBlock, "m_snapToGrid");
    mappingLayout->addWidget(m_alwaysShowFixtureAddresses);
    mappingLayout->addWidget(m_alwaysShowFixtureProfile);
    mappingLayout->addWidget(m_snapToGrid);
    auto* gridRow = new QHBoxLayout;
    gridSizeLabel = new QLabel(mappingBlock);
    m_gridSize = named<QSpinBox>(mappingBlock, "m_gridSize");
    // The spin box clamps whatever it is given, including stored values. A stored grid size of 1
    // would show as 2, and the next save would write 2 back.
    m_gridSize->setRange(2, 9999);
    // A starting value only, replaced when the constructor calls reloadPreferences(). The same
    // holds for the other initial values set in this function.
    m_gridSize->setValue(12);
    gridRow->addWidget(gridSizeLabel);
    gridRow->addWidget(m_gridSize);
    gridRow->addStretch();
    mappingLayout->addLayout(gridRow);
    auto* line = new QFrame(mappingBlock);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    mappingLayout->addWidget(line);
    defaultMapSizeLabel = new QLabel(mappingBlock);
    mappingLayout->addWidget(defaultMapSizeLabel);
    auto* sizeRow = new QHBoxLayout;
    widthLabel = new QLabel(mappingBlock);
    heightLabel = new QLabel(mappingBlock);
    pixelsLabel = new QLabel(mappingBlock);
    m_mapWidth = named<QLineEdit>(mappingBlock, "m_mapWidth");
    m_mapHeight = named<QLineEdit>(mappingBlock, "m_mapHeight");
    for (QLineEdit* edit : {m_mapWidth, m_mapHeight}) {
        // Five characters allow at most 99999. Letters and signs can still be typed, so
        // readMapSize() checks the text when saving.
        edit->setMaxLength(5);
        edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    sizeRow->addStretch();
    sizeRow->addWidget(widthLabel);
    sizeRow->addWidget(m_mapWidth);
    sizeRow->addStretch();
    sizeRow->addWidget(heightLabel);
    sizeRow->addWidget(m_mapHeight);
    sizeRow->addWidget(pixelsLabel);
    mappingLayout->addLayout(sizeRow);
    m_tabs->addTab(m_mapping, QString());

    // Timeline
    m_timeline = named<QWidget>(nullptr, "m_timeline");
    auto* timelineLayout = new QVBoxLayout(m_timeline);
    timelineLayout->setSpacing(19);
    m_loopWhileSimulating = named<QCheckBox>(m_timeline, "m_loopWhileSimulating");
    m_loopWhileSimulating->setChecked(true);
    timelineLayout->addWidget(m_loopWhileSimulating);
    auto* colourRow = new QHBoxLayout;
    colourRow->setSpacing(10);
    backgroundColorLabel = new QLabel(m_timeline);
    // The object name binds the patch to on_m_backgroundColorPatch_patchClicked(), so the two have
    // to be renamed together.
    m_backgroundColorPatch = named<ColorPatch>(m_timeline, "m_backgroundColorPatch");
    m_backgroundColorPatch->setFixedSize(40, 30);
    colourRow->addWidget(backgroundColorLabel);
    colourRow->addWidget(m_backgroundColorPatch);
    colourRow->addStretch();
    timelineLayout->addLayout(colourRow);
    timelineLayout->addStretch();
    m_tabs->addTab(m_timeline, QString());

    // Debugging
    m_debugging = named<QWidget>(nullptr, "m_debugging");
    auto* debugLayout = new QGridLayout(m_debugging);
    m_showDebugProperties = named<QCheckBox>(m_debugging, "m_showDebugProperties");
    debugLayout->addWidget(m_showDebugProperties, 0, 0);
    // The box sits at the top left like the other tabs' first line, not in
    // the middle of the page.
    debugLayout->setRowStretch(1, 1);
    debugLayout->setColumnStretch(1, 1);
    m_tabs->addTab(m_debugging, QString());

    // Updates
    tab = named<QWidget>(nullptr, "tab");
    auto* updateBlock = new QWidget(tab);
    updateBlock->setGeometry(11, 13, 490, 126);
    auto* updateLayout = new QVBoxLayout(updateBlock);
    updateLayout->setContentsMargins(0, 0, 0, 0);
    auto* checkRow = new QHBoxLayout;
    m_autoCheckForUpdatesCheckbox = named<QCheckBox>(updateBlock, "m_autoCheckForUpdatesCheckbox");
    m_checkForUpdatesNowButton = named<QPushButton>(updateBlock, "m_checkForUpdatesNowButton");
    // Push buttons in a dialog are auto-default, so without this Enter could start an update check
    // instead of pressing Ok.
    m_checkForUpdatesNowButton->setAutoDefault(false);
    checkRow->addStretch();
    checkRow->addWidget(m_autoCheckForUpdatesCheckbox);
    checkRow->addWidget(m_checkForUpdatesNowButton);
    checkRow->addStretch();
    updateLayout->addLayout(checkRow);
    auto* intervalRow = new QHBoxLayout;
    checkEveryLabel = new QLabel(updateBlock);
    checkEveryLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_checkForUpdateEveryNDaysSpinBox = named<QSpinBox>(updateBlock, "m_checkForUpdateEveryNDaysSpinBox");
    m_checkForUpdateEveryNDaysSpinBox->setRange(0, 365);
    m_checkForUpdateEveryNDaysSpinBox->setValue(14);
    daysLabel = new QLabel(updateBlock);
    intervalRow->addStretch();
    intervalRow->addWidget(checkEveryLabel);
    intervalRow->addWidget(m_checkForUpdateEveryNDaysSpinBox);
    intervalRow->addWidget(daysLabel);
    intervalRow->addStretch();
    updateLayout->addLayout(intervalRow);
    auto* labelRow = new QHBoxLayout;
    m_lastUpdatedLabel = named<QLabel>(updateBlock, "m_lastUpdatedLabel");
    labelRow->addStretch();
    labelRow->addWidget(m_lastUpdatedLabel);
    labelRow->addStretch();
    updateLayout->addLayout(labelRow);
    updateLayout->addSpacing(6);

    groupBox_3 = named<QGroupBox>(tab, "groupBox_3");
    groupBox_3->setGeometry(20, 104, 480, 194);
    proxyCheckBox = named<QCheckBox>(groupBox_3, "proxyCheckBox");
    proxyCheckBox->setGeometry(13, 31, 461, 21);
    // The frame holds all the proxy fields but not the check box above it. Disabling the frame
    // greys them out together and leaves the box usable to turn them on again.
    proxyFrame = named<QFrame>(groupBox_3, "proxyFrame");
    proxyFrame->setGeometry(15, 64, 450, 114);
    proxyFrame->setFrameShape(QFrame::NoFrame);
    auto* proxyBlock = new QWidget(proxyFrame);
    proxyBlock->setGeometry(13, 10, 420, 100);
    auto* proxyGrid = new QGridLayout(proxyBlock);
    proxyGrid->setContentsMargins(0, 0, 0, 0);
    proxyLabel = new QLabel(proxyBlock);
    usernameLabel = new QLabel(proxyBlock);
    passwordLabel = new QLabel(proxyBlock);
    for (QLabel* label : {proxyLabel, usernameLabel, passwordLabel})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    proxyLineEdit = named<QLineEdit>(proxyBlock, "proxyLineEdit");
    proxyPortSpinBox = named<QSpinBox>(proxyBlock, "proxyPortSpinBox");
    // The range has to come before the value: with the spin box's default maximum of 99, 8080
    // would be cut to 99.
    proxyPortSpinBox->setRange(0, 65535);
    proxyPortSpinBox->setValue(8080);
    usernameLineEdit = named<QLineEdit>(proxyBlock, "usernameLineEdit");
    passwordLineEdit = named<QLineEdit>(proxyBlock, "passwordLineEdit");
    // Never shown in the clear: someone may be watching the screen.
    passwordLineEdit->setEchoMode(QLineEdit::Password);
    proxyGrid->addWidget(proxyLabel, 0, 0);
    proxyGrid->addWidget(proxyLineEdit, 0, 1);
    proxyGrid->addWidget(proxyPortSpinBox, 0, 2);
    proxyGrid->addWidget(usernameLabel, 1, 0);
    proxyGrid->addWidget(usernameLineEdit, 1, 1);
    proxyGrid->addWidget(passwordLabel, 2, 0);
    proxyGrid->addWidget(passwordLineEdit, 2, 1);
    m_tabs->addTab(tab, QString());

    // Has to follow the creation of all the widgets, since it sets texts through their pointers.
    retranslateUi(dialog);

    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    m_tabs->setCurrentIndex(0);
    // Tab order can only be set between widgets of the same window, so this waits until addTab()
    // has placed the pages inside the dialog.
    QWidget::setTabOrder(m_tabs, m_alwaysShowFixtureAddresses);
    QWidget::setTabOrder(m_alwaysShowFixtureAddresses, m_snapToGrid);
    QWidget::setTabOrder(m_snapToGrid, m_gridSize);
    QWidget::setTabOrder(m_gridSize, m_showDebugProperties);
}

// Sets texts and no values, so running it again after a language change keeps what the user has
// entered.
void Ui_editpreferencesdialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("Preferences"));
    m_saveProjectDataInShows->setText(tr("Include project data when copying shows to controller."));
    label_7->setText(tr("This allows you to edit a show that is on the controller. Show file sizes will be larger."));
    m_sendDMXToVisualizer->setText(tr("Send DMX data to visualizer application"));
    // The name is inserted after translation, which lets a translation put %1 wherever its
    // sentence needs it.
    label_2->setText(
        tr("%1 can broadcast DMX data over your local network to visualizer applications during show "
           "simulation.")
            .arg(ProductInfo::applicationName()));
    m_alwaysShowFixtureAddresses->setText(tr("Always show Fixture addresses"));
    m_alwaysShowFixtureProfile->setText(tr("Always show Fixture profiles"));
    m_snapToGrid->setText(tr("Snap to Grid"));
    gridSizeLabel->setText(tr("Grid Size:"));
    defaultMapSizeLabel->setText(tr("Default Map Size"));
    widthLabel->setText(tr("Width:"));
    heightLabel->setText(tr("Height:"));
    pixelsLabel->setText(tr("pixels"));
    m_loopWhileSimulating->setText(tr("Loop while simulating"));
    backgroundColorLabel->setText(tr("Background Color:"));
    m_showDebugProperties->setText(tr("Show Debug Properties"));
    m_autoCheckForUpdatesCheckbox->setText(tr("Automatically check for updates"));
    m_checkForUpdatesNowButton->setText(tr("Check Now"));
    checkEveryLabel->setText(tr("Check every"));
    daysLabel->setText(tr("days"));
    groupBox_3->setTitle(tr("HTTP Proxy"));
    proxyCheckBox->setText(tr("Use a proxy to access the internet"));
    proxyLabel->setText(tr("HTTP Proxy:"));
    usernameLabel->setText(tr("Username:"));
    passwordLabel->setText(tr("Password:"));
    m_tabs->setTabText(m_tabs->indexOf(m_general), tr("General"));
    m_tabs->setTabText(m_tabs->indexOf(m_mapping), tr("Mapping"));
    m_tabs->setTabText(m_tabs->indexOf(m_timeline), tr("Timeline"));
    m_tabs->setTabText(m_tabs->indexOf(m_debugging), tr("Debugging"));
    m_tabs->setTabText(m_tabs->indexOf(tab), tr("Updates"));
}

// The order counts: widgets must exist and be named before slots are connected by name, and before
// stored values can be loaded into them.
EditPreferencesDialog::EditPreferencesDialog(Preferences& prefs, QWidget* parent) : QDialog(parent), m_prefs(prefs)
{
    m_ui.setupUi(this);
    // clicked comes from the user and not from setChecked(), so reloadPreferences() has to set the
    // frame's state itself.
    connect(m_ui.proxyCheckBox, &QCheckBox::clicked, m_ui.proxyFrame, &QWidget::setEnabled);
    // A misspelt object or slot name compiles and gives at most a warning at run time, with the
    // button then doing nothing. The slots reached this way are the ones named on_..., further
    // down.
    QMetaObject::connectSlotsByName(this);
    reloadPreferences();
}

EditPreferencesDialog::~EditPreferencesDialog() = default;

// Overwrites every field with its stored value, so edits not yet saved are lost when this is
// called again.
void EditPreferencesDialog::reloadPreferences()
{
    const Preferences& p = m_prefs;
    m_ui.m_alwaysShowFixtureAddresses->setChecked(p.alwaysShowFixtureAddresses());
    m_ui.m_alwaysShowFixtureProfile->setChecked(p.alwaysShowFixtureProfile());
    m_ui.m_snapToGrid->setChecked(p.snapToGrid());
    m_ui.m_gridSize->setValue(p.gridSize());
    m_ui.m_loopWhileSimulating->setChecked(p.loopWhileSimulating());
    m_ui.m_backgroundColorPatch->color = p.timelineBgColor();
    // The colour is a plain member whose assignment triggers no repaint, so the patch has to be
    // told to redraw.
    m_ui.m_backgroundColorPatch->update();
    m_ui.m_showDebugProperties->setChecked(p.showDebugProperties());
    m_ui.m_sendDMXToVisualizer->setChecked(p.sendDMXToVisualizer());
    m_ui.m_saveProjectDataInShows->setChecked(p.saveProjectDataInShows());
    // The stored flag has the opposite sense to the box: a stored true shows as unticked, and
    // savePreferences() turns it round again.
    m_ui.m_autoCheckForUpdatesCheckbox->setChecked(!p.neverCheckForUpdates());
    m_ui.m_checkForUpdateEveryNDaysSpinBox->setValue(p.checkForUpdatesInterval());
    m_ui.proxyCheckBox->setChecked(p.useProxy());
    // Keeps the fields in step with the box, which the clicked connection does not do for a change
    // made by code.
    m_ui.proxyFrame->setEnabled(p.useProxy());
    m_ui.proxyLineEdit->setText(p.proxyHost());
    m_ui.proxyPortSpinBox->setValue(p.proxyPort());
    m_ui.usernameLineEdit->setText(p.proxyUser());
    m_ui.passwordLineEdit->setText(p.proxyPass());
    // The default, not a size the open project's layout grew its map to.
    m_ui.m_mapWidth->setText(QString::number(p.defaultMapSize().width()));
    m_ui.m_mapHeight->setText(QString::number(p.defaultMapSize().height()));
}

// Copies the fields into Preferences, checking only the map size, because the spin boxes already
// keep their numbers within range.
void EditPreferencesDialog::savePreferences()
{
    Preferences& p = m_prefs;
    // Values still being typed in the spin boxes count as entered.
    m_ui.m_gridSize->interpretText();
    m_ui.m_checkForUpdateEveryNDaysSpinBox->interpretText();
    m_ui.proxyPortSpinBox->interpretText();

    p.setAlwaysShowFixtureAddresses(m_ui.m_alwaysShowFixtureAddresses->isChecked());
    p.setAlwaysShowFixtureProfile(m_ui.m_alwaysShowFixtureProfile->isChecked());
    p.setSnapToGrid(m_ui.m_snapToGrid->isChecked());
    p.setGridSize(m_ui.m_gridSize->value());
    p.setLoopWhileSimulating(m_ui.m_loopWhileSimulating->isChecked());
    p.setTimelineBgColor(m_ui.m_backgroundColorPatch->color);
    p.setShowDebugProperties(m_ui.m_showDebugProperties->isChecked());
    // A size that is not a whole number of at least one would put the map,
    // and every fixture saved on it, out of place: the stored size stays.
    int size = 0;
    // Width and height are judged separately: with "800" and "abc", the width becomes 800 and the
    // height keeps its stored value.
    if (readMapSize(m_ui.m_mapWidth->text(), size))
        p.setMapWidth(size);
    if (readMapSize(m_ui.m_mapHeight->text(), size))
        p.setMapHeight(size);
    p.setSendDMXToVisualizer(m_ui.m_sendDMXToVisualizer->isChecked());
    p.setSaveProjectDataInShows(m_ui.m_saveProjectDataInShows->isChecked());
    // The proxy details are stored even when the box is unticked, so they are still there when the
    // proxy is switched on again.
    p.setUseProxy(m_ui.proxyCheckBox->isChecked());
    p.setProxyHost(m_ui.proxyLineEdit->text());
    p.setProxyPort(m_ui.proxyPortSpinBox->value());
    p.setProxyUser(m_ui.usernameLineEdit->text());
    // Only a changed password goes to the keychain again.
    if (m_ui.passwordLineEdit->text() != p.proxyPass())
        p.setProxyPass(m_ui.passwordLineEdit->text());
    p.setNeverCheckForUpdates(!m_ui.m_autoCheckForUpdatesCheckbox->isChecked());
    p.setCheckForUpdatesInterval(m_ui.m_checkForUpdateEveryNDaysSpinBox->value());
}

void EditPreferencesDialog::updateLastCheckedOnLabel()
{
    const QDate today = ZqCommonUtils::Clock::instance()->now().date();
    // Counts calendar days, not spans of 24 hours: a check at 23:50 viewed at 00:10 already counts
    // as one day. The stored time is converted to local time first, since its date may differ in
    // another zone.
    const qint64 days = m_prefs.lastUpdateCheck().toLocalTime().date().daysTo(today);
    QString text;
    // The limit is exclusive: 365 still reads "365 days ago", while 366 and more read "never". A
    // date far in the past thus shows as no check at all.
    if (days == 0)
        text = tr("Last checked: today");
    else if (days == 1)
        text = tr("Last checked: 1 day ago");
    else if (days > 365)
        text = tr("Last checked: never");
    else
        text = tr("Last checked: %1 days ago").arg(days);
    m_ui.m_lastUpdatedLabel->setText(text);
}

// Answers the checker's updateLabelShouldReset signal. The text is fixed and not worked out from
// the stored date, so it does not depend on that date being updated first.
void EditPreferencesDialog::resetUpdateLabel()
{
    m_ui.m_lastUpdatedLabel->setText(tr("Last checked today"));
}

void EditPreferencesDialog::on_m_checkForUpdatesNowButton_clicked()
{
    // Made on the first click and kept for later ones; as a child of the dialog it is destroyed
    // with it.
    if (!m_updateChecker)
        m_updateChecker = new UpdateChecker(this);
    // Runs on every click, and the unique flag keeps a second click from adding a second
    // connection. That flag works with member functions but not with lambdas.
    connect(m_updateChecker, &UpdateChecker::updateLabelShouldReset, this, &EditPreferencesDialog::resetUpdateLabel,
            Qt::UniqueConnection);
    m_updateChecker->setUpForThisProgram();
    m_updateChecker->setReportFailures(true);
    // The proxy as typed, not as stored: the user may be trying it out.
    m_ui.proxyPortSpinBox->interpretText();
    // Needs both the tick and a host. A ticked box with a blank host takes the other branch, which
    // passes port 0 and leaves out the typed user name and password.
    if (m_ui.proxyCheckBox->isChecked() && !m_ui.proxyLineEdit->text().isEmpty())
        m_updateChecker->checkForUpdateWithProxy(m_ui.proxyLineEdit->text(), m_ui.proxyPortSpinBox->value(),
                                                 m_ui.usernameLineEdit->text(), m_ui.passwordLineEdit->text());
    else
        m_updateChecker->checkForUpdateWithProxy(QString(), 0, QString(), QString());
}

void EditPreferencesDialog::on_m_backgroundColorPatch_patchClicked()
{
    // Starts from the stored colour, not from one picked earlier in this sitting.
    const QColor picked = Prompts::instance()->getColor(m_prefs.timelineBgColor(), this,
                                                       tr("Timeline Background Color"));
    // An invalid colour means nothing was chosen, and the patch stays as it is.
    if (!picked.isValid())
        return;
    // Only the patch changes here. The stored colour stays the same until savePreferences() reads
    // the patch, so closing without saving drops the choice.
    m_ui.m_backgroundColorPatch->color = picked;
    m_ui.m_backgroundColorPatch->update();
}
