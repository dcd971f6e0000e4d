#pragma once

#include <QSplashScreen>

// The picture shown while the program starts, with the version line and the
// maker's notice drawn near its bottom edge.
class SplashScreen : public QSplashScreen
{
public:
    SplashScreen();

protected:
    // Draws the two lines in place of the splash screen's messages.
    void drawContents(QPainter* painter) override;
};
