#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QWidget>

#include <memory>

class QPainter;
class QStyleOptionViewItem;

// One colour over a transparency pattern, reporting clicks. The users write
// its members directly and call update() while it is shown.
class ColorPatch : public QWidget
{
    Q_OBJECT
public:
    explicit ColorPatch(QWidget* parent = nullptr);
    ~ColorPatch() override;

    QColor color = QColor(Qt::red);
    QColor frameColor = QColor(Qt::gray);
    int frameWidth = 1;
    QImage* transparencyPattern = nullptr;

signals:
    void patchClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<QImage> m_pattern;
};

// One colour cell of an item view or pixmap, drawn as a palette row draws
// its swatches: a dark grey frame around a white backing and the colour.
void cpaint(QPainter& painter, const QStyleOptionViewItem& option, QColor color);
QSize csizeHint();
