#pragma once

#include "zqcolorpicker/zqcolorpicker.h"
#include "zqcolorpicker/zqcolorpickerbuttonswidget.h"

#include "zqcolor/zqcolor.h"
#include "zqcommon/apppaths.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

// An RGBW n-channel colour of a mid blue, marked as made from RGB or from xy.
inline ZqColor nChannelColour(ZqColor::NChannelRenderType type)
{
    ZqColor c = ZqColor::fromRgb8(40, 90, 200).convertTo(ZqColor::NChannel, ColorUtils::RGBW,
                                                          ColorUtils::GENERIC_RGBW, 0);
    c.setNChannelRenderType(type);
    return c;
}

// A picker as an editor embeds it, in a plain window that is shown and
// active, optionally with its page buttons above it (not bound). No preset
// colours lie beside the program while it lives.
class PickerWindow
{
public:
    explicit PickerWindow(bool withButtons = false)
    {
        ZqCommonUtils::AppPaths::setApplicationDir(m_bundle.filePath(QStringLiteral("bin")));
        auto* layout = new QVBoxLayout(&window);
        if (withButtons) {
            buttons = new ZqColorPickerLib::ZqColorPickerButtonsWidget(&window);
            layout->addWidget(buttons);
        }
        picker = new ZqColorPickerLib::ZqColorPicker(&window);
        layout->addWidget(picker);
        window.resize(700, 700);
        window.show();
        window.activateWindow();
    }
    ~PickerWindow() { ZqCommonUtils::AppPaths::setApplicationDir(QString()); }

    bool waitUntilActive() { return QTest::qWaitForWindowActive(&window); }

    QWidget window;
    ZqColorPickerLib::ZqColorPicker* picker = nullptr;
    ZqColorPickerLib::ZqColorPickerButtonsWidget* buttons = nullptr;

private:
    QTemporaryDir m_bundle;
};
