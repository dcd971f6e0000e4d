#include "os3controller_p.h"

#include "controllers/alarmitem.h"
#include "controllers/alarmsmodel.h"
#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/dmxpowersupply.h"
#include "controllers/playertables.h"
#include "controllers/statusdialog.h"
#include "player3/visualizerclient.h"
#include "shell/widgetutils.h"
#include "zqcolor/zqcolor.h"
#include "zqcommon/clock.h"
#include "zqcommon/prompts.h"
#include "zqcommon/timer.h"

#include <QApplication>
#include <QDebug>
#include <QDomDocument>
#include <QLocale>
#include <QProgressDialog>
#include <QScopedValueRollback>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

using ZqDeviceLib::COs3USBInterface;

namespace {
const QString OSTREL3_PIXMAP = QStringLiteral(":/buttons/Ostrel3.png");
const QString CONNECT_PIXMAP = QStringLiteral(":/images/src/connectToController.png");
constexpr int FramesPerSecond = 40;
// How long connecting waits for a discovery pass to let the players go.
constexpr int BusWaitMs = 10000;
// Live frames that fail, or wait for their answer, this long: the player is lost.
constexpr int LiveLossMs = 1000;
// What a controller going away grants the player's farewell.
constexpr int FarewellMs = 100;
constexpr int FramesPerMinute = 60 * FramesPerSecond;

// One sixth of the turn exactly as the players' own arithmetic has it.
constexpr double kSixth = 0.16666666666666666;

engine_hsb encode(int hueDegrees, double hueF, double saturationF, double valueF)
{
    engine_hsb hsb;
    const int sector = ((hueDegrees + 30) / 60) % 6;
    hsb.sector = qint16(sector);
    hsb.fraction = qint16(std::trunc((hueF - sector * kSixth) / kSixth * 255.0));
    hsb.saturation = qint16(std::trunc(saturationF * 100.0));
    hsb.brightness = qint16(std::trunc(valueF * 100.0));
    return hsb;
}

// Enumerated links not kept are the caller's to delete.
void deleteAll(std::vector<COs3USBInterface*>& links)
{
    for (COs3USBInterface* link : links)
        delete link;
    links.clear();
}

// The length a live buffer can give: nothing for a null buffer or a negative
// length, never more than the player's frame.
int liveLength(const void* buffer, int length, int limit)
{
    return buffer ? std::clamp(length, 0, limit) : 0;
}
} // namespace

const QString& Os3Controller::Impl::SHOW_FILE_EXTENSION = PlayerFileNames::SHOW_FILE_EXTENSION;

Os3Controller::Impl::Impl(Os3Controller& controller)
    : controller(controller),
      triggerModel(ConfigurationListModel::Instance()),
      alarmModel(AlarmsModel::Instance()),
      controllerFilesListModel(new ControllerFileListModel(&controller)),
      projectFilesListModel(new QStandardItemModel(&controller)),
      liveWatch(ZqCommonUtils::Timer::create(&controller))
{
    if (!triggerModel || !alarmModel)
        qBadAlloc();
    liveWatch->setSingleShot(true);
    QObject::connect(liveWatch, &ZqCommonUtils::Timer::timeout, &controller, [this] { watchLiveFrames(); });
}

Os3Controller::Impl::Operation::~Operation()
{
    if (--m_impl.operations == 0)
        m_impl.announceLossIfAny();
}

Os3Controller::Impl::AbortWatch::AbortWatch(Impl& impl, QProgressDialog* dialog) : m_link(impl.link)
{
    if (m_link && dialog) {
        QPointer<QProgressDialog> watched(dialog);
        m_link->setAbortWatch([watched] { return watched && watched->wasCanceled(); });
    }
}

Os3Controller::Impl::AbortWatch::~AbortWatch()
{
    if (m_link)
        m_link->clearAbortWatch();
}

