#include "palettelibrary.h"

#include "project/domtreebuilder.h"
#include "colorlib/addnewpalettecommand.h"
#include "colorlib/deletepalettecommand.h"
#include "colorlib/deleteunusedpalettescommand.h"
#include "colorlib/palettelibrarymodel.h"
#include "colorlib/renamepalettecommand.h"
#include "colorlib/setpalettecommand.h"
#include "project/xmltree.h"
#include "undo/setpaletteuidcommand.h"
#include "undo/uidgenerator.h"
#include "undo/undomanager.h"

#include "zqcolorpicker/zqcolorpickerutils.h"
#include "zqcommon/domtext.h"

#include <QDebug>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {
const QString PALETTE_LIBRARY_ROOT = QStringLiteral("PaletteLibrary");
const QString PALETTE_ROOT_ELEMENT = QStringLiteral("Palette");
const QString PALETTE_UID_ATTRIBUTE = QStringLiteral("uid");
const QString PALETTE_NAME_ATTRIBUTE = QStringLiteral("name");
const QString PALETTE_COLOR_ELEMENT = QStringLiteral("color");
const QString PALETTE_COLOR_UID_ATTRIBUTE = QStringLiteral("uid");
// The order the file has always listed them in.
[[maybe_unused]] const bool kPaletteAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(PALETTE_ROOT_ELEMENT,
                                                                               {PALETTE_NAME_ATTRIBUTE, PALETTE_UID_ATTRIBUTE});
const QString kAutomaticNamePrefix = QStringLiteral("Palette ");
const QString kColorListSeparator = QStringLiteral("|");

// Numbers of "Palette N" are never reused while the program runs, not even
// across projects.
int paletteNameCounter = 0;

constexpr int kSwatchSize = 15;
constexpr int kRowHeight = 19;
// Between the last colour cell and the description.
constexpr int kTextGap = 6;
}

struct PaletteLibrary::Impl
{
    QHash<QString, QStringList> palettes; // every palette since the last clear, deleted ones too
    // The uids of the palettes above by their colours, so that a save, which
    // looks up a palette for each fixed colour, does not walk them all.
    QHash<QStringList, QStringList> holding;
    QHash<QString, QStringList> deletedPalettes; // the way back for palettes marked deleted
    QStringList paletteUids; // the visible palettes, in list order
    QHash<QString, QString> paletteNames;
    QHash<QString, int> instanceCounts;
    const QStringList defaultPalette{QStringLiteral("#000000")};
    PaletteLibraryModel model;

    // The model's row of each uid, so that counting an effect's use of its
    // palette does not walk the whole list. Rows added at the end and texts
    // set keep it; other changes of the model (a drag among the rows, a
    // reset) have it read again from the model when next asked.
    mutable QHash<QString, int> rowOfUid;
    mutable bool rowsKnown = false;

    Impl()
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                         [this](const QModelIndex&, int first, int last) {
                             if (first != model.rowCount() - (last - first + 1))
                                 rowsKnown = false;
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                             if (!rowsKnown)
                                 return;
                             const QStringList shown = model.stringList();
                             for (int row = topLeft.row(); row <= bottomRight.row() && row < shown.size(); ++row)
                                 rowOfUid.insert(shown.at(row), row);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                         [this](const QModelIndex&, int first, int last) {
                             // The rows after those removed move up; stale
                             // entries are caught when looked up.
                             if (!rowsKnown || first == model.rowCount())
                                 return;
                             const int removed = last - first + 1;
                             for (auto it = rowOfUid.begin(); it != rowOfUid.end(); ++it) {
                                 if (it.value() > last)
                                     it.value() -= removed;
                             }
                         });
        auto forget = [this] { rowsKnown = false; };
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &model, forget);
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model, forget);
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, &model, forget);
    }

    QModelIndex uid2index(const QString& uid) const
    {
        const QStringList shown = model.stringList();
        if (rowsKnown) {
            const auto it = rowOfUid.constFind(uid);
            if (it == rowOfUid.cend())
                return QModelIndex();
            if (it.value() < shown.size() && shown.at(it.value()) == uid)
                return model.index(it.value(), 0);
        }
        rowOfUid.clear();
        rowOfUid.reserve(shown.size());
        for (int row = shown.size() - 1; row >= 0; --row)
            rowOfUid.insert(shown.at(row), row); // the first row of a uid listed twice
        rowsKnown = true;
        const int row = rowOfUid.value(uid, -1);
        return row >= 0 ? model.index(row, 0) : QModelIndex();
    }

    QString getPaletteDescription(const QString& uid) const
    {
        const QString name = paletteNames.value(uid);
        QString text = name.startsWith(kAutomaticNamePrefix) ? QString() : QStringLiteral("\"%1\"").arg(name);
        const int count = instanceCounts.value(uid);
        if (count > 0)
            text += QStringLiteral(" %1").arg(count);
        return text;
    }

    // Stores the palette's colours, new or replacing those it had.
    void put(const QString& uid, const QStringList& colors)
    {
        const auto it = palettes.find(uid);
        if (it == palettes.end()) {
            palettes.insert(uid, colors);
        } else {
            const auto was = holding.find(it.value());
            if (was != holding.end()) {
                was.value().removeOne(uid);
                if (was.value().isEmpty())
                    holding.erase(was);
            }
            it.value() = colors;
        }
        holding[colors].append(uid);
    }

    // The palette first in uid order holding exactly these colours, among
    // the listed ones only or all.
    QString firstHolding(const QStringList& colors, bool listedOnly) const
    {
        QString first;
        const auto it = holding.constFind(colors);
        if (it == holding.cend())
            return first;
        for (const QString& uid : it.value()) {
            if ((first.isNull() || uid < first) && (!listedOnly || uid2index(uid).isValid()))
                first = uid;
        }
        return first;
    }

    // Like find, among the listed palettes only.
    QString findVisible(const QStringList& colors) const { return firstHolding(colors, true); }
};

