#pragma once

#include "controller.h"

#include <QVariant>

#include <memory>

class QBuffer;
class QPushButton;

// The Ethernet light-string controller: one output port with one supply of one
// DMX universe. It never speaks a wire protocol itself: every exchange goes
// through the device library's file transfer object for the device, one
// numbered command at a time, each waited for in a local event loop with an
// optional progress dialog and a time-out. Live frames go to the device
// library and to the visualizer output.
class FenrowController : public Controller
{
    Q_OBJECT
public:
    // Results of openConnection.
    enum ConnectResult : int {
        Connected = 0,
        NotConnected = 1,
        CardWriteProtected = 2,
        NoCard = 3,
        TriggersUnreadable = 4,
        DirectoryUnreadable = 6
    };

    // Where a waited command ended.
    enum CommandStatus : int {
        Running = 0, // still running when the wait timed out, or never started
        Finished = 1,
        Failed = 2,
        Aborted = 3, // by the user, from the progress dialog
        DeviceBusy = 4, // another connection is active on the device
        WriteProtected = 5,
        NoStorageCard = 6
    };

    FenrowController(QObject* parent, ControllerType type);
    ~FenrowController() override;

    void setdevLibUID(unsigned int uid);
    unsigned int devLibUID() const;
    void setRevision(const QString& revision);
    QString revision() const { return m_revision; }
    void setBusy(bool busy);

    QDomElement createElement(QDomDocument& doc, bool& ok) override;
    bool loadElement(QDomElement& element, QString& error) override;
    int openConnection() override;
    bool closeConnection() override;
    bool isConnected() override;
    bool writeLivePlayFrame() override;
    bool writeLivePlayFrame(QList<char*>& buffers) override;

    bool writeAllTriggers() override;
    bool writeTriggers(const QList<QModelIndex>& indexes) override;
    bool deleteControllerTriggers(const QList<QModelIndex>& indexes) override;
    bool importTriggerFile(const QString& folder) override;
    bool exportTriggerFile(const QString& folder) override;
    bool copyAllTriggersFromController() override;
    bool copyTriggersFromController(const QList<QModelIndex>& indexes) override;
    bool loadImage(const QString& folder) override;

    QStringList getShowFilenames() const override;
    bool copyFileToController(const QString& path) override;
    bool copyFileFromController(const QString& name, const QString& path) override;
    bool copyProjectFromController(const QString& name, const QString& path) override;
    bool removeFile(const QString& name) override;
    QString showName2FileName(const QString& name) override;
    void setProjectShows(const QList<Show*>& shows) override;
    // Letters and digits only, at most 8 of them, unique ignoring case: so
    // every show gets a file name of its own on the card.
    void getValidShowName(const QString& name, const QList<QString>& existing, QString& result) const override;

    // Rendered show files: one output of the project's first universe.
    QIODevice* openRenderFile(const QString& path) override;
    bool showNeedsRendering(Show& show, QIODevice& device) const override;
    bool prepareToRenderShow(Show& show, long long lastFrame, Controller::DeviceInfo& info) override;
    bool renderShowNewFrameReady(long long frame, long long lastFrame, Controller::DeviceInfo& info) override;
    bool finishRenderingShow(long long lastFrame, Controller::DeviceInfo& info, bool canceled) override;

    // Save to disk and controller images.
    void promptUserForSaveToDiskParams(const QStringList& names, QString& folder, bool& writeDmx) override;
    // A folder named FENROW (added when the chosen one is not), confirmed or
    // created; empty when the user backs out.
    QString promptUserForWriteToDiskPath() const override;
    QString promptUserForLoadFromDiskPath() const override;
    // Copies each show's rendered file into the folder under its card name;
    // an existing file is replaced only by a complete copy. Stops at the
    // first failure (canceled set). Returns the paths written.
    QStringList writeShowsToDisk(const QList<Show*>& shows, const QString& folder, bool& canceled) override;
    // The shows and the trigger table; false when either failed.
    bool writeDiskImage(const QList<Show*>& shows, const QString& folder) override;

    bool supportsTriggers() override;
    bool supportsAlarms() override;
    bool supportsDateTimeChanges() override;
    bool fileExists(const QString& name) override;
    bool transferFileToController(Controller::DeviceInfo& info) override;

    void clear(bool ports, bool projectTriggersAndAlarms) override;
    void clearProjectTriggersAndAlarms() override;
    void assignControllerTriggersModelToView(QListView* view) override;
    void assignProjectTriggersModelToView(QListView* view) override;
    void assignControllerFilesModelToView(QListView* view) override;
    void assignProjectFilesModelToView(QListView* view) override;
    Command* createDeleteTriggerCommand(QObject* parent, const QModelIndex& index) override;
    // This controller has one output: no port can be added.
    ControllerPort* createNewControllerPort() override;

    bool copyBufferToController(QBuffer& buffer, const QString& deviceName);
    bool removeFilePrivate(const QString& deviceName, bool reload);
    // The device's 8.3 name of a local file name: base cut to 8 characters,
    // the last extension to 3, spaces and ?*=+ removed, "~bad" when nothing
    // is left.
    static QString getValidFileName(const QString& name);

    QPushButton* testWidget(QWidget* parent);

public slots:
    // One DMX universe of 512 bytes to the device's port 0: length bytes of
    // data, zeros after them, nothing past 512.
    bool writeLivePlayFrame(const char* data, int length);
    void processCommandTimeOut();
    void processListDelay();
    void handleFileTransferCommandFinished(quint32 uid, quint32 commandID, quint32 commandType, bool error,
                                           const QVariant& info);
    void handleFileListInfo(quint32 uid, const QStringList& fileList);
    void handleFileProgress(qint64 done, qint64 total);
    void startTest();

protected:
    // Set by the render steps while a show is rendered: live frames then stay
    // off the visualizer output.
    bool rendering() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QPushButton* m_testButton = nullptr;
    QString m_revision;
};
