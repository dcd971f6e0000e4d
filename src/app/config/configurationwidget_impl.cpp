/*
 * Builds the widget set of the configuration page and fills its settings tab from QSettings. The
 * constructor first creates the views, labels and tool bar, then wraps them in one layout per tab,
 * and finally places the tabs under a row for connecting to a player. The project and controller
 * views are coupled in pairs, and their shared actions supply the tool bar between the two lists.
 * Order matters throughout: the layout methods use widgets and the clock timer made before them,
 * and each combo box is filled before a stored index is applied to it. The rest sets the status
 * text's look, shows messages and looks after the controller menu's entries.
 */
#include "configurationwidget_p.h"

#include "citytable.h"
#include "controlleralarmsview.h"
#include "controllerfilesview.h"
#include "controllertoolbar.h"
#include "controllertriggersview.h"
#include "projectalarmsview.h"
#include "projectfilesview.h"
#include "projecttriggersview.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "shell/productinfo.h"
#include "usbplayer/briselconfiguration.h"
#include "usbplayer/controllerbrxconfigurationview.h"
#include "usbplayer/projectbrxconfigurationview.h"
#include "zqcommon/apppaths.h"
#include "zqcommon/prompts.h"

#include "zqcommon/timer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Relative to the folder above the program's: where the build installs it.
const QString kCityTable = QStringLiteral("Resources/CountriesAndCities.txt");

// The text lands inside markup, so a "<" or "&" in it must arrive already escaped.
QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    return new QLabel(QStringLiteral("<BIG>%1</BIG>").arg(text, 0, QLatin1Char(' ')), parent);
}

// Scrolling either list scrolls the other to the same place; with clicks,
// a click in either makes the clicked row current in the other too.
void couple(QAbstractItemView* a, QAbstractItemView* b, bool passClicks)
{
    // The two connections do not chase each other: setValue emits valueChanged only on a change.
    // Moving a to 7 sets b to 7, b then sets a to 7, nothing changes and it stops.
    QObject::connect(a->verticalScrollBar(), &QScrollBar::valueChanged, b->verticalScrollBar(), &QScrollBar::setValue);
    QObject::connect(b->verticalScrollBar(), &QScrollBar::valueChanged, a->verticalScrollBar(), &QScrollBar::setValue);
    if (!passClicks)
        return;
    // The two lists have models of their own: the row is what they share.
    auto pass = [](QAbstractItemView* to) {
        // The returned handler holds the target view as a plain pointer. That view is also the
        // context object of its connection, so Qt drops the connection when the view is destroyed.
        return [to](const QModelIndex& index) {
            if (to->model())
                to->setCurrentIndex(to->model()->index(index.row(), index.column()));
        };
    };
    // setCurrentIndex does not emit clicked, so a click passed on is not passed back.
    QObject::connect(a, &QAbstractItemView::clicked, b, pass(b));
    QObject::connect(b, &QAbstractItemView::clicked, a, pass(a));
}

