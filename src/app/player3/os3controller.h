#pragma once

#include "controllers/controller.h"
#include "controllers/enginestate.h"

#include <QColor>
#include <QTime>

#include <memory>

class ZqColor;

// The third-generation show player ("Ostrel3"): two DMX outputs of a fixed
// port tree, reached over the player's USB link. The exchanges run on the
// link's own thread (Os3Link) while the GUI thread serves its events; a
// player that falls silent or goes away while connected is lost: the
// connection ends and playerLost says so, once. Connecting reads the player's trigger and alarm
// tables into the controller side of the trigger and alarm models and its
// file list beside the project's shows; live frames go to the player and to
// the visualizer output.
//
// The class is spread over several files that share one private part
// (os3controller_p.h), one file per area of the player: this one holds
// construction, the document, connecting and live frames.
//
// The main window's default controller is a placeholder (not connectable):
// its connect offers every player plugged in. Discovery makes one connectable
// controller per player, which connects only to the player of its serial
// number.
class Os3Controller : public Controller
{
    Q_OBJECT
public:
    Os3Controller(QObject* parent, ControllerType type);
    ~Os3Controller() override;

    // Document: the base element, then the trigger and alarm tables.
    QDomElement createElement(QDomDocument& doc, bool& ok) override;
    // The port tree must be the player's: two outputs of one supply with one
    // supply port each.
    bool loadElement(QDomElement& element, QString& error) override;

    // 0 connected, 1 for every failure: no player, no player of this
    // controller's serial number, a cancelled choice, a refused connect; 4
    // when the user pressed Cancel on the connecting picture.
    int openConnection() override;
    bool closeConnection() override;
    // An exchange under way is cut rather than waited for; otherwise the
    // player gets a brief farewell.
    void disconnectForExit() override;
    bool isConnected() override;
    QString connectionFailure() const override;

    // The project's two outputs.
    bool writeLivePlayFrame() override;
    // Output 1 from the first buffer, output 2 from the second, 512 bytes each.
    bool writeLivePlayFrame(QList<char*>& buffers) override;

    // Trigger and alarm tables (os3controller_tables.cpp). Writing sends the
    // project slots that differ from the player's, slot by slot under an
    // "Abort" progress; false without a player or when the player refused a
    // slot. Deleting writes empty slots. Copying back is one undo step.
    bool writeAllTriggers() override;
    bool writeTriggers(const QList<QModelIndex>& indexes) override;
    bool deleteControllerTriggers(const QList<QModelIndex>& indexes) override;
    bool copyAllTriggersFromController() override;
    bool copyTriggersFromController(const QList<QModelIndex>& indexes) override;
    bool writeAllAlarms() override;
    bool writeAlarms(const QList<QModelIndex>& indexes) override;
    bool deleteControllerAlarms(const QList<QModelIndex>& indexes) override;
    bool copyAllAlarmsFromController() override;
    bool copyAlarmsFromController(const QList<QModelIndex>& indexes) override;
    // The tables as the player's files "TRIGGER.OS3" and "ALARMEX.OS3" (an
    // alarm import also takes "ALARM.OS3") in the folder, or, with no
    // folder, the file the user picks. Imports are one undo step each.
    bool importTriggerFile(const QString& folder) override;
    bool exportTriggerFile(const QString& folder) override;
    bool importAlarmFile(const QString& folder) override;
    bool exportAlarmFile(const QString& folder) override;
    // Every colour the project's triggers use, once per use.
    QStringList getAllColors() const override;
    // Every project slot empty.
    void clearProjectTriggersAndAlarms() override;
    void assignControllerTriggersModelToView(QListView* view) override;
    void assignProjectTriggersModelToView(QListView* view) override;
    void assignControllerAlarmsModelToView(QListView* view) override;
    void assignProjectAlarmsModelToView(QListView* view) override;
    Command* createDeleteTriggerCommand(QObject* parent, const QModelIndex& index) override;
    Command* createDeleteAlarmCommand(QObject* parent, const QModelIndex& index) override;

    // The player's clock, location and daylight-saving table
    // (os3controller_clock.cpp); false without a player.
    bool readDateTime(QDateTime& dateTime, bool& observingDst) override;
    bool writeDateTime(QDateTime& dateTime, bool observingDst) override;
    bool readLocation(double& latitude, double& longitude, short& timeZone) override;
    bool writeLocation(double latitude, double longitude, short timeZone) override;
    // Builds "DSTEX.OS3" from a daylight-saving text file: the changes from
    // this year on, at most 20. An empty or missing path removes the table
    // from the player; false then, and for old firmware.
    bool writeDSTInfo(const QString& path) override;

    // Rendered show files (os3controller_render.cpp): each frame the
    // project's outputs 1 and 2 one after the other; a file is rendered
    // again only when the show or the outputs changed.
    QIODevice* openRenderFile(const QString& path) override;
    bool showNeedsRendering(Show& show, QIODevice& device) const override;
    bool prepareToRenderShow(Show& show, long long lastFrame, Controller::DeviceInfo& info) override;
    bool renderShowNewFrameReady(long long frame, long long lastFrame, Controller::DeviceInfo& info) override;
    bool finishRenderingShow(long long lastFrame, Controller::DeviceInfo& info, bool canceled) override;

