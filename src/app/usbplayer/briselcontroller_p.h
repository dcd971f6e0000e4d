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

#include <functional>

class BriselConfiguration;
class BriselConfigurationModel;
class QProgressDialog;
class StatusDialog;

struct BriselController::Impl
{
    explicit Impl(BriselController& controller);

    BriselController& controller;
    BriselConfigurationModel* configurationModel;
    ControllerFileListModel* controllerFilesListModel;
    QStandardItemModel* projectFilesModel;
    QPointer<PowerSupplyPort> outputPort;

    bool connected = false;
    // From the link's answer to a connect to the end of openConnection.
    bool connecting = false;
    quint32 uid = 0;
    // The command under way: the reply names that end it. Replies of other
    // commands, late ones included, and of other devices touch nothing.
    QStringList awaited;
    bool finished = false;
    bool error = false;
    bool timedOut = false;
    // Command waits under way (a wait may serve an event that waits too).
    int waiting = 0;
    // Work under way that shows a progress of its own around its waits: a
    // loss is said once that progress is closed, not behind it.
    int progressShown = 0;

    // Why the player is no longer there, once the library or a wait found it
    // so while connected or connecting: kept until the next connect, so that
    // nothing more is sent to it or said about what failed on it.
    enum class Loss { None, Silent, Gone };
    Loss loss = Loss::None;
    // The connection is being ended on purpose (Disconnect, the program
    // quitting): the player's silence then is news to no one.
    bool closing = false;
    // The program quits, or the user cancelled the connect: the wait under
    // way ends at once, without its answer.
    bool abandoned = false;
    // The connect under way waits for the link's answer.
    bool awaitingConnect = false;
    // The connect under way has heard a link closed: a fault after that is
    // its own, one before it belongs to the link a loss let go.
    bool linkClosedHeard = false;
    // Why the library could not connect (a Device::Fault; 0: no fault heard).
    quint32 connectFault = 0;
    // The connecting picture, whose Cancel ends the connect.
    QPointer<StatusDialog> connectingDialog;
    // A progress dialog whose Abort the waits look at.
    QPointer<QProgressDialog> abortDialog;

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
    // expect(), the library call, the wait; once the player is lost (or the
    // wait abandoned) nothing is sent and the answer is Ended.
    int command(std::initializer_list<const char*> replies, const std::function<void()>& call, int timeLimitMs,
                bool showDialog, Failures failures = Failures::Reported);

    // Nothing more goes to the player.
    bool cutOff() const { return loss != Loss::None || abandoned; }
    // Failures are not worth a box: the player was lost (its own box says
    // so) or the connection is being ended on purpose.
    bool quiet() const { return cutOff() || closing; }
    // A box about a failure, unless quiet().
    void failureBox(const QString& text);
    static QString lossText(Loss why);
    // Counts the player silent when it is connected or connecting and the
    // connection is not being ended anyway.
    void markSilent();
    // Ends a connection whose player was lost, once no wait or progress is
    // under way: disconnected(), then playerLost() with why.
    void announceLoss();
    // Forgets what the player held and played.
    void forgetPlayer();
    // forgetPlayer() and not connected any more; false when not connected.
    bool dropConnection();
    // Asks the library to let the link go, without waiting for its answer:
    // live play switched off first, as the player is still there.
    void disconnectLink();
    // The player is lost: the request under way on its link gives up and the
    // link is let go at once, so that the next connect opens a fresh one.
    void abandonLink();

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
