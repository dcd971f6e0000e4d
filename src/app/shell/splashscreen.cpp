/*
 * Shows the start-up picture with two centred white lines near its bottom edge. The
 * ProductIdentity functions build the texts and the font, and drawContents paints them whenever
 * the splash screen draws its contents.
 */
#include "splashscreen.h"

#include "aboutdialog.h"
#include "productidentity.h"
#include "productinfo.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>

namespace ProductIdentity {

QString versionLine()
{
    return QCoreApplication::translate("SplashScreen", "Version: %1 %2-%3")
        .arg(ProductInfo::version())
        .arg(ProductInfo::buildDate)
        .arg(ProductInfo::buildNumber());
}

QString noticeLine()
{
    return QCoreApplication::translate("SplashScreen", "Copyright %1 2019 Tavrin. All rights reserved.")
        .arg(QChar(169));
}

QFont font()
{
    QFont font(QStringLiteral("Gill Sans"), 12, QFont::Normal, false);
    return font;
}

} // namespace ProductIdentity

SplashScreen::SplashScreen() : QSplashScreen(QPixmap(ProductIdentity::pictureResource()))
{
    // Only makes the contents draw; drawContents never shows messages.
    showMessage(QStringLiteral("none"), Qt::AlignLeft, Qt::black);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
}

void SplashScreen::drawContents(QPainter* painter)
{
    painter->save();
    const int w = width();
    const int h = height();
    painter->setFont(ProductIdentity::font());
    painter->setPen(Qt::white);
    const QFontMetrics metrics(painter->font());
    const int flags = Qt::AlignHCenter | Qt::AlignTop;
    painter->drawText(QRect(0, h - 40, w, metrics.height()), flags, ProductIdentity::noticeLine());
    // Two pixels stay free between the lines: with a height of 300 and a text height of 15, this
    // one covers 243 to 258 and the notice starts at 260.
    painter->drawText(QRect(0, h - 42 - metrics.height(), w, metrics.height()), flags,
                      ProductIdentity::versionLine());
    painter->restore();
}
