#pragma once

// Shared by the files that make up Os3Controller.
#include "os3controller.h"

#include "config/controllerfilelistmodel.h"
#include "controllers/enginealarm.h"
#include "controllers/enginestate.h"
#include "controllers/playerfilenames.h"
#include "controllers/powersupplyport.h"
#include "controllers/showfilerenderer.h"
#include "controllers/showhdr.h"
#include "devicelib/os3records.h"
#include "devicelib/os3usbinterface.h"
#include "player3/os3link.h"

#include <QMap>
#include <QPointer>
#include <QStandardItemModel>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZqCommonUtils {
class Timer;
}

class AlarmItem;
class Os3File;
class QProgressDialog;
class AlarmsModel;
class ConfigItem;
class ConfigurationListModel;

// A player firmware version packed as the player reports it: 0x00MMmmpp.
constexpr quint32 os3Firmware(quint32 major, quint32 minor, quint32 patch)
{
    return (major << 16) | (minor << 8) | patch;
}

struct Os3Controller::Impl
{
    explicit Impl(Os3Controller& controller);

    // Up to 1.0.52 alarms are 12-byte records of ALARM.OS3 and the player
    // knows no daylight-saving table.
    static constexpr quint32 LastOldFirmware = os3Firmware(1, 0, 52);

    static const QString& SHOW_FILE_EXTENSION;
    // The player's top directory.
    static constexpr int RootDirectory = -1;

    Os3Controller& controller;
    ConfigurationListModel* triggerModel;
    AlarmsModel* alarmModel;
    // The player's file names, each with its project-data icon and flag.
    ControllerFileListModel* controllerFilesListModel;
    // The project's shows by player file name, the show's uid under
    // Qt::UserRole + 1; row k faces row k of the player's list.
    QStandardItemModel* projectFilesListModel;
    QPointer<PowerSupplyPort> livePort1;
    QPointer<PowerSupplyPort> livePort2;
    // The player's link on its thread: null until a connect is tried, kept
    // after a failed connect until the next attempt, dropped by
    // closeConnection and when the player is lost. Files on the player hold
    // it too while they are open.
    std::shared_ptr<Os3Link> link;
    // The link's connect succeeded and it was not closed since.
    bool linkOpen = false;
    std::vector<unsigned char> livePlayBuf1;
    std::vector<unsigned char> livePlayBuf2;
    bool connected = false;
    // Why the last connect failed, for the user.
    QString connectFailure;
    // Work with the player under way (nested count): a player lost meanwhile
    // is announced once it ends, with what it has to add (lostDetail).
    int operations = 0;
    QString lostDetail;
    // Since when live frames fail (the program's clock), -1 while they pass.
    qint64 liveFailingSince = -1;
    // Looks again at failing or unanswered live frames a second on.
    ZqCommonUtils::Timer* liveWatch = nullptr;
    // Show files the player holds only in part: name to the text that says so.
    QMap<QString, QString> damagedFiles;
    // The rendering under way: both of the project's outputs.
    ShowFileRenderer renderer{2};
    // Read at every connect; 0 before the first.
    quint32 firmwareVersion = 0;

    // openConnection is under way.
    bool connecting = false;

    // A link that is open: what every exchange needs. A link kept from a
    // failed connect is not one, nor one that lost its player.
    bool linked() const { return link && linkOpen && !link->lost(); }
    // Failures are not told: the connection was dropped meanwhile (closed on
    // request), or the player is lost and its loss is told instead.
    bool quiet() const { return !link || link->lost(); }
    // One exchange on the link (NotConnected without one).
    int call(const std::function<int(ZqDeviceLib::COs3USBInterface&)>& exchange);

    // Marks work with the player: a loss met inside is announced when the
    // outermost one ends.
    class Operation
    {
    public:
        explicit Operation(Impl& impl) : m_impl(impl) { ++m_impl.operations; }
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        Impl& m_impl;
    };

    // While it lives, the link's waits look at the dialog's Abort: once
    // pressed, what still talks to the player gets a second to end.
    class AbortWatch
    {
    public:
        AbortWatch(Impl& impl, QProgressDialog* dialog);
        ~AbortWatch();
        AbortWatch(const AbortWatch&) = delete;
        AbortWatch& operator=(const AbortWatch&) = delete;
        // The link lost its player (or Abort's second ran out).
        bool lost() const { return !m_link || m_link->lost(); }

    private:
        std::shared_ptr<Os3Link> m_link;
    };

