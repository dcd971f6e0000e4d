#pragma once

// Shared by the files that make up FenrowController.
#include "fenrowcontroller.h"

#include "config/controllerfilelistmodel.h"
#include "configurationlistmodel.h"
#include "enginestate.h"
#include "playerfilenames.h"
#include "powersupplyport.h"
#include "showfilerenderer.h"

#include "zqcommon/prompts.h"

#include <QMap>
#include <QPointer>
#include <QStandardItemModel>
#include <QStringList>

namespace ZqDeviceLib {
class FileTransferObject;
}

class ConfigItem;

struct FenrowController::Impl
{
    explicit Impl(FenrowController* owner);

    static const QString& SHOW_FILE_EXTENSION;

    FenrowController* owner;
    FenrowConfigurationListModel* triggerModel;
    ControllerFileListModel* controllerFilesListModel;
    QStandardItemModel* projectFilesModel;
    QPointer<ZqDeviceLib::FileTransferObject> fileTransfer;
    QPointer<PowerSupplyPort> supplyPort;
    bool connected = false;
    bool commandTimedOut = false;
    bool listDelayElapsed = false;
    QMap<int, int> commandStatus;
    QMap<int, QString> commandDescriptions;
    QMap<QString, int> m_fileListInfo;
    QStringList deviceFileNames;
    quint32 devLibUID = 0;
    // Device uids count from 0, so 0 alone cannot mean "no device".
    bool hasDevice = false;
    float transferProgress = 0.0f;
    QString lastErrorText;
    int expectedTransferSize = 0;

    // The rendering under way, one output of the project's.
    ShowFileRenderer renderer{1};

    // The transfer object of the device, fetched on first use; null when
    // the device library has none for devLibUID.
    ZqDeviceLib::FileTransferObject* transfer();
    bool connectedForFileTransfer();

    // Waits for a started command (id -1: none was started, status 0). With
    // timeoutMs 0 it waits for the command's end however long it takes.
    int waitForCommandToFinish(int id, int timeoutMs, bool showProgress);
    // Keeps handling events for ms milliseconds of the program's clock.
    void processEventsFor(int ms);
    void keepAwake();
    // Remembers the device file a command works on, for its error text.
    int describe(int id, const QString& deviceName);

    // Triggers.
    int getAllTriggers(QByteArray& table);
    bool writeTriggers(const QList<ConfigItem*>& items);
    bool uploadTriggers(const QList<ConfigItem*>& items);
    bool copyTriggersFromController(const QList<ConfigItem*>& items);
    void replaceControllerItem(ConfigItem* item);
    void dropControllerItems();

    // Files.
    bool deviceFileToBuffer(const QString& deviceName, QBuffer& buffer);
    static QString markerName(const QString& showFileName);

    // File lists.
    bool reloadFileListModel();
    void clearFileListModel();
    void setProjectShows(const QList<Show*>& shows);
    void alignProjectAndControllerFiles();
    void refreshControllerFileIcons();
    bool fileHasProjectData(const QString& name) const;

    static QString showName2FileName(const QString& name);
    // The first supply port of the project's output 1, which every painted
    // frame fills; null when the project's controller has none.
    static PowerSupplyPort* projectOutputPort();

    // A message box over the active window.
    static PromptAnswer messageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
};
