#include "briselcontroller_p.h"

#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/playertables.h"
#include "controllers/statusdialog.h"
#include "devicelib/devicelib2.h"
#include "player3/visualizerclient.h"
#include "shell/widgetutils.h"
#include "usbplayer/briselconfiguration.h"
#include "usbplayer/briselconfigurationmodel.h"
#include "usbplayer/briselpowersupply.h"
#include "usbplayer/brxeffect.h"
#include "usbplayer/controllerbrxconfigurationmodel.h"
#include "usbplayer/projectbrxconfigurationmodelitemdelegate.h"
#include "zqcommon/clock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QDomDocument>
#include <QGuiApplication>
#include <QListView>
#include <QProgressDialog>
#include <QTableView>
#include <QTimer>

#include <algorithm>

using ZqDeviceLib::Device;
using ZqDeviceLib::DeviceLib2;

namespace {
const QString BRISEL_PIXMAP = QStringLiteral(":/buttons/Brisel.png");
const QString CONNECT_PIXMAP = QStringLiteral(":/images/src/connectToController.png");
constexpr int UniverseSize = 512;
// Wakes the wait's loop to look at the program's clock.
constexpr int HeartbeatMs = 5;

bool isFalse(const QVariant& value)
{
    return value.typeId() == QMetaType::Bool && !value.toBool();
}
} // namespace

BriselController::Impl::Impl(BriselController& controller)
    : controller(controller),
      configurationModel(BriselConfigurationModel::Instance()),
      controllerFilesListModel(new ControllerFileListModel(&controller)),
      projectFilesModel(new QStandardItemModel(&controller))
{
}

BriselController::BriselController(QObject* parent, ControllerType type)
    : Controller(parent, type),
      pi(new Impl(*this))
{
    setConnectable(true);
    setControllerName(tr("BriselController"));
    setPixmap(QPixmap(BRISEL_PIXMAP));
    auto* port = new ControllerPort(this, this);
    appendPort(port);
    port->setPortName(tr("Brisel Output Port 1"));
    auto* supply = new BriselPowerSupply(port, port);
    supply->setSupplyName(tr("Brisel Supply on Output 1"));
    port->addSupply(supply);
    pi->outputPort = supply->portList().value(0);
    if (pi->outputPort)
        pi->outputPort->setPortName(tr("Brisel 1"));
    QMetaObject::connectSlotsByName(this);
    connect(DeviceLib2::instance(), &DeviceLib2::devicePropertyValue, this,
            &BriselController::handleDevicePropertyValue);
    connect(DeviceLib2::instance(), &DeviceLib2::dorvDeviceFault, this, &BriselController::handleDeviceFault);
}

BriselController::~BriselController()
{
    if (pi->connected) {
        pi->expect({"usb_live_play_enabled"});
        DeviceLib2::instance()->enableLivePlay(pi->uid, false);
        pi->waitForCommandToFinish(ConnectTimeLimitMs, false);
        DeviceLib2::instance()->dorvDisconnect(pi->uid, false);
    }
}

void BriselController::setdevLibUID(quint32 uid)
{
    pi->uid = uid;
    connect(DeviceLib2::instance(), &DeviceLib2::fileTransferProgress, this, &BriselController::handleFileProgress);
}

quint32 BriselController::devLibUID() const
{
    return pi->uid;
}

void BriselController::setRevision(const QString& revision)
{
    m_revision = revision;
}

void BriselController::setBusy(bool busy)
{
    emit this->busy(busy);
}

bool BriselController::isRendering() const
{
    return pi->renderer.rendering();
}

// --- Waiting for the library ----------------------------------------------------

PromptAnswer BriselController::Impl::messageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    PromptRequest box;
    box.icon = icon;
    box.title = title;
    box.text = text;
    box.buttons = buttons;
    box.defaultButton = defaultButton;
    box.parent = QApplication::activeWindow();
    return Prompts::instance()->messageBox(box);
}

