#pragma once

#include "controllertype.h"
#include "showhdr.h"

#include <QDateTime>
#include <QDomElement>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>

class Command;
class ControllerConfiguration;
class ControllerPort;
class Fixture;
class MacroCommand;
class PowerSupplyPort;
class QDomDocument;
class QIODevice;
class QListView;
class QTableView;
class Show;

namespace ZqCommonUtils {
class KeepAwakePacer;
}

// Base of every show controller. A plain Controller of kind Project is the
// project's own controller: it carries the project's output tree, into which
// every rendered frame is written, and it alone is saved in the project file.
// Device controllers derive from it, build port trees of their own and
// replace the device operations, whose base versions answer "not supported"
// without side effects, so callers can drive any controller through one
// interface and decide by the results and the supports...() answers.
class Controller : public QObject
{
    Q_OBJECT
public:
    // What the rendering and transfer steps write to or read from: a name of
    // the caller's choosing and a device that is not owned.
    class DeviceInfo
    {
    public:
        DeviceInfo(const QString& name, QIODevice& device) : m_name(name), m_device(&device) {}
        QString name() const { return m_name; }
        QIODevice& device() const { return *m_device; }

    private:
        QString m_name;
        QIODevice* m_device;
    };

    Controller(QObject* parent, ControllerType type);
    ~Controller() override;

    // Document, connection and live play.
    virtual QDomElement createElement(QDomDocument& doc, bool& ok);
    virtual bool loadElement(QDomElement& element, QString& error);
    // 0 when connected; device controllers answer their own codes above 0.
    virtual int openConnection();
    virtual bool closeConnection();
    // Ends the connection as the program quits, while its windows still
    // stand: nothing is asked or reported, and no wait lasts longer than a
    // moment on the program's clock. Here, closeConnection() when connected.
    virtual void disconnectForExit();
    virtual bool isConnected();
    // Why the last openConnection failed, for the user (empty: no reason known).
    virtual QString connectionFailure() const;
    // True while the status signal carries a failure rather than progress.
    bool reportingFailure() const { return m_reportingFailure; }
    virtual bool livePlayEnabled();
    // Returns the previous state.
    virtual bool setLivePlayEnabled(bool enabled);
    virtual bool writeLivePlayFrame();
    virtual bool writeLivePlayFrame(QList<char*>& buffers);
    virtual bool clearPortBuffers();

    // Triggers, alarm files and image.
    virtual bool writeAllTriggers();
    virtual bool writeTriggers(const QList<QModelIndex>& indexes);
    virtual bool deleteControllerTriggers(const QList<QModelIndex>& indexes);
    virtual bool importTriggerFile(const QString& path);
    virtual bool exportTriggerFile(const QString& path);
    virtual bool copyAllTriggersFromController();
    virtual bool copyTriggersFromController(const QList<QModelIndex>& indexes);
    virtual bool importAlarmFile(const QString& path);
    virtual bool exportAlarmFile(const QString& path);
    virtual bool loadImage(const QString& folder);

    // Date, time and location.
    virtual bool readDateTime(QDateTime& dateTime, bool& ok);
    virtual bool writeDateTime(QDateTime& dateTime, bool flag);
    virtual bool readLocation(double& latitude, double& longitude, short& offset);
    virtual bool writeLocation(double latitude, double longitude, short offset);

    // Files on the controller, show names and save to disk.
    virtual QStringList getShowFilenames() const;
    virtual bool copyFileToController(const QString& path);
    virtual bool copyFileFromController(const QString& name, const QString& path);
    virtual bool copyProjectFromController(const QString& name, const QString& path);
    virtual bool removeFile(const QString& name);
    // A name the existing names do not hold, numbered from the end while
    // keeping the given name's length.
    virtual void getValidShowName(const QString& name, const QList<QString>& existing, QString& result) const;
    // Keeps only the ASCII letters and digits.
    virtual void stripInvalidShowNameCharacters(QString& name) const;
    virtual QString showName2FileName(const QString& name);
    virtual void setProjectShows(const QList<Show*>& shows);
    virtual void promptUserForSaveToDiskParams(const QStringList& names, QString& folder, bool& flag);
    virtual bool canceledRendering();
    virtual bool canceledTransfer();
    virtual QString promptUserForWriteToDiskPath() const;
    virtual QString promptUserForLoadFromDiskPath() const;
    virtual QStringList writeShowsToDisk(const QList<Show*>& shows, const QString& folder, bool& canceled);
    virtual bool writeDiskImage(const QList<Show*>& shows, const QString& folder);

