/*
 * Looks for players on the bus and builds the controller menu from what answers. A refresh puts
 * the menu back to placeholders and starts discovery; each announced device has its name noted
 * under its uid and is asked for properties, and the answers arrive in handleDevicePropertyValue,
 * which creates the controllers. The menu and menuControllers are changed side by side: a found
 * Ostrel 3 goes to the front of both, other finds to the end of both. The noted name decides how a
 * player's answer is handled, so it has to be stored before the properties are asked for.
 */
#include "configurationwidget_p.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/fenrowcontroller.h"
#include "devicelib/devicelib2.h"
#include "player3/os3controller.h"
#include "shows/showmodel.h"
#include "usbplayer/briselcontroller.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QPushButton>
#include <QSignalBlocker>

using ZqDeviceLib::DeviceLib2;

namespace {

// These strings are compared with or passed to the device library, so they are not translated. The
// menu's "Ostrel 3", with a space, is a separate text.
const QString kOstrel3Device = QStringLiteral("Ostrel3");
const QString kBriselDevice = QStringLiteral("Brisel");
const QString kFirmwareProperty = QStringLiteral("usb_fw_version_string");
const QString kSerialProperty = QStringLiteral("dorv_serial_number_string");
const QString kVexnetIpProperty = QStringLiteral("vexnet_ip");
const QString kVexnetRevisionProperty = QStringLiteral("vexnet_fw_rev");

// Takes out at most one entry: the first of this kind that is not connectable. Players already
// found stay, and the controller itself is not deleted. A list of an Os3 and a Brisel placeholder,
// asked for Os3Controller, keeps just the Brisel one. Callers compare sizes to see whether
// anything went.
template <class Kind>
void removeFirstPlaceholder(QList<Controller*>& list)
{
    for (int i = 0; i < list.size(); ++i) {
        if (qobject_cast<Kind*>(list.at(i)) && !list.at(i)->connectable()) {
            list.removeAt(i);
            return;
        }
    }
}

} // namespace

void ConfigurationWidget::on_refreshButton_clicked()
{
    // Stays set until the refresh timer runs out, however soon the devices answer.
    d->refreshing = true;
    d->refreshButton->setText(QStringLiteral("Refreshing..."));
    d->refreshButton->setEnabled(false);
    d->connectButton->setEnabled(false);
    d->startWait(d->refreshWait, RefreshWaitMs, &ConfigurationWidget::enableConnectAndRefreshButton);
    // Lets the new button texts be painted before the work below. Other waiting events run here
    // too, so refreshing and the disabled buttons have to be in place already.
    QCoreApplication::processEvents();

    // Clearing and refilling the menu changes its current index and so emits signals; the flag
    // marks them as the page's own doing.
    d->rebuildingMenu = true;
    d->controllerMenu->clear();
    d->controllerMenu->addItem(tr("Ostrel 3"));
    d->controllerMenu->addItem(tr("Brisel"));
    d->rebuildingMenu = false;

    // Rebuilt from the controllers that are not connectable, so players found earlier drop out of
    // the list before the model clears them.
    d->menuControllers.clear();
    ControllerModel* model = ControllerModel::Instance();
    for (Controller* controller : model->listControllers()) {
        if (controller->connectable())
            continue;
        d->menuControllers.append(controller);
        if (qobject_cast<Os3Controller*>(controller)) {
            // Matches the menu, where "Ostrel 3" was added first and is therefore the current
            // item.
            model->setActiveController(controller->uid());
            updateTabs();
        }
    }
    model->clearRealControllers();
    // Names and addresses are forgotten as well, or a device found again at the same address would
    // be skipped as already listed.
    d->deviceNames.clear();
    d->vexnetAddresses.clear();
    DeviceLib2::instance()->discoverDorvDevices();
}

void ConfigurationWidget::handleCreatedDevice(quint32 uid, ZqDeviceLib::Device::Category, const QString& name)
{
    d->fillMenuControllersIfEmpty();
    qDebug() << "created device " << name;
    d->deviceNames.insert(uid, name);
    DeviceLib2* lib = DeviceLib2::instance();
    // Firmware is asked for before the serial number: the firmware answer creates the menu item,
    // and the serial answer only renames an item that exists. Devices of other kinds are asked
    // just for the properties they list.
    if (name == kBriselDevice || name == kOstrel3Device) {
        lib->getDeviceProperty(uid, kFirmwareProperty, true);
        lib->getDeviceProperty(uid, kSerialProperty, true);
        return;
    }
    const QStringList properties = lib->devicePropertiesList(uid);
    qDebug() << properties;
    if (properties.contains(kVexnetIpProperty))
        lib->getDeviceProperty(uid, kVexnetIpProperty, true);
    if (properties.contains(kVexnetRevisionProperty))
        lib->getDeviceProperty(uid, kVexnetRevisionProperty, true);
}

