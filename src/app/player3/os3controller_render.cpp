// Rendered show files for the player, and shows saved to a folder for its
// memory card.
#include "os3controller_p.h"

#include "controllers/playerdisk.h"
#include "player3/os3savetodiskdialog.h"
#include "shell/widgetutils.h"

namespace {
const QString Os3ImageFolderName = QStringLiteral("OSTREL3");
} // namespace

// --- Rendering -------------------------------------------------------------

QIODevice* Os3Controller::openRenderFile(const QString& path)
{
    return ShowFileRenderer::openFile(*this, path);
}

bool Os3Controller::showNeedsRendering(Show& show, QIODevice& device) const
{
    return d->renderer.needsRendering(show, device);
}

bool Os3Controller::prepareToRenderShow(Show& show, long long, Controller::DeviceInfo& info)
{
    // The player's own outputs start the rendering dark.
    if (!d->livePort1 || !d->livePort2)
        return false;
    // Both ports are tested before the first clear, so a refusal leaves neither buffer half
    // prepared. The clearing must come ahead of prepare(), which starts the work on the show.
    d->livePort1->clearBuffer();
    d->livePort2->clearBuffer();
    return d->renderer.prepare(show, info.device());
}

// The first argument is ignored here, and only the last frame number goes on to the renderer
// together with the output device.
bool Os3Controller::renderShowNewFrameReady(long long, long long lastFrame, Controller::DeviceInfo& info)
{
    return d->renderer.writeFrame(info.device(), lastFrame);
}

bool Os3Controller::finishRenderingShow(long long lastFrame, Controller::DeviceInfo& info, bool canceled)
{
    return d->renderer.finish(info.device(), lastFrame, canceled);
}

bool Os3Controller::rendering() const
{
    return d->renderer.rendering();
}

// --- Save to disk ----------------------------------------------------------

void Os3Controller::promptUserForSaveToDiskParams(const QStringList&, QString& folder, bool& writeDmx)
{
    Os3SaveToDiskDialog dialog;
    dialog.exec();
    // Both results are read after exec() has returned, while the dialog still lives on this stack
    // frame.
    folder = dialog.outputPath();
    writeDmx = dialog.writeDmxData();
}

QString Os3Controller::promptUserForWriteToDiskPath() const
{
    return PlayerDisk::chooseImageFolder(Os3ImageFolderName);
}

QString Os3Controller::promptUserForLoadFromDiskPath() const
{
    return WidgetUtils::browseForDirectory(tr("Please choose a source directory"));
}

QStringList Os3Controller::writeShowsToDisk(const QList<Show*>& shows, const QString& folder, bool& error)
{
    return PlayerDisk::writeShows(*this, shows, folder, error);
}

bool Os3Controller::writeDiskImage(const QList<Show*>& shows, const QString& folder)
{
    // writeShows reports trouble through this reference. The list it returns is dropped, so the
    // flag alone decides whether the tables are written too. With an error set, neither table file
    // is touched.
    bool error = false;
    writeShowsToDisk(shows, folder, error);
    if (error)
        return false;
    // Each export reports its own failure; the card keeps the shows written.
    exportTriggerFile(folder);
    exportAlarmFile(folder);
    return true;
}

bool Os3Controller::loadImage(const QString& folder)
{
    // Both imports run before their results are joined. Written as one && expression, a failed
    // trigger import would skip the alarms. As it stands the alarms can still load while the
    // method returns false.
    const bool triggers = importTriggerFile(folder);
    const bool alarms = importAlarmFile(folder);
    return triggers && alarms;
}
