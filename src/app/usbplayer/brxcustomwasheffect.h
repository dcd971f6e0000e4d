#pragma once

#include "brxeffect.h"

#include <QColor>
#include <QList>
#include <QVariantList>

// A chase through the colours of a palette. The palette lives in the palette
// library, named by uid, and the effect holds one instance of it. The player
// takes up to six colours as [hue 0..1535, saturation, value 0..255] and
// their count; a read-back writes the colours first and the count last,
// which turns them into the palette.
class BrxCustomWashEffect : public BrxEffect
{
    Q_OBJECT
    Q_PROPERTY(int width READ getWidth WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(QString palette READ getColorListAsString WRITE setColorListAsString NOTIFY colorListChanged)
    Q_PROPERTY(int duration READ getDuration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(bool reverseEffect READ getReverseEffect WRITE setReverseEffect NOTIFY reverseEffectChanged)
    Q_PROPERTY(bool UIfade READ getUIfade WRITE setUIfade NOTIFY fadeChanged)
    Q_PROPERTY(QString direction READ getDirection WRITE setDirection)
    Q_PROPERTY(QVariantList color_1 READ getColor_1 WRITE setColor_1)
    Q_PROPERTY(QVariantList color_2 READ getColor_2 WRITE setColor_2)
    Q_PROPERTY(QVariantList color_3 READ getColor_3 WRITE setColor_3)
    Q_PROPERTY(QVariantList color_4 READ getColor_4 WRITE setColor_4)
    Q_PROPERTY(QVariantList color_5 READ getColor_5 WRITE setColor_5)
    Q_PROPERTY(QVariantList color_6 READ getColor_6 WRITE setColor_6)
    Q_PROPERTY(int color_count READ getNumColors WRITE setNumColors)
    Q_PROPERTY(QString fade READ getFade WRITE setFade)
public:
    static constexpr int MaxColors = 6;

    explicit BrxCustomWashEffect(QObject* parent);
    ~BrxCustomWashEffect() override;

    QStringList uiOnlyProperties() const override;
    QStringList hiddenProperties() const override;

    int getWidth() const { return m_width; }
    QString getColorListAsString();
    // The palette's uid as it stands, not made good when the library lacks it.
    QString paletteUid() const { return m_paletteUid; }
    int getDuration() const { return m_duration; }
    bool getReverseEffect() const { return m_reverse; }
    bool getUIfade() const { return m_fade; }
    QString getDirection() const;
    QString getFade() const;
    int getNumColors() const;
    void setNumColors(int count);

    // Reading the first colour starts a fresh working list.
    QVariantList getColor_1();
    QVariantList getColor_2() const { return getHSVColorAt(1); }
    QVariantList getColor_3() const { return getHSVColorAt(2); }
    QVariantList getColor_4() const { return getHSVColorAt(3); }
    QVariantList getColor_5() const { return getHSVColorAt(4); }
    QVariantList getColor_6() const { return getHSVColorAt(5); }

    // Uses (or makes) the library palette with exactly these colours.
    void setPaletteColors(const QList<QColor>& colors);
    QVariantList getHSVColorAt(int index) const;
    // Into the working list; the palette follows at the next colour count.
    void setHSVColorAt(int index, const QVariantList& hsv);
    QList<QColor> workingColors() const { return m_colors; }

public slots:
    void setDefaultPalette();
    void setWidth(int width);
    void setColorListAsString(const QString& uid);
    void setFade(const QString& fade);
    void setColor_1(const QVariantList& hsv) { setHSVColorAt(0, hsv); }
    void setColor_2(const QVariantList& hsv) { setHSVColorAt(1, hsv); }
    void setColor_3(const QVariantList& hsv) { setHSVColorAt(2, hsv); }
    void setColor_4(const QVariantList& hsv) { setHSVColorAt(3, hsv); }
    void setColor_5(const QVariantList& hsv) { setHSVColorAt(4, hsv); }
    void setColor_6(const QVariantList& hsv) { setHSVColorAt(5, hsv); }
    void setDirection(const QString& direction);
    void setReverseEffect(bool reverse);
    void setDuration(int seconds);
    void setUIfade(bool fade);

signals:
    void widthChanged();
    void colorListChanged();
    void durationChanged(int seconds);
    void reverseEffectChanged();
    void fadeChanged();

private:
    void usePalette(const QString& uid);

    int m_width = 1;
    QString m_paletteUid;
    bool m_fade = false;
    int m_duration = 10;
    bool m_reverse = false;
    QList<QColor> m_colors;
};
