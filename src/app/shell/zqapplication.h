#pragma once

#include <QApplication>

#include <memory>

namespace ZqCommonUtils {
class DesktopKeepAwake;
}

// The application object. It turns the desktop's file-open requests into
// projects to open: kept for later while the program starts, opened at once
// after the save question once it runs. While it lives, transfers and live
// play keep the desktop awake through its inhibitors.
class ZqApplication : public QApplication
{
    Q_OBJECT
public:
    ZqApplication(int& argc, char** argv);
    ~ZqApplication() override;

    // The same treatment as a file-open request for path.
    void loadFile(const QString& path);

protected:
    bool event(QEvent* event) override;

private:
    std::unique_ptr<ZqCommonUtils::DesktopKeepAwake> m_keepAwake;
};
