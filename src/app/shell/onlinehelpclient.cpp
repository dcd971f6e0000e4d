/*
 * Finds the help documents under the resources folder and hands them to the desktop to open. The
 * three show methods differ in the file they name and share openDocument(), which reports failures
 * in a message box.
 */
#include "onlinehelpclient.h"

#include "widgetutils.h"

#include "zqcommon/apppaths.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

struct OnlineHelpClient::Impl
{
    QString helpPath() const { return ZqCommonUtils::AppPaths::resourcesDir(); }
};

OnlineHelpClient* OnlineHelpClient::Instance()
{
    // Made at the first call and never deleted, so the pointer stays good until the process ends.
    static OnlineHelpClient* instance = new OnlineHelpClient;
    return instance;
}

OnlineHelpClient::OnlineHelpClient() : d(std::make_unique<Impl>()) {}

OnlineHelpClient::~OnlineHelpClient() = default;

QString OnlineHelpClient::helpPath() const
{
    return d->helpPath();
}

void OnlineHelpClient::showHelp()
{
    openDocument(QStringLiteral("/help/Lumaplot 3 User Guide.pdf"));
}

void OnlineHelpClient::showKeyboardShortcuts()
{
    openDocument(QStringLiteral("/help/Lumaplot 3 Keyboard Shortcuts.pdf"));
}

void OnlineHelpClient::showTutorial()
{
    openDocument(QStringLiteral("/help/Lumaplot 3 Tutorial.pdf"));
}

void OnlineHelpClient::openDocument(const QString& relativePath)
{
    // The relative path brings its own leading slash, so the two parts are simply joined.
    const QString path = d->helpPath() + relativePath;
    const QString text = tr("file://") + path;
    // The file is checked first: some desktops report success for a file
    // that is not there and then show nothing. Titled with the program's
    // name, as every other error box.
    if (!QFileInfo(path).isFile()) {
        WidgetUtils::errorMsg(tr("Failed to find help file at %1").arg(text));
        return;
    }
    // Tolerant parsing accepts the spaces in the file names and encodes them.
    if (!QDesktopServices::openUrl(QUrl(text, QUrl::TolerantMode)))
        WidgetUtils::errorMsg(tr("No program on this computer could open the help file %1.\n\n"
                                 "Install a PDF viewer, or open the file with one.")
                                  .arg(QDir::toNativeSeparators(path)));
}
