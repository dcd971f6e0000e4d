#include "zqcolorpicker/profileselector.h"

#include <QHash>
#include <QIcon>
#include <QSet>

#include <algorithm>

namespace ZqColorPickerLib {

ProfileSelector::ProfileSelector(QWidget* parent, QList<ColorUtils::HuelockProfileID> ids, bool popupMode)
    : QComboBox(parent)
    , m_popupMode(popupMode)
{
    if (ids.isEmpty())
        ids = ColorUtils::huelockProfileIDList(false);
    setupProfiles(ids);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &ProfileSelector::handleIndexChanged);
    if (m_popupMode) {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &ProfileSelector::handleTimeout);
        // As an item editor the box is done as soon as the choice changes.
        connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QWidget::close);
    }
}

void ProfileSelector::setupProfiles(const QList<ColorUtils::HuelockProfileID>& ids)
{
    clear();
    // Ids without a profile of their own share the name of profile 0; the first
    // id met keeps a name.
    QHash<QString, ColorUtils::HuelockProfileID> idOfName;
    QStringList names;
    for (ColorUtils::HuelockProfileID id : ids) {
        const QString name = ColorUtils::huelockProfileIDName(id);
        if (idOfName.contains(name))
            continue;
        idOfName.insert(name, id);
        names.append(name);
    }
    // Plain code-unit order, as QString's less-than gives it.
    std::sort(names.begin(), names.end());
    for (const QString& name : std::as_const(names))
        addItem(QIcon(), name, int(idOfName.value(name)));
}

void ProfileSelector::setProfile(ColorUtils::HuelockProfileID id)
{
    setProfileInt(int(id));
}

void ProfileSelector::setProfileInt(int id)
{
    const int index = findData(id, Qt::UserRole, Qt::MatchExactly);
    if (index >= 0)
        setCurrentIndex(index);
}

ColorUtils::HuelockProfileID ProfileSelector::currentProfile() const
{
    return ColorUtils::HuelockProfileID(currentProfileInt());
}

int ProfileSelector::currentProfileInt() const
{
    return currentData(Qt::UserRole).toInt();
}

void ProfileSelector::handleIndexChanged(int)
{
    emit selectedProfile(currentProfile());
}

void ProfileSelector::handleTimeout()
{
    showPopup();
}

void ProfileSelector::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    if (m_popupMode)
        m_timer.start(POPUP_DELAY_MS);
}

} // namespace ZqColorPickerLib