void BriselController::Impl::expect(std::initializer_list<const char*> replies)
{
    awaited.clear();
    for (const char* reply : replies)
        awaited.append(QString::fromLatin1(reply));
    finished = false;
    error = false;
    errorText = tr("undefined");
}

int BriselController::Impl::waitForCommandToFinish(int timeLimitMs, bool showDialog, Failures failures)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    progress = 0.0f;
    timedOut = false;
    waiting = true;

    // Without a dialog nothing else could end a silent wait: it gets a limit.
    int limit = timeLimitMs > 0 ? timeLimitMs : (showDialog ? 0 : CommandTimeLimitMs);
    ZqCommonUtils::Clock* clock = ZqCommonUtils::Clock::instance();
    qint64 start = clock->elapsedMs();
    QTimer heartbeat;
    heartbeat.start(HeartbeatMs);

    QPointer<QProgressDialog> dialog;
    if (showDialog)
        dialog = PlayerTables::progressDialog(tr("Brisel File Operation..."), 100).release();

    bool cancelled = false;
    while (!finished && !timedOut) {
        controller.keepSystemAwake();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (limit > 0 && clock->elapsedMs() - start >= limit)
            controller.processCommandTimeOut();
        if (!dialog)
            continue;
        if (dialog->wasCanceled()) {
            if (!cancelled) {
                // One abort; the library's answer, or our limit, ends the wait.
                cancelled = true;
                DeviceLib2::instance()->clearQueue(int(uid));
                DeviceLib2::instance()->abortFileTransfer(uid);
                limit = AbortTimeLimitMs;
                start = clock->elapsedMs();
            }
        } else if (progress > dialog->value()) {
            dialog->setValue(std::min(int(progress), 100));
        }
    }
    heartbeat.stop();
    // A reply that comes after this belongs to no command.
    awaited.clear();
    if (dialog) {
        dialog->close();
        dialog->deleteLater();
    }
    progress = 0.0f;
    QGuiApplication::restoreOverrideCursor();
    waiting = false;
    if (linkClosed)
        QMetaObject::invokeMethod(&controller, [this] { announceLinkClosed(); }, Qt::QueuedConnection);

    if (cancelled)
        return Cancelled;
    if (timedOut && !finished) {
        qDebug() << "Brx: the player did not answer in time";
        return TimedOut;
    }
    if (error) {
        if (failures == Failures::Reported)
            messageBox(QMessageBox::Critical, tr("Error"),
                       tr("Brisel returned the following error: %1").arg(errorText));
        return Failed;
    }
    return Finished;
}

void BriselController::processCommandTimeOut()
{
    pi->timedOut = true;
}

void BriselController::handleFileProgress(quint32 percentage)
{
    pi->progress = float(percentage);
}

void BriselController::handleDeviceFault(quint32 uid, quint32)
{
    if (uid != pi->uid || !pi->connected || pi->linkClosed)
        return;
    pi->linkClosed = true;
    // A wait under way ends with the library's answer first.
    if (!pi->waiting)
        pi->announceLinkClosed();
}

void BriselController::Impl::announceLinkClosed()
{
    if (!linkClosed || waiting)
        return;
    linkClosed = false;
    if (!connected)
        return;
    m_fileListInfo.clear();
    clearFileListModel();
    configurationModel->clearControllerItem();
    configurationModel->setControllerConnected(false);
    // Nothing more goes to the player; the library lets its link go.
    expect({"usb_connected"});
    disconnecting = true;
    DeviceLib2::instance()->dorvDisconnect(uid, false);
    waitForCommandToFinish(ConnectTimeLimitMs, false);
    disconnecting = false;
    connected = false;
    emit controller.disconnected();
    emit controller.playerLost(tr("Its USB link closed: it was unplugged or switched off."));
}

