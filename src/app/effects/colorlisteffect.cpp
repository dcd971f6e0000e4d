/*
 * Links an effect to a palette in the shared PaletteLibrary and lets the user edit it from a strip
 * of swatches on the map. The effect holds just the palette's uid, so colour reads go through the
 * library and a write reaches every effect naming the same uid. A left press on a swatch opens the
 * shared editor, whose signals then drive the live changes until accept or cancel. A palette with
 * other users is first branched into a copy. Live changes are not recorded; accepting puts the
 * starting colours back and repeats the result as one undo step.
 */
#include "effects/colorlisteffect.h"

#include "colorlib/paletteeditor.h"
#include "colorlib/palettelibrary.h"
#include "effects/effectcolorediting.h"
#include "undo/brancheffectpalettecommand.h"
#include "undo/undomanager.h"
#include "groups/group.h"
#include "shell/prompts.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

using ZqColorPickerLib::ZqColorPickerUtils;

#include <QAction>
#include <QContextMenuEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <utility>

namespace {
// The answer for an index outside the palette, so callers of getColor need no range check of their
// own.
const QLatin1String kTransparentBlack("#00000000");
const QLatin1Char kEditSeparator('|');
// Side of one strip cell in pixels, used by both the hit test and the painting of the strip.
constexpr int kSwatch = 15;

QColor screenColor(const QString& reference)
{
    return ZqColorPickerUtils::getScreenRepresentationColor(ZqColorLibrary::Instance()->get(reference));
}
} // namespace

struct ColorListEffect::Impl
{
    // Names the palette on which this effect holds a use in the library. Code that changes it has
    // to keep the use counts in step, because setDeleted releases whatever uid stands here.
    QString paletteUid;
    // Read from the use count at a left press and cleared once the effect has its own copy, so one
    // edit branches at most once.
    bool paletteShared = false;
    // Swatch of the press under way, -1 for none; the release uses it to tell whether the press
    // was on the strip.
    int hitSwatch = -1;
    // Index that live single-colour changes are written to while the editor is open.
    int editSwatch = -1;
    // The colours as the editor opened, which accepting puts back before it records the step.
    QStringList originalColors;
    // Can be one past the last swatch after a press just right of the strip; beginEditingPalette
    // pulls it back into range.
    int pressedSwatch = -1;
    int contextSwatch = -1;
    // The unrecorded copy made during live editing, or null. Cancel undoes it, and accept hands it
    // to the undo step.
    BranchEffectPaletteCommand* branchCommand = nullptr;

    // An unknown or empty uid is an empty palette here, whatever the store
    // answers for it.
    QStringList colors() const
    {
        PaletteLibrary* lib = PaletteLibrary::Instance();
        return lib->contains(paletteUid) ? lib->get(paletteUid) : QStringList();
    }
};

ColorListEffect::ColorListEffect(QObject* parent, IPanAndScale* panAndScale, const QString& typeName)
    : Effect(parent, panAndScale), m_pimpl(new Impl)
{
    setEffectTypeName(typeName);
}

// The use count is not released here: deleting the effect already did.
ColorListEffect::~ColorListEffect() = default;

int ColorListEffect::numColors() const { return m_pimpl->colors().size(); }

QString ColorListEffect::getColor(int index) const
{
    const QStringList colors = m_pimpl->colors();
    if (index < 0 || index >= colors.size())
        return kTransparentBlack;
    return colors.at(index);
}

QStringList ColorListEffect::getColors() const { return m_pimpl->colors(); }
QStringList ColorListEffect::originalColorList() const { return m_pimpl->originalColors; }
QString ColorListEffect::getPalette() const { return m_pimpl->paletteUid; }
int ColorListEffect::editSwatch() const { return m_pimpl->editSwatch; }
int ColorListEffect::contextSwatch() const { return m_pimpl->contextSwatch; }
BranchEffectPaletteCommand* ColorListEffect::branchCommand() const { return m_pimpl->branchCommand; }

QStringList ColorListEffect::usedColors() { return Effect::usedColors() + m_pimpl->colors(); }