// For the two player kinds this does the same as handleCreatedDevice; any other device only has
// its name noted.
void ConfigurationWidget::handleAlreadyExists(quint32 uid, ZqDeviceLib::Device::Category, QString name)
{
    d->fillMenuControllersIfEmpty();
    d->deviceNames.insert(uid, name);
    if (name == kBriselDevice || name == kOstrel3Device) {
        DeviceLib2::instance()->getDeviceProperty(uid, kFirmwareProperty, true);
        DeviceLib2::instance()->getDeviceProperty(uid, kSerialProperty, true);
    }
}

void ConfigurationWidget::handleDevicePropertyValue(ZqDeviceLib::Device::Category, quint32 uid,
                                                    const QString& propertyName, const QVariant& value)
{
    const QString name = d->deviceNames.value(uid);
    ControllerModel* model = ControllerModel::Instance();
    QComboBox* menu = d->controllerMenu;

    // For an Ostrel 3 the answer itself is what counts, as a sign that the player is there; its
    // value is not used. For a Brisel the value becomes the revision.
    if (propertyName == kFirmwareProperty) {
        // Overlapping discovery passes (the page's first and a Refresh) may
        // both announce a player: it is listed once.
        if (menu->findData(QVariant::fromValue(uid)) >= 0)
            return;
        if (name == kOstrel3Device) {
            if (d->menuControllers.size() > 0) {
                const int before = int(d->menuControllers.size());
                removeFirstPlaceholder<Os3Controller>(d->menuControllers);
                if (d->menuControllers.size() != before)
                    qDebug() << "****** ostrel 3****************";
            }
            {
                // Our own edits of the menu choose nothing: the new player is
                // made current below, once it stands in menuControllers.
                const QSignalBlocker blocker(menu);
                const int placeholder = d->menuItemWithText(tr("Ostrel 3"));
                if (placeholder >= 0)
                    menu->removeItem(placeholder);
                // The uid goes in as item data; the duplicate check above and the serial number
                // branch find the item by it.
                menu->insertItem(0, QStringLiteral("Ostrel 3"), QVariant::fromValue(uid));
            }
            auto* player = qobject_cast<Os3Controller*>(model->createController(ControllerType::Os3));
            if (!player)
                return;
            player->setConnectable(true);
            player->setdevLibUID(uid);
            qDebug() << " ***************************ostrel3 uid " << uid;
            connect(player, &Controller::busy, this, &ConfigurationWidget::handleBusyDevice);
            // Put in front to match menu item 0, and before the index handling below, which
            // selects that item.
            d->menuControllers.prepend(player);
            // Setting an index that is already current emits no signal, so the slot is then called
            // directly.
            if (menu->currentIndex() == 0)
                on_controllerMenu_currentIndexChanged(0);
            else
                menu->setCurrentIndex(0);
            model->setActiveController(player->uid());
            player->setProjectShows(ShowModel::Instance()->listShows());
        } else if (name == kBriselDevice) {
            const int before = int(d->menuControllers.size());
            removeFirstPlaceholder<BriselController>(d->menuControllers);
            if (d->menuControllers.size() != before)
                qDebug() << "****** removing brisel****************";
            bool wasCurrent = false;
            {
                const QSignalBlocker blocker(menu);
                const int placeholder = d->menuItemWithText(tr("Brisel"));
                // Read before the item is removed, as removal shifts the current index. With the
                // items Ostrel 3 and Brisel and index 1 current, wasCurrent is true; the found
                // player is then added as item 1 and selected below.
                wasCurrent = placeholder >= 0 && placeholder == menu->currentIndex();
                if (placeholder >= 0)
                    menu->removeItem(placeholder);
                menu->addItem(QStringLiteral("Brisel"), QVariant::fromValue(uid));
            }
            auto* player = qobject_cast<BriselController*>(model->createController(ControllerType::Brisel));
            if (!player)
                return;
            player->setConnectable(true);
            player->setdevLibUID(uid);
            player->setRevision(value.toString());
            qDebug() << " ***************************brisel uid " << uid;
            connect(player, &Controller::busy, this, &ConfigurationWidget::handleBusyDevice);
            d->menuControllers.append(player);
            player->setProjectShows(ShowModel::Instance()->listShows());
            // The user was looking at the USB show player's kind: the player
            // found takes its place in the menu and as the active controller.
            if (wasCurrent) {
                const int last = menu->count() - 1;
                // True when the placeholder was the only item: the new one then becomes current on
                // being added.
                if (menu->currentIndex() == last)
                    on_controllerMenu_currentIndexChanged(last);
                else
                    menu->setCurrentIndex(last);
            }
        }
        return;
    }

    if (propertyName == kSerialProperty) {
        // A serial number for a player that is not in the menu is dropped.
        const int item = menu->findData(QVariant::fromValue(uid));
        if (item < 0)
            return;
        const QString serial = value.toString();
        // The label leaves out the first 8 characters: "0000000112345678" is shown as "12345678".
        // A serial of 8 characters or fewer leaves the part after "SN:" empty.
        menu->setItemText(item, QStringLiteral("%1 (SN: %2)")
                                    .arg(name == kOstrel3Device ? QStringLiteral("Ostrel 3") : QStringLiteral("Brisel"),
                                         serial.mid(8)));
        if (name == kOstrel3Device) {
            bool ok = false;
            // Read as hexadecimal and cut to the low 32 bits: "0000000112345678" gives 0x12345678,
            // the same digits as in the label. If the text is not a hexadecimal number that fits
            // 64 bits, ok is false and the label alone is set.
            const qulonglong number = serial.toULongLong(&ok, 16);
            for (Controller* controller : std::as_const(d->menuControllers)) {
                auto* player = qobject_cast<Os3Controller*>(controller);
                if (player && player->devLibUID() == uid && ok)
                    player->setSerialNumber(static_cast<unsigned long>(number & 0xFFFFFFFFu));
            }
        }
        return;
    }

    if (propertyName == kVexnetIpProperty) {
        const QString address = value.toString();
        DeviceLib2* lib = DeviceLib2::instance();
        // Devices without file transfer are not listed, and an address is listed once, whichever
        // uid reports it.
        if (!lib->supportsFileTransfer(uid) || d->vexnetAddresses.contains(address))
            return;
        d->logMenuControllers();
        const int before = int(d->menuControllers.size());
        removeFirstPlaceholder<FenrowController>(d->menuControllers);
        {
            const QSignalBlocker blocker(menu);
            const int placeholder = d->menuItemWithText(tr("Kestova ZRT"));
            if (placeholder >= 0)
                menu->removeItem(placeholder);
            if (d->menuControllers.size() != before)
                qDebug() << "****** removing dummy fenrow****************";
            d->vexnetAddresses.insert(address, uid);
            // No uid is stored with this item, unlike those of the players; repeats are caught by
            // address instead.
            menu->addItem(name + QStringLiteral(" (") + address + QStringLiteral(" )"));
        }
        auto* lights = qobject_cast<FenrowController*>(model->createController(ControllerType::Fenrow));
        if (!lights)
            return;
        // The revision branch finds its controller by this uid, so it is set before the revision
        // is asked for.
        lights->setdevLibUID(uid);
        qDebug() << " ***************************fenrow uid " << uid;
        d->menuControllers.append(lights);
        qDebug() << "**************appending fenrow, controller list size " << d->menuControllers.size();
        d->logMenuControllers();
        connect(lights, &Controller::busy, this, &ConfigurationWidget::handleBusyDevice);
        lights->setProjectShows(ShowModel::Instance()->listShows());
        // Asked for again, because a revision that arrived before this controller stood in
        // menuControllers found no match and was dropped.
        lib->getDeviceProperty(uid, kVexnetRevisionProperty, true);
        return;
    }

    if (propertyName == kVexnetRevisionProperty) {
        for (Controller* controller : std::as_const(d->menuControllers)) {
            auto* lights = qobject_cast<FenrowController*>(controller);
            if (lights && lights->devLibUID() == uid) {
                lights->setRevision(value.toString());
                return;
            }
        }
    }
}
