/*
 * Turns colour library XML into signals and lists of colour data back into XML. Reading announces
 * each list first and then its colours in document order, all under the list name that
 * ZqColorLibrary returned. Writing builds one library element from parallel lists and leaves
 * attaching it to the caller.
 */
#include "lp3projecthelper.h"

#include "zqcolor/zqcolorlibrary.h"
#include "zqcolor/zqcolorlibraryitem.h"
#include "zqcommon/domtext.h"

namespace {
// Files written before 0.96 kept the first twelve colours of their unnamed
// list as the old built-in presets.
constexpr double kOldPresetVersionLimit = 0.96;
constexpr int kOldPresetCount = 12;
// Stands in for a name or value attribute that is absent; one that is present but empty stays an
// empty string.
const QString kEmptyAttribute = QStringLiteral("empty attribute");
}

LP3ProjectHelper::LP3ProjectHelper(QObject* parent) : QObject(parent) {}

bool LP3ProjectHelper::loadDocument(QDomDocument& document, QString& error, double version,
                                    QStringList& oldPresets)
{
    const QDomNodeList libraries = document.elementsByTagName(COLOR_LIBRARY_ROOT);
    for (int i = 0; i < libraries.count(); ++i) {
        const QDomNode node = libraries.at(i);
        if (node.isNull()) {
            // Each problem overwrites the text of the one before, so the caller sees only the
            // last. Nothing here clears error, so it should be empty on entry.
            error = tr("Found NULL ZqColorLibrary node");
            continue;
        }
        if (!node.isElement()) {
            error = tr("Found NULL ZqColorLibrary element");
            continue;
        }
        const QDomElement library = node.toElement();
        const bool isUserLibrary =
            library.attribute(COLOR_LIBRARY_IS_USER_LIBRARY_ATTRIBUTE).toInt() != 0;
        const QString listName =
            ZqColorLibrary::Instance()->getNewColorListName(library.attribute(COLOR_NAME_ATTRIBUTE));
        // Sent before the colours are looked at, so a listener can create the list first; a
        // library without colours is therefore still announced.
        emit insertList(listName, isUserLibrary);

        QDomElement color = library.firstChildElement(COLOR_ROOT_ELEMENT);
        if (color.isNull()) {
            error = tr("Found NULL ZqColorLibrary element");
            continue;
        }
        for (int position = 0; !color.isNull();
             ++position, color = color.nextSiblingElement(COLOR_ROOT_ELEMENT)) {
            const QString uid = color.attribute(COLOR_UID_ATTRIBUTE);
            const QString vendorId = color.attribute(COLOR_VENDOR_ID_ATTRIBUTE);
            emit insertColor(uid, color.attribute(COLOR_NAME_ATTRIBUTE, kEmptyAttribute),
                             color.attribute(COLOR_VALUE_ATTRIBUTE, kEmptyAttribute),
                             color.attribute(COLOR_ORIGINATING_PRESET_ATTRIBUTE), listName, vendorId);
            // The position restarts at 0 for every library element. With version 0.95 and an
            // unnamed list of 20 colours, positions 0 to 11 are added and 12 to 19 are not; at
            // version 0.96 none are.
            if (listName.isEmpty() && position < kOldPresetCount && version < kOldPresetVersionLimit)
                oldPresets.append(uid);
        }
    }
    return true;
}

// The order the files have always listed them in.
[[maybe_unused]] static const bool kColorLibraryAttributesDeclared =
    ZqCommonUtils::DomText::declareAttributeOrder(COLOR_LIBRARY_ROOT, {COLOR_NAME_ATTRIBUTE, COLOR_LIBRARY_IS_USER_LIBRARY_ATTRIBUTE});
[[maybe_unused]] static const bool kColorAttributesDeclared =
    ZqCommonUtils::DomText::declareAttributeOrder(COLOR_ROOT_ELEMENT, {COLOR_NAME_ATTRIBUTE, COLOR_UID_ATTRIBUTE, COLOR_VALUE_ATTRIBUTE,
                                                    COLOR_ORIGINATING_PRESET_ATTRIBUTE, COLOR_VENDOR_ID_ATTRIBUTE});

QDomElement LP3ProjectHelper::createElement(QDomDocument& document, bool& ok, const QStringList& uids,
                                            const QStringList& names, const QStringList& values,
                                            const QStringList& originatingPresets,
                                            const QStringList& vendorIds)
{
    // Checked only where assertions are compiled in. The loop runs over uids and indexes the other
    // lists with the same i, so a shorter list would be read past its end.
    Q_ASSERT(names.size() == uids.size() && values.size() == uids.size()
             && originatingPresets.size() == uids.size() && vendorIds.size() == uids.size());
    ok = true;
    QDomElement library = document.createElement(COLOR_LIBRARY_ROOT);
    for (int i = 0; i < uids.size(); ++i) {
        QDomElement color = document.createElement(COLOR_ROOT_ELEMENT);
        color.setAttribute(COLOR_NAME_ATTRIBUTE, names.at(i));
        color.setAttribute(COLOR_UID_ATTRIBUTE, uids.at(i));
        color.setAttribute(COLOR_VALUE_ATTRIBUTE, values.at(i));
        color.setAttribute(COLOR_ORIGINATING_PRESET_ATTRIBUTE, originatingPresets.at(i));
        color.setAttribute(COLOR_VENDOR_ID_ATTRIBUTE, vendorIds.at(i));
        library.appendChild(color);
    }
    // Carries neither the list name nor the user library flag that loadDocument reads; these are
    // left to the caller.
    return library;
}