// Moves the effect's use from the old palette to the new one. Setting the uid already in use
// releases and retakes it, so the count ends as it was. The signals come last, so that listeners
// reading the colours get the new palette.
void ColorListEffect::setPalette(const QString& uid)
{
    PaletteLibrary* lib = PaletteLibrary::Instance();
    lib->removeInstance(m_pimpl->paletteUid);
    m_pimpl->paletteUid = uid;
    lib->addInstance(uid);
    emit gotNewColorList(m_pimpl->colors());
    emit propertiesChanged();
    emit needsRepaint();
}

// Changes the name alone: no use is released or taken and no signal is sent, so the caller has to
// deal with both.
void ColorListEffect::setPaletteUidOnly(const QString& uid) { m_pimpl->paletteUid = uid; }

// Takes a use of the palette without releasing an earlier one, which suits an effect that has none
// yet.
void ColorListEffect::setPaletteColors(const QList<ZqColor>& colors)
{
    QStringList list;
    for (const ZqColor& c : colors)
        list.append(c.aName());
    PaletteLibrary* lib = PaletteLibrary::Instance();
    // A palette the project file holds; a new one goes with the step that
    // adds the effect. A deleted palette of these colours stays as its own
    // step left it.
    m_pimpl->paletteUid = lib->listedPaletteFor(list);
    lib->addInstance(m_pimpl->paletteUid);
    emit gotNewColorList(list);
}

void ColorListEffect::appendColor(const QString& color)
{
    PaletteLibrary* lib = PaletteLibrary::Instance();
    // The first colour of an effect without a palette creates an empty one and takes a use on it,
    // since the write below needs a uid to go to.
    if (m_pimpl->paletteUid.isEmpty()) {
        m_pimpl->paletteUid = lib->createPalette(QStringList());
        lib->addInstance(m_pimpl->paletteUid);
    }
    QStringList colors = m_pimpl->colors();
    colors.append(color);
    lib->set(m_pimpl->paletteUid, colors);
    emit appendedColor(color);
    emit propertiesChanged();
}

void ColorListEffect::appendColor(const ZqColor& color) { appendColor(color.aName()); }

void ColorListEffect::setColor(int index, const QString& color)
{
    QStringList colors = m_pimpl->colors();
    // An edit index of -1 ends here too, and an unchanged colour causes neither a library write
    // nor a repaint.
    if (index < 0 || index >= colors.size() || colors.at(index) == color)
        return;
    colors[index] = color;
    PaletteLibrary::Instance()->set(m_pimpl->paletteUid, colors);
    emit propertiesChanged();
    emit needsRepaint();
}

void ColorListEffect::handlePaletteChanged(const QString& paletteUid)
{
    if (paletteUid == m_pimpl->paletteUid)
        emit propertiesChanged();
}

void ColorListEffect::setDeleted(bool deleted)
{
    // Compared before the base class stores the new state. Only a real change moves the use count,
    // so deleting twice releases the palette once.
    if (deleted != this->deleted()) {
        if (deleted)
            PaletteLibrary::Instance()->removeInstance(m_pimpl->paletteUid);
        else
            PaletteLibrary::Instance()->addInstance(m_pimpl->paletteUid);
    }
    Effect::setDeleted(deleted);
}

QDomElement ColorListEffect::createElement(QDomDocument& doc, bool& ok, const QString& projectPath,
                                           bool withPaletteColors)
{
    QDomElement element = Effect::createElement(doc, ok, projectPath, false);
    // The clipboard carries the colours so that a paste can rebuild the palette.
    if (withPaletteColors)
        element.setAttribute(QStringLiteral("ColorList"), m_pimpl->colors().join(QLatin1Char(':')));
    return element;
}

QString ColorListEffect::displayNameForProperty(const QString& name)
{
    if (name == QLatin1String("palette"))
        return tr("Palette");
    return Effect::displayNameForProperty(name);
}

Effect::EditWidgetFactoryEnum ColorListEffect::widgetFactoryForProperty(const QString& name)
{
    if (name == QLatin1String("palette"))
        return EditColorListPicker;
    return Effect::widgetFactoryForProperty(name);
}

// ---------------------------------------------------------------- map editing

