// Rendering the player's show, handing it to the player, and saving shows
// for its memory card.
#include "briselcontroller_p.h"

#include "controllers/playerdisk.h"
#include "controllers/playertables.h"
#include "devicelib/devicelib2.h"
#include "player3/os3savetodiskdialog.h"
#include "shell/widgetutils.h"
#include "usbplayer/briselconfiguration.h"
#include "usbplayer/briselconfigurationmodel.h"

#include <QApplication>
#include <QDebug>
#include <QFile>

using ZqDeviceLib::DeviceLib2;

namespace {
const QString BriselImageFolderName = QStringLiteral("Brisel");
} // namespace

// --- Rendering ---------------------------------------------------------------------------

QIODevice* BriselController::openRenderFile(const QString& path)
{
    return ShowFileRenderer::openFile(*this, path);
}

bool BriselController::showNeedsRendering(Show& show, QIODevice& device) const
{
    return pi->renderer.needsRendering(show, device);
}

bool BriselController::prepareToRenderShow(Show& show, long long, Controller::DeviceInfo& info)
{
    // The port is held by a QPointer and may be gone by now; without it no rendering starts. Its
    // buffer is cleared so that nothing from before gets into the first frame.
    if (!pi->outputPort)
        return false;
    pi->outputPort->clearBuffer();
    return pi->renderer.prepare(show, info.device());
}

bool BriselController::renderShowNewFrameReady(long long, long long lastFrame, Controller::DeviceInfo& info)
{
    // Checked again for each frame, as the port can be destroyed while the rendering runs; false
    // then reports the frame as not written.
    if (!pi->outputPort)
        return false;
    return pi->renderer.writeFrame(info.device(), lastFrame);
}

bool BriselController::finishRenderingShow(long long lastFrame, Controller::DeviceInfo& info, bool canceled)
{
    // Needs no port: the renderer is told the end, and whether it was a cancel, even when the port
    // went away during the rendering.
    return pi->renderer.finish(info.device(), lastFrame, canceled);
}

// --- Download ------------------------------------------------------------------------------

bool BriselController::transferFileToController(Controller::DeviceInfo& info)
{
    // Takes a rendered show or a plain file through the same steps: ask before replacing, write,
    // read the player's file name again, then offer to switch the player to custom shows. The
    // answer is about the copy alone, so a configuration that could not be written still gives
    // true.
    emit busy(true);
    auto done = [this](bool result) {
        emit busy(false);
        return result;
    };
    const QString name = info.name();
    QIODevice& device = info.device();
    if (auto* file = qobject_cast<QFile*>(&device))
        qDebug() << "cached show file: " << file->fileName();

    if (fileExists(name)) {
        const PromptAnswer answer =
            Impl::messageBox(QMessageBox::Question, tr("File exists"),
                             tr("%1 already exists. Do you want to replace it?").arg(name),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // A No, or closing the box, ends here before anything is sent, so the show on the player
        // stays as it was.
        if (answer.button != QMessageBox::Yes)
            return done(false);
        // Lets waiting events run, such as the repaint of what the closed box covered, before the
        // long write begins.
        QCoreApplication::processEvents();
    }

    // The device may stand at its end after rendering or reading; the library has to get the show
    // from its first byte.
    device.reset();
    const int written =
        pi->command({"usb_wrote_file"}, [&] { DeviceLib2::instance()->writeFile(pi->uid, &device, name); }, 0, true);
    if (written != Finished) {
        // The failure was reported once, by the wait (an abort needs no
        // report, a lost player a box of its own); the partial show goes,
        // and the list follows the player, without more boxes. Nothing more
        // goes to a player that is lost.
        pi->removeShow(Impl::Failures::Quiet);
        pi->getCustomShowFileName(Impl::Failures::Quiet);
        return done(false);
    }
    // The player's list is read again after the write, so that it shows the new file and a later
    // fileExists() can find it.
    pi->getCustomShowFileName();

    BriselConfiguration* player = pi->configurationModel->getControllerItem();
    // A player without a known configuration is treated like one set to play something else: the
    // user is asked in both cases.
    if (!player || player->playType() != BriselConfiguration::RenderedShow) {
        if (WidgetUtils::yesNoQuestion(tr("Your controller effect settings are not set to play custom shows\n Would "
                                          "you like the device to play the rendered show once it's copied?"))) {
            // Yes changes the project's own configuration and writes that one to the player, so
            // its other settings go along with the play type. Without a project item the warning
            // below appears as for a failed write.
            BriselConfiguration* project = pi->configurationModel->getItem();
            if (project)
                project->setPlayType(BriselConfiguration::RenderedShow);
            if (!project || !writeConfiguration(project))
                PlayerTables::warning(tr("Config copy Error"), tr("Could not copy configuration"));
        }
    }
    return done(true);
}

// --- Saving to disk ------------------------------------------------------------------------

void BriselController::promptUserForSaveToDiskParams(const QStringList&, QString& folder, bool& writeDmx)
{
    Os3SaveToDiskDialog dialog;
    dialog.exec();
    folder = dialog.outputPath();
    writeDmx = dialog.writeDmxData();
}

QString BriselController::promptUserForWriteToDiskPath() const
{
    return PlayerDisk::chooseImageFolder(BriselImageFolderName);
}

QString BriselController::promptUserForLoadFromDiskPath() const
{
    return WidgetUtils::browseForDirectory(tr("Please choose a source directory"));
}

QStringList BriselController::writeShowsToDisk(const QList<Show*>& shows, const QString& folder, bool& error)
{
    return PlayerDisk::writeShows(*this, shows, folder, error);
}

bool BriselController::writeDiskImage(const QList<Show*>& shows, const QString& folder)
{
    // Starts as false, so that the answer is a failure only if the writer sets it; the list
    // writeShowsToDisk() returns is not needed here.
    bool error = false;
    writeShowsToDisk(shows, folder, error);
    return !error;
}
