#pragma once

#include "zqcolor/colorutils.h"

#include <QComboBox>
#include <QList>
#include <QTimer>

namespace ZqColorPickerLib {

// A combo box of fixture colour profiles, listed by display name in name
// order, each item carrying its profile id. The n-channel page uses it as its
// target fixture chooser; the property table creates it in popup mode as an
// item editor, which opens its list by itself and closes once the choice changes.
class ProfileSelector : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(int profile READ currentProfileInt WRITE setProfileInt USER true)

public:
    // An empty id list offers every profile but the single-channel one.
    explicit ProfileSelector(QWidget* parent = nullptr,
                             QList<ColorUtils::HuelockProfileID> ids = QList<ColorUtils::HuelockProfileID>(),
                             bool popupMode = false);

    void setupProfiles(const QList<ColorUtils::HuelockProfileID>& ids);

    // Makes current the item of exactly this id; an id without an item changes
    // nothing. Neither reports a selection.
    void setProfile(ColorUtils::HuelockProfileID id);
    void setProfileInt(int id);

    // 0 when the box is empty.
    ColorUtils::HuelockProfileID currentProfile() const;
    int currentProfileInt() const;

    bool isPopupMode() const { return m_popupMode; }

    // Opens the list after the box is shown, in popup mode.
    static constexpr int POPUP_DELAY_MS = 100;

signals:
    // Every activation by the user, also of the item that was already current.
    void selectedProfile(ColorUtils::HuelockProfileID profile);

public slots:
    void handleIndexChanged(int index);
    void handleTimeout();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTimer m_timer;
    bool m_popupMode;
};

} // namespace ZqColorPickerLib
