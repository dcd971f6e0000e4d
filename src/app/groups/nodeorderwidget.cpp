/*
 * Builds a small fixed-size preview and turns clicks on it into a layout order. A click sets the
 * quarter or steps the mode; refreshWidget then picks and rotates the matching picture, works out
 * the raster flag and the order, and emits layoutChanged. restoreState takes the same route from
 * stored values, so it emits the signal too. showRandom swaps the picture and shows the widget,
 * leaving quarter and mode as they were.
 */
#include "nodeorderwidget.h"

#include "groupresources.h"
#include "myframe.h"
#include "project/svgloader.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTransform>

NodeOrderWidget::NodeOrderWidget(QWidget* parent) : QWidget(parent)
{
    initGroupResources();
    setupUi(this);
}

void NodeOrderWidget::setupUi(QWidget* widget)
{
    widget->setObjectName(QStringLiteral("nodeOrderWidget"));
    widget->setAutoFillBackground(true);
    m_frame = new QFrame(widget);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setGeometry(0, 0, 50, 50);
    m_frame->setFrameShape(QFrame::Box);
    m_frame->setFrameShadow(QFrame::Plain);
    m_frame->setLineWidth(0);
    m_gridLayout = new QGridLayout(m_frame);
    m_gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_gridLayout->setSpacing(0);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_framePreview = new MyFrame(m_frame);
    m_framePreview->setObjectName(QStringLiteral("framePreview"));
    m_framePreview->setAutoFillBackground(true);
    m_framePreview->setBackgroundRole(QPalette::Window);
    QPalette palette = m_framePreview->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(g, widget->backgroundRole(), QBrush(Qt::white));
    m_framePreview->setPalette(palette);
    m_framePreview->setFrameShape(QFrame::Box);
    m_framePreview->setFrameShadow(QFrame::Plain);
    m_gridLayout->addWidget(m_framePreview, 0, 0);
    QSize size = widget->minimumSizeHint().expandedTo(QSize(50, 50));
    widget->setFixedSize(size);
    retranslateUi(widget);

    m_left = SvgLoader::pixmap(QStringLiteral(":/stringLayout/left.svg"), 51);
    m_right = SvgLoader::pixmap(QStringLiteral(":/stringLayout/right.svg"), 51);
    m_rasterLeft = SvgLoader::pixmap(QStringLiteral(":/stringLayout/rasterLeft.svg"), 51);
    m_rasterRight = SvgLoader::pixmap(QStringLiteral(":/stringLayout/rasterRight.svg"), 51);
    m_rasterLeftNS = SvgLoader::pixmap(QStringLiteral(":/stringLayout/rasterLeftNS.svg"), 51);
    m_rasterRightNS = SvgLoader::pixmap(QStringLiteral(":/stringLayout/rasterRightNS.svg"), 51);
    m_random = SvgLoader::pixmap(QStringLiteral(":/stringLayout/random.svg"), 51);

    connect(m_framePreview, &MyFrame::clicked, this, &NodeOrderWidget::on_framePreview_clicked);
    widget->setMouseTracking(true);
    // This emits layoutChanged during construction, before anyone outside can have connected to
    // it.
    refreshWidget();
}

void NodeOrderWidget::retranslateUi(QWidget* widget)
{
    widget->setWindowTitle(QCoreApplication::translate("nodeOrderWidget", "Node Order"));
}

void NodeOrderWidget::setPreview(const QPixmap& pixmap)
{
    QPalette palette;
    // The picture is a background brush, set for all three colour groups so that it stays the same
    // when the window is inactive or disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(g, m_framePreview->backgroundRole(), QBrush(pixmap));
    m_framePreview->setPalette(palette);
}

void NodeOrderWidget::refreshWidget()
{
    QTransform m;
    m.rotate(m_quarter * 90);
    // m_mode is not wrapped when it is stepped, hence the remainder: 7 acts as 1. Since 6 is even,
    // the low bit gives the same direction before and after wrapping.
    m_raster = m_mode % 6 > 1;
    const bool odd = m_mode & 1;
    QPixmap picture;
    QTransform transform = m;
    switch (m_mode % 6) {
    case 0:
    case 1: picture = odd ? m_left : m_right; break;
    case 2:
    case 3: picture = odd ? m_rasterLeft : m_rasterRight; break;
    default: {
        picture = odd ? m_rasterRightNS : m_rasterLeftNS;
        const QTransform flip(1, 0, 0, -1, 0, 0);
        // Turning alone serves quarters 0 and 2. Quarter 3 turns 270 - 270 = 0 degrees and then
        // flips top to bottom; quarter 1 turns 90 + 90 = 180 degrees and then flips, which amounts
        // to a left-right mirror.
        if (m_quarter == 3) {
            QTransform m2 = m;
            m2.rotate(-270);
            transform = m2 * flip;
        } else if (m_quarter == 1) {
            QTransform m2 = m;
            m2.rotate(90);
            transform = m2 * flip;
        }
        break;
    }
    }
    setPreview(picture.transformed(transform, Qt::FastTransformation));
    // Quarter 2 with mode 3 gives 2 * 2 + 1 = 5.
    const LayoutOrder order = (m_quarter >= 0 && m_quarter <= 3) ? 2 * m_quarter + (m_mode & 1) : 1;
    emit layoutChanged(order, m_raster, m_mode % 6);
}

void NodeOrderWidget::restoreState(NodeOrderWidget::LayoutOrder order, bool raster, int mode)
{
    m_mode = mode;
    m_raster = raster;
    // Order 5 gives quarter 2. An order outside 0 to 7 keeps the current quarter. The direction is
    // taken from the mode, not from the order's low bit.
    if (order >= 0 && order <= 7)
        m_quarter = order / 2;
    refreshWidget();
}

void NodeOrderWidget::showRandom()
{
    setPreview(m_random);
    setVisible(true);
}

void NodeOrderWidget::on_framePreview_clicked(QMouseEvent* e)
{
    const QPointF p = e->position();
    const int hw = width() / 2;
    const int hh = height() / 2;
    // The tests below are strict, so a click exactly on a middle line matches none of them and
    // counts as quarter 0.
    int quarter = 0;
    if (p.x() < hw && p.y() < hh)
        quarter = 0;
    else if (p.x() > hw && p.y() < hh)
        quarter = 1;
    else if (p.x() > hw && p.y() > hh)
        quarter = 2;
    else if (p.x() < hw && p.y() > hh)
        quarter = 3;
    // Moving to another quarter keeps the mode.
    if (quarter == m_quarter)
        ++m_mode;
    m_quarter = quarter;
    refreshWidget();
}

void NodeOrderWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (!QRectF(0, 0, width(), height()).contains(e->position()))
        close();
}

void NodeOrderWidget::keyPressEvent(QKeyEvent* e)
{
    e->ignore();
}

// Only connections from this widget's own signals are cut. The preview's click connection has the
// preview as sender, so it survives for the next showing.
void NodeOrderWidget::closeEvent(QCloseEvent* e)
{
    // The group connects again each time it shows the chooser.
    disconnect(this, nullptr, nullptr, nullptr);
    QWidget::closeEvent(e);
}
