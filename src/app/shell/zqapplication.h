#pragma once

#include <QApplication>

// The application object. It turns the desktop's file-open requests into
// projects to open: kept for later while the program starts, opened at once
// after the save question once it runs.
class ZqApplication : public QApplication
{
    Q_OBJECT
public:
    ZqApplication(int& argc, char** argv);

    // The same treatment as a file-open request for path.
    void loadFile(const QString& path);

protected:
    bool event(QEvent* event) override;
};
