// The light-string controller's rendered show files, show names, and the
// controller image saved to a folder for its memory card.
#include "fenrowcontroller_p.h"

#include "controllermodel.h"
#include "controllerport.h"
#include "playerdisk.h"
#include "powersupply.h"
#include "player3/os3savetodiskdialog.h"
#include "project/uniquenamegenerator.h"
#include "shell/widgetutils.h"
#include "shows/show.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {
const QString ImageFolderName = QStringLiteral("FENROW");
constexpr int ShowNameLimit = 8;
} // namespace

PowerSupplyPort* FenrowController::Impl::projectOutputPort()
{
    // Index 0 is the project's output 1.
    Controller* project = ControllerModel::Instance()->fakeController();
    return project ? project->firstSupplyPort(0) : nullptr;
}

// Characters are stripped before the name is made unique: done the other way round, two names
// differing only in a stripped character could end up the same. The work is done on a copy because
// the stripping changes its argument in place.
void FenrowController::getValidShowName(const QString& name, const QList<QString>& existing, QString& result) const
{
    QString copy = name;
    stripInvalidShowNameCharacters(copy);
    result = UniqueNameGenerator::Instance()->getName(copy, existing, ShowNameLimit);
}

// --- Rendering -------------------------------------------------------------

QIODevice* FenrowController::openRenderFile(const QString& path)
{
    return ShowFileRenderer::openFile(*this, path);
}

bool FenrowController::showNeedsRendering(Show& show, QIODevice& device) const
{
    return d->renderer.needsRendering(show, device);
}

// First step of a rendering, followed by renderShowNewFrameReady for the frames and
// finishRenderingShow at the end. supplyPort is a QPointer, which turns null when the port is
// destroyed, so it is checked here and again at each frame.
bool FenrowController::prepareToRenderShow(Show& show, long long, Controller::DeviceInfo& info)
{
    if (!d->supplyPort)
        return false;
    // The port's buffer is cleared before the renderer is prepared, so that contents from earlier
    // use do not run into this show.
    d->supplyPort->clearBuffer();
    return d->renderer.prepare(show, info.device());
}

bool FenrowController::renderShowNewFrameReady(long long, long long lastFrame, Controller::DeviceInfo& info)
{
    if (!d->supplyPort) {
        // The port can disappear between frames. The renderer is ended before the failure is
        // returned, so that it is not left in the middle of a show.
        d->renderer.end();
        return false;
    }
    return d->renderer.writeFrame(info.device(), lastFrame);
}

bool FenrowController::finishRenderingShow(long long lastFrame, Controller::DeviceInfo& info, bool canceled)
{
    return d->renderer.finish(info.device(), lastFrame, canceled);
}

bool FenrowController::rendering() const
{
    return d->renderer.rendering();
}

// --- Save to disk ----------------------------------------------------------

void FenrowController::promptUserForSaveToDiskParams(const QStringList&, QString& folder, bool& writeDmx)
{
    Os3SaveToDiskDialog dialog(QApplication::activeWindow());
    dialog.exec();
    folder = dialog.outputPath();
    writeDmx = dialog.writeDmxData();
}

QString FenrowController::promptUserForWriteToDiskPath() const
{
    return PlayerDisk::chooseImageFolder(ImageFolderName);
}

QString FenrowController::promptUserForLoadFromDiskPath() const
{
    return WidgetUtils::browseForDirectory(tr("Please choose a source directory"));
}

QStringList FenrowController::writeShowsToDisk(const QList<Show*>& shows, const QString& folder, bool& canceled)
{
    return PlayerDisk::writeShows(*this, shows, folder, canceled);
}

// Writes the show files first and the trigger table last. A cancel during the shows returns false
// before the trigger file is touched; otherwise the result is that of the trigger export.
bool FenrowController::writeDiskImage(const QList<Show*>& shows, const QString& folder)
{
    bool canceled = false;
    writeShowsToDisk(shows, folder, canceled);
    if (canceled)
        return false;
    return exportTriggerFile(folder);
}