int Os3Controller::Impl::call(const std::function<int(COs3USBInterface&)>& exchange)
{
    if (!link)
        return COs3USBInterface::NotConnected;
    // Kept here: a loss announced meanwhile drops the controller's hold.
    const std::shared_ptr<Os3Link> held = link;
    // Work that shows no progress of its own heeds the Abort of the progress
    // the user sees (the page's, around several of these calls).
    std::optional<AbortWatch> watch;
    if (!held->watchingAbort()) {
        if (auto* shown = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
            watch.emplace(*this, shown);
    }
    return held->call(exchange);
}

Os3Controller::Os3Controller(QObject* parent, ControllerType type)
    : Controller(parent, type),
      d(new Impl(*this))
{
    setConnectable(false);
    setControllerName(tr("Ostrel3 Controller"));
    setPixmap(QPixmap(OSTREL3_PIXMAP));

    const QString portNames[2] = {tr("Ostrel3 Output Port 1"), tr("Ostrel3 Output Port 2")};
    const QString supplyNames[2] = {tr("DMX Supply on Output 1"), tr("DMX Supply on Output 2")};
    const QString supplyPortNames[2] = {tr("Ostrel3 DMX 1"), tr("Ostrel3 DMX 2")};
    QPointer<PowerSupplyPort>* livePorts[2] = {&d->livePort1, &d->livePort2};
    for (int i = 0; i < 2; ++i) {
        auto* port = new ControllerPort(this, this);
        appendPort(port);
        port->setPortName(portNames[i]);
        auto* supply = new DMXPowerSupply(port, port);
        supply->setSupplyName(supplyNames[i]);
        port->addSupply(supply);
        PowerSupplyPort* supplyPort = supply->portList().value(0);
        if (supplyPort)
            supplyPort->setPortName(supplyPortNames[i]);
        *livePorts[i] = supplyPort;
    }
    d->livePlayBuf1.assign(size_t(getMaxBufferSize(0)), 0);
    d->livePlayBuf2.assign(size_t(getMaxBufferSize(1)), 0);
}

Os3Controller::~Os3Controller()
{
    if (d->link) {
        // The models outlive us: they must not keep the items we read.
        if (d->connected) {
            d->dropControllerItems();
            d->triggerModel->setControllerConnected(false);
            d->alarmModel->setControllerConnected(false);
        }
        // The player hears of it on the link's thread; nothing here waits
        // for it or its device (the program's end waits for them).
        if (d->linkOpen)
            d->link->leave({[](COs3USBInterface& player) { return player.disconnect(); }, FarewellMs});
        d->link.reset();
        emit disconnected();
    }
}

// --- Messages --------------------------------------------------------------

void Os3Controller::Impl::warnOldFirmware()
{
    PlayerTables::warning(tr("Old Firmware"),
                          tr("The firmware on this Ostrel is out of date.\n\nAlarms and date/time settings may not "
                             "work properly.\n\nPlease update to the latest firmware."));
}

void Os3Controller::Impl::reportError(const QString& text)
{
    if (quiet()) {
        qDebug() << "Os3:" << text;
        return;
    }
    controller.reportFailure(text);
    PlayerTables::warning(QStringLiteral("error"), text);
}

QString Os3Controller::Impl::playerFault(int code)
{
    switch (code) {
    case COs3USBInterface::Success:
        return QString();
    case COs3USBInterface::NotConnected:
        return tr("the player is not connected");
    case COs3USBInterface::NoAcknowledgement:
        return tr("the player did not confirm the request");
    case COs3USBInterface::TriggerFailed:
    case COs3USBInterface::TriggerFileNotOpened:
        return tr("the player's trigger table is missing or damaged");
    case COs3USBInterface::AlarmFileMissing:
        return tr("the player holds no alarm table");
    case COs3USBInterface::AlarmFailed:
    case COs3USBInterface::AlarmFileNotOpened:
    case COs3USBInterface::AlarmFileNotClosed:
        return tr("the player's alarm table is missing or damaged");
    case COs3USBInterface::BadFileName:
        return tr("the player refused the file name");
    default:
        return tr("the player's answer was garbled");
    }
}

QString Os3Controller::Impl::playerFaultSentence(int code)
{
    QString text = playerFault(code);
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// --- Losing the player -----------------------------------------------------

QString Os3Controller::connectionFailure() const
{
    return d->connectFailure;
}

void Os3Controller::Impl::dropConnection()
{
    clearFileListModel();
    dropControllerItems();
    triggerModel->setControllerConnected(false);
    alarmModel->setControllerConnected(false);
    damagedFiles.clear();
    liveWatch->stop();
    liveFailingSince = -1;
    // Closing a device that went away can take its driver a while: not here.
    if (link)
        link->retire();
    link.reset();
    linkOpen = false;
    connected = false;
}

void Os3Controller::Impl::announceLossIfAny()
{
    if (!connected || operations > 0 || !link || !link->lost() || link->loss() == Os3Link::Loss::Closed)
        return;
    QString why = link->loss() == Os3Link::Loss::Gone ? tr("The player was unplugged or switched off.")
                                                      : tr("The player stopped answering.");
    if (!lostDetail.isEmpty())
        why += QLatin1Char(' ') + lostDetail;
    lostDetail.clear();
    qDebug() << "Os3: the player is lost:" << why;
    dropConnection();
    emit controller.disconnected();
    emit controller.playerLost(why);
}

void Os3Controller::Impl::liveFrameSent(bool ok)
{
    if (!ok && liveFailingSince < 0)
        liveFailingSince = ZqCommonUtils::Clock::instance()->elapsedMs();
    else if (ok)
        liveFailingSince = -1;
    watchLiveFrames();
}

void Os3Controller::Impl::watchLiveFrames(bool fromPainting)
{
    if (!connected || !link)
        return;
    const qint64 now = ZqCommonUtils::Clock::instance()->elapsedMs();
    const qint64 waiting = link->liveWaitingSince();
    const bool failing = liveFailingSince >= 0 && now - liveFailingSince >= LiveLossMs;
    const bool unanswered = waiting >= 0 && now - waiting >= LiveLossMs;
    if (!link->lost() && (failing || unanswered))
        link->markLost(Os3Link::Loss::Silent);
    if (link->lost()) {
        if (fromPainting)
            QMetaObject::invokeMethod(&controller, [this] { announceLossIfAny(); }, Qt::QueuedConnection);
        else
            announceLossIfAny();
        return;
    }
    // Frames that fail or wait are looked at again once their second is up.
    const qint64 since = liveFailingSince >= 0 ? liveFailingSince : waiting;
    if (since >= 0)
        liveWatch->start(int(qMax<qint64>(1, LiveLossMs - (now - since))));
    else
        liveWatch->stop();
}

// --- Document --------------------------------------------------------------

QDomElement Os3Controller::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    QDomElement element = Controller::createElement(doc, ok);
    if (!ok) {
        qDebug() << "Controller failed to create xml element";
        return element;
    }
    bool triggersOk = true;
    element.appendChild(d->triggerModel->createElement(doc, triggersOk));
    bool alarmsOk = true;
    element.appendChild(d->alarmModel->createElement(doc, alarmsOk));
    ok = triggersOk && alarmsOk;
    return element;
}

bool Os3Controller::loadElement(QDomElement& element, QString& error)
{
    if (!Controller::loadElement(element, error))
        return false;
    const QList<ControllerPort*> ports = portList();
    if (ports.size() != 2) {
        error = QStringLiteral("Os3Controller::loadElement() -- Invalid number of ports");
        return false;
    }
    QPointer<PowerSupplyPort>* livePorts[2] = {&d->livePort1, &d->livePort2};
    for (int i = 0; i < 2; ++i) {
        const QList<PowerSupply*> supplies = ports.at(i)->supplyList();
        if (supplies.size() != 1) {
            error = QStringLiteral("Os3Controller::loadElement() -- Invalid number of power supplies");
            return false;
        }
        const QList<PowerSupplyPort*> supplyPorts = supplies.first()->portList();
        if (supplyPorts.size() != 1) {
            error = QStringLiteral("Os3Controller::loadElement() -- Invalid number of power supply ports");
            return false;
        }
        *livePorts[i] = supplyPorts.first();
    }
    return d->triggerModel->loadElement(element, error) && d->alarmModel->loadElement(element, error);
}

// --- Connecting ------------------------------------------------------------

int Os3Controller::openConnection()
{
    // Asked again from an event that a connect's wait serves: that connect
    // goes on and says how it ended. Starting over here would drop the link
    // it is setting up.
    if (d->connecting) {
        qDebug() << "Os3: a connect is under way; this request joins it.";
        return 1;
    }
    const QScopedValueRollback<bool> connecting(d->connecting, true);
    // With Cancel, as the USB show player's: a player that does not answer
    // need not be waited for.
    StatusDialog statusDialog(QApplication::activeWindow(), QPixmap(CONNECT_PIXMAP), true);
    statusDialog.setVisible(true);
    QCoreApplication::processEvents();
    d->connectFailure.clear();

    // A link still held (connected, or kept from a failed connect) holds its
    // player's USB device: let it go first, or the player cannot be found.
    if (d->link) {
        closeConnection();
        // Closed on the link's side, as after a loss: the look for players
        // below waits for it there.
        if (d->link)
            d->link->retire();
        d->link.reset();
    }
    d->connected = false;
    d->linkOpen = false;
    const Impl::Operation operation(*d);
    auto link = std::make_shared<Os3Link>();
    // Cancel cuts the exchange under way at once; whatever the connect still
    // asks of the player is refused, and nothing of it is told.
    Os3Link* cuttable = link.get();
    QObject::connect(&statusDialog, &StatusDialog::cancelled, cuttable,
                     [cuttable] { cuttable->markLost(Os3Link::Loss::Closed); });
    const auto calledOff = [&statusDialog] { return statusDialog.wasCancelled(); };
    // Called off: no word, and the player's link let go. The player may
    // still answer what was cut; that answer is this connect's, and the
    // next one drops it.
    const auto cancelled = [this] {
        qDebug() << "Os3: the connect was cancelled.";
        d->dropConnection();
        d->connectFailure.clear();
        return 4;
    };
    const QString busy = tr("The bus is busy: the players are still being looked for. Try again in a moment.");
    const QString silent = tr("The player did not answer. Check its cable and power, then try again.");
    // Pressed as the picture showed.
    if (calledOff())
        return cancelled();
    // Discovery may be probing the players just now: wait for it (not for
    // ever) rather than finding the chosen one held, and keep it from the
    // player until connected.
    const bool busTaken = link->takeBus(BusWaitMs);
    if (calledOff())
        return cancelled();
    if (!busTaken) {
        d->connectFailure = busy;
        return 1;
    }
    // The look for players is the link's until it is done: Cancel stops
    // waiting for it and leaves it to let go of what it found.
    struct Listing
    {
        std::mutex mutex;
        bool abandoned = false;
        std::vector<COs3USBInterface*> found;
        std::vector<unsigned> unanswered;
    };
    auto listing = std::make_shared<Listing>();
    const int listed = link->run(
        [listing] {
            // A player just let go may still be closing: the look waits
            // for it, so it is found once closed.
            std::vector<COs3USBInterface*> found;
            std::vector<unsigned> unanswered;
            COs3USBInterface::getControllerList(found, &unanswered);
            std::lock_guard<std::mutex> lock(listing->mutex);
            if (listing->abandoned) {
                deleteAll(found);
                return int(Os3Link::Cut);
            }
            listing->found = std::move(found);
            listing->unanswered = std::move(unanswered);
            return 0;
        },
        Os3Link::Wait::UntilLost);
    std::vector<COs3USBInterface*> found;
    std::vector<unsigned> unanswered;
    {
        std::lock_guard<std::mutex> lock(listing->mutex);
        listing->abandoned = true;
        found = std::move(listing->found);
        unanswered = std::move(listing->unanswered);
    }
    if (listed != 0 || calledOff()) {
        deleteAll(found);
        return cancelled();
    }

    COs3USBInterface* chosen = nullptr;
    if (connectable()) {
        for (COs3USBInterface* player : found) {
            if (player->getSerialNumber() == m_serialNumber) {
                chosen = player;
                break;
            }
        }
    } else {
        QStringList labels;
        for (COs3USBInterface* player : found)
            labels.append(tr("Ostrel3 (SN: %1)").arg(player->getSerialNumber(), 0, 16).toUpper());
        QString choice;
        if (labels.size() >= 2) {
            // Discovery goes on while the user chooses.
            link->giveBackBus();
            WidgetUtils::listChooser(labels, tr("Please Choose an Interface"), choice);
            if (!choice.isEmpty() && !link->takeBus(BusWaitMs)) {
                deleteAll(found);
                d->connectFailure = busy;
                return 1;
            }
        } else if (labels.size() == 1) {
            choice = labels.first();
        }
        // The chooser only answers one of its labels; anything else is no choice.
        const int index = choice.isEmpty() ? -1 : int(labels.indexOf(choice));
        chosen = index >= 0 ? found.at(size_t(index)) : nullptr;
    }
    if (calledOff()) {
        deleteAll(found);
        return cancelled();
    }
    if (!chosen) {
        // A player plugged in but silent is there: it did not answer.
        const bool heard = connectable() ? std::find(unanswered.begin(), unanswered.end(), m_serialNumber)
                                               != unanswered.end()
                                         : found.empty() && !unanswered.empty();
        if (heard)
            d->connectFailure = silent;
        else if (found.empty())
            d->connectFailure = tr("No player was found. Plug one in and press Refresh.");
        deleteAll(found);
        return 1;
    }
    found.erase(std::remove(found.begin(), found.end(), chosen), found.end());
    deleteAll(found);
    link->attach(chosen, true);
    d->link = link;

    const int code = link->call([](COs3USBInterface& player) { return player.connect(); });
    link->giveBackBus();
    if (calledOff())
        return cancelled();
    if (code != COs3USBInterface::Success) {
        qDebug() << "Os3: connecting failed, code" << code;
        d->connectFailure = code == COs3USBInterface::NotConnected
                                ? tr("The player's USB link could not be opened; another program may hold it.")
                                : silent;
        // The box is the page's, with the same words.
        reportFailure(d->connectFailure);
        return 1;
    }
    d->linkOpen = true;

    d->reloadFileListModel();
    d->triggerModel->setControllerConnected(true);
    d->alarmModel->setControllerConnected(true);
    d->dropControllerItems();

    d->firmwareVersion = 0;
    // A failed query leaves 0: old firmware for everything below.
    unsigned version = 0;
    d->call([&version](COs3USBInterface& player) { return player.getFirmwareVersion(&version); });
    d->firmwareVersion = version;

    d->readTriggers();
    d->readAlarms();
    const QString summary = d->connectionSummary();

    if (calledOff())
        return cancelled();
    if (link->lost()) {
        // The player stopped answering while it was being read.
        d->dropConnection();
        d->link = link;
        d->connectFailure = silent;
        return 1;
    }
    if (d->oldFirmware())
        Impl::warnOldFirmware();

    // Connected before anyone hears of it, so listeners see it so.
    d->connected = true;
    connect(link.get(), &Os3Link::liveFrameSent, this, [this](bool ok) { d->liveFrameSent(ok); });
    emit connected(summary);
    return 0;
}

void Os3Controller::Impl::readTriggers()
{
    emit controller.startReadingTriggers();
    std::vector<ZqDeviceLib::engine_state> records(ConfigurationListModel::SlotCount);
    const int code =
        call([&records](COs3USBInterface& player) { return player.getAllTriggers(records.data(), nullptr); });
    if (code != COs3USBInterface::Success) {
        qDebug() << "Os3: reading the triggers failed, code" << code;
        reportError(tr("The triggers on the player could not be read: %1. Its trigger list stays empty; write the "
                       "project's triggers to the player to fill it.")
                        .arg(playerFault(code)));
    } else {
        for (int number = 0; number < int(records.size()); ++number) {
            const engine_state record = fromLink(records[size_t(number)]);
            auto* item = new ConfigItem(&controller, &record);
            item->setTrigNum(number);
            triggerModel->addControllerItem(item);
        }
    }
    emit controller.status(tr("All Triggers Read"));
    emit controller.triggersRead();
}

void Os3Controller::Impl::readAlarms()
{
    emit controller.startReadingAlarms();
    constexpr int Slots = AlarmsModel::SlotCount;
    int count = Slots;
    int code = COs3USBInterface::Success;
    QList<AlarmItem*> items;
    if (oldFirmware()) {
        std::array<ZqDeviceLib::engine_alarm, Slots> records{};
        code = call([&](COs3USBInterface& player) { return player.getAllAlarmsExtended(records.data(), count); });
        for (int n = 0; code == COs3USBInterface::Success && n < std::clamp(count, 0, Slots); ++n)
            items.append(new AlarmItem(&controller, fromLink(records[size_t(n)])));
    } else {
        std::array<ZqDeviceLib::engine_alarmEx, Slots> records{};
        code = call([&](COs3USBInterface& player) { return player.getAllAlarmsExtended(records.data(), count); });
        for (int n = 0; code == COs3USBInterface::Success && n < std::clamp(count, 0, Slots); ++n)
            items.append(new AlarmItem(&controller, fromLink(records[size_t(n)])));
    }
    if (code != COs3USBInterface::Success) {
        qDebug() << "Os3: reading the alarms failed, code" << code;
        reportError(tr("The alarms on the player could not be read: %1. Its alarm list stays empty; write the "
                       "project's alarms to the player to fill it.")
                        .arg(playerFault(code)));
    } else {
        // The player's list always holds every number; what the file lacks is off.
        while (items.size() < Slots)
            items.append(new AlarmItem(&controller));
        for (int number = 0; number < Slots; ++number) {
            items.at(number)->setNum(number);
            alarmModel->addControllerItem(items.at(number));
        }
    }
    emit controller.status(tr("All Alarms Read"));
    emit controller.alarmsRead();
}

QString Os3Controller::Impl::connectionSummary()
{
    return summary(memoryText());
}

QString Os3Controller::Impl::memoryText()
{
    const quint32 major = (firmwareVersion >> 16) & 0xFF;
    const quint32 patch = firmwareVersion & 0xFF;
    quint64 totalK = 0;
    quint64 freeK = 0;
    if (major != 0 && patch >= 64) {
        ZqDeviceLib::Os3USB_MemoryExInfo info;
        call([&info](COs3USBInterface& player) { return player.getMemoryExInfo(&info); });
        const quint64 unit = quint64(info.sectorSize) * info.sectorsPerCluster;
        totalK = (unit * info.totalClusters) >> 10;
        freeK = (unit * info.freeClusters) >> 10;
    } else {
        ZqDeviceLib::Os3USB_MemoryInfo info;
        if (call([&info](COs3USBInterface& player) { return player.getMemoryInfo(&info); })
            != COs3USBInterface::Success)
            return QStringLiteral("Can't read memory info");
        totalK = info.total >> 10;
        freeK = quint32(info.total - info.used) >> 10;
    }
    const QLocale locale;
    return QStringLiteral("%1K (%2K %3)").arg(locale.toString(totalK), locale.toString(freeK), tr("avail"));
}

QString Os3Controller::Impl::summary(const QString& memory)
{
    const int major = int((firmwareVersion >> 16) & 0xFF);
    const int minor = int((firmwareVersion >> 8) & 0xFF);
    const int patch = int(firmwareVersion & 0xFF);
    QString driverVersion;
    call([&driverVersion](COs3USBInterface& player) {
        const char* text = player.getDriverVersion();
        driverVersion = QString::fromLatin1(text ? text : "");
        return int(COs3USBInterface::Success);
    });
    return QStringLiteral("<TABLE>") + tr("<TR><TD><B>Controller </B></TD><TD>Ostrel3</TD></TR>")
           + tr("<TR><TD><B>Memory </B></TD><TD>%1</TD></TR>").arg(memory)
           + tr("<TR><TD><B>Firmware Version </B></TD><TD>%1.%2.%3</TD></TR>").arg(major).arg(minor).arg(patch)
           + tr("<TR><TD><B>Library Version </B></TD><TD>%1</TD></TR>")
                 .arg(QString::fromLatin1(COs3USBInterface::getLibraryVersion()))
           + tr("<TR><TD><B>Driver Version </B></TD><TD>%1</TD></TR>").arg(driverVersion)
           + QStringLiteral("</TABLE>");
}

void Os3Controller::Impl::dropControllerItems()
{
    const QList<ConfigItem*> triggers = triggerModel->controllerItems();
    const QList<AlarmItem*> alarms = alarmModel->controllerItems();
    triggerModel->clearControllerItemList();
    alarmModel->clearControllerItemList();
    // The lists neither own nor watch their items: ours go with the lists,
    // once the views have let go of them.
    for (ConfigItem* item : triggers) {
        if (item->parent() == &controller && !triggerModel->controllerItems().contains(item))
            item->deleteLater();
    }
    for (AlarmItem* item : alarms) {
        if (item->parent() == &controller && !alarmModel->controllerItems().contains(item))
            item->deleteLater();
    }
}

bool Os3Controller::closeConnection()
{
    if (!d->connected)
        return true;
    const Impl::Operation operation(*d);
    // An exchange still waiting (this comes from an event its wait serves)
    // ends now, and a player that does not answer its farewell at once is
    // let go after a second: a disconnect never waits on the player. A
    // player already lost is not spoken to again.
    const std::shared_ptr<Os3Link> link = d->link;
    if (link)
        link->closeWith([](COs3USBInterface& player) { return player.disconnect(); });
    d->dropConnection();
    emit disconnected();
    return true;
}

void Os3Controller::disconnectForExit()
{
    if (!d->connected)
        return;
    const std::shared_ptr<Os3Link> link = d->link;
    if (link && !link->lost()) {
        // The program quits from inside the wait of an exchange: that is cut,
        // and the rest of the work meets a lost link, of which nothing is said.
        if (d->operations > 0)
            link->markLost(Os3Link::Loss::Silent);
        else if (d->linkOpen)
            link->callBriefly([](COs3USBInterface& player) { return player.disconnect(); }, FarewellMs);
    }
    d->dropConnection();
    // Kept while that work goes on: it asks the link whether it was lost.
    if (d->operations > 0)
        d->link = link;
    emit disconnected();
}

bool Os3Controller::isConnected()
{
    return d->connected;
}

// --- Live frames -----------------------------------------------------------

bool Os3Controller::Impl::sendLiveFrame(const unsigned char* buffer1, const unsigned char* buffer2, int length1,
                                        int length2)
{
    length1 = liveLength(buffer1, length1, int(livePlayBuf1.size()));
    length2 = liveLength(buffer2, length2, int(livePlayBuf2.size()));
    if (!controller.rendering()) {
        VisualizerClient::Instance()->sendData(0, buffer1, length1);
        VisualizerClient::Instance()->sendData(1, buffer2, length2);
    }
    if (!controller.livePlayEnabled())
        return true;
    // Live play with no player to take the frame: it went nowhere.
    if (!linked())
        return false;
    controller.keepSystemAwake();
    if (length1 > 0)
        std::memcpy(livePlayBuf1.data(), buffer1, size_t(length1));
    if (length2 > 0)
        std::memcpy(livePlayBuf2.data(), buffer2, size_t(length2));
    // Sent on the link's thread: the frame's answer comes back later, and
    // frames that keep failing or waiting lose the player.
    link->sendLive(QByteArray(reinterpret_cast<const char*>(livePlayBuf1.data()), qMax(length1, 0)),
                   QByteArray(reinterpret_cast<const char*>(livePlayBuf2.data()), qMax(length2, 0)));
    watchLiveFrames(true);
    return true;
}

bool Os3Controller::writeLivePlayFrame(const char* buffer1, const char* buffer2, int length1, int length2)
{
    return d->sendLiveFrame(reinterpret_cast<const unsigned char*>(buffer1),
                            reinterpret_cast<const unsigned char*>(buffer2), length1, length2);
}

bool Os3Controller::writeLivePlayFrame(const char* data, int length)
{
    return writeLivePlayFrame(data, data, length, length);
}

bool Os3Controller::writeLivePlayFrame(QList<char*>& buffers)
{
    char* first = buffers.value(0);
    char* second = buffers.value(1);
    constexpr int Universe = COs3USBInterface::MaxFrameSize;
    return writeLivePlayFrame(first, second, first ? Universe : 0, second ? Universe : 0);
}

bool Os3Controller::writeLivePlayFrame()
{
    if (d->link && livePlayEnabled() && (!d->livePort1 || !d->livePort2))
        return false;
    // An output the project lacks is sent empty.
    Controller* project = ControllerModel::Instance()->fakeController();
    PowerSupplyPort* output1 = project ? project->firstSupplyPort(0) : nullptr;
    PowerSupplyPort* output2 = project ? project->firstSupplyPort(1) : nullptr;
    return d->sendLiveFrame(output1 ? output1->buffer() : nullptr, output2 ? output2->buffer() : nullptr,
                            output1 ? int(output1->bufferSize()) : 0, output2 ? int(output2->bufferSize()) : 0);
}

// --- Capabilities ----------------------------------------------------------

int Os3Controller::getMaxBufferSize(int port)
{
    PowerSupplyPort* supplyPort = port == 0 ? d->livePort1.data() : port == 1 ? d->livePort2.data() : nullptr;
    return supplyPort ? int(supplyPort->maxBufferSize()) : 0;
}

bool Os3Controller::supportsTriggers()
{
    return true;
}

bool Os3Controller::supportsAlarms()
{
    return true;
}

bool Os3Controller::supportsDateTimeChanges()
{
    return true;
}

ControllerPort* Os3Controller::createNewControllerPort()
{
    return nullptr;
}

void Os3Controller::clear(bool ports, bool projectTriggersAndAlarms)
{
    if (projectTriggersAndAlarms)
        clearProjectTriggersAndAlarms();
    Controller::clear(ports, true);
}

// --- Colours and times -------------------------------------------------------

engine_hsb Os3Controller::color2Hsb(const QColor& color)
{
    int h = 0;
    int s = 0;
    int v = 0;
    color.getHsv(&h, &s, &v);
    float hF = 0;
    float sF = 0;
    float vF = 0;
    color.getHsvF(&hF, &sF, &vF);
    return encode(h, double(hF), double(sF), double(vF));
}

engine_hsb Os3Controller::color2Hsb(const ZqColor& color)
{
    double hF = 0;
    double sF = 0;
    double vF = 0;
    color.getHsvF(&hF, &sF, &vF);
    return encode(color.hue16(), hF, sF, vF);
}

QColor Os3Controller::hsb2Color(const engine_hsb& hsb)
{
    const double hue = hsb.fraction / 255.0 * kSixth + hsb.sector * kSixth;
    return QColor::fromHsvF(float(hue), float(hsb.saturation / 100.0), float(hsb.brightness / 100.0), 1.0f);
}

unsigned int Os3Controller::maxNumShows()
{
    return 256;
}

QTime Os3Controller::framesToTime(unsigned long frames)
{
    return QTime(0, int(frames / FramesPerMinute), int((frames / FramesPerSecond) % 60), 0);
}

int Os3Controller::timeToFrames(QTime time)
{
    return time.minute() * FramesPerMinute + time.second() * FramesPerSecond;
}

void Os3Controller::framesToMinutesSeconds(unsigned long frames, int* minutes, int* seconds)
{
    if (minutes)
        *minutes = int(frames / FramesPerMinute);
    if (seconds)
        *seconds = int((frames / FramesPerSecond) % 60);
}

int Os3Controller::minutesSecondsToFrames(int minutes, int seconds)
{
    return minutes * FramesPerMinute + seconds * FramesPerSecond;
}
