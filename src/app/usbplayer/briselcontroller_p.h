#pragma once

// Shared by the files that make up BriselController.
#include "briselcontroller.h"

#include "config/controllerfilelistmodel.h"
#include "controllers/powersupplyport.h"
#include "controllers/showfilerenderer.h"
#include "zqcommon/prompts.h"

#include <QBuffer>
#include <QMap>
#include <QPointer>
#include <QStandardItemModel>
#include <QStringList>

class BriselConfiguration;
class BriselConfigurationModel;

struct BriselController::Impl
{
    explicit Impl(BriselController& controller);

    BriselController& controller;
    BriselConfigurationModel* configurationModel;
    ControllerFileListModel* controllerFilesListModel;
    QStandardItemModel* projectFilesModel;
    QPointer<PowerSupplyPort> outputPort;

    bool connected = false;
    quint32 uid = 0;
    // The command under way: the reply names that end it. Replies of other
    // commands, late ones included, and of other devices touch nothing.
    QStringList awaited;
    bool finished = false;
    bool error = false;
    bool timedOut = false;
    // A "usb_connected" false is then the awaited answer, not a failure.
    bool disconnecting = false;
    // A command wait is under way; the link closed while connected.
    bool waiting = false;
    bool linkClosed = false;
    // Why the last connect failed, for the user.
    QString connectFailure;
    QString errorText;
    float progress = 0.0f;
    QString activeEffect;
    QMap<QString, int> m_fileListInfo;
    // What removing the player's show writes.
    QBuffer emptyShow;

    // The rendering under way: the project's output 1 only.
    ShowFileRenderer renderer{1};

    // Clears the flags and names the replies that end the next command;
    // call before the library call.
    void expect(std::initializer_list<const char*> replies);
    // Waits for the expected reply. A limit of 0 waits for the reply however
    // long it takes; that is allowed only with the dialog, whose Abort then
    // ends the wait within AbortTimeLimitMs. A failed reply is reported in a
    // box unless the caller reports the failure itself.
    enum class Failures { Reported, Quiet };
    int waitForCommandToFinish(int timeLimitMs, bool showDialog, Failures failures = Failures::Reported);

    // Ends a connection whose link closed, once no wait is under way.
    void announceLinkClosed();
    bool getCustomShowFileName(Failures failures = Failures::Reported);
    // The player holds one show: removing it writes an empty one.
    int removeShow(Failures failures);
    bool getControllerConfiguration();
    bool uploadConfiguration(BriselConfiguration* configuration);

    void clearFileListModel();
    void setProjectShows(const QList<Show*>& shows);
    void alignProjectAndControllerFiles();
    void refreshControllerFileIcons();
    bool fileHasProjectData(const QString& name);
    // Downloads the whole player file (limit 0) or its first limit bytes.
    int download(const QString& name, QIODevice& target, int limit, bool showDialog);

    static QString showName2FileName(const QString& name);
    static PromptAnswer messageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
};
