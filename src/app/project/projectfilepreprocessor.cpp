/*
 * Parses a project file into the caller's QDomDocument and lifts older versions to the current
 * structure before it is loaded. process() drives everything: it reads the device into a parsed
 * tree, copies that tree into the document, checks root and version, then runs the upgrade steps
 * that apply. Those steps share one walk over the effects of the shows and move colours out of the
 * effects into a palette library, leaving a uid behind as the link. Parsed root, document and
 * version live in the private Impl, so the accessors have something to report once process() has
 * run. Names of elements to be held compactly have to be set before that call, because the copy
 * consults them.
 */
#include "projectfilepreprocessor.h"

#include "project/xmltree.h"
#include "shell/widgetutils.h"
#include "undo/uidgenerator.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QIODevice>
#include <QList>
#include <QStringList>

#include <cmath>
#include <utility>

const QString ProjectFilePreprocessor::kCurrentFileVersion = QStringLiteral("0.96");

namespace {
const QString kRootElement = QStringLiteral("Lumaplot2");
const QString kFileVersionAttribute = QStringLiteral("fileVersion");
const QString kShowModelElement = QStringLiteral("ShowModel");
const QString kShowElement = QStringLiteral("Show");
const QString kShowGroupListElement = QStringLiteral("ShowGroupList");
const QString kShowGroupElement = QStringLiteral("ShowGroup");
const QString kEffectElement = QStringLiteral("Effect");
const QString kEffectTypeAttribute = QStringLiteral("effectType");
const QString kColorsElement = QStringLiteral("colors");
const QString kValElement = QStringLiteral("val");
const QString kStartColorElement = QStringLiteral("startColor");
const QString kPaletteElement = QStringLiteral("palette");
const QString kPaletteLibraryElement = QStringLiteral("PaletteLibrary");
const QString kPaletteListElement = QStringLiteral("Palette");
const QString kColorElement = QStringLiteral("color");
const QString kNameAttribute = QStringLiteral("name");
const QString kUidAttribute = QStringLiteral("uid");

// The numeric twin of kCurrentFileVersion. Raise both together: if the string alone went up,
// process() would refuse files carrying the new number.
constexpr double kNewestReadable = 0.96;

// Names need not be unique, as each upgrade step counts from 1 again; effects refer to palettes by
// uid.
QString paletteName(int n)
{
    return QStringLiteral("Palette %1").arg(n);
}

// The node as an element, or null with the walker's debug line.
QDomElement checkedElement(const QDomNode& node, const char* nodeText, const char* elementText)
{
    // A null node is not an element either, so it has to be tested first to get its own message.
    if (node.isNull()) {
        qDebug() << nodeText;
        return QDomElement();
    }
    if (!node.isElement()) {
        qDebug() << elementText;
        return QDomElement();
    }
    return node.toElement();
}

// The one element of that name anywhere below parent, or null with the
// walker's debug line.
QDomElement singleElement(const QDomElement& parent, const QString& tag, const char* nodeText,
                          const char* elementText)
{
    const QDomNodeList list = parent.elementsByTagName(tag);
    // None and several are refused alike, since with two matches there would be no telling which
    // is meant.
    if (list.count() != 1) {
        qDebug().noquote() << QStringLiteral("\"Found %1 %2 elements\"").arg(list.count()).arg(tag);
        return QDomElement();
    }
    return checkedElement(list.at(0), nodeText, elementText);
}
// Versions whose shows and palettes are rewritten on reading.
bool needsRewriting(double version)
{
    // Exact comparison works here because the text "0.4" and the literal 0.4 round to the same
    // double. The list has to cover every version from which process() starts an upgrade step; for
    // one left out, content below compact elements would be missing from the document and fileRoot
    // would not be refreshed.
    return version == 0.1 || version == 0.2 || version == 0.3 || version == 0.4 || version == 0.5 || version == 0.6
        || version == 0.7 || version == 0.8;
}
} // namespace

struct ProjectFilePreprocessor::Impl
{
    Impl(QDomDocument& doc, QIODevice& dev) : document(doc), device(dev) {}

    // Document and device are held by reference and not owned, so both must outlive the
    // preprocessor.
    QDomDocument& document;
    // A handle onto the document's own root node: edits made through it change the document.
    QDomElement root;
    QIODevice& device;
    double loadedFileVersion = -1.0;
    QSet<QString> readCompactly;
    XmlElement fileRoot;
    qsizetype droppedCharacters = 0;

    // Calls visit for every effect of every row of every show; false when the
    // shows' section or a show's row list is missing.
    template <typename Visit>
    bool forEachEffect(Visit visit);

    QDomElement getPaletteLibraryRoot();
    double convertFromZeroPointFour();
    double convertStartColorToPalette(const QString& effectType, double result);
};