PaletteLibrary* PaletteLibrary::Instance()
{
    static PaletteLibrary* library = new PaletteLibrary;
    return library;
}

PaletteLibrary::PaletteLibrary() : pi(new Impl) {}

PaletteLibrary::~PaletteLibrary() = default;

const QStringList& PaletteLibrary::get(const QString& uid) const
{
    const auto it = pi->palettes.constFind(uid);
    return it != pi->palettes.cend() ? it.value() : pi->defaultPalette;
}

QString PaletteLibrary::getName(const QString& uid) const
{
    const auto it = pi->paletteNames.constFind(uid);
    return it != pi->paletteNames.cend() ? it.value() : uid;
}

void PaletteLibrary::set(const QString& uid, const QStringList& colors)
{
    store(uid, colors);
    emit paletteChanged(uid);
}

void PaletteLibrary::store(const QString& uid, const QStringList& colors)
{
    if (uid.isEmpty())
        qDebug() << "Bug: Calling PaletteLibrary::set with empty uid.";
    pi->put(uid, colors);
    const QModelIndex known = pi->uid2index(uid);
    if (known.isValid()) {
        emit dataChanged(known, known);
        return;
    }
    pi->paletteUids.append(uid);
    const int row = pi->model.rowCount();
    pi->model.insertRows(row, 1);
    pi->model.setData(pi->model.index(row, 0), uid, Qt::EditRole);
    const QModelIndex index = pi->model.index(row, 0);
    emit dataChanged(index, index);
}

QString PaletteLibrary::rename(const QString& uid, const QString& requested)
{
    if (!pi->palettes.contains(uid))
        return QString();
    // Made unique as it will be saved: two names that differ only in what
    // is left out would be saved as one.
    const QString name = ZqCommonUtils::DomText::writable(requested);
    const QList<QString> names = pi->paletteNames.values();
    QString candidate = name;
    for (int k = 1; names.contains(candidate); ++k)
        candidate = QStringLiteral("%1 %2").arg(name).arg(k);
    pi->paletteNames[uid] = candidate;
    return candidate;
}

int PaletteLibrary::numInstances(const QString& uid) const
{
    return pi->instanceCounts.value(uid, 0);
}

QString PaletteLibrary::createPalette(const QStringList& colors)
{
    // No effect holds a new uid yet: every effect hears of a changed
    // palette, so announcing this one would cost as many calls as there are
    // effects.
    const QString uid = UidGenerator::Instance()->createUid();
    store(uid, colors);
    const QList<QString> names = pi->paletteNames.values();
    QString name;
    do {
        name = kAutomaticNamePrefix + QString::number(++paletteNameCounter);
    } while (names.contains(name));
    pi->paletteNames[uid] = name;
    pi->instanceCounts[uid] = 0;
    return uid;
}

bool PaletteLibrary::listTemporaryPalette(const QString& uid, const QStringList& colors)
{
    if (uid.isEmpty() || numInstances(uid) > 0 || pi->uid2index(uid).isValid())
        return false;
    pi->deletedPalettes.remove(uid);
    // Only the effect about to take it names this palette: no other effect
    // needs to hear of it.
    store(uid, colors);
    if (!pi->paletteNames.contains(uid))
        rename(uid, kAutomaticNamePrefix + uid);
    pi->instanceCounts.insert(uid, 0);
    return true;
}

