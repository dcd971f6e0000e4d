#pragma once

#include "controllers/controller.h"
#include "devicelib/device.h"

#include <QVariant>

#include <memory>

class QBuffer;

// The USB show player. It never talks to the link itself: every operation
// is queued in the device library by the player's device uid, and the
// controller waits, with events running, for the library's reply. The
// player holds one rendered show (its custom show) and plays nothing, that
// show, or one of its built-in effects as its stored configuration says.
class BriselController : public Controller
{
    Q_OBJECT
public:
    // How a command wait ended. Ended: the connection ended meanwhile (the
    // player was lost, the user cancelled the connect, the program quits).
    enum WaitResult { TimedOut = 0, Finished = 1, Failed = 2, Cancelled = 3, Ended = 4 };

    BriselController(QObject* parent, ControllerType type);
    ~BriselController() override;

    void setdevLibUID(quint32 uid);
    quint32 devLibUID() const;
    void setRevision(const QString& revision);
    QString revision() const { return m_revision; }
    void setBusy(bool busy);
    bool isRendering() const;

    QDomElement createElement(QDomDocument& doc, bool& ok) override;
    bool loadElement(QDomElement& element, QString& error) override;

    // 0 connected; 1 refused or failed (connectionFailure() says why); 4
    // cancelled by the user.
    int openConnection() override;
    // Never asks or reports: the user asked for it.
    bool closeConnection() override;
    // Without waiting for a command under way; the player's answer to the
    // disconnect is waited for at most ExitWaitMs.
    void disconnectForExit() override;
    bool isConnected() override;
    QString connectionFailure() const override;
    bool setLivePlayEnabled(bool enabled) override;
    bool writeLivePlayFrame() override;
    bool writeLivePlayFrame(QList<char*>& buffers) override;
    // The frame goes out as one 512-byte universe on the player's port.
    virtual bool writeLivePlayFrame(char* frame, int length);

    QStringList getShowFilenames() const override;
    bool copyFileToController(const QString& path) override;
    bool copyFileFromController(const QString& name, const QString& path) override;
    bool copyProjectFromController(const QString& name, const QString& path) override;
    // The player holds one show: removing it writes an empty one, whatever
    // the name. True when that write was answered with success.
    bool removeFile(const QString& name) override;
    bool copyBufferToController(QBuffer& buffer, const QString& name);

    void getValidShowName(const QString& name, const QList<QString>& existing, QString& result) const override;
    QString showName2FileName(const QString& name) override;
    QString getValidFileName(const QString& name);
    void setProjectShows(const QList<Show*>& shows) override;

    void promptUserForSaveToDiskParams(const QStringList& names, QString& folder, bool& flag) override;
    QString promptUserForWriteToDiskPath() const override;
    QString promptUserForLoadFromDiskPath() const override;
    QStringList writeShowsToDisk(const QList<Show*>& shows, const QString& folder, bool& canceled) override;
    bool writeDiskImage(const QList<Show*>& shows, const QString& folder) override;

    bool supportsAlarms() override;
    bool supportsDateTimeChanges() override;
    bool supportsConfigurations() override;
    bool supportsMultipleShows() override;
    bool writeConfiguration(ControllerConfiguration* configuration) override;
    // Makes the player's configuration the project's; always false.
    bool copyConfigurationFromController() override;
    QStringList getAllColors() const override;

    bool fileExists(const QString& name) override;
    QIODevice* openRenderFile(const QString& path) override;
    bool showNeedsRendering(Show& show, QIODevice& device) const override;
    bool transferFileToController(Controller::DeviceInfo& info) override;

    void clear(bool ports, bool projectTriggersAndAlarms) override;
    void clearProjectTriggersAndAlarms() override;
    void assignControllerFilesModelToView(QListView* view) override;
    void assignProjectFilesModelToView(QListView* view) override;
    void assignControllerConfigurationModelToView(QTableView* view) override;
    void assignProjectConfigurationModelToView(QTableView* view) override;
    ControllerPort* createNewControllerPort() override;

    bool prepareToRenderShow(Show& show, long long lastFrame, Controller::DeviceInfo& info) override;
    bool renderShowNewFrameReady(long long frame, long long lastFrame, Controller::DeviceInfo& info) override;
    bool finishRenderingShow(long long lastFrame, Controller::DeviceInfo& info, bool canceled) override;

    // How long a wait without a progress dialog lasts at most, and how long
    // one with a dialog goes on after Abort, when the library stays silent:
    // the player then counts as one that stopped answering.
    static constexpr int CommandTimeLimitMs = 30000;
    static constexpr int ConnectTimeLimitMs = 5000;
    static constexpr int AbortTimeLimitMs = 1000;
    // How long the program, as it quits, waits for the player to let go.
    static constexpr int ExitWaitMs = 1000;

public slots:
    void processCommandTimeOut();
    void handleDevicePropertyValue(ZqDeviceLib::Device::Category category, quint32 uid, const QString& name, const QVariant& value);
    void handleFileProgress(quint32 percentage);
    // The library reports the player's link closed (a request or a frame
    // failed on it, the player silent or gone): while connected, the
    // connection ends and playerLost says why, once; while connecting, the
    // connect fails.
    void handleDeviceFault(quint32 uid, quint32 fault);

private:
    struct Impl;
    std::unique_ptr<Impl> pi;
    QString m_revision;
};
