/*
 * Packs colour references into drags and reads them back from drops. An outgoing drag carries the
 * reference as Latin-1 text under the library's own type, with a thumbnail as its picture. The
 * readers try the x-lumaplot3/color type first and the library's type second, and readFormat
 * splits either payload into items. A drop target normally asks acceptDroppedColor, which checks
 * the data, lets the page judge the colour, and then sets the drop action.
 */
#include "zqcolorpicker/colordrag.h"

#include "zqcolorpicker/colorthumbnail.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include "zqcolor/zqcolorlibrary.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace ZqColorPickerLib {

const QString ColorDrag::LUMAPLOT3_COLOR_MIME_TYPE = QStringLiteral("x-lumaplot3/color");

namespace {
// One switch for the whole program. startColorDrag tests it; execDrag does not.
bool m_colorDraggingEnabled = true;

Qt::DropAction defaultExec(QDrag* drag)
{
    return drag->exec(Qt::CopyAction);
}

ColorDrag::ExecHook& execHook()
{
    // Built on first use, so a hook can be set even while other files' static objects are still
    // being initialised.
    static ColorDrag::ExecHook hook = defaultExec;
    return hook;
}

const QPoint kHotSpot(16, 16);
} // namespace

void ColorDrag::setColorDraggingEnabled(bool enabled)
{
    m_colorDraggingEnabled = enabled;
}

bool ColorDrag::colorDraggingEnabled()
{
    return m_colorDraggingEnabled;
}

void ColorDrag::setExecHook(ExecHook hook)
{
    // An empty function restores the normal drag, so the stored hook can be called without a test.
    execHook() = hook ? std::move(hook) : ExecHook(defaultExec);
}

Qt::DropAction ColorDrag::execDrag(QDrag* drag)
{
    return execHook()(drag);
}

void ColorDrag::startColorDrag(QWidget* source, const QString& reference)
{
    // A reference naming a uid is no colour value string; parsing it would only warn.
    const bool namesUid = !ZqColorLibrary::UidAndValueToUid(reference).isEmpty();
    startColorDrag(source, reference, namesUid ? ZqColor::Invalid : ZqColor(reference).spec());
}

void ColorDrag::startColorDrag(QWidget* source, const QString& reference, ZqColor::Spec kind)
{
    if (!m_colorDraggingEnabled || !source)
        return;
    // The drag becomes a child of the source widget and takes ownership of the mime data set
    // below.
    auto* drag = new QDrag(source);
    drag->setHotSpot(kHotSpot);
    const ZqColor colour = ZqColorLibrary::Instance()->get(reference);
    drag->setMimeData(createColorMimeData(reference));
    drag->setPixmap(createColorDragPixmap(colour, kind));
    execHook()(drag);
    // Deletion waits for the event loop, so the drag object still exists while the hook and the
    // rest of this call are running.
    drag->deleteLater();
}

QMimeData* ColorDrag::createColorMimeData(const QString& reference)
{
    auto* mimeData = new QMimeData;
    // Latin-1 matches the decoding in readFormat; characters outside it would not survive the
    // trip.
    mimeData->setData(ZQCOLOR_MIME_TYPE, reference.toLatin1());
    return mimeData;
}

QPixmap ColorDrag::createColorDragPixmap(const ZqColor& colour, ZqColor::Spec kind)
{
    QPixmap pixmap(DRAG_IMAGE_SIZE, DRAG_IMAGE_SIZE);
    // A new pixmap has undefined content, so it is cleared before the thumbnail is drawn.
    pixmap.fill(Qt::transparent);
    drawColorDragOnPixmap(pixmap, ZqColor(ZqColorPickerUtils::getScreenRepresentationColor(colour, kind)));
    return pixmap;
}

void ColorDrag::drawColorDragOnPixmap(QPixmap& pixmap, const ZqColor& colour)
{
    ColorThumbnail::drawColorThumbnailOnPixmap(pixmap, colour, DRAG_IMAGE_SIZE, 0);
}

// Cuts the data at the first NUL byte and splits the rest at commas, keeping empty parts: "a,,b"
// gives three items. Even an empty payload gives one empty item, which is what lets the callers
// below use first() without a test.
QStringList ColorDrag::readFormat(const QMimeData* mimeData, const QString& format)
{
    QByteArray bytes = mimeData->data(format);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromLatin1(bytes).split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

// An "x-lumaplot3/color" item names a library colour only when the library
// knows a name for it that is not the item itself.
ZqColor ColorDrag::colorOfUid(const QString& uid)
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    if (library->getName(uid, ZqColorLibrary::NameOnly) != uid)
        return library->get(uid);
    // The same magenta that getColorFromMimeData returns when there is no data, so a caller cannot
    // tell an unknown uid from missing data or a real magenta.
    return ZqColor(Qt::magenta);
}

