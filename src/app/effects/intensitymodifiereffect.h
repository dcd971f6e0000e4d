/*
 * Declares a modifier whose twelve properties are six pairs of an action and an operand, held in
 * two arrays indexed by Channel. The property setters all pass through setAction() or setValue(),
 * which limit the operand, refresh the preview grey and emit propertiesChanged(). Rendering then
 * reads the arrays in updateValues() and updateRGBValues(), neither of which changes any state.
 */
#pragma once

#include "effects/effect.h"

#include <QList>

// The constant modifier: fixed operations on the hue, saturation and
// brightness of the colour beneath, then on its red, green and blue channels.
// A new one halves the brightness of whatever lies beneath it.
class IntensityModifierEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(int hueAction READ hueAction WRITE setHueAction)
    Q_PROPERTY(float hueValue READ hueValue WRITE setHueValue)
    Q_PROPERTY(int satAction READ satAction WRITE setSatAction)
    Q_PROPERTY(float satValue READ satValue WRITE setSatValue)
    Q_PROPERTY(int vAction READ vAction WRITE setVAction)
    Q_PROPERTY(float vValue READ vValue WRITE setVValue)
    Q_PROPERTY(int redAction READ getRedAction WRITE setRedAction)
    Q_PROPERTY(float redValue READ getRedValue WRITE setRedValue)
    Q_PROPERTY(int greenAction READ getGreenAction WRITE setGreenAction)
    Q_PROPERTY(float greenValue READ getGreenValue WRITE setGreenValue)
    Q_PROPERTY(int blueAction READ getBlueAction WRITE setBlueAction)
    Q_PROPERTY(float blueValue READ getBlueValue WRITE setBlueValue)
public:
    // setAction() passes None and Offset as the ends of the permitted range, so a further action
    // needs the upper end moved as well.
    enum Action { None = 0, Scale = 1, Replace = 2, Offset = 3 };

    IntensityModifierEffect(QObject* parent, IPanAndScale* panAndScale);

    int hueAction() const { return m_action[Hue]; }
    // The unit depends on hueAction: a factor under Scale, degrees under the other actions.
    float hueValue() const { return m_value[Hue]; }
    int satAction() const { return m_action[Sat]; }
    // A factor under Scale, otherwise a fraction of full saturation; brightness works the same
    // way.
    float satValue() const { return m_value[Sat]; }
    int vAction() const { return m_action[Val]; }
    float vValue() const { return m_value[Val]; }
    int getRedAction() const { return m_action[Red]; }
    // A factor under Scale, otherwise 8-bit levels up to 255; green and blue work the same way.
    float getRedValue() const { return m_value[Red]; }
    int getGreenAction() const { return m_action[Green]; }
    float getGreenValue() const { return m_value[Green]; }
    int getBlueAction() const { return m_action[Blue]; }
    float getBlueValue() const { return m_value[Blue]; }

    // Changing an action can also change the stored value, since the old operand is cut to the new
    // action's range: an offset of -90 becomes 0 under Scale.
    void setHueAction(int a) { setAction(Hue, a); }
    void setHueValue(float x) { setValue(Hue, x); }
    void setSatAction(int a) { setAction(Sat, a); }
    void setSatValue(float x) { setValue(Sat, x); }
    void setVAction(int a) { setAction(Val, a); }
    void setVValue(float x) { setValue(Val, x); }
    void setRedAction(int a) { setAction(Red, a); }
    void setRedValue(float x) { setValue(Red, x); }
    void setGreenAction(int a) { setAction(Green, a); }
    void setGreenValue(float x) { setValue(Green, x); }
    void setBlueAction(int a) { setAction(Blue, a); }
    void setBlueValue(float x) { setValue(Blue, x); }

    // The new hue (0..1, -1 for a grey left alone), saturation and brightness.
    QList<float> updateValues(float h, float s, float v) const;
    // The new 8-bit red, green and blue.
    QList<int> updateRGBValues(int r, int g, int b) const;

    // The grey of the timeline body and the map preview.
    float previewGrey() const { return m_previewIsDefault ? 0.5f : m_previewLevel; }

    bool supportsOptimizedRendering() override { return true; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;
    QVariant minValueForProperty(const QString& name) override;
    QVariant maxValueForProperty(const QString& name) override;

protected:
    // The result depends on the colour beneath and the stored settings alone; frame, ordinal and
    // point are ignored.
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;

private:
    // The numbers index the two arrays below and the tables in the source file, so a new channel
    // needs an entry in all of them. ChannelCount has to stay last.
    enum Channel { Hue = 0, Sat, Val, Red, Green, Blue, ChannelCount };

    void setAction(Channel ch, int action);
    void setValue(Channel ch, float x);
    // The operand limited to what the action allows.
    static float clampOperand(Channel ch, int action, float x);
    // Gives -1 for a name that is not an operand, so test the result before using it as an index.
    static int channelOf(const QString& operandName);

    int m_action[ChannelCount] = {None, None, Scale, None, None, None};
    // The 1.0 entries are neutral as factors but not under other actions: 1.0 replaces red with
    // level 1 and saturation with its maximum.
    float m_value[ChannelCount] = {1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f};
    // One level for all channels, kept within 0 to 1 and overwritten by whichever acting channel
    // was set last.
    float m_previewLevel = 0.5f;
    // True while no channel has an action, as worked out by the setters. It starts true despite
    // the initial brightness action, which makes no difference to the grey because the starting
    // level is 0.5 too.
    bool m_previewIsDefault = true;
};