// Gives a list a floor of 200 by 100 pixels and lets it take spare room both ways, so paired lists
// grow alike.
void setListSize(QWidget* view)
{
    view->setMinimumSize(200, 100);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// setLayout makes the frame the parent of the layout and of the widgets placed in it; views
// created without a parent get theirs here. The frame itself has none, so the caller must hand it
// to a tab widget or a parent.
QFrame* frameWith(QLayout* layout)
{
    auto* frame = new QFrame;
    frame->setLayout(layout);
    return frame;
}

QFrame* sunkenLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// The registry keys stay outside tr(), so lookups do not depend on the language, unlike the menu's
// item texts, which read the same in English.
const QString ConfigurationWidget::Impl::Ostrel3Key = QStringLiteral("Ostrel 3");
const QString ConfigurationWidget::Impl::BriselKey = QStringLiteral("Brisel");

// Each tab goes through the same steps: a create method returns a layout, frameWith wraps it, and
// the frame is registered under its player kind. The show files are the exception: their one frame
// is kept in filesFrame.
ConfigurationWidget::Impl::Impl(ConfigurationWidget& page) : owner(page)
{
    // Has to come first: the layouts below place these views and ask them for their actions.
    initializeWidgets();

    // Must exist before createOstrelLayout runs, because that method starts the timer when the
    // stored setting asks for the computer's time.
    clockTimer = new QTimer(&owner);
    clockTimer->setInterval(1000);

    tabWidget = new QTabWidget;
    tabWidget->setObjectName(QStringLiteral("configurationTabs"));
    tabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    QFrame* triggers = frameWith(createTriggersLayout());
    triggerFrames.insert(Ostrel3Key, triggers);
    filesFrame = frameWith(createFilesLayout());
    QFrame* alarms = frameWith(createAlarmsLayout());
    alarmFrames.insert(Ostrel3Key, alarms);
    QFrame* ostrelSettings = frameWith(createOstrelLayout());
    settingsFrames.insert(Ostrel3Key, ostrelSettings);

    // The restored box decides the clock and the edits; the player buttons
    // wait for a connection.
    const bool computerTime = useComputerTimeBox->isChecked();
    if (computerTime)
        clockTimer->start();
    else
        clockTimer->stop();
    // The date edit and the DST box can be changed by hand only while the computer's time is not
    // in use.
    dateTimeEdit->setEnabled(!computerTime);
    dstBox->setEnabled(!computerTime);
    writeButton->setEnabled(false);
    readButton->setEnabled(false);
    playerClockRead = false;
    owner.adjustSize();

    // Registered only: a USB show player's active controller shows it.
    QFrame* briselSettings = frameWith(createBriselLayout());
    // No tab takes this frame yet, so the page becomes its parent and will delete it. The explicit
    // hide() keeps it from appearing as a loose child when the page is shown.
    briselSettings->setParent(&owner);
    briselSettings->hide();
    settingsFrames.insert(BriselKey, briselSettings);

    // addTab gives each frame its parent. The order of these calls is the order of the tabs, which
    // differs from the order in which the frames were built.
    tabWidget->addTab(filesFrame, tr("Show Files"));
    tabWidget->addTab(triggers, tr("Triggers"));
    tabWidget->addTab(alarms, tr("Alarms"));
    tabWidget->addTab(ostrelSettings, tr("Controller Settings"));

    // Constructed on the page, the layout becomes the page's own, and the widgets added to it, the
    // tab widget included, become the page's children.
    auto* layout = new QVBoxLayout(&owner);
    layout->setSpacing(20);
    layout->addLayout(createControllerLayout());
    layout->addSpacing(20);
    layout->addWidget(tabWidget);
    owner.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Deletes just the timers by hand. The widgets hang below the page through Qt's parent links and
// go with it.
ConfigurationWidget::Impl::~Impl()
{
    // Their ends call back into this part: they go first.
    qDeleteAll(disconnectWaits);
}

// Creates what the layout methods later place. The six list views start without a parent and get
// one when frameWith adopts the layout that holds them.
void ConfigurationWidget::Impl::initializeWidgets()
{
    controllerPicture = new QLabel(&owner);
    controllerPicture->setObjectName(QStringLiteral("controllerPicture"));

    projectTriggersView = new ProjectTriggersView(nullptr);
    projectTriggersView->setObjectName(QStringLiteral("projectTriggersView"));
    controllerTriggersView = new ControllerTriggersView(nullptr);
    controllerTriggersView->setObjectName(QStringLiteral("controllerTriggersView"));
    projectFilesView = new ProjectFilesView(nullptr);
    projectFilesView->setObjectName(QStringLiteral("projectFilesView"));
    controllerFilesView = new ControllerFilesView(nullptr);
    controllerFilesView->setObjectName(QStringLiteral("controllerFilesView"));
    projectAlarmsView = new ProjectAlarmsView(nullptr);
    projectAlarmsView->setObjectName(QStringLiteral("projectAlarmsView"));
    controllerAlarmsView = new ControllerAlarmsView(nullptr);
    controllerAlarmsView->setObjectName(QStringLiteral("controllerAlarmsView"));
    // The casts give the braced list a single element type; without them the loop would not
    // compile, as the views are of different classes.
    for (QWidget* view : {static_cast<QWidget*>(projectTriggersView), static_cast<QWidget*>(controllerTriggersView),
                          static_cast<QWidget*>(projectFilesView), static_cast<QWidget*>(controllerFilesView),
                          static_cast<QWidget*>(projectAlarmsView), static_cast<QWidget*>(controllerAlarmsView)})
        setListSize(view);
    // For a QListView, a movement other than Static also turns on dragging and lets the viewport
    // take drops, which moving an alarm by hand needs.
    projectAlarmsView->setMovement(QListView::Free);

    projectBrxConfigurationView = new ProjectBrxConfigurationView(&owner);
    projectBrxConfigurationView->setObjectName(QStringLiteral("projectBrxConfigurationView"));
    setListSize(projectBrxConfigurationView);
    controllerBrxConfigurationView = new ControllerBrxConfigurationView(&owner);
    controllerBrxConfigurationView->setObjectName(QStringLiteral("controllerBrxConfigurationView"));
    setListSize(controllerBrxConfigurationView);
    // The configuration views' copy actions: to the player, and back into
    // the project.
    if (!projectBrxConfigurationView->sharedActions().isEmpty())
        QObject::connect(projectBrxConfigurationView->sharedActions().first(), &QAction::triggered, &owner,
                         &ConfigurationWidget::handle_projectConfigurationContextMenu_copyRight);
    // first() must not be called on an empty list, hence the check. The copy action is picked by
    // position, so it has to stay the first one in sharedActions().
    if (!controllerBrxConfigurationView->sharedActions().isEmpty())
        QObject::connect(controllerBrxConfigurationView->sharedActions().first(), &QAction::triggered, &owner,
                         &ConfigurationWidget::handle_controllerConfigurationContextMenu_copyLeft);

    // The file lists share their scrolling but not their clicks, so a row can be current in one
    // without changing the other.
    couple(projectFilesView, controllerFilesView, false);
    couple(projectTriggersView, controllerTriggersView, true);
    couple(projectAlarmsView, controllerAlarmsView, true);
    couple(projectBrxConfigurationView, controllerBrxConfigurationView, true);

    controllerToolBar = new ControllerToolBar(&owner);
    controllerToolBar->hide();

    infoLabel = new QLabel(QString(), &owner);
    infoLabel->setObjectName(QStringLiteral("controllerInfoLabel"));
    statusLabel = new QLabel(&owner);
    statusLabel->setObjectName(QStringLiteral("connectionStatusLabel"));
    QFont bold = statusLabel->font();
    bold.setWeight(QFont::Bold);
    // The bold font must be in place before createControllerLayout measures the label, or the
    // status column would be sized for narrower text.
    statusLabel->setFont(bold);
    // Goes through setConnectStatus rather than setText so that the first text is already red.
    setConnectStatus(tr("Not Connected"));

    // The alarms are reordered by dropping onto the project's list; the
    // other lists refuse drops on themselves. The trigger lists keep their
    // viewports' drops, which carry the reordering of triggers.
    projectAlarmsView->setAcceptDrops(true);
    projectAlarmsView->setDropIndicatorShown(true);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(projectTriggersView), static_cast<QAbstractItemView*>(controllerTriggersView),
          static_cast<QAbstractItemView*>(projectFilesView), static_cast<QAbstractItemView*>(controllerFilesView),
          static_cast<QAbstractItemView*>(controllerAlarmsView)})
        view->setAcceptDrops(false);
}

