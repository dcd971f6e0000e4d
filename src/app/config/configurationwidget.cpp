/*
 * Drives the configuration page: it follows the active controller, fills the views with that
 * controller's models and puts up the tabs that suit its type. A choice in the menu makes a
 * controller active in ControllerModel, whose signals then reconnect the page, while the tool
 * bar's signals only change what is displayed. Tabs are chosen in updateTabs and moved by
 * placeTab, which keeps unused frames alive under the page. The settings tab's values are written
 * to QSettings when the page is destroyed.
 */
#include "configurationwidget_p.h"

#include "controlleralarmsview.h"
#include "controllerfilesview.h"
#include "controllertoolbar.h"
#include "controllertriggersview.h"
#include "projectalarmsview.h"
#include "projectfilesview.h"
#include "projecttriggersview.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "devicelib/devicelib2.h"
#include "player3/os3controller.h"
#include "usbplayer/briselcontroller.h"
#include "usbplayer/controllerbrxconfigurationview.h"
#include "usbplayer/projectbrxconfigurationview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QDragEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>

using ZqDeviceLib::DeviceLib2;

ConfigurationWidget::ConfigurationWidget(QWidget* parent) : QWidget(parent)
{
    // The library's signals are connected, and the private part is built, before discovery starts
    // below, so that a device reported at once already finds its handler.
    DeviceLib2* lib = DeviceLib2::instance();
    connect(lib, &DeviceLib2::createdDorvDevice, this, &ConfigurationWidget::handleCreatedDevice);
    connect(lib, qOverload<quint32, ZqDeviceLib::Device::Category, QString>(&DeviceLib2::alreadyExists), this,
            &ConfigurationWidget::handleAlreadyExists);
    connect(lib, &DeviceLib2::devicePropertyValue, this, &ConfigurationWidget::handleDevicePropertyValue);

    d = std::make_unique<Impl>(*this);
    d->connectSettingsTab();

    lib->discoverDorvDevices();
    displayController(d->controllerToolBar->currentControllerUid());
    // Links the on_controllerMenu and on_controllerToolbar slots to children by object name, so
    // those children must exist by now and keep their names.
    QMetaObject::connectSlotsByName(this);
    // The page hears whichever controller is active, however it became so
    // (the menu, the window's chooser, an undo, a new project).
    ControllerModel* model = ControllerModel::Instance();
    // activeControllerChanged reports later changes only, so the controller that is active already
    // is connected by hand.
    d->connectControllerSignals(model->activeController());
    // A player chosen shows its own connection: another player's wait after
    // its disconnect does not hold it up.
    const auto followActive = [this] {
        d->connectControllerSignals(ControllerModel::Instance()->activeController());
        d->showConnectionOfActive();
    };
    // Both signals run the same step, so connectControllerSignals can be called again for a
    // controller it has already joined.
    connect(model, &ControllerModel::activeControllerChanged, this, followActive);
    connect(model, &ControllerModel::controllerListChanged, this, followActive);
}

ConfigurationWidget::~ConfigurationWidget()
{
    // What the user last had on the settings tab: indexes, not texts, for
    // the lists.
    QSettings settings;
    settings.setValue(QStringLiteral("os3LocationLatitude"), d->latitudeEdit->text());
    settings.setValue(QStringLiteral("os3LocationLongitude"), d->longitudeEdit->text());
    // An index means the same entry only while its list keeps its order: a country or city added
    // higher up in the table shifts the saved choice.
    settings.setValue(QStringLiteral("os3LocationTimeZone"), d->timeZoneCombo->currentIndex());
    settings.setValue(QStringLiteral("os3LocationCountry"), d->countryCombo->currentIndex());
    settings.setValue(QStringLiteral("os3LocationCity"), d->cityCombo->currentIndex());
    settings.setValue(QStringLiteral("os3UseComputerTime"), d->useComputerTimeBox->isChecked());
    settings.setValue(QStringLiteral("os3TimeObservingDST"), d->dstBox->isChecked());
    // Written in the field's own display format, so it reads back only with that same format.
    settings.setValue(QStringLiteral("os3Time"), d->dateTimeEdit->dateTime().toString(d->dateTimeEdit->displayFormat()));
    // Frames that are no tab just now are the page's children: Qt deletes
    // them with it, as the tab widget does the others.
    for (const QMetaObject::Connection& connection : std::as_const(d->controllerConnections))
        disconnect(connection);
    // Nothing reaches the private part once it is gone with this body.
    disconnect(ControllerModel::Instance(), nullptr, this, nullptr);
}

QModelIndex ConfigurationWidget::currentIndex() const { return d->controllerTriggersView->currentIndex(); }