void BriselController::handleDevicePropertyValue(Device::Category category, quint32 uid, const QString& name,
                                                 const QVariant& value)
{
    if (category != Device::Category::Dorv || uid != pi->uid || !pi->awaited.contains(name))
        return;
    pi->awaited.clear();
    auto finish = [this] { pi->finished = true; };
    auto fail = [this](const QString& text) {
        if (!text.isEmpty())
            pi->errorText = text;
        pi->error = true;
        pi->finished = true;
    };

    if (name == QLatin1String("usb_connected")) {
        value.toBool() || pi->disconnecting ? finish() : fail(QString());
    } else if (name == QLatin1String("usb_fw_version_string")) {
        isFalse(value) ? fail(QString()) : finish();
    } else if (name == QLatin1String("usb_got_file_list")) {
        if (isFalse(value)) {
            fail(tr("Failed to get file list"));
            return;
        }
        pi->m_fileListInfo.clear();
        const QVariantMap files = value.toMap();
        if (!files.isEmpty() && files.first().toInt() != 0)
            pi->m_fileListInfo.insert(files.firstKey(), files.first().toInt());
        finish();
    } else if (name == QLatin1String("usb_wrote_file")) {
        value.toBool() ? finish() : fail(tr("Failed to write file"));
    } else if (name == QLatin1String("usb_got_file") || name == QLatin1String("usb_got_file2")) {
        isFalse(value) ? fail(tr("Failed to read file")) : finish();
    } else if (name == QLatin1String("usb_sent_qobject")) {
        isFalse(value) ? fail(tr("Failed to send data")) : finish();
    } else if (name == QLatin1String("usb_got_qobject")) {
        isFalse(value) ? fail(tr("Failed to read data")) : finish();
    } else if (name == QLatin1String("usb_got_active_effect")) {
        if (isFalse(value)) {
            fail(tr("Failed to read active effect"));
            return;
        }
        pi->activeEffect = value.toString();
        qDebug() << "+++++Active Effect" << pi->activeEffect;
        finish();
    } else if (name == QLatin1String("usb_active_effect_set")) {
        isFalse(value) ? fail(tr("Failed to set active effect")) : finish();
    } else if (name == QLatin1String("usb_live_play_enabled")) {
        isFalse(value) ? fail(tr("Failed to set output stream.")) : finish();
    }
}

// --- Connecting -------------------------------------------------------------------

int BriselController::openConnection()
{
    StatusDialog statusDialog(QApplication::activeWindow(), QPixmap(CONNECT_PIXMAP));
    statusDialog.setVisible(true);
    qDebug() << "*******************openConnection() *********************** ";
    emit busy(true);
    auto done = [this](int result) {
        emit busy(false);
        return result;
    };

    pi->connectFailure.clear();
    if (pi->connected)
        return done(1);
    if (uid().isEmpty() || !connectable()) {
        pi->connectFailure = tr("No player was found. Plug one in and press Refresh.");
        return done(1);
    }
    if (m_revision.toInt() < 0) {
        WidgetUtils::errorMsg(tr("The firmware for this Brisel is out of date.\nPlease update the firmware and reconnect."));
        return done(1);
    }

    pi->expect({"usb_connected"});
    DeviceLib2::instance()->dorvConnect(pi->uid, false);
    if (pi->waitForCommandToFinish(ConnectTimeLimitMs, false) != Finished) {
        qDebug() << "connection request failed ";
        pi->connectFailure = tr("The player did not answer. Check its cable and power, then try again.");
        return done(1);
    }

    emit busy(true);
    pi->getCustomShowFileName();
    pi->getControllerConfiguration();
    pi->configurationModel->setControllerConnected(true);
    emit status(QStringLiteral("Configuration Read"));
    emit busy(false);
    const QString text = QStringLiteral("<TABLE>")
        + tr("<TR><TD><B>Controller </B></TD><TD>Brisel</TD></TR>")
        + tr("<TR><TD><B>Firmware Version </B></TD><TD>%1</TD></TR>").arg(m_revision) + QStringLiteral("</TABLE>");
    DeviceLib2::instance()->enableLivePlay(pi->uid, true);
    emit connected(text);
    pi->connected = true;
    return done(0);
}