int ColorListEffect::overSwatch(const QPointF& point, QPointF* offset) const
{
    Group* g = group();
    if (!g)
        return -1;
    // The strip sits in the lower left corner of the group's bounding box, in map coordinates.
    const QRectF box = g->getPainterPath().boundingRect();
    const double left = g->xApparent() + box.x() + 2.0;
    const double top = g->yApparent() + box.y() + box.height() - 2.0 - kSwatch;
    const int n = numColors();
    // Runs to n inclusive to cover the spot after the last swatch. With two colours, x offsets
    // from left of 1 to 16 give 0, 16 to 31 give 1 and 31 to 46 give 2. QRectF::contains counts
    // the edges as inside, so a point on a shared edge belongs to the lower index.
    for (int p = 0; p <= n; ++p) {
        const QRectF hit(left + 1.0 + kSwatch * p, top, kSwatch, kSwatch);
        if (hit.contains(point)) {
            if (offset)
                *offset = point - hit.topLeft();
            return p;
        }
    }
    return -1;
}

bool ColorListEffect::handleMousePress(QMouseEvent* event)
{
    m_pimpl->hitSwatch = overSwatch(event->position());
    // A right press on the strip is claimed but opens no editor, which leaves the swatch to the
    // context menu.
    if (event->buttons() & Qt::RightButton)
        return m_pimpl->hitSwatch != -1;
    m_pimpl->pressedSwatch = m_pimpl->hitSwatch;
    if (!group() || m_pimpl->hitSwatch == -1)
        return false;
    // Has to be known before the editor opens, as the first live change decides by it whether to
    // branch.
    m_pimpl->paletteShared = PaletteLibrary::Instance()->numInstances(m_pimpl->paletteUid) > 1;
    beginEditingPalette();
    return true;
}

bool ColorListEffect::handleMouseMove(QMouseEvent* event) { return Effect::handleMouseMove(event); }

bool ColorListEffect::handleMouseRelease(QMouseEvent*)
{
    // Claims just the release that follows a press on a swatch; others are left to the caller.
    if (!group() || m_pimpl->hitSwatch == -1)
        return false;
    m_pimpl->hitSwatch = -1;
    return true;
}

bool ColorListEffect::handleContextMenu(QContextMenuEvent* event)
{
    QMenu menu;
    QAction* action = menu.addAction(tr("Delete Color"));
    connect(action, &QAction::triggered, this, &ColorListEffect::onContextMenuDelete);
    // Stored before the menu runs, because onContextMenuDelete reads it while the menu is still
    // executing.
    m_pimpl->contextSwatch = overSwatch(event->pos());
    // Deleting stops at the effect's minimum: with minColors() of 2 and two colours left, the
    // entry is greyed out.
    if (minColors() >= numColors() || m_pimpl->contextSwatch == -1)
        action->setEnabled(false);
    // Through the prompts service; choosing the entry triggers it, which does the work.
    Prompts::instance()->execMenu(&menu, event->globalPos());
    return true;
}

void ColorListEffect::beginEditingPalette()
{
    PaletteEditor* editor = picker();
    // The previous edit's owner lets go of the shared popup.
    editor->resetAndReconnectInternals();
    m_pimpl->originalColors = m_pimpl->colors();
    const QString text = m_pimpl->originalColors.join(kEditSeparator);
    // A press right of a three-colour strip arrives as 3 and edits swatch 2. An empty palette
    // gives -1, which setColor ignores.
    if (m_pimpl->pressedSwatch >= m_pimpl->originalColors.size())
        m_pimpl->pressedSwatch = m_pimpl->originalColors.size() - 1;
    m_pimpl->editSwatch = m_pimpl->pressedSwatch;
    editor->setStartColorIndex(m_pimpl->editSwatch);
    editor->setText(text);
    editor->setListEditSwatchIndex(m_pimpl->editSwatch);
    m_pimpl->branchCommand = nullptr;
    // Connected after the editor is filled, so that signals it may send while being filled do not
    // come back as edits of the palette.
    connect(editor, &PaletteEditor::accepted, this, &ColorListEffect::onEditAccepted);
    connect(editor, &PaletteEditor::canceled, this, &ColorListEffect::onEditCanceled);
    connect(editor, &PaletteEditor::colorChanged, this, &ColorListEffect::onSetColor);
    connect(editor, &PaletteEditor::colorsChanged, this, &ColorListEffect::onSetColors);
    connect(editor, &PaletteEditor::paletteUidChanged, this, &ColorListEffect::onPaletteUidChanged);
    showColorEditor(editor);
}