    // Shows saved to a folder for the player's memory card (same file).
    // The folder and whether DMX text goes with the shows; an empty folder
    // means the user cancelled.
    void promptUserForSaveToDiskParams(const QStringList& names, QString& folder, bool& writeDmx) override;
    // A folder named "OSTREL3", made on request; empty when cancelled.
    QString promptUserForWriteToDiskPath() const override;
    QString promptUserForLoadFromDiskPath() const override;
    // Each show's rendered file under its player name; an existing file is
    // replaced only when the user agrees, and only by a complete copy.
    QStringList writeShowsToDisk(const QList<Show*>& shows, const QString& folder, bool& error) override;
    // The shows, then the trigger and alarm tables; false when a show failed.
    bool writeDiskImage(const QList<Show*>& shows, const QString& folder) override;
    // Imports the trigger and alarm tables of a card folder; true when both came in.
    bool loadImage(const QString& folder) override;

    // Whole files to and from the player (os3controller_transfer.cpp), in
    // 4096-byte chunks under an "Abort" progress.
    // A local file under its player name.
    bool copyFileToController(const QString& path) override;
    // A player file to a local one, replaced only by a complete copy.
    bool copyFileFromController(const QString& name, const QString& path) override;
    // The project a player show file carries, written to a local file.
    bool copyProjectFromController(const QString& name, const QString& path) override;
    // The device's bytes as the player file info.name(), after the question
    // to replace it and the free-space check; true when the player holds
    // them all, at their size.
    bool transferFileToController(Controller::DeviceInfo& info) override;

    // Player files and show names.
    QStringList getShowFilenames() const override;
    // Removes a file from the player's top directory, then lists it again;
    // true without doing anything while no player is connected.
    bool removeFile(const QString& name) override;
    using Controller::fileExists;
    // At most 8 letters and digits, unique among the other shows ignoring case.
    void getValidShowName(const QString& name, const QList<QString>& existing, QString& result) const override;
    QString showName2FileName(const QString& name) override;
    // Rebuilds the project's show-file list and aligns it with the player's.
    void setProjectShows(const QList<Show*>& shows) override;
    void assignControllerFilesModelToView(QListView* view) override;
    void assignProjectFilesModelToView(QListView* view) override;

    bool supportsTriggers() override;
    bool supportsAlarms() override;
    bool supportsDateTimeChanges() override;
    // The player's port tree is fixed: null.
    ControllerPort* createNewControllerPort() override;
    void clear(bool ports, bool projectTriggersAndAlarms) override;

    // Discovery's device-library uid and the player's serial number.
    unsigned int devLibUID() const { return m_devLibUID; }
    void setdevLibUID(unsigned int uid) { m_devLibUID = uid; }
    unsigned long serialNumber() const { return m_serialNumber; }
    void setSerialNumber(unsigned long serialNumber) { m_serialNumber = serialNumber; }

    // The player's colour of a colour: hue sector and fraction from the hue in
    // whole degrees and as a fraction of the turn, saturation and value in
    // whole percent. An achromatic colour gives sector 0, fraction -1530.
    static engine_hsb color2Hsb(const QColor& color);
    // The same from the colour's own HSV, its hue rounded to whole degrees.
    static engine_hsb color2Hsb(const ZqColor& color);
    // The colour the player shows for a record colour; -1530 in sector 0
    // makes an achromatic colour again.
    static QColor hsb2Color(const engine_hsb& hsb);
    // Trigger slots of a player, and so the highest trigger a show may jump to.
    static unsigned int maxNumShows();

    // Player times count 40 frames a second and know no hours: from 60
    // minutes on framesToTime gives an invalid time.
    static QTime framesToTime(unsigned long frames);
    // The hour is ignored.
    static int timeToFrames(QTime time);
    static void framesToMinutesSeconds(unsigned long frames, int* minutes, int* seconds);
    static int minutesSecondsToFrames(int minutes, int seconds);

public slots:
    // The same bytes to both outputs.
    bool writeLivePlayFrame(const char* data, int length);
    // Every frame goes to the visualizer output (unless a show is being
    // rendered) and, with live play on and a player held, to the player's
    // port 0 and then port 1, on the link's thread: the newest frame waits
    // while one is under way. A length above 512 is cut to 512; a null
    // buffer counts as empty. False when the player is no longer there to
    // take it; frames that fail or go unanswered for a second lose it.
    bool writeLivePlayFrame(const char* buffer1, const char* buffer2, int length1, int length2);
    // A local file's name on the player.
    virtual QString getValidFileName(const QString& name);
    // Of player port 0 or 1; 0 for any other.
    int getMaxBufferSize(int port);
    // Latitude and longitude in degrees, each kept by the player as a whole
    // part and hundredths; negative values as the firmware stores them.
    virtual bool readLatLong(double& latitude, double& longitude);
    virtual bool writeLatLong(double latitude, double longitude);
    // Looks the name up in the player's top directory ignoring case and
    // gives its length; false while no player is connected.
    virtual bool fileExists(const QString& name, unsigned long& length);
    // The player file info.name() into the device, which must be open for
    // writing: true when every byte reached it. The caller keeps or drops
    // what was written. Abort sets canceledTransfer().
    virtual bool transferFileFromController(Controller::DeviceInfo& info);
    // The project stored behind the frames of the player file info.name(),
    // inflated, into the device: true when there was one and all of it was written.
    virtual bool transferProjectFromController(Controller::DeviceInfo& info);

protected:
    // Set while a show is rendered: live frames then stay off the visualizer.
    bool rendering() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    unsigned long m_serialNumber = 0;
    unsigned int m_devLibUID = ~0u;
};