void PaletteLibrary::setDeleted(const QString& uid, bool deleted)
{
    if (!deleted) {
        const auto it = pi->deletedPalettes.find(uid);
        if (it == pi->deletedPalettes.end())
            return;
        const QStringList colors = it.value();
        pi->deletedPalettes.erase(it);
        set(uid, colors);
        return;
    }
    deletePalettes({uid});
}

void PaletteLibrary::deletePalettes(const QStringList& uids)
{
    QSet<QString> going;
    going.reserve(uids.size());
    pi->deletedPalettes.reserve(pi->deletedPalettes.size() + uids.size());
    for (const QString& uid : uids) {
        const auto it = pi->palettes.constFind(uid);
        if (it == pi->palettes.cend())
            continue;
        pi->deletedPalettes[uid] = it.value();
        going.insert(uid);
    }
    if (going.isEmpty())
        return;
    pi->paletteUids.removeIf([&going](const QString& uid) { return going.contains(uid); });
    // The rows go in runs, from the last up, so that the rows before a run
    // keep their places. The rows of the uids are read again when next asked
    // for, once, rather than moved up after each run.
    pi->rowsKnown = false;
    const QStringList shown = pi->model.stringList();
    int row = int(shown.size()) - 1;
    while (row >= 0) {
        if (!going.contains(shown.at(row))) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && going.contains(shown.at(first - 1)))
            --first;
        pi->model.removeRows(first, row - first + 1);
        row = first - 1;
    }
}

void PaletteLibrary::expunge(const QString& uid)
{
    pi->deletedPalettes.remove(uid);
}

void PaletteLibrary::undeletePalettes(const QStringList& uids)
{
    for (const QString& uid : uids)
        setDeleted(uid, false);
}

void PaletteLibrary::deleteAllUnusedPalettes(QStringList& deleted)
{
    // Only listed palettes: one already deleted or expunged must not come
    // back when this edit is undone.
    const QSet<QString> listed(pi->paletteUids.cbegin(), pi->paletteUids.cend());
    QStringList unused;
    for (auto it = pi->palettes.cbegin(); it != pi->palettes.cend(); ++it) {
        if (numInstances(it.key()) == 0 && listed.contains(it.key()))
            unused.append(it.key());
    }
    std::sort(unused.begin(), unused.end()); // in uid order, as undo brings them back
    deletePalettes(unused);
    deleted += unused;
}

QStringList PaletteLibrary::list() const
{
    return pi->paletteUids;
}

PaletteLibraryModel* PaletteLibrary::listModel() const
{
    return &pi->model;
}

bool PaletteLibrary::contains(const QString& uid) const
{
    return pi->palettes.contains(uid);
}

QString PaletteLibrary::find(const QStringList& colors) const
{
    return pi->firstHolding(colors, false);
}

QString PaletteLibrary::findListed(const QStringList& colors) const
{
    return pi->findVisible(colors);
}

QString PaletteLibrary::listedPaletteFor(const QStringList& colors)
{
    const QString listed = pi->findVisible(colors);
    if (!listed.isEmpty())
        return listed;
    // A new palette belongs to the edit that takes it: undone with its step,
    // back under the same uid and name on redo, and gone again when the edit
    // is refused.
    auto* made = new AddNewPaletteCommand(nullptr, colors);
    made->setAddToUndoManager(false);
    made->execute();
    const QString uid = made->paletteUid();
    if (!UndoManager::Instance()->keepForStep(made))
        delete made; // no edit to belong to: the palette stays
    return uid;
}

void PaletteLibrary::addInstance(const QString& uid)
{
    ++pi->instanceCounts[uid];
    const QModelIndex index = pi->uid2index(uid);
    if (index.isValid())
        emit dataChanged(index, index);
    else
        qDebug() << "Bug: invalid index in PaletteLibrary::addInstance";
}

void PaletteLibrary::removeInstance(const QString& uid)
{
    const auto it = pi->instanceCounts.find(uid);
    if (it == pi->instanceCounts.end() || it.value() <= 0)
        return;
    if (--it.value() > 0) {
        const QModelIndex index = pi->uid2index(uid);
        if (index.isValid())
            emit dataChanged(index, index);
    }
}

bool PaletteLibrary::colorsMatchContents(const QString& uid, const QStringList& colors) const
{
    return pi->palettes.value(uid) == colors;
}

