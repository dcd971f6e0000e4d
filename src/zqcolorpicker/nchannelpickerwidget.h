#pragma once

#include "zqcolor/colorutils.h"
#include "zqcolor/zqcolor.h"

#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>

class Ui_NChannelPickerWidget;

namespace ZqColorPickerLib {

// "Advanced Channel Control": the user picks a target fixture colour profile,
// says whether it runs with Huelock, and sets the DMX level of each of its LED
// channels. A colour from the other pages is shown as the levels that fixture
// would receive; every slider move becomes an n-channel colour of the chosen
// profile. The picker holds one under its RGB page and one under its white
// page; the displayed kind (Rgb or Yxy) decides the render type of the colours
// made here and which dragged colours are taken.
class NChannelPickerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NChannelPickerWidget(QWidget* parent = nullptr);
    ~NChannelPickerWidget() override;

    // Silent apart from what the Huelock box's own handler reports when the
    // box changes. isNChannel: the colour is an n-channel colour to show as it
    // is; otherwise it is converted to the page's profile. The uid is not used.
    void setColor(const ZqColor& color, const QString& uid, bool isNChannel);

    void setHuelockProfile(const ZqColor& color);
    void setupSliders(const ZqColor& color);
    void setSliderNames(const ZqColor& color);
    void setSlidersToColor(const ZqColor& color);
    // The colour's 8-bit channel levels, without the alpha.
    QVector<int> getDmxFromColor(const ZqColor& color) const;
    // Makes the page colour the given colour as levels of the profile and configuration.
    void updateColor(const ZqColor& color, ColorUtils::ChannelConfiguration configuration,
                     ColorUtils::HuelockProfileID profile, bool huelock);
    ZqColor getColorFromDmx(const QVector<int>& levels) const;
    ZqColor getColorFromNChannel(const QVector<double>& values, ColorUtils::ChannelConfiguration configuration,
                                 ColorUtils::HuelockProfileID profile) const;

    void setDisplayedColorSpec(ZqColor::Spec spec);
    ZqColor::Spec displayedColorSpec() const { return m_displayedSpec; }
    // ZqColor::FromRgb under the RGB page, ZqColor::FromXy otherwise.
    int getRenderType() const;

    // A matched 16-bit level as the 8-bit level a slider shows.
    static int level8FromLevel16(unsigned short level);

    // Profiles whose fixtures never run with Huelock: the box is off and disabled for them.
    static bool huelockAllowed(ColorUtils::HuelockProfileID profile);

signals:
    // The page colour after a change; the uid is empty except after a drop.
    void colorChanged(const ZqColor& color, const QString& uid);

public slots:
    void onHuelockProfileChanged(ColorUtils::HuelockProfileID profile);
    void onHuelockCheckBoxStateChanged(int state);
    void onDmxChanged(const QVector<int>& levels);
    void onInfoButton();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsColor(const ZqColor& color) const;
    void applyHuelockRule(ColorUtils::HuelockProfileID profile);
    void setupTabOrder();
    void emitColorChanged();

    std::unique_ptr<Ui_NChannelPickerWidget> ui;
    ZqColor::Spec m_displayedSpec = ZqColor::Rgb;
    ZqColor m_color;
};

} // namespace ZqColorPickerLib