    // Alarms, daylight-saving data, capabilities and configurations.
    virtual bool writeAllAlarms();
    virtual bool writeAlarms(const QList<QModelIndex>& indexes);
    virtual bool deleteControllerAlarms(const QList<QModelIndex>& indexes);
    virtual bool copyAllAlarmsFromController();
    virtual bool copyAlarmsFromController(const QList<QModelIndex>& indexes);
    virtual bool writeDSTInfo(const QString& info);
    virtual bool supportsTriggers();
    virtual bool supportsAlarms();
    virtual bool supportsDateTimeChanges();
    virtual bool supportsConfigurations();
    virtual bool supportsMultipleShows();
    virtual bool writeConfiguration(ControllerConfiguration* configuration);
    virtual bool copyConfigurationFromController();
    // Uids of the colours the controller's configuration uses.
    virtual QStringList getAllColors() const;

    // Rendering, clearing, list views, commands and ports.
    virtual bool fileExists(const QString& name);
    // Null here, so a plain controller cannot render.
    virtual QIODevice* openRenderFile(const QString& path);
    virtual bool showNeedsRendering(Show& show, QIODevice& device) const;
    virtual bool transferFileToController(Controller::DeviceInfo& info);
    // With ports set, clears and deletes every port; the second flag belongs
    // to the device controllers (their project-side triggers and alarms).
    virtual void clear(bool ports, bool projectTriggersAndAlarms);
    virtual void clearProjectTriggersAndAlarms();
    virtual void assignControllerTriggersModelToView(QListView* view);
    virtual void assignProjectTriggersModelToView(QListView* view);
    virtual void assignControllerFilesModelToView(QListView* view);
    virtual void assignProjectFilesModelToView(QListView* view);
    virtual void assignControllerAlarmsModelToView(QListView* view);
    virtual void assignProjectAlarmsModelToView(QListView* view);
    virtual void assignControllerConfigurationModelToView(QTableView* view);
    virtual void assignProjectConfigurationModelToView(QTableView* view);
    virtual Command* createDeleteTriggerCommand(QObject* parent, const QModelIndex& index);
    virtual Command* createDeleteAlarmCommand(QObject* parent, const QModelIndex& index);
    // Appends output port n + 1 with one supply and one supply port.
    virtual ControllerPort* createNewControllerPort();
    void deletePort(int index);
    virtual bool prepareToRenderShow(Show& show, long long lastFrame, Controller::DeviceInfo& info);
    virtual bool renderShowNewFrameReady(long long frame, long long lastFrame, Controller::DeviceInfo& info);
    virtual bool finishRenderingShow(long long lastFrame, Controller::DeviceInfo& info, bool canceled);

    QString uid() const { return m_uid; }
    void setUid(const QString& uid) { m_uid = uid; }
    ControllerType type() const { return m_type; }
    QString controllerName() const { return m_controllerName; }
    // Ignores an empty or unchanged name (false).
    bool setControllerName(const QString& name);
    QList<ControllerPort*> portList() const { return m_ports; }
    // Takes the port over; emits nothing.
    void appendPort(ControllerPort* port);
    QPixmap pixmap() const { return m_pixmap; }
    void setPixmap(const QPixmap& pixmap) { m_pixmap = pixmap; }
    bool connectable() const { return m_connectable; }
    void setConnectable(bool connectable) { m_connectable = connectable; }
    ControllerPort* getLastModifiedControllerPort() const { return m_lastModifiedPort; }
    void setLastModifiedControllerPort(ControllerPort* port) { m_lastModifiedPort = port; }

    bool insertFixture(Fixture* fixture);
    bool removeFixture(Fixture* fixture);
    // The first supply port's name of each output that has one.
    QStringList supplyPortNameList() const;
    // The first supply port of the first supply of output n (from 0): where
    // the frames of that output are painted. Null when the tree has none.
    PowerSupplyPort* firstSupplyPort(int output) const;
    // Unexecuted: takes every fixture off the other controller's supply ports.
    MacroCommand* createMoveFixturesFromControllerCommand(QObject* parent, Controller* other);

    // Rendered show files: a 60-byte header, frameCount frames of the two
    // outputs' sizes, then, optionally, the compressed project.

