#pragma once

#include <QApplication>

#include <memory>

namespace ZqCommonUtils {
class DesktopKeepAwake;
}

// The application object. It turns the desktop's file-open requests, and
// the files named on the command line, into projects to open: kept for
// later while the program starts, opened at once after the save question
// once it runs. While it lives, transfers and live play keep the desktop
// awake through its inhibitors.
class ZqApplication : public QApplication
{
    Q_OBJECT
public:
    ZqApplication(int& argc, char** argv);
    ~ZqApplication() override;

    // The same treatment as a file-open request for path.
    void loadFile(const QString& path);
    // The files named on a command line (the program's name first, Qt's own
    // options already taken out), each as a file-open request: how a shell
    // or a file manager hands files over. An argument that starts with "-"
    // is no file, unless it follows "--"; a relative path is taken from the
    // current folder.
    void loadFilesFromArguments(const QStringList& arguments);

protected:
    bool event(QEvent* event) override;

private:
    std::unique_ptr<ZqCommonUtils::DesktopKeepAwake> m_keepAwake;
};