void ColorListEffect::branchPalette()
{
    auto* branch = new BranchEffectPaletteCommand(*this, this);
    // Live editing records nothing: a cancel takes the branch back directly,
    // and a recorded branch could later be redone onto a cancelled edit.
    branch->setAddToUndoManager(false);
    // Kept in the member so that onEditCanceled can undo the copy.
    m_pimpl->branchCommand = branch;
    branch->execute();
    // From here on the palette is the effect's own, and further live changes write to it directly.
    m_pimpl->paletteShared = false;
}

void ColorListEffect::branchPaletteForStep()
{
    auto* branch = new BranchEffectPaletteCommand(*this, this);
    branch->setAddToUndoManager(false);
    // The undo manager keeps the command only when both calls succeed; otherwise it still belongs
    // to this method and is deleted here.
    if (!branch->execute() || !UndoManager::Instance()->keepForStep(branch))
        delete branch;
    m_pimpl->paletteShared = false;
}

void ColorListEffect::onSetColor(const QString& color)
{
    // The first live change of a shared palette works on a copy, so the other
    // effects keep their colours.
    if (m_pimpl->paletteShared)
        branchPalette();
    // Comes after the branch, because setColor writes to whatever palette the effect names at that
    // moment.
    setColor(m_pimpl->editSwatch, color);
}

void ColorListEffect::onSetColors(const QString& colorList)
{
    if (m_pimpl->paletteShared) {
        Q_ASSERT_X(m_pimpl->branchCommand == nullptr, "ColorListEffect", "m_pimpl->branchPaletteCmd == NULL");
        branchPalette();
    }
    // Empty parts are kept so that the later colours hold their index: "a||b" stays three entries.
    PaletteLibrary::Instance()->set(m_pimpl->paletteUid, colorList.split(kEditSeparator, Qt::KeepEmptyParts));
}

void ColorListEffect::onPaletteUidChanged(const QString& paletteUidStr) { m_pimpl->paletteUid = paletteUidStr; }

// Turns the live edit into one undo step. The order matters: the live copy joins the step, the
// starting colours return, and then the effect either moves to a listed palette with the new
// colours or has its own palette rewritten. The recorded commands thus start from the state before
// the edit.
void ColorListEffect::onEditAccepted(const QString&, const QString& newColors)
{
    const QStringList list = newColors.split(kEditSeparator, Qt::KeepEmptyParts);
    PaletteLibrary* lib = PaletteLibrary::Instance();
    // The copy a shared palette was given for this edit, live or below, is
    // part of its one step; a refused edit takes it back.
    UndoManager::Edit edit;
    // Emptying the member as the command is handed over keeps a later cancel from undoing a copy
    // that now belongs to a step.
    if (BranchEffectPaletteCommand* live = std::exchange(m_pimpl->branchCommand, nullptr))
        UndoManager::Instance()->keepForStep(live);
    // Take the live changes back; the command below makes them again as one step.
    lib->set(m_pimpl->paletteUid, m_pimpl->originalColors);
    // Only a palette the project file holds: the effect must not name one
    // that Save leaves out.
    const QString uid = lib->findListed(list);
    // If a listed palette already has exactly the accepted colours, the effect switches to it and
    // no palette is rewritten.
    if (!uid.isEmpty()) {
        Command* use = lib->createSetPaletteUidCommand(parent(), *this, uid);
        if (!use->execute())
            delete use;
        return;
    }
    // Still set only when no live change has made a copy, as when the editor is accepted straight
    // away.
    if (m_pimpl->paletteShared)
        branchPaletteForStep();
    // Created after any branch, so that the uid it gets is the copy's and not the shared
    // palette's.
    Command* set = lib->createSetPaletteCommand(this, m_pimpl->paletteUid, list);
    set->execute();
    emit gotNewColorList(list);
    emit propertiesChanged();
}