template <typename Visit>
bool ProjectFilePreprocessor::Impl::forEachEffect(Visit visit)
{
    // getFirstShowElement: exactly one shows' section below the root.
    const QDomElement showModel =
        singleElement(root, kShowModelElement, "Found NULL ShowModel node", "Found NULL ShowModel element");
    if (showModel.isNull())
        return false;
    // A section without shows skips the loop and counts as success, as does a show whose row list
    // is empty.
    for (QDomElement show = showModel.firstChildElement(kShowElement); !show.isNull();
         show = show.nextSiblingElement(kShowElement)) {
        // getFirstShowGroupElement: a show without its row list is broken.
        const QDomElement rows = show.firstChildElement(kShowGroupListElement);
        if (rows.isNull()) {
            qDebug() << "ShowGroupList is NULL";
            return false;
        }
        for (QDomElement row = rows.firstChildElement(kShowGroupElement); !row.isNull();
             row = row.nextSiblingElement(kShowGroupElement)) {
            for (QDomElement effect = row.firstChildElement(kEffectElement); !effect.isNull();
                 effect = effect.nextSiblingElement(kEffectElement)) {
                // The next sibling is looked up after the visit, so a visitor may change what lies
                // inside the effect but must leave the effect itself in place. A false answer ends
                // the whole walk; changes already made stay.
                if (!visit(effect))
                    return false;
            }
        }
    }
    return true;
}

QDomElement ProjectFilePreprocessor::Impl::getPaletteLibraryRoot()
{
    // Created on first need and found again on later calls, so all the upgrade steps add to the
    // same library.
    QDomElement library = root.firstChildElement(kPaletteLibraryElement);
    if (library.isNull()) {
        library = document.createElement(kPaletteLibraryElement);
        root.appendChild(library);
    }
    return library;
}

// Up to 0.4 an effect kept its colours in a list of its own; they become palettes.
double ProjectFilePreprocessor::Impl::convertFromZeroPointFour()
{
    // In the order the effects stand in the file: the uids are random, so
    // an order by uid would name them differently at every open.
    QList<std::pair<QString, QStringList>> palettes;
    const bool walked = forEachEffect([&](QDomElement& effect) {
        const QDomNodeList found = effect.elementsByTagName(kColorsElement);
        // An effect without a colour list, or with several, is left as it is and the walk goes on.
        if (found.count() != 1)
            return true;
        QDomElement colors = checkedElement(found.at(0), "Found NULL colors node", "Found NULL colors element");
        if (colors.isNull())
            return false;
        QStringList values;
        for (QDomElement val = colors.firstChildElement(kValElement); !val.isNull();
             val = val.nextSiblingElement(kValElement))
            values.append(val.text());
        const QString uid = UidGenerator::Instance()->createUid();
        palettes.append({uid, values});
        QDomElement palette = document.createElement(kPaletteElement);
        palette.appendChild(document.createTextNode(uid));
        effect.appendChild(palette);
        // The list may sit deeper than directly below the effect, so it is removed through its own
        // parent.
        colors.parentNode().removeChild(colors);
        return true;
    });
    if (!walked)
        return -1.0;

    QDomElement library = getPaletteLibraryRoot();
    int n = 0;
    for (const auto& [uid, values] : std::as_const(palettes)) {
        QDomElement palette = document.createElement(kPaletteListElement);
        palette.setAttribute(kNameAttribute, paletteName(++n));
        palette.setAttribute(kUidAttribute, uid);
        for (const QString& value : values) {
            QDomElement color = document.createElement(kColorElement);
            // The colour's value itself is stored under the uid attribute of the color element.
            color.setAttribute(kUidAttribute, value);
            palette.appendChild(color);
        }
        library.appendChild(palette);
    }
    // Lets process() carry straight on with the step for 0.5.
    return 0.5;
}

// 0.5 streaks and 0.6 to 0.8 sparkles took a start colour; they now take a
// palette holding it. The start colour stays for loaders that still read it.
double ProjectFilePreprocessor::Impl::convertStartColorToPalette(const QString& effectType, double result)
{
    int count = 0;
    const bool walked = forEachEffect([&](QDomElement& effect) {
        if (effect.attribute(kEffectTypeAttribute) != effectType)
            return true;
        qDebug().noquote() << "found" << effectType + QLatin1Char('!');
        const QDomNodeList found = effect.elementsByTagName(kStartColorElement);
        if (found.count() != 1)
            return true;
        qDebug() << "found startColor!";
        const QDomElement start =
            checkedElement(found.at(0), "Found NULL startColor node", "Found NULL colors element");
        if (start.isNull())
            return false;
        const QString value = start.text();
        qDebug() << "value: " << value;

        const QString uid = UidGenerator::Instance()->createUid();
        QDomElement palette = document.createElement(kPaletteListElement);
        // Counts converted effects alone; those skipped above leave no gap in the numbering.
        palette.setAttribute(kNameAttribute, paletteName(++count));
        palette.setAttribute(kUidAttribute, uid);
        QDomElement color = document.createElement(kColorElement);
        color.setAttribute(kUidAttribute, value);
        palette.appendChild(color);
        // The library hangs below the root, outside the section being walked, so adding to it does
        // not disturb the walk.
        getPaletteLibraryRoot().appendChild(palette);

        QDomElement reference = document.createElement(kPaletteElement);
        reference.appendChild(document.createTextNode(uid));
        effect.appendChild(reference);
        return true;
    });
    return walked ? result : -1.0;
}