bool BriselController::closeConnection()
{
    qDebug() << "**************closeConnection()*************** ";
    emit busy(true);
    pi->m_fileListInfo.clear();
    pi->clearFileListModel();
    pi->configurationModel->clearControllerItem();
    pi->configurationModel->setControllerConnected(false);
    // A player whose link is gone answers nothing: the wait's limit ends it.
    pi->expect({"usb_live_play_enabled"});
    DeviceLib2::instance()->enableLivePlay(pi->uid, false);
    pi->waitForCommandToFinish(ConnectTimeLimitMs, false);
    // Its answer is waited for too, so that it cannot pass for the answer
    // to a connect that follows.
    pi->expect({"usb_connected"});
    pi->disconnecting = true;
    DeviceLib2::instance()->dorvDisconnect(pi->uid, false);
    pi->waitForCommandToFinish(ConnectTimeLimitMs, false);
    pi->disconnecting = false;
    pi->connected = false;
    emit disconnected();
    emit busy(false);
    return true;
}

bool BriselController::isConnected()
{
    return pi->connected;
}

QString BriselController::connectionFailure() const
{
    return pi->connectFailure;
}

bool BriselController::Impl::getCustomShowFileName(Failures failures)
{
    m_fileListInfo.clear();
    expect({"usb_got_file_list"});
    DeviceLib2::instance()->getFileList(uid);
    if (waitForCommandToFinish(0, false, failures) != Finished) {
        // What the player holds is not known: nothing is listed as held.
        controllerFilesListModel->setStringList(QStringList());
        alignProjectAndControllerFiles();
        if (failures == Failures::Reported)
            messageBox(QMessageBox::Critical, tr("Error"), tr("Could not retrieve custom show name from Brisel."));
        return false;
    }
    controllerFilesListModel->setStringList(m_fileListInfo.keys());
    alignProjectAndControllerFiles();
    return true;
}

bool BriselController::Impl::getControllerConfiguration()
{
    auto* configuration = new BriselConfiguration(configurationModel);
    auto failure = [&] {
        delete configuration;
        messageBox(QMessageBox::Critical, tr("Error"), tr("Could not retrieve configuration from Brisel."));
        return false;
    };

    expect({"usb_got_active_effect"});
    DeviceLib2::instance()->getActiveEffect(uid);
    if (waitForCommandToFinish(0, false) != Finished)
        return failure();

    if (activeEffect == QLatin1String("fixed_black") || activeEffect == QLatin1String("custom_show")) {
        configuration->setPlayType(activeEffect == QLatin1String("fixed_black") ? BriselConfiguration::Nothing
                                                                                : BriselConfiguration::RenderedShow);
        configurationModel->setControllerItem(configuration);
        return true;
    }

    QString name = activeEffect;
    name.remove(QStringLiteral(".json"), Qt::CaseSensitive);
    BrxEffect* effect = createBrxEffect(&controller, BrxEffect::BrxEffectTypeFromObjectName(name));
    if (!effect)
        return failure();
    expect({"usb_got_qobject"});
    DeviceLib2::instance()->getQObject(uid, name, effect);
    if (waitForCommandToFinish(0, false) != Finished) {
        delete effect;
        return failure();
    }
    configuration->setEffect(effect);
    configuration->setPlayType(BriselConfiguration::Effect);
    configurationModel->setControllerItem(configuration);
    return true;
}

// --- Configurations ---------------------------------------------------------------

bool BriselController::writeConfiguration(ControllerConfiguration* configuration)
{
    auto* brisel = qobject_cast<BriselConfiguration*>(configuration);
    return brisel && pi->uploadConfiguration(brisel);
}