    // Renders the show into its file in the output folder unless the file is
    // up to date, adds or removes the project as the preference asks, and
    // with transfer set hands the file to the device. New content always goes
    // through a save file, so a failed step leaves the previous file whole; a
    // canceled rendering is kept (its checksum 0 asks for rendering again)
    // but reported as false.
    bool renderShow(Show* show, bool transfer);
    // Application data folder + "/Lumaplot3/output", created when missing.
    QString getRenderOutputDir() const;
    // The output folder, "/", the show's uid and ".lp3".
    QString getRenderFilePath(const Show& show) const;
    // Cuts a file carrying the project back to header and frames; false
    // when it carries none or the new file cannot be written whole.
    virtual bool removeProjectFromRenderedShow(QIODevice& device);
    // Appends the project, saved with an empty name and compressed.
    virtual bool writeProjectToRenderedShow(QIODevice& device, Show& show);
    // The first 60 bytes; false when fewer are there. A closed device is
    // opened for it and closed again.
    static bool readShowHeader(QIODevice& device, show_hdr& header);
    // A file carries the project when it is longer than the header and one
    // frame more than it holds (a file over 4 GiB always does). Reads the
    // header from the start; a closed device is opened for it and closed again.
    static bool renderedFileHasProjectData(QIODevice& device, const QString& name);
    // The project stored behind the frames of a rendered show file's bytes.
    // False, with a reason, for a file shorter than its header, frames that
    // claim to run past its end, a stated size above 256 MiB, or data that
    // does not inflate to something.
    static bool projectFromRenderedShow(const QByteArray& file, QByteArray& project, QString* error = nullptr);
    // Its two steps, for files read piecewise. Where the project starts in a
    // file of fileSize bytes with this header, in 64 bits; false when the
    // header is short or nothing lies behind the frames.
    static bool projectOffset(const QByteArray& header, quint64 fileSize, quint64& offset, QString* error = nullptr);
    // Whether a project section of length bytes can be one: at most what the
    // largest project compresses to. Checked before a section is read.
    static bool projectSectionFits(quint64 length);
    // The section inflated; its stated size is checked before anything is.
    static bool inflateProject(const QByteArray& compressed, QByteArray& project, QString* error = nullptr);

    static QDomElement firstElement(const QDomElement& parent);
    // Reads one element into a new project's own controller of the controller
    // model; moves element on to the next "Controller" sibling.
    static bool controllerFromElement(QDomElement& element, QObject* parent, QString& error);

signals:
    void loadedPorts(bool onlyAppendedNewPorts);
    void busy(bool busy);
    void connected(const QString& controllerInfo);
    void disconnected();
    void startReadingTriggers();
    void triggersRead();
    void startWritingTriggers();
    void triggersWritten();
    void startWritingConfiguration();
    void configurationWritten();
    void startReadingAlarms();
    void alarmsRead();
    void startWritingAlarms();
    void alarmsWritten();
    void status(const QString& text);
    // The connection ended without being asked to (the player went silent or
    // away); disconnected() came first. why says what happened, for the user.
    void playerLost(const QString& why);
    // The summary of the connected player changed (after a download, its free space).
    void infoChanged(const QString& controllerInfo);
    void startRendering();
    void finishRendering();
    void showsRefreshed();
    void startDownloading();
    void finishDownloading();

public slots:
    virtual void handlePrefsChanged();

protected:
    // Device controllers call this while they stream live frames or transfer:
    // it tells the platform the user is active, at most once per 50 s of the
    // activity timer (made through the timer seam, so tests move its time).
    void keepSystemAwake();
    void setCanceledTransfer(bool canceled) { m_canceledTransfer = canceled; }
    // Emits status(text) as a failure (see reportingFailure()).
    void reportFailure(const QString& text);
    void setCanceledRendering(bool canceled) { m_canceledRendering = canceled; }

private:
    // The frame loop of renderShow: true when every frame and the header were
    // written and the rendering was not canceled.
    bool renderFrames(Show& show, QIODevice& device, const QString& path);

    std::unique_ptr<ZqCommonUtils::KeepAwakePacer> m_keepAwake;
    bool m_canceledTransfer = false;
    bool m_connectable = false;
    QList<ControllerPort*> m_ports;
    ControllerType m_type;
    QPixmap m_pixmap;
    QString m_uid;
    QString m_controllerName;
    bool m_livePlayEnabled = false;
    bool m_canceledRendering = false;
    bool m_reportingFailure = false;
    ControllerPort* m_lastModifiedPort = nullptr;
};