ProjectFilePreprocessor::ProjectFilePreprocessor(QDomDocument& document, QIODevice& device, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(document, device))
{
}

ProjectFilePreprocessor::~ProjectFilePreprocessor() = default;

// The version after upgrading, not the one written in the file: a 0.3 file reports 0.92. The
// fileVersion attribute in the document keeps its old number.
double ProjectFilePreprocessor::loadedFileVersion() const
{
    return d->loadedFileVersion;
}

void ProjectFilePreprocessor::setReadCompactly(const QSet<QString>& tagNames)
{
    d->readCompactly = tagNames;
}

XmlElement ProjectFilePreprocessor::fileRoot() const
{
    return d->fileRoot;
}

qsizetype ProjectFilePreprocessor::droppedCharacters() const
{
    return d->droppedCharacters;
}

bool ProjectFilePreprocessor::process(QString& error)
{
    XmlTree::ParseError parseError;
    const std::shared_ptr<const XmlTree> tree =
        XmlTree::parseDroppingRefused(d->device.readAll(), &d->droppedCharacters, &parseError);
    if (!tree) {
        error = tr("XML error: %1 at (%2,%3)").arg(parseError.message).arg(parseError.column).arg(parseError.line);
        return false;
    }
    d->fileRoot = tree->documentElement();
    // The document starts anew, as a parse into it would. Files old enough
    // to have their shows and palettes rewritten below are read whole into
    // it, and its readers then all read the rewritten document.
    d->document = tree->doctypeName().isEmpty() ? QDomDocument() : QDomDocument(tree->doctypeName());
    // Taken from the parsed tree because the document is still empty, and needed before the copy,
    // which depends on it.
    const bool rewritten = needsRewriting(d->fileRoot.attribute(kFileVersionAttribute).toDouble());
    const QSet<QString>& compact = d->readCompactly;
    d->document.appendChild(d->fileRoot.toDom(d->document, [&compact, rewritten](const XmlElement& e) {
        return !rewritten && !compact.isEmpty() && compact.contains(e.tagName());
    }));

    // From here on a run that fails leaves -1.0 behind, not the version of an earlier run.
    d->loadedFileVersion = -1.0;
    d->root = d->document.documentElement();
    if (d->root.tagName() != kRootElement) {
        error = tr("Invalid file root: %1").arg(d->root.tagName());
        return false;
    }

    double version = -1.0;
    if (d->root.hasAttribute(kFileVersionAttribute)) {
        const QString text = d->root.attribute(kFileVersionAttribute);
        // Not a number reads as 0.0, which every loader accepts; a version
        // that is no real number at all cannot be compared and is refused.
        version = text.toDouble();
        // NaN compares false with everything and would slip past the upper limit, hence the
        // separate test. 0.96 itself passes, 0.97 does not.
        if (!std::isfinite(version) || version > kNewestReadable) {
            error = tr("Invalid file version: %1").arg(text);
            return false;
        }
    }

    bool failed = false;
    // The steps are separate ifs, so each picks up the version the one before returned: 0.3 goes
    // to 0.5, 0.6, 0.9 and finally 0.92, while 0.7 enters at the last step. A file without a
    // version stays at -1.0 and matches none of them.
    if (version == 0.1 || version == 0.2 || version == 0.3 || version == 0.4) {
        version = d->convertFromZeroPointFour();
        // Kept apart from the version, since -1.0 also stands for a file without one and must not
        // count as a failure.
        failed = version < 0.0;
    }
    if (!failed && version == 0.5) {
        version = d->convertStartColorToPalette(QStringLiteral("Streak Effect"), 0.6);
        failed = version < 0.0;
    }
    if (!failed && (version == 0.6 || version == 0.7 || version == 0.8)) {
        version = d->convertStartColorToPalette(QStringLiteral("Sparkle Effect"), 0.9);
        failed = version < 0.0;
    }
    if (failed) {
        WidgetUtils::errorMsg(tr("Can't preprocess file"));
        return false;
    }
    // The tree was parsed before the upgrade, so it is rebuilt from the changed document;
    // otherwise its readers would miss the new palettes.
    if (rewritten)
        d->fileRoot = XmlElement(d->root);
    // These versions need no change to the document and are simply reported as 0.92.
    if (version == 0.9 || version == 0.91)
        version = 0.92;

    d->loadedFileVersion = version;
    return true;
}