int PaletteLibrary::colorCount(const QString& uid) const
{
    return get(uid).size();
}

void PaletteLibrary::clear()
{
    pi->palettes.clear();
    pi->holding.clear();
    // The way back belongs to an undo history that goes with the project.
    pi->deletedPalettes.clear();
    pi->paletteUids.clear();
    pi->model.setStringList({});
    pi->paletteNames.clear();
    pi->instanceCounts.clear();
}

QDomElement PaletteLibrary::createElement(QDomDocument& document, bool& ok) const
{
    DomTreeBuilder tree(document);
    writeElement(tree, ok);
    return tree.element();
}

void PaletteLibrary::writeElement(DomElementSink& sink, bool& ok) const
{
    ok = true;
    QDomDocument& document = sink.document();
    sink.begin(document.createElement(PALETTE_LIBRARY_ROOT));
    for (const QString& uid : std::as_const(pi->paletteUids)) {
        QDomElement palette = document.createElement(PALETTE_ROOT_ELEMENT);
        palette.setAttribute(PALETTE_NAME_ATTRIBUTE, getName(uid));
        palette.setAttribute(PALETTE_UID_ATTRIBUTE, uid);
        for (const QString& reference : get(uid)) {
            QDomElement color = document.createElement(PALETTE_COLOR_ELEMENT);
            color.setAttribute(PALETTE_COLOR_UID_ATTRIBUTE, reference);
            palette.appendChild(color);
        }
        sink.add(palette);
    }
    sink.end();
}

QString PaletteLibrary::documentElementName()
{
    return PALETTE_LIBRARY_ROOT;
}

bool PaletteLibrary::loadDocument(const XmlElement& fileRoot, QString& error)
{
    clear();
    QList<XmlElement> libraries = fileRoot.elementsByTagName(PALETTE_LIBRARY_ROOT);
    if (fileRoot.tagName() == PALETTE_LIBRARY_ROOT)
        libraries.prepend(fileRoot);
    if (libraries.isEmpty())
        return true;
    if (libraries.count() > 1) {
        // Reading the first keeps the project's palettes; dropping them all
        // would lose them at the next save.
        error = tr("Found %1 %2 elements; only the first was read").arg(libraries.count()).arg(PALETTE_LIBRARY_ROOT);
        qWarning().noquote() << error;
    }
    const XmlElement library = libraries.first();
    // The library is empty here: its lists are filled in one pass, sized
    // first, names made unique against a set, and the model gets its rows at
    // once, so a large library loads in time in proportion to its size.
    qsizetype count = 0;
    for (XmlElement palette = library.firstChildElement(PALETTE_ROOT_ELEMENT); !palette.isNull();
         palette = palette.nextSiblingElement(PALETTE_ROOT_ELEMENT))
        ++count;
    pi->palettes.reserve(count);
    pi->holding.reserve(count);
    pi->paletteUids.reserve(count);
    pi->paletteNames.reserve(count);
    QSet<QString> names;
    names.reserve(count);
    QStringList changed;
    changed.reserve(count);
    for (XmlElement palette = library.firstChildElement(PALETTE_ROOT_ELEMENT); !palette.isNull();
         palette = palette.nextSiblingElement(PALETTE_ROOT_ELEMENT)) {
        const QString uid = palette.attribute(PALETTE_UID_ATTRIBUTE);
        const QString name = palette.attribute(PALETTE_NAME_ATTRIBUTE, QStringLiteral("empty attribute"));
        QStringList colors;
        for (XmlElement color = palette.firstChildElement(PALETTE_COLOR_ELEMENT); !color.isNull();
             color = color.nextSiblingElement(PALETTE_COLOR_ELEMENT)) {
            const QString reference = color.attribute(PALETTE_COLOR_UID_ATTRIBUTE);
            if (!reference.isEmpty())
                colors.append(reference);
        }
        if (uid.isEmpty())
            qDebug() << "Bug: Calling PaletteLibrary::set with empty uid.";
        // A uid met again takes the later colours and name, as a second set would.
        const bool again = pi->palettes.contains(uid);
        pi->put(uid, colors);
        if (!again)
            pi->paletteUids.append(uid);
        QString candidate = name;
        for (int k = 1; names.contains(candidate); ++k)
            candidate = QStringLiteral("%1 %2").arg(name).arg(k);
        if (again)
            names.remove(pi->paletteNames.value(uid));
        names.insert(candidate);
        pi->paletteNames.insert(uid, candidate);
        changed.append(uid);
    }
    pi->model.setStringList(pi->paletteUids);
    for (const QString& uid : std::as_const(changed))
        emit paletteChanged(uid);
    emit reloaded();
    return true;
}