// The colours go back while the effect still names the palette edited live; only then does undoing
// the branch return the effect to the shared one.
void ColorListEffect::onEditCanceled(const QString& colorListStr)
{
    PaletteLibrary::Instance()->set(m_pimpl->paletteUid, colorListStr.split(kEditSeparator, Qt::KeepEmptyParts));
    if (m_pimpl->branchCommand)
        m_pimpl->branchCommand->undo();
}

void ColorListEffect::onContextMenuDelete()
{
    QStringList colors = m_pimpl->colors();
    const int at = m_pimpl->contextSwatch;
    if (at == -1 || at > colors.size())
        return;
    PaletteLibrary* lib = PaletteLibrary::Instance();
    // One step: the copy of a shared palette and the colour gone from it.
    UndoManager::Edit edit;
    // Counts the uses afresh, because paletteShared is filled in by left presses and says nothing
    // about a context menu.
    if (lib->numInstances(m_pimpl->paletteUid) >= 2)
        branchPaletteForStep();
    if (at < colors.size())
        colors.removeAt(at);
    Command* set = lib->createSetPaletteCommand(this, m_pimpl->paletteUid, colors);
    set->execute();
    emit gotNewColorList(colors);
}

void ColorListEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& r)
{
    const QStringList colors = m_pimpl->colors();
    const int n = colors.size();
    painter.save();
    painter.setFont(QFont(QStringLiteral("Arial"), 10));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    painter.translate(r.x() + 2.0, r.y() + r.height() - 2.0 - kSwatch - 2.0);
    painter.setPen(Qt::NoPen);
    // For three colours this is a grey frame 47 by 17 with a white field 45 by 15 inside it. The
    // swatches are 13 wide and start at 2, 17 and 32, so two white pixels part them.
    painter.fillRect(QRectF(0, 0, int(2 + kSwatch * n), 17), Qt::darkGray);
    painter.fillRect(QRectF(1, 1, kSwatch * n, kSwatch), Qt::white);
    for (int i = 0; i < n; ++i)
        painter.fillRect(QRectF(2 + kSwatch * i, 2, 13, 13), screenColor(colors.at(i)));
    painter.restore();
}

// ---------------------------------------------------------------- timeline

void ColorListEffect::paintTimeLineGradients(QPainter& painter, PainterInfo& info, const QRectF& rect)
{
    paintTimeLineGradients(painter, info, rect, false);
}

void ColorListEffect::paintTimeLineGradients(QPainter& painter, PainterInfo&, const QRectF& r, bool reversed)
{
    const QStringList colors = m_pimpl->colors();
    const int c = colors.size();
    if (c == 0)
        return;
    painter.save();
    Q_ASSERT_X(0 != effectRepeat(), "ColorListEffect", "0 != effectRepeat()");
    // One gradient per repeat, but no more than one per whole pixel. A width of 100.7 with 4
    // repeats gives four of 25.175; a width under 1 gives 0 and leaves before the division below.
    const int m = int(qMin<double>(std::trunc(r.width()), double(effectRepeat())));
    if (m <= 0) {
        painter.restore();
        return;
    }
    const double w = r.width() / m;
    QLinearGradient gradient(r.x(), r.y(), r.x() + w, r.y());
    // A single colour needs its own case, since the spacing of the stops divides by c - 1. Three
    // colours land at 0, 0.5 and 1.
    if (c == 1) {
        gradient.setColorAt(0.0, screenColor(colors.at(0)));
        gradient.setColorAt(1.0, screenColor(colors.at(0)));
    } else {
        for (int k = 0; k < c; ++k)
            gradient.setColorAt(double(k) / double(c - 1), screenColor(colors.at(reversed ? c - 1 - k : k)));
    }
    double x = r.x();
    for (int i = 0; i < m; ++i) {
        painter.fillRect(QRectF(x, r.y(), w, r.height()), QBrush(gradient));
        x += w;
        // The gradient is placed in painter coordinates, so it has to move along with each repeat.
        // Left in place, it would fill the later repeats with its last colour.
        gradient.setStart(x, r.y());
        gradient.setFinalStop(x + w, r.y());
    }
    painter.restore();
}
