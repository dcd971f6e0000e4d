#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class Effect;

// The map's one overlay for editing the editable effect's properties: one
// entry per property the effect offers. Entries of the drag kinds change their
// value by the vertical drag distance; on/off entries flip on a click. Every
// gesture is reported as start, changes and stop, so the effect can show the
// values live and record the whole gesture as one undo step.
class EffectPropertyEditWidget : public QWidget
{
    Q_OBJECT
public:
    // One entry. Kind 12 is an on/off entry drawn with iconOn or iconOff;
    // every other kind uses icon.
    struct Property
    {
        QString name; // the Qt property edited
        int kind = 0;
        QString icon;
        QString iconOn;
        QString iconOff;
        QString label; // already translated
        QVariant value;
    };

    explicit EffectPropertyEditWidget(QWidget* parent = nullptr);

    // Binds the widget to an effect: its entries and the handles it asks for.
    void setEffect(Effect& effect);
    QList<Property> properties() const { return m_properties; }
    bool showsRotateHandle() const { return m_rotate; }
    bool showsCenterPointHandle() const { return m_centerPoint; }
    bool showsFocalPointHandle() const { return m_focalPoint; }
    void requestHide();

    // The value an entry of a drag kind takes after a drag of d pixels
    // (upwards positive) from a press at pressValue.
    static QVariant draggedValue(int kind, const QVariant& pressValue, int d);
    int entryAt(const QPoint& pos) const;

signals:
    void startChangingProperty(const QList<QString>& properties);
    void propertyChanged(const QList<QString>& properties, const QList<QVariant>& values);
    void stopChangingProperty(const QList<QString>& properties);
    void gotMouseEnterEvent();
    void hideMe();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    QRect entryRect(int index) const;

    QList<Property> m_properties;
    bool m_rotate = false;
    bool m_centerPoint = false;
    bool m_focalPoint = false;
    int m_dragIndex = -1;
    int m_pressY = 0;
    QVariant m_pressValue;
};
