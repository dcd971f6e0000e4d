/*
 * Stores the colour references of an action and turns them into the colours of a player record.
 * Settings, references and record colours share one index, the slot. A reference normally goes
 * through the kind's conversion; after markColorsAsRead the colours kept from the record are
 * written instead, until setColorUid drops them. A kind reading a record therefore has to set its
 * references first and mark them afterwards.
 */
#include "colorconfigaction.h"

#include "configactionutils.h"

struct ColorConfigAction::Impl
{
    QList<ColorSetting> settings;
    // As long as settings and in the same order, filled by the constructor with the colours for a
    // new action.
    QStringList uids;
    Conversion conversion = ThroughQColor;
    // The record colours the colours were read from (see markColorsAsRead);
    // empty when they were not read, or were set since.
    QList<engine_hsb> read;
};

ColorConfigAction::ColorConfigAction(QObject* parent, const QList<ColorSetting>& settings, Conversion conversion)
    : AbstractConfigAction(parent),
      m_colors(new Impl)
{
    m_colors->settings = settings;
    m_colors->conversion = conversion;
    for (const ColorSetting& setting : settings)
        m_colors->uids << setting.whenNew;
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
ColorConfigAction::~ColorConfigAction() = default;

QList<ColorConfigAction::ColorSetting> ColorConfigAction::foregroundAndBackground()
{
    return {{QStringLiteral("fgColorUid"), QStringLiteral("#00ff00"), QStringLiteral("#ff0000")},
            {QStringLiteral("bgColorUid"), QStringLiteral("#000000"), QStringLiteral("#00ffff")}};
}

QStringList ColorConfigAction::getAllColors() const
{
    return m_colors->uids;
}

void ColorConfigAction::handle_editWidget_colorChanged(engine_hsb)
{
}

QString ColorConfigAction::colorUid(int slot) const
{
    return m_colors->uids.value(slot);
}

void ColorConfigAction::setColorUid(int slot, const QString& uid)
{
    Q_ASSERT(slot >= 0 && slot < m_colors->uids.size());
    if (slot < 0 || slot >= m_colors->uids.size())
        return;
    m_colors->uids[slot] = uid;
    // Drops the kept colours of every slot, not just this one: after setting slot 1, slot 0 is
    // converted from its reference again too.
    m_colors->read.clear();
    emit colorUidChanged(uid);
}

void ColorConfigAction::saveColors(QDomElement& element) const
{
    for (int i = 0; i < m_colors->settings.size(); ++i)
        element.setAttribute(m_colors->settings.at(i).attribute, m_colors->uids.at(i));
}

void ColorConfigAction::loadColors(const QDomElement& element)
{
    for (int i = 0; i < m_colors->settings.size(); ++i) {
        const ColorSetting& setting = m_colors->settings.at(i);
        // Goes through setColorUid, so loading also ends the as-read state and emits once per
        // slot.
        setColorUid(i, element.attribute(setting.attribute, setting.whenMissing));
    }
}

void ColorConfigAction::fillColors(engine_state& record, quint8 actionCode) const
{
    record.setActionCode(actionCode);
    for (int i = 0; i < m_colors->uids.size(); ++i) {
        const engine_hsb hsb = m_colors->read.isEmpty()
                                   ? ConfigActionUtils::hsbOf(m_colors->uids.at(i), conversion())
                                   : m_colors->read.at(i);
        // Slot 0 is written at Color1Offset, slot 1 HsbSize bytes further on.
        record.setHsb(engine_state::Color1Offset + i * engine_state::HsbSize, hsb);
    }
}

void ColorConfigAction::markColorsAsRead(const engine_state& record)
{
    m_colors->read.clear();
    for (int i = 0; i < m_colors->uids.size(); ++i)
        m_colors->read << record.hsb(engine_state::Color1Offset + i * engine_state::HsbSize);
}

QStringList ColorConfigAction::colorTexts(bool comparison) const
{
    // Colours just read already are the player's own, so their references serve as the comparison
    // text without a conversion.
    if (comparison && !m_colors->read.isEmpty())
        return m_colors->uids;
    QStringList texts;
    for (const QString& uid : m_colors->uids)
        texts << ConfigActionUtils::colorText(uid, comparison, conversion());
    return texts;
}

void ColorConfigAction::copyColorsTo(ColorConfigAction& copy) const
{
    for (int i = 0; i < m_colors->uids.size(); ++i)
        copy.setColorUid(i, m_colors->uids.at(i));
    // Must follow the loop, since each setColorUid call clears the copy's kept colours.
    copy.m_colors->read = m_colors->read;
}

ConfigActionUtils::ColorConversion ColorConfigAction::conversion() const
{
    return m_colors->conversion == ThroughZqColor ? ConfigActionUtils::ColorConversion::ThroughZqColor
                                                  : ConfigActionUtils::ColorConversion::ThroughQColor;
}
