#pragma once

#include "controllers/controller.h"
#include "controllers/enginestate.h"

#include <QColor>
#include <QTime>

#include <memory>

class ZqColor;

// The third-generation show player ("Ostrel3"): two DMX outputs of a fixed
// port tree, reached over the player's USB link, which every call blocks on
// until the player answers. Connecting reads the player's trigger and alarm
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
    // controller's serial number, a cancelled choice, a refused connect.
    int openConnection() override;
    bool closeConnection() override;
    bool isConnected() override;

    // The project's two outputs.
    bool writeLivePlayFrame() override;
    // Output 1 from the first buffer, output 2 from the second, 512 bytes each.
    bool writeLivePlayFrame(QList<char*>& buffers) override;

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
    // port 0 and then port 1. A length above 512 is cut to 512; a null
    // buffer counts as empty. False when the player refused a port.
    bool writeLivePlayFrame(const char* buffer1, const char* buffer2, int length1, int length2);
    // A local file's name on the player.
    virtual QString getValidFileName(const QString& name);
    // Of player port 0 or 1; 0 for any other.
    int getMaxBufferSize(int port);
    // Looks the name up in the player's top directory ignoring case and
    // gives its length; false while no player is connected.
    virtual bool fileExists(const QString& name, unsigned long& length);

protected:
    // Set while a show is rendered: live frames then stay off the visualizer.
    void setRendering(bool rendering) { m_rendering = rendering; }
    bool rendering() const { return m_rendering; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    bool m_rendering = false;
    unsigned long m_serialNumber = 0;
    unsigned int m_devLibUID = ~0u;
};