QSize PaletteLibrary::sizeHint(const QStyleOptionViewItem& option, const QString& uid) const
{
    // As wide as the painting below places the description: by its advance,
    // which for a name in quotation marks exceeds its ink's bounding box.
    const QFontMetrics metrics(option.font);
    const QString description = pi->getPaletteDescription(uid);
    const QRect text = metrics.boundingRect(description);
    const int width = std::max(text.width(), metrics.horizontalAdvance(description));
    const int n = colorCount(uid);
    return QSize(width + 10 + int(15.0 * n + 8.0), qMax(text.height(), kRowHeight));
}

void PaletteLibrary::paint(QPainter& painter, const QStyleOptionViewItem& option, const QString& uid) const
{
    const QRect r = option.rect;
    const QStringList& references = get(uid);
    const int n = references.size();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(r.left() + 4, r.top() + r.height() - kRowHeight);

    painter.setPen(QColor(Qt::darkGray));
    painter.setBrush(QColor(Qt::darkGray));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(2 + kSwatchSize * n - 1, 16)));
    painter.setPen(QColor(255, 255, 255, 255));
    painter.setBrush(QColor(255, 255, 255, 255));
    painter.drawRect(QRect(QPoint(1, 1), QPoint(kSwatchSize * n, 15)));
    for (int i = 0; i < n; ++i) {
        painter.setBrush(ZqColorPickerLib::ZqColorPickerUtils::getScreenRepresentationColor(references.at(i)));
        painter.drawRect(QRect(QPoint(kSwatchSize * i + 1, 1), QPoint(kSwatchSize * i + kSwatchSize, 15)));
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    QPalette::ColorGroup group = QPalette::Disabled;
    if (option.state & QStyle::State_Enabled)
        group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QPalette::ColorRole role =
        option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    const QBrush brush = option.palette.brush(group, role);
    painter.setBrush(brush);
    painter.setPen(QPen(brush, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The description ends 4 pixels short of the row's right edge; in a row
    // too narrow for it beside the colour cells it is cut short, never drawn
    // over them.
    const QString description = pi->getPaletteDescription(uid);
    const QFontMetrics metrics = painter.fontMetrics();
    const int cellsEnd = 2 + kSwatchSize * n + kTextGap;
    int left = r.width() - metrics.horizontalAdvance(description) - 8;
    QString shown = description;
    if (left < cellsEnd) {
        const int room = r.width() - 8 - cellsEnd;
        shown = room > 0 ? metrics.elidedText(description, Qt::ElideRight, room) : QString();
        left = cellsEnd;
    }
    painter.drawText(QRect(left, 0, r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.restore();
}

QVariant PaletteLibrary::toDisplay(const QVariant& value)
{
    const QString uid = value.toString();
    const QSize size = sizeHint(QStyleOptionViewItem(), uid);
    QImage image(size.width() + 2, size.height() + 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(1, 1), size);
    paint(painter, option, uid);
    painter.end();
    return image;
}

QVariant PaletteLibrary::toEdit(const QVariant& value)
{
    return get(value.toString()).join(kColorListSeparator);
}

QVariant PaletteLibrary::fromEdit(const QVariant& value)
{
    return listedPaletteFor(value.toString().split(kColorListSeparator, Qt::KeepEmptyParts));
}

Command* PaletteLibrary::createSetPaletteCommand(QObject* parent, const QString& uid, const QStringList& colors)
{
    return new SetPaletteCommand(uid, colors, parent);
}

Command* PaletteLibrary::createSetPaletteUidCommand(QObject* parent, Effect& effect, const QString& uid)
{
    return new SetPaletteUidCommand(effect, uid, parent);
}

Command* PaletteLibrary::createDuplicatePaletteCommand(QObject* parent, const QString& uid)
{
    return new AddNewPaletteCommand(parent, get(uid));
}

Command* PaletteLibrary::createDeletePaletteCommand(QObject* parent, const QString& uid)
{
    return new DeletePaletteCommand(parent, uid);
}

Command* PaletteLibrary::createRenamePaletteCommand(QObject* parent, const QString& uid)
{
    return new RenamePaletteCommand(parent, uid);
}

Command* PaletteLibrary::createDeleteUnusedPalettesCommand(QObject* parent)
{
    return new DeleteUnusedPalettesCommand(parent);
}