    // --- Losing the player (os3controller.cpp).
    // When the link lost its player while connected and no work is under
    // way: the connection ends here, without another word to the player,
    // and playerLost says why, once.
    void announceLossIfAny();
    // Ends the connection on this side only: lists emptied, link dropped.
    void dropConnection();
    // A live frame's answer, and the second-long look at frames that fail
    // or wait for an answer. A loss found while a frame is being painted is
    // told from the event loop, not from inside the painting.
    void liveFrameSent(bool ok);
    void watchLiveFrames(bool fromPainting = false);

    // --- The one place the application's records cross to and from the
    // link's byte blocks (os3controller_records.cpp).
    static engine_state fromLink(const ZqDeviceLib::engine_state& record);
    static ZqDeviceLib::engine_state toLink(const engine_state& record);
    static engine_alarm fromLink(const ZqDeviceLib::engine_alarm& record);
    static ZqDeviceLib::engine_alarm toLink(const engine_alarm& record);
    static engine_alarmEx fromLink(const ZqDeviceLib::engine_alarmEx& record);
    static ZqDeviceLib::engine_alarmEx toLink(const engine_alarmEx& record);
    static show_hdr fromLink(const ZqDeviceLib::show_hdr& header);
    static ZqDeviceLib::show_hdr toLink(const show_hdr& header);
    // The link's 8-bit file names.
    static QString fromLinkName(const std::string& name);
    static QByteArray toLinkName(const QString& name);

    // The text as status line and in a warning box titled "error"; only
    // logged once quiet().
    void reportError(const QString& text);
    // What a link status code says went wrong, as words that end a sentence
    // ("...: the player holds no alarm table").
    static QString playerFault(int code);
    // The same, as a sentence's start (capitalised).
    static QString playerFaultSentence(int code);

    // --- Connecting (os3controller.cpp).
    void readTriggers();
    void readAlarms();
    QString memoryText();
    QString summary(const QString& memory);
    // Empties the controller side of both models and destroys the items
    // this controller read.
    void dropControllerItems();
    bool sendLiveFrame(const unsigned char* buffer1, const unsigned char* buffer2, int length1, int length2);

    // --- The player's file list beside the project's shows
    // (os3controller_files.cpp).
    // Lists the player's top directory into the player's list and aligns.
    // Only while linked.
    void reloadFileListModel();
    void clearFileListModel();
    static QString fileListFailure(int code);
    void setProjectShows(const QList<Show*>& shows);
    void alignProjectAndControllerFiles();
    void refreshControllerFileIcons();
    // Reads the header of a show file on the player: whether it carries its
    // project, and, in damage, why the file is incomplete (empty when whole).
    bool fileHasProjectData(const ZqDeviceLib::Os3USB_FileInfo& entry, QString* damage = nullptr);

    static QString showName2FileName(const QString& name);

    // --- Trigger and alarm tables (os3controller_tables.cpp).
    bool writeTriggers(const QList<ConfigItem*>& items);
    bool uploadTriggers(const QList<ConfigItem*>& items);
    bool copyTriggersFromController(const QList<ConfigItem*>& items);
    bool writeAlarms(const QList<AlarmItem*>& items);
    bool uploadAlarms(const QList<AlarmItem*>& items);
    bool copyAlarmsFromController(const QList<AlarmItem*>& items);
    // The "Old Firmware" box of every alarm and daylight-saving upload.
    static void warnOldFirmware();
    bool oldFirmware() const { return firmwareVersion <= LastOldFirmware; }

    // --- Transfers (os3controller_transfer.cpp).
    // Free bytes on the player by the query its firmware knows; 0 when it fails.
    quint64 freeSpace();
    // The connection summary shown beside the player's picture.
    QString connectionSummary();
    // The player file of that name with its listed length, not yet opened;
    // null when the player lacks it.
    std::unique_ptr<Os3File> playerFile(const QString& name, unsigned long& length);

    // --- Clock and location (os3controller_clock.cpp).
    // A coordinate as the player keeps it: whole part and hundredths.
    struct Coordinate
    {
        short whole = 0;
        short hundredths = 0;
    };
    // From 1.0.48 on a negative coordinate's whole part is the ones'
    // complement of its magnitude's; before, it is cut toward zero.
    static Coordinate encodeCoordinate(double value, quint32 firmware);
    static double decodeCoordinate(const Coordinate& stored, quint32 firmware);
};
