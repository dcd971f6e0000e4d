#pragma once

#include "effects/colorlisteffect.h"
#include "effects/modifierutils.h"

#include <QString>

// The frame a pattern effect freezes at while its "Static" switch is on. The
// first frame evaluated after the switch goes on is kept, as its offset from
// the effect's start and within the effect, unless a frame is already kept
// (one typed in, read from a file, or taken before); evaluating a frame with
// the switch off lets the kept frame go, so the next switch-on freezes
// whatever is shown at that moment.
class StaticFrameCapture
{
public:
    // A new effect either starts with frame 0 kept or with none taken yet.
    explicit StaticFrameCapture(bool frameTaken) : m_frameTaken(frameTaken) {}

    bool isOn() const { return m_on; }
    void setOn(bool on) { m_on = on; }
    qint64 frame() const { return m_frame; }
    bool frameTaken() const { return m_frameTaken; }

    // Keeps the offset, limited to 0 .. duration - 1 and cut to a whole
    // frame, as the frame taken.
    void setFrame(double offset, qint64 duration);

    // The capture step for an offset from the effect's start: true when it
    // took a frame just now.
    bool update(double offset, qint64 duration);

    // Runs the capture step for a frame of the effect, reports a frame taken
    // as a property change of the effect, and gives the frame whose progress
    // is shown: the kept one while static, else the frame itself.
    qint64 progressFrame(Effect& effect, qint64 frame);

    // What the two stored values look like in the property table and on the
    // map's edit widget, shared by the effects that freeze this way.
    static bool isOwnProperty(const QString& name);
    // In the effect's own translation context; a null string for other names.
    static QString displayName(const Effect& effect, const QString& name);
    static Effect::EditWidgetFactoryEnum editor(const QString& name);
    // The on/off entry of "staticEffect".
    static EffectPropertyEditWidget::Property toggleEntry(const Effect& effect, bool on);

    // The property-table answers of a palette effect that freezes this way:
    // the two values above, then the rows of its own table, then the
    // palette effect's answers (tool tips: the framework's).
    template <int N>
    static QString displayName(ColorListEffect& effect, const ModifierUtils::PropertyText (&table)[N],
                               const QString& name)
    {
        if (isOwnProperty(name))
            return displayName(effect, name);
        if (const ModifierUtils::PropertyText* row = ModifierUtils::find(table, name))
            return ModifierUtils::translated(*effect.metaObject(), row->label);
        return effect.ColorListEffect::displayNameForProperty(name);
    }
    template <int N>
    static QString toolTip(Effect& effect, const ModifierUtils::PropertyText (&table)[N], const QString& name)
    {
        const ModifierUtils::PropertyText* row = ModifierUtils::find(table, name);
        return row ? ModifierUtils::translated(*effect.metaObject(), row->toolTip)
                   : effect.Effect::toolTipForProperty(name);
    }
    template <int N>
    static Effect::EditWidgetFactoryEnum editor(ColorListEffect& effect, const ModifierUtils::PropertyText (&table)[N],
                                                const QString& name)
    {
        if (isOwnProperty(name))
            return editor(name);
        if (const ModifierUtils::PropertyText* row = ModifierUtils::find(table, name))
            return row->editor;
        return effect.ColorListEffect::widgetFactoryForProperty(name);
    }

private:
    bool m_on = false;
    bool m_frameTaken;
    qint64 m_frame = 0;
};