bool BriselController::Impl::uploadConfiguration(BriselConfiguration* configuration)
{
    emit controller.startWritingConfiguration();
    auto dialog = PlayerTables::progressDialog(tr("Writing configuration..."), 1);
    dialog->setValue(0);

    QString name = QStringLiteral("fixed_black");
    if (configuration->playType() == BriselConfiguration::Effect && configuration->effect())
        name = BrxEffect::BrxEffectTypeToObjectName(configuration->effect()->effectType());
    else if (configuration->playType() == BriselConfiguration::RenderedShow)
        name = QStringLiteral("custom_show");

    auto* copy = new BriselConfiguration(configurationModel);
    *copy = *configuration;
    dialog->setValue(1);
    QCoreApplication::processEvents();

    bool ok = false;
    expect({"usb_active_effect_set"});
    DeviceLib2::instance()->setActiveEffect(uid, name);
    if (waitForCommandToFinish(0, false) == Finished) {
        BrxEffect* effect = configuration->effect();
        expect({"usb_sent_qobject"});
        DeviceLib2::instance()->sendQObject(uid, effect, effect ? effect->uiOnlyProperties() : QStringList());
        ok = waitForCommandToFinish(0, false) == Finished;
    }
    if (ok) {
        emit controller.status(QStringLiteral("Configuration Written"));
        configurationModel->clearControllerItem();
        configurationModel->setControllerItem(copy);
    } else {
        delete copy;
        messageBox(QMessageBox::Critical, tr("Error"), tr("Could not set configuration on Brisel."));
        emit controller.status(QStringLiteral("Error Writing Configuration"));
    }
    emit controller.configurationWritten();
    return ok;
}

bool BriselController::copyConfigurationFromController()
{
    BriselConfiguration* player = pi->configurationModel->getControllerItem();
    if (!player)
        return false;
    auto* configuration = new BriselConfiguration(pi->configurationModel);
    *configuration = *player;
    pi->configurationModel->setItem(configuration);
    return false;
}

QStringList BriselController::getAllColors() const
{
    BriselConfiguration* configuration = pi->configurationModel->getItem();
    BrxEffect* effect = configuration ? configuration->effect() : nullptr;
    return effect ? effect->getAllColors() : QStringList();
}

// --- Live frames ------------------------------------------------------------------

bool BriselController::setLivePlayEnabled(bool enabled)
{
    return Controller::setLivePlayEnabled(enabled);
}

bool BriselController::writeLivePlayFrame(char* frame, int length)
{
    if (!pi->connected)
        return false;
    const int used = frame ? std::clamp(length, 0, UniverseSize) : 0;
    if (!isRendering())
        VisualizerClient::Instance()->sendData(0, reinterpret_cast<const unsigned char*>(frame), used);
    if (!livePlayEnabled())
        return false;
    keepSystemAwake();
    QVector<quint8> universe(UniverseSize, 0);
    if (used > 0)
        std::copy(frame, frame + used, universe.begin());
    return DeviceLib2::instance()->setPortDMXBuffer(pi->uid, false, 0, universe, false, true, 0xFFFFFFFF);
}

bool BriselController::writeLivePlayFrame()
{
    if (!pi->connected || (livePlayEnabled() && !pi->outputPort))
        return false;
    Controller* project = ControllerModel::Instance()->fakeController();
    PowerSupplyPort* port = project ? project->firstSupplyPort(0) : nullptr;
    // The virtual takes a writable pointer; nothing writes through it.
    char* bytes = port ? reinterpret_cast<char*>(const_cast<unsigned char*>(port->buffer())) : nullptr;
    return writeLivePlayFrame(bytes, port ? int(port->bufferSize()) : 0);
}

bool BriselController::writeLivePlayFrame(QList<char*>& buffers)
{
    if (!pi->connected)
        return false;
    char* first = buffers.value(0);
    return writeLivePlayFrame(first, first ? UniverseSize : 0);
}

// --- Capabilities, views, storage -------------------------------------------------------

bool BriselController::supportsAlarms()
{
    return false;
}

bool BriselController::supportsDateTimeChanges()
{
    return false;
}