namespace {

// The pattern of every list page: titles over the two lists, the shared
// tool bar between them.
QGridLayout* listPage(QWidget& owner, QToolBar*& bar, const QString& barName, QWidget* projectTitle, QWidget* controllerTitle,
                      QWidget* projectView, const QList<QAction*>& projectActions, QWidget* controllerView,
                      const QList<QAction*>& controllerActions, int verticalSpacing, int firstRow)
{
    // bar refers to the caller's member, so the new tool bar is stored there as well as placed in
    // the grid.
    bar = new QToolBar(&owner);
    bar->setObjectName(barName);
    bar->setIconSize(QSize(32, 32));
    bar->setOrientation(Qt::Vertical);
    // The tool bar shows the views' own QAction objects, not copies: disabling or triggering one
    // acts on the view's action too. The project's actions come first, from the top.
    bar->addActions(projectActions);
    bar->addActions(controllerActions);
    auto* barBox = new QVBoxLayout;
    barBox->addWidget(bar);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(verticalSpacing);
    // Column 0 holds the project side, 1 the tool bar and 2 the controller side. With firstRow 0
    // the titles are in row 0 and the lists in row 1; with firstRow 1 everything moves down one
    // row and row 0 stays free for the caller.
    grid->addWidget(projectTitle, firstRow, 0);
    grid->addWidget(controllerTitle, firstRow, 2);
    grid->addWidget(projectView, firstRow + 1, 0);
    grid->addLayout(barBox, firstRow + 1, 1);
    grid->addWidget(controllerView, firstRow + 1, 2);
    return grid;
}

} // namespace