void ConfigurationWidget::displayController(const QString& uid)
{
    // Stays as the picture when no controller has this uid; the views then keep the models they
    // had.
    QPixmap picture(1, 1);
    picture.fill(Qt::green);
    if (Controller* controller = ControllerModel::Instance()->controller(uid)) {
        const QPixmap own = controller->pixmap();
        // A null picture is passed on unscaled, which leaves the label empty. Others are fitted
        // into 200 by 200 with their shape kept: 400 by 100 becomes 200 by 50.
        picture = own.isNull() ? own : own.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (controller->supportsTriggers()) {
            controller->assignProjectTriggersModelToView(d->projectTriggersView);
            controller->assignControllerTriggersModelToView(d->controllerTriggersView);
        }
        controller->assignProjectFilesModelToView(d->projectFilesView);
        controller->assignControllerFilesModelToView(d->controllerFilesView);
        if (controller->supportsAlarms()) {
            controller->assignProjectAlarmsModelToView(d->projectAlarmsView);
            controller->assignControllerAlarmsModelToView(d->controllerAlarmsView);
        }
        if (controller->supportsConfigurations()) {
            controller->assignProjectConfigurationModelToView(d->projectBrxConfigurationView);
            controller->assignControllerConfigurationModelToView(d->controllerBrxConfigurationView);
        }
    }
    d->controllerPicture->setPixmap(picture);
    d->controllerPicture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFrame* ConfigurationWidget::Impl::frameFor(const QMap<QString, QFrame*>& pages, const QString& kindKey,
                                           Controller* controller)
{
    // A kind key stands for one frame shared by all controllers of that kind; without it the frame
    // is looked up by the controller's own uid. No entry gives null, which placeTab takes as no
    // tab.
    if (!kindKey.isEmpty())
        return pages.value(kindKey);
    return controller ? pages.value(controller->uid()) : nullptr;
}

void ConfigurationWidget::Impl::placeTab(const QString& title, QFrame* frame)
{
    // Tabs are found by their translated title, so callers must pass the same text each time.
    int index = -1;
    for (int i = 0; i < tabWidget->count(); ++i) {
        if (tabWidget->tabText(i) == title) {
            index = i;
            break;
        }
    }
    if (index >= 0 && tabWidget->widget(index) != frame) {
        QWidget* leaving = tabWidget->widget(index);
        // removeTab does not delete the frame, so it can come back later for another controller.
        tabWidget->removeTab(index);
        // Owned by the page while it is no tab.
        leaving->setParent(&owner);
        leaving->hide();
    }
    if (!frame)
        return;
    // Appending a frame that is a tab already moves it to the end.
    const int shown = tabWidget->indexOf(frame);
    if (shown >= 0)
        tabWidget->removeTab(shown);
    // The frame always ends up last, so the order of the calls becomes the order of the tabs. From
    // Triggers, Alarms, Settings, placing Triggers gives Alarms, Settings, Triggers; placing the
    // other two in turn restores the first order.
    tabWidget->addTab(frame, title);
}

void ConfigurationWidget::updateTabs()
{
    d->tabWidget->setCurrentIndex(0);
    Controller* active = ControllerModel::Instance()->activeController();
    const bool os3 = qobject_cast<Os3Controller*>(active);
    const bool brisel = qobject_cast<BriselController*>(active);

    // Without an active controller only the triggers can be decided.
    d->placeTab(tr("Triggers"), brisel ? nullptr : d->triggerFrames.value(Impl::Ostrel3Key));
    d->placeTab(tr("Alarms"), Impl::frameFor(d->alarmFrames, os3 ? Impl::Ostrel3Key : QString(), active));
    // A BriselController has a kind key here but none for its alarms, so its alarm frame is found
    // by uid and its settings frame by kind.
    const QString settingsKey = os3 ? Impl::Ostrel3Key : brisel ? Impl::BriselKey : QString();
    d->placeTab(tr("Controller Settings"), Impl::frameFor(d->settingsFrames, settingsKey, active));
    // Needed again, because taking tabs out and appending them moves the current tab.
    d->tabWidget->setCurrentIndex(0);
}

void ConfigurationWidget::on_controllerMenu_currentIndexChanged(int index)
{
    // Refilling the menu changes its index too, and that is no choice by the user; -1 means that
    // nothing is selected.
    if (d->rebuildingMenu || index == -1)
        return;
    qDebug() << "controller index " << index;
    Controller* chosen = index < d->menuControllers.size() ? d->menuControllers.at(index) : nullptr;
    if (!chosen) {
        // Picked before discovery filled the list: the placeholders stand in.
        d->appendPlaceholders();
        chosen = index < d->menuControllers.size() ? d->menuControllers.at(index) : nullptr;
        if (!chosen)
            return;
    }
    qDebug() << "controller list size " << d->menuControllers.size();
    d->logMenuControllers();
    // Must come before updateTabs, which asks the model for the active controller instead of
    // taking it from here.
    ControllerModel::Instance()->setActiveController(chosen->uid());
    updateTabs();
}

void ConfigurationWidget::on_controllerToolbar_userSelectedController(const QString& uid) { displayController(uid); }

void ConfigurationWidget::on_controllerToolbar_modelSelectedController(const QString& uid) { displayController(uid); }

// The page itself takes no drops: ignoring the drag events leaves them to a parent that does.
void ConfigurationWidget::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void ConfigurationWidget::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }
void ConfigurationWidget::dragLeaveEvent(QDragLeaveEvent* event) { event->ignore(); }
void ConfigurationWidget::dropEvent(QDropEvent* event) { event->ignore(); }