bool BriselController::supportsConfigurations()
{
    return true;
}

bool BriselController::supportsMultipleShows()
{
    return false;
}

ControllerPort* BriselController::createNewControllerPort()
{
    return nullptr;
}

void BriselController::clear(bool ports, bool projectTriggersAndAlarms)
{
    if (projectTriggersAndAlarms)
        clearProjectTriggersAndAlarms();
    Controller::clear(ports, false);
}

void BriselController::clearProjectTriggersAndAlarms()
{
    pi->configurationModel->clear();
    BriselConfigurationModel::Instance()->initConfigurationList();
}

void BriselController::assignControllerFilesModelToView(QListView* view)
{
    if (view)
        view->setModel(pi->controllerFilesListModel);
}

void BriselController::assignProjectFilesModelToView(QListView* view)
{
    if (view)
        view->setModel(pi->projectFilesModel);
}

void BriselController::assignControllerConfigurationModelToView(QTableView* view)
{
    if (!view)
        return;
    view->setModel(pi->configurationModel->rhs());
    view->setItemDelegate(pi->configurationModel->rhsItemDelegate());
    connect(pi->configurationModel->lhs(), &QAbstractItemModel::dataChanged, view, &QAbstractItemView::reset);
}

void BriselController::assignProjectConfigurationModelToView(QTableView* view)
{
    if (!view)
        return;
    view->setModel(pi->configurationModel->lhs());
    view->setItemDelegate(pi->configurationModel->lhsItemDelegate());
}

QDomElement BriselController::createElement(QDomDocument& doc, bool& ok)
{
    bool controllerOk = false;
    QDomElement element = Controller::createElement(doc, controllerOk);
    if (!controllerOk)
        qDebug() << "Controller failed to create xml element";
    bool modelOk = false;
    element.appendChild(pi->configurationModel->createElement(doc, modelOk));
    ok = controllerOk && modelOk;
    return element;
}

bool BriselController::loadElement(QDomElement& element, QString& error)
{
    if (!Controller::loadElement(element, error))
        return false;
    const QList<ControllerPort*> ports = portList();
    if (ports.size() != 1) {
        error = QStringLiteral("BriselController::loadElement() -- Invalid number of ports");
        return false;
    }
    const QList<PowerSupply*> supplies = ports.first()->supplyList();
    if (supplies.size() != 1) {
        error = QStringLiteral("BriselController::loadElement() -- Invalid number of power supplies");
        return false;
    }
    const QList<PowerSupplyPort*> supplyPorts = supplies.first()->portList();
    if (supplyPorts.size() != 1) {
        error = QStringLiteral("BriselController::loadElement() -- Invalid number of power supply ports");
        return false;
    }
    pi->outputPort = supplyPorts.first();
    return pi->configurationModel->loadElement(element, error);
}

// --- Files the player holds -------------------------------------------------------------

bool BriselController::copyBufferToController(QBuffer& buffer, const QString& name)
{
    if (!pi->connected)
        return false;
    emit busy(true);
    pi->expect({"usb_wrote_file"});
    DeviceLib2::instance()->writeFile(pi->uid, &buffer, name);
    const int result = pi->waitForCommandToFinish(0, false);
    emit busy(false);
    return result == Finished;
}

bool BriselController::fileExists(const QString& name)
{
    return pi->m_fileListInfo.contains(name);
}

bool BriselController::removeFile(const QString&)
{
    const int result = pi->removeShow(Impl::Failures::Reported);
    pi->getCustomShowFileName();
    return result == Finished;
}

int BriselController::Impl::removeShow(Failures failures)
{
    // Kept by the controller: a wait that Abort ended may leave the library
    // still holding it.
    if (!emptyShow.isOpen())
        emptyShow.open(QIODevice::ReadOnly);
    expect({"usb_wrote_file"});
    DeviceLib2::instance()->writeFile(uid, &emptyShow, QString());
    return waitForCommandToFinish(0, true, failures);
}
