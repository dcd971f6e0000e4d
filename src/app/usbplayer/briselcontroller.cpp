#include "briselcontroller_p.h"

#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/playertables.h"
#include "controllers/statusdialog.h"
#include "devicelib/cbrxusbinterface.h"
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
const QString CONNECT_PIXMAP = QStringLiteral(":/images/src/connectToBrisel.png");
constexpr int UniverseSize = 512;
// Wakes the wait's loop to look at the program's clock.
constexpr int HeartbeatMs = 5;

// A port that does not say who is there leaves the connect time to look for
// its player on the others, and the look ends in time to say how it went.
static_assert(ZqDeviceLib::CBrxUSBInterface::IdentifyWaitMs < BriselController::ConnectTimeLimitMs);
static_assert(ZqDeviceLib::CBrxUSBInterface::ConnectLookLimitMs < BriselController::ConnectTimeLimitMs);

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
    // Nothing is waited for here: the windows that would serve the wait's
    // events may be gone. A connection the program's close did not end is
    // let go, and the models (which outlive us) forget what the player held.
    if (pi->connected || pi->connecting) {
        pi->closing = true;
        pi->abandoned = true;
        DeviceLib2::instance()->dorvDisconnect(pi->uid, false);
        pi->dropConnection();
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

void BriselController::Impl::failureBox(const QString& text)
{
    if (!quiet())
        messageBox(QMessageBox::Critical, tr("Error"), text);
}

void BriselController::Impl::expect(std::initializer_list<const char*> replies)
{
    awaited.clear();
    for (const char* reply : replies)
        awaited.append(QString::fromLatin1(reply));
    finished = false;
    error = false;
    errorText = tr("The player gave no reason.");
}

int BriselController::Impl::command(std::initializer_list<const char*> replies, const std::function<void()>& call,
                                    int timeLimitMs, bool showDialog, Failures failures)
{
    expect(replies);
    if (cutOff()) {
        awaited.clear();
        return Ended;
    }
    call();
    return waitForCommandToFinish(timeLimitMs, showDialog, failures);
}

int BriselController::Impl::waitForCommandToFinish(int timeLimitMs, bool showDialog, Failures failures)
{
    if (cutOff()) {
        awaited.clear();
        return Ended;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    progress = 0.0f;
    timedOut = false;
    ++waiting;

    // Without a dialog nothing else could end a silent wait: it gets a limit.
    int limit = timeLimitMs > 0 ? timeLimitMs : (showDialog ? 0 : CommandTimeLimitMs);
    ZqCommonUtils::Clock* clock = ZqCommonUtils::Clock::instance();
    qint64 start = clock->elapsedMs();
    QTimer heartbeat;
    heartbeat.start(HeartbeatMs);

    QPointer<QProgressDialog> dialog;
    if (showDialog)
        dialog = PlayerTables::progressDialog(tr("Brisel File Operation..."), 100).release();
    // The dialog whose Abort ends the wait: the wait's own, or the caller's.
    const QPointer<QProgressDialog> abortable = dialog ? dialog : abortDialog;

    bool cancelled = false;
    while (!finished && !timedOut && !cutOff()) {
        controller.keepSystemAwake();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (limit > 0 && clock->elapsedMs() - start >= limit)
            controller.processCommandTimeOut();
        if (connectingDialog && connectingDialog->wasCancelled()) {
            // Nothing of a connect the user called off is waited for.
            abandoned = true;
            break;
        }
        if (!abortable)
            continue;
        if (abortable->wasCanceled()) {
            if (!cancelled) {
                // One abort; the library's answer, or our limit, ends the wait.
                cancelled = true;
                DeviceLib2::instance()->clearQueue(int(uid));
                DeviceLib2::instance()->abortFileTransfer(uid);
                limit = AbortTimeLimitMs;
                start = clock->elapsedMs();
            }
        } else if (dialog && progress > dialog->value()) {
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
    --waiting;
    // A command the library left unanswered, or an Abort it did not take up
    // in time, finds the player silent.
    if (timedOut && !finished)
        markSilent();
    // Said now, before the caller goes on: what it still does meets a player
    // that is cut off, and says nothing of it.
    announceLoss();

    if (cutOff())
        return Ended;
    if (cancelled)
        return Cancelled;
    if (timedOut && !finished) {
        qDebug() << "Brx: the player did not answer in time";
        return TimedOut;
    }
    if (error) {
        if (failures == Failures::Reported)
            failureBox(tr("%1\nTry again. Should it fail again, switch the player off and on, connect it again "
                          "and retry.")
                           .arg(errorText));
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

QString BriselController::Impl::lossText(Loss why)
{
    return why == Loss::Gone ? tr("The player was unplugged or switched off.") : tr("The player stopped answering.");
}

void BriselController::Impl::markSilent()
{
    if ((connected || connecting) && !closing && loss == Loss::None)
        loss = Loss::Silent;
}

void BriselController::handleDeviceFault(quint32 uid, quint32 fault)
{
    if (uid != pi->uid)
        return;
    if (pi->awaitingConnect && pi->awaited.contains(QLatin1String("usb_connected"))) {
        // A fault of the link a loss let go, or of a connect the user called
        // off, still on its way: not this one's. This connect's own comes
        // once no other link request is on its way before it.
        if (!pi->linkClosedHeard || !DeviceLib2::instance()->linkSettled(uid))
            return;
        // The library could not open the player's link, or found another
        // player where this one was.
        pi->awaited.clear();
        pi->connectFault = fault;
        pi->errorText = tr("The player's link could not be opened.");
        pi->error = true;
        pi->finished = true;
        return;
    }
    if ((!pi->connected && !pi->connecting) || pi->closing || pi->loss != Impl::Loss::None)
        return;
    pi->loss = fault == Device::SilentFault ? Impl::Loss::Silent : Impl::Loss::Gone;
    qDebug() << "Brx: the player is lost:" << Impl::lossText(pi->loss);
    // A wait under way ends first, and announces it then.
    if (!pi->waiting)
        pi->announceLoss();
}

void BriselController::Impl::announceLoss()
{
    if (loss == Loss::None || waiting > 0 || progressShown > 0 || !dropConnection())
        return;
    // Nothing more goes to the player; the library lets its link go.
    abandonLink();
    emit controller.disconnected();
    emit controller.playerLost(lossText(loss));
}

void BriselController::Impl::forgetPlayer()
{
    m_fileListInfo.clear();
    clearFileListModel();
    configurationModel->clearControllerItem();
    configurationModel->setControllerConnected(false);
}

bool BriselController::Impl::dropConnection()
{
    if (!connected)
        return false;
    forgetPlayer();
    connected = false;
    return true;
}

void BriselController::Impl::disconnectLink()
{
    DeviceLib2::instance()->dorvDisconnect(uid, false);
}

void BriselController::Impl::abandonLink()
{
    DeviceLib2::instance()->abandonLink(uid);
}

void BriselController::handleDevicePropertyValue(Device::Category category, quint32 uid, const QString& name,
                                                 const QVariant& value)
{
    if (category != Device::Category::Dorv || uid != pi->uid)
        return;
    const bool linkAnswer = name == QLatin1String("usb_connected");
    // A link closed is the answer to a disconnect asked before, perhaps by
    // another controller of this player: a connect the library cannot make
    // says so with a fault (handleDeviceFault).
    if (linkAnswer && !value.toBool() && pi->awaitingConnect) {
        pi->linkClosedHeard = true;
        return;
    }
    // A link opened while a disconnect or another connect is still on its
    // way answers a connect asked before, one the user called off: its link
    // is let go again, and this connect's answer comes after.
    if (linkAnswer && pi->awaitingConnect && !DeviceLib2::instance()->linkSettled(uid))
        return;
    if (!pi->awaited.contains(name))
        return;
    pi->awaited.clear();
    auto finish = [this] { pi->finished = true; };
    auto fail = [this](const QString& text) {
        pi->errorText = text;
        pi->error = true;
        pi->finished = true;
    };

    if (linkAnswer) {
        finish();
    } else if (name == QLatin1String("usb_fw_version_string")) {
        isFalse(value) ? fail(tr("The player did not say its firmware version.")) : finish();
    } else if (name == QLatin1String("usb_got_file_list")) {
        if (isFalse(value)) {
            fail(tr("The player could not say which show it holds."));
            return;
        }
        pi->m_fileListInfo.clear();
        const QVariantMap files = value.toMap();
        if (!files.isEmpty() && files.first().toInt() != 0)
            pi->m_fileListInfo.insert(files.firstKey(), files.first().toInt());
        finish();
    } else if (name == QLatin1String("usb_wrote_file")) {
        value.toBool() ? finish() : fail(tr("The player did not store the show."));
    } else if (name == QLatin1String("usb_got_file") || name == QLatin1String("usb_got_file2")) {
        isFalse(value) ? fail(tr("The show could not be read from the player.")) : finish();
    } else if (name == QLatin1String("usb_sent_qobject")) {
        isFalse(value) ? fail(tr("The player did not take the effect's settings.")) : finish();
    } else if (name == QLatin1String("usb_got_qobject")) {
        isFalse(value) ? fail(tr("The effect's settings could not be read from the player.")) : finish();
    } else if (name == QLatin1String("usb_got_active_effect")) {
        if (isFalse(value)) {
            fail(tr("The player could not say what it plays."));
            return;
        }
        pi->activeEffect = value.toString();
        qDebug() << "+++++Active Effect" << pi->activeEffect;
        finish();
    } else if (name == QLatin1String("usb_active_effect_set")) {
        isFalse(value) ? fail(tr("The player did not take what it is to play.")) : finish();
    } else if (name == QLatin1String("usb_live_play_enabled")) {
        isFalse(value) ? fail(tr("The player did not switch live play on or off.")) : finish();
    }
}

// --- Connecting -------------------------------------------------------------------

int BriselController::openConnection()
{
    StatusDialog statusDialog(QApplication::activeWindow(), QPixmap(CONNECT_PIXMAP), true);
    statusDialog.setVisible(true);
    qDebug() << "*******************openConnection() *********************** ";
    emit busy(true);
    auto done = [this](int result) {
        pi->connectingDialog = nullptr;
        pi->connecting = false;
        pi->awaitingConnect = false;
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

    // A new connection: what the last one found out no longer holds.
    pi->loss = Impl::Loss::None;
    pi->closing = false;
    pi->abandoned = false;
    pi->connectingDialog = &statusDialog;
    const QString silent = tr("The player did not answer. Check its cable and power, then try again.");
    // Nothing more of a connect the user called off is waited for; what the
    // library may still open, it lets go again. The player is not lost: the
    // request under way is not cut short but answered, so that its link
    // gives the port back only once the player owes it nothing, and no
    // later question on the port takes that answer for its own.
    auto cancelled = [&] {
        pi->disconnectLink();
        return done(4);
    };

    pi->awaitingConnect = true;
    pi->linkClosedHeard = false;
    pi->connectFault = 0;
    const int answer = pi->command({"usb_connected"}, [this] { DeviceLib2::instance()->dorvConnect(pi->uid, false); },
                                   ConnectTimeLimitMs, false, Impl::Failures::Quiet);
    pi->awaitingConnect = false;
    if (pi->abandoned)
        return cancelled();
    if (answer != Finished) {
        qDebug() << "connection request failed ";
        if (answer != Failed || pi->connectFault == Device::SilentFault)
            pi->connectFailure = silent;
        else if (pi->connectFault == Device::NotFoundFault)
            pi->connectFailure = tr("The chosen player was not found: another player, or none, answers where it was. "
                                    "Check that it is plugged in, then press Refresh.");
        else if (pi->connectFault == Device::NotAmongAnswersFault)
            pi->connectFailure = tr("The chosen player was not found among the players that answered, and some "
                                    "players did not answer: it may be one of them. Check that it is plugged in, "
                                    "switch the players that do not answer off and on, then press Refresh.");
        else
            pi->connectFailure = tr("The player's USB link could not be opened; another program may hold it. Close "
                                    "that program, or unplug the player and plug it in again, then press Refresh.");
        if (answer == TimedOut)
            pi->abandonLink();
        return done(1);
    }

    // Reading what the player holds and plays shows whether it answers.
    pi->connecting = true;
    emit busy(true);
    pi->getCustomShowFileName();
    pi->getControllerConfiguration();
    if (pi->cutOff()) {
        const bool byUser = pi->abandoned;
        const Impl::Loss loss = pi->loss;
        pi->forgetPlayer();
        if (byUser)
            return cancelled();
        pi->abandonLink();
        pi->connectFailure = loss == Impl::Loss::Gone
                                 ? tr("The player was unplugged or switched off. Plug it in, press Refresh, then "
                                      "connect again.")
                                 : silent;
        return done(1);
    }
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
    if (!pi->connected)
        return true;
    // The user asked for it: whatever the player answers, or does not, the
    // connection ends without a word.
    pi->closing = true;
    emit busy(true);
    pi->forgetPlayer();
    // A player that stopped answering answers nothing: one limit ends both
    // waits. The link is let go before this returns, so that a connect asked
    // next finds it closed.
    ZqCommonUtils::Clock* clock = ZqCommonUtils::Clock::instance();
    const qint64 deadline = clock->elapsedMs() + ConnectTimeLimitMs;
    pi->command({"usb_live_play_enabled"}, [this] { DeviceLib2::instance()->enableLivePlay(pi->uid, false); },
                ConnectTimeLimitMs, false, Impl::Failures::Quiet);
    pi->command({"usb_connected"}, [this] { pi->disconnectLink(); },
                int(qMax<qint64>(1, deadline - clock->elapsedMs())), false, Impl::Failures::Quiet);
    // Ended meanwhile as the program quits: that said it all.
    if (pi->dropConnection())
        emit disconnected();
    pi->closing = false;
    emit busy(false);
    return true;
}

void BriselController::disconnectForExit()
{
    if (!pi->connected && !pi->connecting)
        return;
    pi->closing = true;
    if (pi->waiting > 0) {
        // The program quits in the middle of a command: it ends without its
        // answer, and the library gives up the request under way at once.
        pi->abandoned = true;
        pi->abandonLink();
    } else if (pi->connected) {
        // The library switches live play off before it lets go: the player
        // goes back to playing on its own.
        pi->command({"usb_connected"}, [this] { pi->disconnectLink(); }, ExitWaitMs, false, Impl::Failures::Quiet);
    }
    if (pi->dropConnection())
        emit disconnected();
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
    const int answer =
        command({"usb_got_file_list"}, [this] { DeviceLib2::instance()->getFileList(uid); }, 0, false, Failures::Quiet);
    if (answer != Finished) {
        // What the player holds is not known: nothing is listed as held.
        controllerFilesListModel->setStringList(QStringList());
        alignProjectAndControllerFiles();
        if (failures == Failures::Reported && answer == Failed)
            failureBox(tr("Could not find out which show the player holds: %1\nDisconnect the player and connect it "
                          "again to try once more.")
                           .arg(errorText));
        return false;
    }
    controllerFilesListModel->setStringList(m_fileListInfo.keys());
    alignProjectAndControllerFiles();
    return true;
}

bool BriselController::Impl::getControllerConfiguration()
{
    auto* configuration = new BriselConfiguration(configurationModel);
    auto failure = [&](const QString& why) {
        delete configuration;
        failureBox(tr("Could not read the player's configuration: %1\nDisconnect the player and connect it again "
                      "to try once more.")
                       .arg(why));
        return false;
    };

    if (command({"usb_got_active_effect"}, [this] { DeviceLib2::instance()->getActiveEffect(uid); }, 0, false,
                Failures::Quiet)
        != Finished)
        return failure(errorText);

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
        return failure(tr("The player plays an effect this program does not know (\"%1\").").arg(name));
    if (command({"usb_got_qobject"}, [&] { DeviceLib2::instance()->getQObject(uid, name, effect); }, 0, false,
                Failures::Quiet)
        != Finished) {
        delete effect;
        return failure(errorText);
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
    ++progressShown;
    // Two steps: what the player plays, then the effect's settings.
    auto dialog = PlayerTables::progressDialog(tr("Writing configuration..."), 2);
    abortDialog = dialog.get();

    QString name = QStringLiteral("fixed_black");
    if (configuration->playType() == BriselConfiguration::Effect && configuration->effect())
        name = BrxEffect::BrxEffectTypeToObjectName(configuration->effect()->effectType());
    else if (configuration->playType() == BriselConfiguration::RenderedShow)
        name = QStringLiteral("custom_show");

    auto* copy = new BriselConfiguration(configurationModel);
    *copy = *configuration;
    QCoreApplication::processEvents();

    int answer = command({"usb_active_effect_set"}, [&] { DeviceLib2::instance()->setActiveEffect(uid, name); }, 0,
                         false, Failures::Quiet);
    if (answer == Finished) {
        dialog->setValue(1);
        BrxEffect* effect = configuration->effect();
        answer = command({"usb_sent_qobject"},
                         [&] {
                             DeviceLib2::instance()->sendQObject(uid, effect,
                                                                 effect ? effect->uiOnlyProperties() : QStringList());
                         },
                         0, false, Failures::Quiet);
    }
    abortDialog = nullptr;
    const bool ok = answer == Finished;
    if (ok) {
        dialog->setValue(2);
        emit controller.status(QStringLiteral("Configuration Written"));
        configurationModel->clearControllerItem();
        configurationModel->setControllerItem(copy);
    } else {
        delete copy;
        if (answer == Failed)
            failureBox(tr("Could not write the configuration to the player: %1\nTry again. Should it fail again, "
                          "switch the player off and on, connect it again and retry.")
                           .arg(errorText));
        if (answer != Ended)
            controller.reportFailure(answer == Cancelled ? tr("Configuration not written: aborted")
                                                         : tr("Configuration not written: try again"));
    }
    emit controller.configurationWritten();
    dialog.reset();
    --progressShown;
    // A player lost meanwhile is said now, with nothing left open behind the box.
    announceLoss();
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
    const int result =
        pi->command({"usb_wrote_file"}, [&] { DeviceLib2::instance()->writeFile(pi->uid, &buffer, name); }, 0, false);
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
    return command({"usb_wrote_file"}, [this] { DeviceLib2::instance()->writeFile(uid, &emptyShow, QString()); }, 0,
                   true, failures);
}
