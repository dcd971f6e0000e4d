#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

class Effect;

// The map's one overlay for editing the properties of the effect being
// edited: a ring of icons around the effect's hotspot. Dragging an icon up or
// down steps its value, clicking an on/off icon flips it; the centre drags
// the effect's centre (and focal) point and the zone around it turns the
// effect. The overlay changes nothing itself: every gesture is reported as
// start, changes and stop, so the effect can show the values live and record
// the whole gesture as one undo step.
class EffectPropertyEditWidget : public QWidget
{
    Q_OBJECT
public:
    // One icon of the ring. Kind 12 is an on/off entry drawn with iconOn
    // while its value is true and iconOff while false; every other kind uses
    // icon. Kinds 2 to 11 change their value by dragging (draggedValue).
    struct Property
    {
        QString name; // the Qt property edited
        int kind = 0;
        QString icon;
        QString iconOn;
        QString iconOff;
        QString label; // already translated; the icon's tool tip
        QVariant value;
    };

    explicit EffectPropertyEditWidget(QWidget* parent = nullptr);
    ~EffectPropertyEditWidget() override;

    // Takes the effect's icons (fresh copies), lays them out and stores which
    // hotspots it uses.
    void setEffect(Effect& effect);
    Effect* effect() const;
    QList<Property> properties() const;
    bool showsRotateHandle() const;
    bool showsCenterPointHandle() const;
    bool showsFocalPointHandle() const;
    // Ends a drag in progress as a release would, then asks the effect to
    // hide the overlay (hideMe).
    void requestHide();
    // Lets go of the effect (it is being destroyed, or its project closes):
    // drops a gesture in progress without reporting it, stops talking to the
    // effect and hides. A press afterwards goes on to the map.
    void releaseEffect();
    QSize sizeHint() const override;

    // The value an entry of a drag kind takes after a drag of d pixels
    // (upwards positive) from a press at pressValue. Kinds 3 and 4 give an
    // int, the other drag kinds a double; any other kind keeps pressValue.
    static QVariant draggedValue(int kind, const QVariant& pressValue, int d);
    // The square icon i is drawn in; its hit area is the same square unrounded.
    QRect iconRect(int index) const;
    // The icon at the point, -1 for none.
    int overProperty(const QPoint& point) const;
    // The icon rendered at that size, cached for the overlay's life.
    QPixmap iconPixmap(const QString& path, int size) const;

signals:
    void startChangingProperty(const QList<QString>& properties);
    void propertyChanged(const QList<QString>& properties, const QList<QVariant>& values);
    void stopChangingProperty(const QList<QString>& properties);
    void gotMouseEnterEvent();
    void hideMe();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
