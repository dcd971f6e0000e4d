#pragma once

#include <QFont>
#include <QString>

// The texts and font the splash screen and the about box share.
namespace ProductIdentity {

// "Version: 2.6.2 20190326-196".
QString versionLine();
// The maker's one-line notice.
QString noticeLine();
QFont font();
// The picture behind both.
inline QString pictureResource() { return QStringLiteral(":/images/splash.png"); }

} // namespace ProductIdentity
