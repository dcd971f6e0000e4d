/*
 * Runs one swatch: incoming colours are converted to suit the displayed kind, painted by their
 * screen colour, and mouse and drop events become signals or drags. setColor serves both callers
 * and drops and emits nothing, whereas a reset emits colorChanged. A press records the buttons and
 * position that later moves and the release depend on: a move far enough starts a drag, a release
 * emits selected.
 */
#include "zqcolorpicker/colorviewwidget.h"

#include "zqcolorpicker/colordrag.h"
#include "zqcolorpicker/colorscreenrepresentation.h"
#include "zqcolorpicker/colorthumbnail.h"

#include "zqcolor/zqcolorlibrary.h"
#include "zqcommon/prompts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace ZqColorPickerLib {

const QColor ColorViewWidget::OUTLINE_COLOR = QColor(Qt::darkGray);

ColorViewWidget::ColorViewWidget(QWidget* parent)
    : QWidget(parent)
    , m_transparentBackground(QStringLiteral(":/images/TransparentBackground.png"))
{
    // Member initialisers have already run, so the displayed kind is Rgb here and the swatch
    // starts with the default RGB colour.
    m_color = getResetColor();
    setAcceptDrops(true);
}

ColorViewWidget::~ColorViewWidget() = default;

void ColorViewWidget::setColor(ZqColor color, const QString& uid)
{
    // N-channel colours pass unchanged on any page. A Yxy page takes the closest valid xy colour,
    // and what remains is stored as 16-bit RGB, also on an Hsv page, where getScreenColor makes
    // the HSV form when painting.
    if (color.spec() == m_displayedSpec || color.spec() == ZqColor::NChannel)
        m_color = color;
    else if (m_displayedSpec == ZqColor::Yxy)
        m_color = ColorScreenRepresentation::instance()->getClosestValidxyColor(color);
    else
        m_color = color.toRgb16(true);
    m_uid = ZqColorLibrary::Instance()->containsUid(uid) ? uid : QString();
    update();
}

void ColorViewWidget::setOpacity(int alpha)
{
    m_color.setAlpha8(alpha);
    m_uid = m_color.aName();
    update();
}

void ColorViewWidget::setDisplayedColorSpec(ZqColor::Spec spec)
{
    // The stored colour is not converted: getColor returns it in its old kind until the next
    // setColor or reset, and just the painting adapts.
    m_displayedSpec = spec;
    update();
}

void ColorViewWidget::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

ZqColor ColorViewWidget::getResetColor() const
{
    return m_displayedSpec == ZqColor::Yxy ? ColorScreenRepresentation::getDefaultxySwatchColor()
                                           : ColorScreenRepresentation::getDefaultRGBSwatchColor();
}

void ColorViewWidget::onAddToFavorites()
{
    emit addToFavorites(m_color);
}

void ColorViewWidget::onReset()
{
    m_color = getResetColor();
    m_uid.clear();
    emit colorChanged(m_color, m_uid);
    update();
}

QColor ColorViewWidget::getScreenColor() const
{
    ZqColor shown;
    switch (m_displayedSpec) {
    case ZqColor::Hsv:
        shown = m_color.toHsv16();
        break;
    case ZqColor::Yxy:
        // An n-channel colour goes to the screen conversion as it is on a Yxy page; the other
        // pages convert it first. m_color itself does not change here.
        shown = m_color.spec() == ZqColor::NChannel
            ? m_color
            : m_color.toYxy(ColorUtils::ChannelConfiguration(0), ColorUtils::HuelockProfileID(-1), -1);
        break;
    default:
        shown = m_color.toRgb16(true);
        break;
    }
    return ColorScreenRepresentation::instance()->getScreenRepresentationColor(shown);
}

void ColorViewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Leaves a margin of two pixels on each side. The frame is one pixel smaller because the pen
    // adds one: at width 40 the border runs from column 2 to column 37.
    const QRect area(2, 2, width() - 4, height() - 4);
    const QRect frame = area.adjusted(0, 0, -1, -1);

    painter.setPen(QPen(OUTLINE_COLOR, 1));
    // The tiled image lies under the colour and shows through where the screen colour has alpha.
    painter.setBrush(QBrush(m_transparentBackground));
    painter.drawRect(frame);

    const QColor screen = getScreenColor();
    QColor fill = screen;
    if (!isEnabled())
        fill = QColor::fromHsv(screen.hue(), screen.saturation(), int(screen.value() * 0.4), 255);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(OUTLINE_COLOR, 1));
    painter.setBrush(fill);
    painter.drawRect(frame);
    painter.restore();

    // The triangle follows the page on show and the bars follow the colour's own kind, so one
    // swatch can carry both. The offset of 2 matches the margin. The bars take their shade from
    // the screen colour, not from the dimmed fill.
    if (m_displayedSpec == ZqColor::Yxy)
        ColorThumbnail::drawColorThumbnailWhiteIndicator(painter, m_isMainColor ? 12 : 8, width(), 2);
    if (m_color.spec() == ZqColor::NChannel)
        ColorThumbnail::drawColorThumbnailNChannelIndicator(painter, size(), 3,
                                                            m_isMainColor ? QSize(2, 8) : QSize(1, 5),
                                                            ZqColor(screen));
}

void ColorViewWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (!rect().contains(event->pos()))
        return;
    QMenu menu(this);
    connect(menu.addAction(tr("Add to Project Swatches")), &QAction::triggered, this,
            &ColorViewWidget::onAddToFavorites);
    if (!m_isMainColor)
        connect(menu.addAction(tr("Reset")), &QAction::triggered, this, &ColorViewWidget::onReset);
    Prompts::instance()->execMenu(&menu, event->globalPos());
}

bool ColorViewWidget::fitsDisplayedSpec(const ZqColor& color) const
{
    if (color.spec() == m_displayedSpec)
        return true;
    if (color.spec() != ZqColor::NChannel)
        return false;
    // An n-channel colour fits the page of the kind it is rendered from, so an Hsv page takes
    // none.
    return (m_displayedSpec == ZqColor::Rgb && color.getNChannelRenderType() == ZqColor::FromRgb)
        || (m_displayedSpec == ZqColor::Yxy && color.getNChannelRenderType() == ZqColor::FromXy);
}

void ColorViewWidget::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Qt delivers a drop only after an accepted enter, so this test of the kind also covers
    // dropEvent, which checks just for the presence of a colour.
    if (ColorDrag::mimeDataHasColor(data) && fitsDisplayedSpec(ColorDrag::getColorFromMimeData(data)))
        ColorDrag::acceptColorDrop(event, this);
    else
        event->ignore();
}

void ColorViewWidget::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!ColorDrag::mimeDataHasColor(data)) {
        event->ignore();
        return;
    }
    ColorDrag::acceptColorDrop(event, this);
    setColor(ColorDrag::getColorFromMimeData(data), ColorDrag::getColorUidFromMimeData(data));
    // setColor is silent, so the main swatch announces the drop through selected; a comparison
    // swatch just keeps the colour.
    if (m_isMainColor)
        emit selected();
}

void ColorViewWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressButtons = event->buttons();
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
}

void ColorViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    // During a move button() reports no button, so the held ones have to be read from buttons().
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Sums the horizontal and vertical distances: with a start distance of 10, a move of 6 and 3
    // is still a click, 6 and 4 starts a drag.
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // Asked again at drag time, because the library may have changed since setColor and setOpacity
    // puts a colour text in place of the uid. A known uid goes directly before the colour text,
    // with no separator.
    const bool known = !m_uid.isEmpty() && ZqColorLibrary::Instance()->containsUid(m_uid);
    const QString text = known ? m_uid + m_color.aName() : m_color.aName();
    ColorDrag::startColorDrag(this, text, m_color.spec());
}

void ColorViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // On release, buttons() no longer contains the button let go, so the mask from the press tells
    // whether the left one was down.
    if (m_pressButtons & Qt::LeftButton)
        emit selected();
    m_pressButtons = event->buttons();
}

} // namespace ZqColorPickerLib
