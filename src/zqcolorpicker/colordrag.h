#pragma once

#include "zqcolor/zqcolor.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class QDrag;
class QDropEvent;
class QMimeData;
class QWidget;

namespace ZqColorPickerLib {

// Colour drag and drop between the picker's swatches and pages, the colour
// library tree and the palette editor. Every format is 8-bit text, items
// joined by "," and never quoted:
//   "data/x-zqcolor"           colour references (uid, uid and value, or value string)
//   "data/x-zqcolor-name"      their display names, in the same order
//   "data/x-zqcolor-vendorid"  their vendor colour ids, in the same order
//   "x-lumaplot3/color"        colour uids; read before "data/x-zqcolor" when both come
// Qt's own colour data is accepted as a colour drag, but nothing reads it.
// Drops are outside input: every decoder takes whatever bytes arrive.
class ColorDrag
{
public:
    static const QString LUMAPLOT3_COLOR_MIME_TYPE;

    static void setColorDraggingEnabled(bool enabled);
    static bool colorDraggingEnabled();

    // The drag image shows the colour as the kind of the reference parsed as a
    // colour value string (a uid gives a plain conversion).
    static void startColorDrag(QWidget* source, const QString& reference);
    static void startColorDrag(QWidget* source, const QString& reference, ZqColor::Spec kind);

    // Only the reference, as 8-bit text in "data/x-zqcolor".
    static QMimeData* createColorMimeData(const QString& reference);
    // 22 x 22: a dark grey border around the screen colour of the colour as that kind.
    static QPixmap createColorDragPixmap(const ZqColor& colour, ZqColor::Spec kind);
    static void drawColorDragOnPixmap(QPixmap& pixmap, const ZqColor& colour);

    // Runs a started drag (by default QDrag::exec with the copy action);
    // tests put a hook of their own here. An empty hook restores the default.
    using ExecHook = std::function<Qt::DropAction(QDrag*)>;
    static void setExecHook(ExecHook hook);
    // Runs a drag built elsewhere (the library tree's) through the same hook.
    static Qt::DropAction execDrag(QDrag* drag);

    // Accepts a drag entering or dropped on a page when it carries a colour
    // and its first colour is one the page takes: a drag from the page itself
    // as a move, any other with the proposed action. Otherwise the event is
    // ignored and false returned.
    static bool acceptDroppedColor(QDropEvent* event, const QWidget* page, bool (*pageTakes)(const ZqColor&));
    // Accepts a drag as the target's own move when it started there, else
    // with the proposed action; no test of what it carries.
    static void acceptColorDrop(QDropEvent* event, const QWidget* target);

    static bool mimeDataHasColor(const QMimeData* mimeData);
    static QString getColorUidFromMimeData(const QMimeData* mimeData);
    static ZqColor getColorFromMimeData(const QMimeData* mimeData);
    static QList<ZqColor> getColorListFromMimeData(const QMimeData* mimeData);
    static QStringList getColorUidListFromMimeData(const QMimeData* mimeData);
    static QStringList getColorNameListFromMimeData(const QMimeData* mimeData);
    static QStringList getVendorIDListFromMimeData(const QMimeData* mimeData);

    static constexpr int DRAG_IMAGE_SIZE = 22;

private:
    static QStringList readFormat(const QMimeData* mimeData, const QString& format);
    static ZqColor colorOfUid(const QString& uid);
};

} // namespace ZqColorPickerLib
