#pragma once

#include "zqcolor/zqcolor.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace ZqColorPickerLib {

// One preview swatch of the picker: the main preview or a comparison swatch.
// It holds a colour and the library uid it came from, paints the colour as
// the screen shows it in the kind of the page on show, takes colours dropped
// on it, starts colour drags, and asks the picker to load its colour when
// clicked.
class ColorViewWidget : public QWidget
{
    Q_OBJECT
public:
    static const QColor OUTLINE_COLOR;

    explicit ColorViewWidget(QWidget* parent = nullptr);
    ~ColorViewWidget() override;

    // The colour is kept in the displayed kind (n-channel colours as they
    // are); the uid only when the library knows it.
    void setColor(ZqColor color, const QString& uid);
    ZqColor getColor() const { return m_color; }
    QString uid() const { return m_uid; }
    // The uid becomes the colour's text form: the colour no longer is the
    // library's.
    void setOpacity(int alpha);
    void setDisplayedColorSpec(ZqColor::Spec spec);
    ZqColor::Spec displayedColorSpec() const { return m_displayedSpec; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setIsMainColor(bool isMain) { m_isMainColor = isMain; }
    bool isMainColor() const { return m_isMainColor; }
    ZqColor getResetColor() const;

signals:
    void colorChanged(ZqColor color, QString uid);
    void selected();
    void addToFavorites(ZqColor color);

public slots:
    void onAddToFavorites();
    void onReset();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor getScreenColor() const;
    bool fitsDisplayedSpec(const ZqColor& color) const;

    ZqColor m_color;
    QString m_uid;
    ZqColor::Spec m_displayedSpec = ZqColor::Rgb;
    bool m_selected = false;
    bool m_isMainColor = false;
    QImage m_transparentBackground;
    Qt::MouseButtons m_pressButtons = Qt::NoButton;
    QPoint m_pressPosition;
};

} // namespace ZqColorPickerLib