// Like the other list pages, sets its tool bar member through listPage and returns a grid without
// a parent, which frameWith then adopts.
QLayout* ConfigurationWidget::Impl::createTriggersLayout()
{
    return listPage(owner, triggersToolBar, QStringLiteral("triggersToolBar"), sectionTitle(tr("Triggers in Project"), &owner),
                    sectionTitle(tr("Triggers on Controller"), &owner), projectTriggersView,
                    projectTriggersView->sharedActions(), controllerTriggersView,
                    controllerTriggersView->sharedActions(), 5, 0);
}

QLayout* ConfigurationWidget::Impl::createFilesLayout()
{
    projectDataIcon = new QLabel(&owner);
    projectDataIcon->setObjectName(QStringLiteral("projectDataIcon"));
    projectDataIcon->setPixmap(QPixmap(QStringLiteral(":/misc/zqsoftware.png"))
                                   .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // The icon and its legend belong together: both start hidden and have to be shown or hidden as
    // a pair.
    projectDataIcon->hide();
    projectDataLegend = new QLabel(tr("= contains project data"), &owner);
    projectDataLegend->setObjectName(QStringLiteral("projectDataLegend"));
    projectDataLegend->hide();

    // listPage takes one widget as the title of a side, so the title, icon and legend are gathered
    // in a container. Its zero margins keep the title level with the project's.
    auto* controllerTitle = new QWidget(&owner);
    auto* titleRow = new QHBoxLayout(controllerTitle);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(sectionTitle(tr("Files on Controller"), &owner));
    // Pushes the icon and legend to the right edge of the title cell.
    titleRow->addStretch();
    titleRow->addWidget(projectDataIcon);
    titleRow->addWidget(projectDataLegend);

    return listPage(owner, filesToolBar, QStringLiteral("filesToolBar"), sectionTitle(tr("Show Files in Project"), &owner), controllerTitle,
                    projectFilesView, projectFilesView->sharedActions(), controllerFilesView,
                    controllerFilesView->sharedActions(), 5, 0);
}

// Asks listPage to start at row 1, which leaves row 0 for the note on alarms set for the same
// time.
QLayout* ConfigurationWidget::Impl::createAlarmsLayout()
{
    QGridLayout* grid = listPage(owner, alarmsToolBar, QStringLiteral("alarmsToolBar"), sectionTitle(tr("Alarms in Project"), &owner),
                                 sectionTitle(tr("Alarms on Controller"), &owner), projectAlarmsView,
                                 projectAlarmsView->sharedActions(), controllerAlarmsView,
                                 controllerAlarmsView->sharedActions(), 10, 1);
    auto* note = new QHBoxLayout;
    auto* icon = new QLabel(&owner);
    icon->setPixmap(QPixmap(QStringLiteral(":/misc/message_icon.png")));
    note->addWidget(icon);
    note->addWidget(new QLabel(tr("If multiple alarms are set for the same time, the highest numbered alarm will "
                                  "override the lower numbered alarms."),
                               &owner));
    note->addStretch();
    // Spans the three columns of row 0. A fourth column in listPage would need this span widened.
    grid->addLayout(note, 0, 0, 1, 3);
    return grid;
}

// Both views were created as children of the page; adopting this layout moves them into the Brisel
// settings frame.
QLayout* ConfigurationWidget::Impl::createBriselLayout()
{
    return listPage(owner, configurationToolBar, QStringLiteral("configurationToolBar"), sectionTitle(tr("Active Configuration in Project"), &owner),
                    sectionTitle(tr("Active Configuration on Controller"), &owner), projectBrxConfigurationView,
                    projectBrxConfigurationView->sharedActions(), controllerBrxConfigurationView,
                    controllerBrxConfigurationView->sharedActions(), 5, 0);
}

// Needs the picture, status and info labels from initializeWidgets, and creates the buttons and
// the menu itself.
QLayout* ConfigurationWidget::Impl::createControllerLayout()
{
    connectButton = new QPushButton(tr("Connect"), &owner);
    connectButton->setObjectName(QStringLiteral("connectButton"));
    refreshButton = new QPushButton(tr("Refresh"), &owner);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    controllerMenu = new QComboBox(&owner);
    controllerMenu->setObjectName(QStringLiteral("controllerMenu"));
    controllerMenu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Just names at this point: menuControllers, which runs index for index with the menu, is
    // still empty while the page is being built.
    controllerMenu->addItem(tr("Ostrel 3"));
    controllerMenu->addItem(tr("Brisel"));

    // Status texts can be long (a failure in words): they wrap within a
    // column of fixed width, so the button keeps its size and the menu and
    // Refresh keep their places.
    auto* statusColumn = new QWidget(&owner);
    statusColumn->setObjectName(QStringLiteral("connectionStatusColumn"));
    auto* status = new QVBoxLayout(statusColumn);
    status->setContentsMargins(0, 0, 0, 0);
    status->addWidget(statusLabel);
    status->addWidget(connectButton);
    status->addSpacing(20);
    statusLabel->setWordWrap(true);
    // Tries each caption on the real button, so its font and style count, and keeps the widest.
    // Widths of 80, 100 and 130 would give 130. A new caption for this button belongs in the list
    // too.
    int buttonWidth = 0;
    for (const QString& text : {tr("Connect"), tr("Disconnect"), tr("Disconnecting...")}) {
        connectButton->setText(text);
        buttonWidth = qMax(buttonWidth, connectButton->sizeHint().width());
    }
    connectButton->setText(tr("Connect"));
    // Room for a short sentence on each line.
    const QFontMetrics metrics(statusLabel->font());
    // Takes the larger of the widest button and twice the width of "Not Connected". With a button
    // of 130 and a text of 95, the column is fixed at 190.
    statusColumn->setFixedWidth(qMax(buttonWidth, 2 * metrics.horizontalAdvance(tr("Not Connected"))));

    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    row->addWidget(controllerPicture);
    row->addWidget(statusColumn);
    row->addWidget(infoLabel);
    row->addWidget(controllerMenu);
    row->addWidget(refreshButton);
    row->addStretch();
    return row;
}

// ------------------------------------------------------------ settings tab

QHBoxLayout* ConfigurationWidget::Impl::createOstrelLayout()
{
    // Works in two halves: first the widgets and their layouts, then the stored values. The second
    // half must stay last, as it fills the combo boxes and reads the date format set just before
    // it.
    QWidget* parent = &owner;
    useComputerTimeBox = new QCheckBox(tr("Use computer's date and time"), parent);
    useComputerTimeBox->setObjectName(QStringLiteral("useComputerTimeBox"));
    useComputerTimeBox->setFixedHeight(22);
    dateTimeEdit = new QDateTimeEdit(parent);
    dateTimeEdit->setObjectName(QStringLiteral("dateTimeEdit"));
    dateTimeEdit->setFixedHeight(22);
    dstBox = new QCheckBox(tr("Currently observing DST"), parent);
    dstBox->setObjectName(QStringLiteral("dstBox"));

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(dateTimeEdit);
    dateRow->addWidget(dstBox);
    auto* dateColumn = new QVBoxLayout;
    dateColumn->addWidget(useComputerTimeBox);
    dateColumn->addLayout(dateRow);
    auto* dateIndent = new QHBoxLayout;
    dateIndent->addSpacing(25);
    dateIndent->addLayout(dateColumn);

    // The labels get the same fixed height of 22 as the fields beside them, so the text lines up
    // with its row.
    auto fixedLabel = [parent](const QString& text) {
        auto* label = new QLabel(text, parent);
        label->setFixedHeight(22);
        return label;
    };
    latitudeEdit = new QLineEdit(parent);
    latitudeEdit->setObjectName(QStringLiteral("latitudeEdit"));
    latitudeEdit->setFixedHeight(22);
    longitudeEdit = new QLineEdit(parent);
    longitudeEdit->setObjectName(QStringLiteral("longitudeEdit"));
    longitudeEdit->setFixedHeight(22);
    timeZoneCombo = new QComboBox(parent);
    timeZoneCombo->setObjectName(QStringLiteral("timeZoneCombo"));
    timeZoneCombo->setFixedHeight(22);
    auto* coordinates = new QFormLayout;
    coordinates->setSpacing(4);
    coordinates->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    coordinates->setContentsMargins(0, 0, 10, 0);
    coordinates->addRow(fixedLabel(tr("Latitude:")), latitudeEdit);
    coordinates->addRow(fixedLabel(tr("Longitude:")), longitudeEdit);
    coordinates->addRow(fixedLabel(tr("Time Zone:")), timeZoneCombo);

    countryCombo = new QComboBox(parent);
    countryCombo->setObjectName(QStringLiteral("countryCombo"));
    cityCombo = new QComboBox(parent);
    cityCombo->setObjectName(QStringLiteral("cityCombo"));
    auto* places = new QFormLayout;
    places->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    places->setContentsMargins(0, 0, 10, 0);
    places->addRow(new QLabel(tr("Country:"), parent), countryCombo);
    places->addRow(new QLabel(tr("City:"), parent), cityCombo);

    auto* locationIndent = new QHBoxLayout;
    locationIndent->addSpacing(25);
    locationIndent->addLayout(coordinates);
    locationIndent->addLayout(places);

    readButton = new QPushButton(tr("Read Settings from Ostrel3"), parent);
    readButton->setObjectName(QStringLiteral("readSettingsButton"));
    readButton->setToolTip(tr("Read all settings from the Ostrel3"));
    readButton->setFixedHeight(26);
    writeButton = new QPushButton(tr("Write Settings to Ostrel3"), parent);
    writeButton->setObjectName(QStringLiteral("writeSettingsButton"));
    writeButton->setToolTip(tr("Write all of the settings above to the Ostrel3"));
    writeButton->setFixedHeight(26);
    writeResultLabel = new QLabel(parent);
    writeResultLabel->setObjectName(QStringLiteral("writeResultLabel"));
    writeResultLabel->setAlignment(Qt::AlignHCenter);
    dstNoteLabel = new QLabel(parent);
    dstNoteLabel->setObjectName(QStringLiteral("dstNoteLabel"));
    dstNoteLabel->setAlignment(Qt::AlignHCenter);
    auto* buttons = new QGridLayout;
    buttons->setVerticalSpacing(1);
    // The items returned are owned by the grid once addItem takes them. The ones in columns 0, 2
    // and 4 stretch sideways and keep the two buttons centred.
    auto spacer = [](int h) { return new QSpacerItem(40, h, QSizePolicy::Expanding, QSizePolicy::Minimum); };
    buttons->addItem(spacer(20), 0, 0);
    buttons->addWidget(readButton, 0, 1);
    buttons->addItem(spacer(20), 0, 2);
    buttons->addWidget(writeButton, 0, 3);
    buttons->addItem(spacer(20), 0, 4);
    buttons->addItem(spacer(10), 1, 4);
    // Sits in column 3, below the Write button, and covers rows 2 and 3; the DST note takes rows 4
    // and 5 of the same column.
    buttons->addWidget(writeResultLabel, 2, 3, 2, 1, Qt::AlignHCenter);
    buttons->addItem(spacer(20), 3, 4);
    buttons->addWidget(dstNoteLabel, 4, 3, 2, 1, Qt::AlignHCenter);
    // Row 2 keeps at least 52 pixels even while the result label is empty.
    buttons->setRowMinimumHeight(2, 52);

    upgradeFirmwareButton = new QPushButton(tr("Upgrade Firmware"), parent);
    upgradeFirmwareButton->setObjectName(QStringLiteral("upgradeFirmwareButton"));
    upgradeFirmwareButton->setMaximumWidth(150);
    // Can be joined this early because loading the stored values below does not click the button.
    QObject::connect(upgradeFirmwareButton, &QPushButton::clicked, &owner,
                     &ConfigurationWidget::handleUpgradeFirmwareRequest);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(new QLabel(tr("<big>Date &amp; Time</big>"), parent));
    column->addLayout(dateIndent);
    column->addWidget(sunkenLine(parent));
    column->addWidget(new QLabel(tr("<big>Location</big>"), parent));
    column->addLayout(locationIndent);
    column->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
    column->addLayout(buttons);
    column->addWidget(sunkenLine(parent));
    column->addWidget(upgradeFirmwareButton);
    column->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* outer = new QHBoxLayout;
    outer->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(column);
    outer->addSpacerItem(new QSpacerItem(12, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // Must precede the reading of os3Time below, which is parsed with this same display format. A
    // value stored in another format does not parse and is left out.
    dateTimeEdit->setDisplayFormat(tr("M/d/yyyy h:mm:ss AP"));

    // The values the user last had; no handler is connected yet.
    QSettings settings;
    buildTimeZoneCombo();
    timeZoneCombo->setCurrentIndex(12);
    latitudeEdit->setText(settings.value(QStringLiteral("os3LocationLatitude"), tr("42.35")).toString());
    longitudeEdit->setText(settings.value(QStringLiteral("os3LocationLongitude"), tr("-71.36")).toString());
    // A stored zone the menu does not hold (an older or edited settings file)
    // falls back to the default rather than leaving no zone for Write to send.
    bool zoneRead = false;
    // zoneRead turns false when the stored value is not a number, which tells such a value apart
    // from a genuine 0, the "GMT -12" entry.
    const int zone = settings.value(QStringLiteral("os3LocationTimeZone"), 7).toInt(&zoneRead);
    // The value is a menu index, not an offset. A stored 17 selects "GMT +5"; 25, -1 or unreadable
    // text selects index 7, "GMT -5".
    timeZoneCombo->setCurrentIndex(zoneRead && zone >= 0 && zone < timeZoneCombo->count() ? zone : 7);
    for (QComboBox* list : {countryCombo, cityCombo}) {
        list->setMinimumWidth(220);
        list->setMaximumWidth(220);
    }
    // The next steps build on each other: the table gives the countries, the chosen country gives
    // the cities, and the city's index has a meaning only in that country's list.
    buildCountryCityMap();
    buildCountryCombo();
    // Index 0 is the blank entry, so the default of 1 is the first country. If there are no
    // countries, index 1 does not exist, the current text is empty and buildCityCombo shows its
    // blank, disabled entry.
    countryCombo->setCurrentIndex(settings.value(QStringLiteral("os3LocationCountry"), 1).toInt());
    buildCityCombo(countryCombo->currentText());
    // The stored number is a position in the sorted city list. Changing the table or the sort
    // order makes an existing setting point to another city.
    cityCombo->setCurrentIndex(settings.value(QStringLiteral("os3LocationCity"), 16).toInt());
    // Unreadable or absent: an invalid date-time, which the edit ignores.
    const QDateTime stored =
        QDateTime::fromString(settings.value(QStringLiteral("os3Time")).toString(), dateTimeEdit->displayFormat());
    if (stored.isValid())
        dateTimeEdit->setDateTime(stored);
    dstBox->setChecked(settings.value(QStringLiteral("os3TimeObservingDST"), false).toBool());
    useComputerTimeBox->setChecked(settings.value(QStringLiteral("os3UseComputerTime"), false).toBool());
    if (useComputerTimeBox->isChecked())
        clockTimer->start();
    return outer;
}

// Fills 25 entries whose index is the offset plus 12: -12 is at 0, GMT at 12 and +12 at 24. The
// stored zone and its default of 7 rely on this, so the range and order must not change alone.
void ConfigurationWidget::Impl::buildTimeZoneCombo()
{
    timeZoneCombo->clear();
    QStringList zones;
    for (int offset = -12; offset <= 12; ++offset) {
        // Zero is written without a number. For the rest, just the plus sign is added, as a
        // negative number brings its own minus: 5 gives "GMT +5" and -5 gives "GMT -5".
        if (offset == 0)
            zones << tr("GMT");
        else
            zones << tr("GMT %1%2").arg(offset > 0 ? QStringLiteral("+") : QString()).arg(offset);
    }
    timeZoneCombo->insertItems(0, zones);
}

// A failed read is logged and nothing more: both members are still taken from the table, and the
// page opens with whatever it holds.
void ConfigurationWidget::Impl::buildCountryCityMap()
{
    CityTable table;
    if (!table.read(ZqCommonUtils::AppPaths::resourceFile(kCityTable)))
        qDebug() << "Error: Failed to find" << kCityTable;
    citiesByCountry = table.citiesByCountry();
    countries = table.countries();
}

// The blank entry at the top stands for no country and shifts the others by one: countries.at(0)
// is menu index 1. buildCountryCityMap must have run before.
void ConfigurationWidget::Impl::buildCountryCombo()
{
    countryCombo->clear();
    countryCombo->addItem(QString());
    countryCombo->addItems(countries);
}

// Shows the part of an entry before its first tab and keeps the rest as item data: "A\tb\tc" is
// shown as "A" and holds "b\tc". An entry without a tab is shown whole, with empty data. With no
// country there is one blank entry holding "X", and the combo is disabled.
void ConfigurationWidget::Impl::buildCityCombo(const QString& country)
{
    cityCombo->clear();
    if (country.isEmpty()) {
        cityCombo->addItem(QString(), QStringLiteral("X"));
        cityCombo->setEnabled(false);
    } else {
        cityCombo->setEnabled(true);
        // QMultiMap::values returns the entries last inserted first, so they are sorted for
        // display. The comparison covers the whole entry and is case-sensitive. A country that is
        // not in the map gives an empty list.
        QStringList cities = citiesByCountry.values(country);
        std::sort(cities.begin(), cities.end());
        for (const QString& city : cities) {
            const int tab = int(city.indexOf(QLatin1Char('\t')));
            cityCombo->addItem(tab < 0 ? city : city.left(tab), tab < 0 ? QString() : city.mid(tab + 1));
        }
    }
    cityCombo->setCurrentIndex(0);
}

// -------------------------------------------------------------- connection

void ConfigurationWidget::Impl::setConnectStatus(const QString& status, bool failure)
{
    QPalette palette = statusLabel->palette();
    // "Not Connected" contains "Not " and turns red, while "Connected" turns green. A failure
    // worded without "Not " needs the failure flag. The fragment is itself translated, so it has
    // to match the wording of the translated status texts.
    const QColor colour = failure || status.contains(tr("Not ")) ? QColor(Qt::red) : QColor(Qt::darkGreen);
    // Sets the colour for the three groups so that it stays the same when the window loses focus
    // or the label is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, colour);
    statusLabel->setPalette(palette);
    statusLabel->setText(status);
    statusLabel->setToolTip(status);
}

// Goes through Prompts instead of opening a QMessageBox directly, with the application's name as
// the title and the page as the parent.
void ConfigurationWidget::Impl::message(const QString& text)
{
    PromptRequest request;
    request.icon = QMessageBox::Warning;
    request.title = ProductInfo::applicationName();
    request.text = text;
    request.parent = &owner;
    Prompts::instance()->messageBox(request);
}

// Writes one debug line per entry, in menu order, and reports null entries by index instead of
// skipping them, so positions can be compared with the menu.
void ConfigurationWidget::Impl::logMenuControllers() const
{
    for (int i = 0; i < menuControllers.size(); ++i) {
        Controller* controller = menuControllers.at(i);
        if (controller)
            qDebug() << i << controller->controllerName();
        else
            qDebug() << i << "is null ";
    }
}

// Compares the whole text, case included, so "brisel" does not find "Brisel". Item texts are
// translated, and the text passed in must be too.
int ConfigurationWidget::Impl::menuItemWithText(const QString& text) const
{
    for (int i = 0; i < controllerMenu->count(); ++i) {
        if (controllerMenu->itemText(i) == text)
            return i;
    }
    return -1;
}

// Placeholders are the model's controllers that are not connectable. They are added at the end
// without a check for duplicates, so a second call would list them twice.
void ConfigurationWidget::Impl::appendPlaceholders()
{
    for (Controller* controller : ControllerModel::Instance()->listControllers()) {
        if (!controller->connectable())
            menuControllers.append(controller);
    }
}

// The check makes repeated calls harmless: a list that already has entries is left alone, and its
// indexes keep matching the menu.
void ConfigurationWidget::Impl::fillMenuControllersIfEmpty()
{
    if (menuControllers.isEmpty())
        appendPlaceholders();
}
