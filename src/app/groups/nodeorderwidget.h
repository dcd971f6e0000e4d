#pragma once

#include <QPixmap>
#include <QWidget>

class MyFrame;
class QFrame;
class QGridLayout;

// The small pop-up with which the user picks a group's automatic node order:
// a click in a quarter of the preview starts the order in that corner, a
// further click in the same quarter steps through the six modes.
class NodeOrderWidget : public QWidget
{
    Q_OBJECT
public:
    // 2 x starting quarter + direction.
    typedef int LayoutOrder;

    explicit NodeOrderWidget(QWidget* parent);

    void refreshWidget();
    void restoreState(NodeOrderWidget::LayoutOrder order, bool raster, int mode);
    void showRandom();

    int quarter() const { return m_quarter; }
    int mode() const { return m_mode; }
    bool raster() const { return m_raster; }
    MyFrame* preview() const { return m_framePreview; }

signals:
    void layoutChanged(NodeOrderWidget::LayoutOrder layoutOrder, bool raster, int mode);

public slots:
    void on_framePreview_clicked(QMouseEvent* e);

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void setupUi(QWidget* widget);
    void retranslateUi(QWidget* widget);
    void setPreview(const QPixmap& pixmap);

    QFrame* m_frame = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    MyFrame* m_framePreview = nullptr;
    int m_quarter = 0;
    int m_mode = 0;
    bool m_raster = false;
    QPixmap m_left;
    QPixmap m_right;
    QPixmap m_rasterLeft;
    QPixmap m_rasterRight;
    QPixmap m_rasterLeftNS;
    QPixmap m_rasterRightNS;
    QPixmap m_random;
};