bool ColorDrag::acceptDroppedColor(QDropEvent* event, const QWidget* page, bool (*pageTakes)(const ZqColor&))
{
    const QMimeData* mimeData = event->mimeData();
    // The page's test runs only once a colour format is known to be present. Refusing ignores the
    // event, and the return value tells the caller whether to go on and use the colour.
    if (!mimeDataHasColor(mimeData) || !pageTakes(getColorFromMimeData(mimeData))) {
        event->ignore();
        return false;
    }
    acceptColorDrop(event, page);
    return true;
}

void ColorDrag::acceptColorDrop(QDropEvent* event, const QWidget* target)
{
    // A drop back onto the widget it came from counts as a move. A drag from another program has
    // no source widget and keeps its proposed action. acceptProposedAction would overwrite the
    // choice made here, hence the plain accept below.
    event->setDropAction(event->source() == target ? Qt::MoveAction : event->proposedAction());
    event->accept();
}

bool ColorDrag::mimeDataHasColor(const QMimeData* mimeData)
{
    if (!mimeData)
        return false;
    return mimeData->hasFormat(LUMAPLOT3_COLOR_MIME_TYPE) || mimeData->hasFormat(ZQCOLOR_MIME_TYPE)
           || mimeData->hasColor();
}

QString ColorDrag::getColorUidFromMimeData(const QMimeData* mimeData)
{
    if (!mimeData)
        return QString();
    if (mimeData->hasFormat(LUMAPLOT3_COLOR_MIME_TYPE))
        return readFormat(mimeData, LUMAPLOT3_COLOR_MIME_TYPE).first();
    // Items of this type may carry a value along with the uid, so the uid is extracted; items of
    // the type above are returned as they stand.
    if (mimeData->hasFormat(ZQCOLOR_MIME_TYPE))
        return ZqColorLibrary::UidAndValueToUid(readFormat(mimeData, ZQCOLOR_MIME_TYPE).first());
    return QString();
}

ZqColor ColorDrag::getColorFromMimeData(const QMimeData* mimeData)
{
    if (!mimeData)
        return ZqColor(Qt::magenta);
    if (mimeData->hasFormat(LUMAPLOT3_COLOR_MIME_TYPE))
        return colorOfUid(readFormat(mimeData, LUMAPLOT3_COLOR_MIME_TYPE).first());
    if (mimeData->hasFormat(ZQCOLOR_MIME_TYPE))
        return ZqColorLibrary::Instance()->get(readFormat(mimeData, ZQCOLOR_MIME_TYPE).first());
    return ZqColor(Qt::magenta);
}

QList<ZqColor> ColorDrag::getColorListFromMimeData(const QMimeData* mimeData)
{
    QList<ZqColor> colours;
    if (!mimeData)
        return colours;
    if (mimeData->hasFormat(LUMAPLOT3_COLOR_MIME_TYPE)) {
        // Empty items are not skipped for this type, so the list has one colour for each item.
        for (const QString& item : readFormat(mimeData, LUMAPLOT3_COLOR_MIME_TYPE))
            colours.append(colorOfUid(item));
    } else if (mimeData->hasFormat(ZQCOLOR_MIME_TYPE)) {
        ZqColorLibrary* library = ZqColorLibrary::Instance();
        // Empty items are dropped for this type, so "a,,b" yields two colours.
        for (const QString& item : readFormat(mimeData, ZQCOLOR_MIME_TYPE))
            if (!item.isEmpty())
                colours.append(library->get(item));
    }
    return colours;
}

QStringList ColorDrag::getColorUidListFromMimeData(const QMimeData* mimeData)
{
    QStringList uids;
    if (!mimeData)
        return uids;
    // Keeps the same order of preference as the other readers, so uids and colours come from the
    // same payload when both types are present.
    const QString format = mimeData->hasFormat(LUMAPLOT3_COLOR_MIME_TYPE) ? LUMAPLOT3_COLOR_MIME_TYPE
                           : mimeData->hasFormat(ZQCOLOR_MIME_TYPE)       ? ZQCOLOR_MIME_TYPE
                                                                          : QString();
    if (format.isEmpty())
        return uids;
    for (const QString& item : readFormat(mimeData, format))
        if (!item.isEmpty())
            uids.append(ZqColorLibrary::UidAndValueToUid(item));
    return uids;
}

QStringList ColorDrag::getColorNameListFromMimeData(const QMimeData* mimeData)
{
    if (!mimeData || !mimeData->hasFormat(kZQCOLOR_NAME_MIME_TYPE))
        return QStringList();
    // Empty entries stay, so a colour without a name keeps its place in the list. A missing type
    // gives an empty list, while an empty payload gives one empty name.
    return readFormat(mimeData, kZQCOLOR_NAME_MIME_TYPE);
}

QStringList ColorDrag::getVendorIDListFromMimeData(const QMimeData* mimeData)
{
    if (!mimeData || !mimeData->hasFormat(kZQCOLOR_VENDOR_ID_MIME_TYPE))
        return QStringList();
    return readFormat(mimeData, kZQCOLOR_VENDOR_ID_MIME_TYPE);
}

} // namespace ZqColorPickerLib
