// The user colours file, preset files, exported groups, the project's list and drag data.
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolor/lp3projecthelper.h"
#include "zqcolor/zqcolorlibrary_p.h"

#include "zqcommon/apppaths.h"
#include "zqcommon/domtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QSaveFile>

namespace {
// Warnings show by default, while the copy of the written text that saveUserColors logs at debug
// level shows only when this category is turned up.
Q_LOGGING_CATEGORY(lcUserColors, "zqcolor.usercolors", QtWarningMsg)

const QString kUserColorsFileName = QStringLiteral("userColors.xml");
const QString kUserColorsRoot = QStringLiteral("ColorLibraryList");
const QString kPresetFolder = QStringLiteral("Resources/Presets");
const QString kOriginatingPresetMimeType = QStringLiteral("data/x-zqcolor-originatingPreset");
const QString kLumaplotColorMimeType = QStringLiteral("x-lumaplot3/color");

const QStringList& presetFilePatterns()
{
    static const QStringList patterns{QStringLiteral("*.zqcolors")};
    return patterns;
}

// Missing is kept apart from Broken because loadUserColors accepts a user file that is not there
// yet, while one it cannot read has to be put aside.
enum class ReadResult { Ok, Missing, Broken };

// reason must not be null. It is filled for Broken and left alone for Missing.
ReadResult readDocument(const QString& path, QDomDocument& document, QString* reason)
{
    QFile file(path);
    if (!file.exists())
        return ReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return ReadResult::Broken;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(&file, true, &message, &line, &column)) {
        *reason = QObject::tr("%1 at line %2, column %3").arg(message).arg(line).arg(column);
        return ReadResult::Broken;
    }
    return ReadResult::Ok;
}

// "userColors.xml.broken", or with a number when an earlier one is still there.
QString brokenFileName(const QString& path)
{
    QString candidate = path + QStringLiteral(".broken");
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QStringLiteral("%1.%2.broken").arg(path).arg(n);
    return candidate;
}

// Shows the wait cursor for as long as the object lives. Qt stacks override cursors, so a set
// needs its matching restore, which the destructor gives on every way out of the scope. Without a
// GUI application both halves do nothing.
class WaitCursor
{
public:
    WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::restoreOverrideCursor();
    }
};
}

QString ZqColorLibrary::applicationSupportDir()
{
    return ZqCommonUtils::AppPaths::appDataDir();
}

QString ZqColorLibrary::userColorsFilePath()
{
    return QDir(applicationSupportDir()).filePath(kUserColorsFileName);
}

bool ZqColorLibrary::userColorsLoaded() const
{
    return d->userColorsLoaded;
}

bool ZqColorLibrary::saveUserColors()
{
    // Before the load, the model lacks the groups in the user's file, and writing would replace
    // them. Skipping counts as success, so only userColorsWritten tells that a file was really
    // written.
    if (!d->userColorsLoaded || d->destroying)
        return true;
    QDomDocument document;
    QDomElement root = document.createElement(kUserColorsRoot);
    document.appendChild(root);
    const QModelIndex libraryRoot = rootIndex();
    for (int row = 0; row < rowCount(libraryRoot); ++row) {
        const QModelIndex list = index(row, 0, libraryRoot);
        if (!isUserListIndex(list))
            continue;
        bool ok = false;
        root.appendChild(itemOf(list)->createElement(document, ok, LUMAPLOT3_APPLICATION_ID, true));
    }
    const QString text = ZqCommonUtils::DomText::toString(document, 1);

    const QString path = userColorsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves the earlier file whole. commit() is reached only when write() did not fail.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (written)
        written = file.write(text.toUtf8()) >= 0 && file.commit();
    if (!written) {
        const QString message = tr("Your color groups could not be saved to \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(path), file.errorString());
        qCWarning(lcUserColors).noquote() << message;
        // Each failure is logged, but only the first in a row is signalled: three failed saves
        // give three warnings and one signal. The next success arms the signal again.
        if (!d->writeFailureReported) {
            d->writeFailureReported = true;
            emit userColorsError(message);
        }
        return false;
    }
    d->writeFailureReported = false;
    qCDebug(lcUserColors).noquote() << text;
    emit userColorsWritten();
    return true;
}

bool ZqColorLibrary::loadUserColors(const QString& path, QString* error)
{
    WaitCursor wait;
    // Holds saving back until the closing call below, so an import that adds several user lists
    // writes the user colours file once.
    setEditingMultipleColors(true);

    const bool userFile = path.isEmpty();
    const QString file = userFile ? userColorsFilePath() : path;
    QDomDocument document;
    QString reason;
    const ReadResult read = readDocument(file, document, &reason);
    // A missing user file enters neither error branch: the answer stays true, no message is given,
    // and the file counts as loaded, so the next save creates it.
    bool answer = true;
    bool mayWriteUserFile = true;
    if (read == ReadResult::Broken && userFile) {
        // Keep the unreadable file, so that the next edit cannot overwrite the
        // user's colours with an empty set.
        const QString aside = brokenFileName(file);
        QString message;
        if (QFile::rename(file, aside)) {
            message = tr("Your color groups file \"%1\" could not be read (%2). It was kept as \"%3\" "
                         "and a new one will be started.")
                          .arg(QDir::toNativeSeparators(file), reason, QDir::toNativeSeparators(aside));
        } else {
            // Keeps this call from setting userColorsLoaded. While that is unset, saveUserColors
            // returns early and the unreadable file is not overwritten.
            mayWriteUserFile = false;
            message = tr("Your color groups file \"%1\" could not be read (%2) and could not be moved "
                         "aside. Changes to your color groups will not be saved until it is repaired.")
                          .arg(QDir::toNativeSeparators(file), reason);
        }
        qCWarning(lcUserColors).noquote() << message;
        emit userColorsError(message);
        answer = false;
        if (error)
            *error = message;
    } else if (read != ReadResult::Ok && !userFile) {
        answer = false;
        if (error) {
            *error = read == ReadResult::Missing
                ? tr("The file \"%1\" does not exist.").arg(QDir::toNativeSeparators(file))
                : tr("The file \"%1\" could not be read (%2).").arg(QDir::toNativeSeparators(file), reason);
        }
    }

    if (read == ReadResult::Ok) {
        // The helper reports the lists and colours it reads by signal, and the two slots put them
        // into the library. The connections end with the helper at the close of this block.
        LP3ProjectHelper helper;
        connect(&helper, &LP3ProjectHelper::insertList, this, &ZqColorLibrary::createColorList);
        connect(&helper, &LP3ProjectHelper::insertColor, this, &ZqColorLibrary::handleInsertColor);
        QString ignored;
        QStringList noOldPresets;
        helper.loadDocument(document, ignored, 0.0, noOldPresets);
    }
    // Set after the import because createColorList and setData test it: on the first load, the
    // lists just read do not ask for the same file to be written again. Importing from another
    // path does not touch it.
    if (userFile && mayWriteUserFile)
        d->userColorsLoaded = true;
    setEditingMultipleColors(false);
    return answer;
}

// The originating preset that comes with the signal is not passed on to the new colour.
void ZqColorLibrary::handleInsertColor(QString uid, QString name, QString valueString,
                                       QString /*originatingPreset*/, const QString& listId,
                                       const QString& vendorID)
{
    createColorWithName(ZqColor(valueString), name, uid, listId, vendorID);
}

// One helper serves all the files, which come in whatever order the folder gives them. A file that
// cannot be read is logged and passed over, so the others still load.
void ZqColorLibrary::loadPresetFiles()
{
    const QDir folder(ZqCommonUtils::AppPaths::resourceFile(kPresetFolder));
    const QStringList files = folder.entryList(presetFilePatterns(), QDir::Files, QDir::Unsorted);
    if (files.isEmpty())
        return;
    LP3ProjectHelper helper;
    connect(&helper, &LP3ProjectHelper::insertList, this, &ZqColorLibrary::createColorList);
    connect(&helper, &LP3ProjectHelper::insertColor, this, &ZqColorLibrary::handleInsertColor);
    for (const QString& name : files) {
        QDomDocument document;
        QString reason;
        if (readDocument(folder.filePath(name), document, &reason) != ReadResult::Ok) {
            qCWarning(lcUserColors).noquote() << "Skipping preset file" << name << reason;
            continue;
        }
        QString ignored;
        QStringList noOldPresets;
        helper.loadDocument(document, ignored, 0.0, noOldPresets);
    }
}

QDomDocument ZqColorLibrary::createColorDoc(const QModelIndexList& indexes, const QString& name) const
{
    // These lists run in parallel: entry i of each describes the same colour, so even the blank
    // uid needs its place. An item without a uid is left out of all five.
    QStringList uids, names, values, presets, vendorIds;
    for (const QModelIndex& index : indexes) {
        ZqColorLibraryItem* item = itemOf(index);
        if (!item || item->getUid().isEmpty())
            continue;
        // Exported colours get new uids when read back.
        uids.append(QString());
        names.append(item->displayName());
        values.append(item->getZqColor().aName());
        presets.append(item->orignatingPreset());
        vendorIds.append(item->vendorID());
    }
    QDomDocument document;
    LP3ProjectHelper helper;
    bool ok = false;
    QDomElement element = helper.createElement(document, ok, uids, names, values, presets, vendorIds);
    element.setAttribute(COLOR_NAME_ATTRIBUTE, name);
    element.setAttribute(COLOR_LIBRARY_IS_USER_LIBRARY_ATTRIBUTE, 1);
    document.appendChild(element);
    return document;
}

// The project list must exist by now; Instance() makes it along with the library.
QDomElement ZqColorLibrary::createElement(QDomDocument& document, bool& ok, const QString& applicationId)
{
    ZqColorLibraryItem* project = itemOf(getIndexOfListId(kProjectSwatches));
    Q_ASSERT(project);
    return project->createElement(document, ok, applicationId, false);
}

// The reset makes indexes held from before invalid, so callers must look up lists and colours
// again afterwards. It is closed whatever the answer, so views also recover from a failed load.
bool ZqColorLibrary::loadDocument(QDomDocument& document, QString& error, double version,
                                  const QString& applicationId)
{
    ZqColorLibraryItem* project = itemOf(getIndexOfListId(kProjectSwatches));
    Q_ASSERT(project);
    // The list item replaces its rows wholesale; views start over.
    beginResetModel();
    const bool answer = project->loadDocument(document, error, version, applicationId);
    endResetModel();
    return answer;
}

QStringList ZqColorLibrary::mimeTypes() const
{
    return d->rootItem ? d->rootItem->mimeTypes() : QStringList();
}

// Builds comma-separated texts in which the uid and value, name, preset and vendor id of a colour
// are added in the same pass. The result is null when no index yields an item; otherwise the
// caller takes over the new object.
QMimeData* ZqColorLibrary::mimeData(const QModelIndexList& indexes) const
{
    QMimeData* mime = nullptr;
    QString colors, names, presets, vendorIds;
    for (const QModelIndex& index : indexes) {
        if (index.row() < 0 || index.column() < 0 || !index.model())
            continue;
        ZqColorLibraryItem* item = itemOf(index);
        if (!item)
            continue;
        if (!mime)
            mime = new QMimeData;
        // Uid and value text together form a reference that get() can resolve by its value when
        // the uid is not known.
        colors += item->getUid() + item->getZqColor().aName();
        names += item->displayName();
        presets += item->orignatingPreset();
        vendorIds += item->vendorID();
        if (index != indexes.last()) {
            colors += QLatin1Char(',');
            names += QLatin1Char(',');
            presets += QLatin1Char(',');
            vendorIds += QLatin1Char(',');
        }
    }
    if (!mime)
        return nullptr;
    // An empty text adds no format. One colour without a vendor id leaves that format out, while
    // two such colours give the text "," and the format is there.
    const auto store = [mime](const QString& format, const QString& text) {
        if (!text.isEmpty())
            mime->setData(format, text.toLatin1());
    };
    store(ZQCOLOR_MIME_TYPE, colors);
    store(kZQCOLOR_NAME_MIME_TYPE, names);
    store(kOriginatingPresetMimeType, presets);
    store(kZQCOLOR_VENDOR_ID_MIME_TYPE, vendorIds);
    return mime;
}

// Gives the preset of the first colour: "a,b" gives "a", and ",b" gives an empty string because
// empty parts are kept. Bytes from the first zero on are dropped before the split, and data
// without the kLumaplotColorMimeType format gives an empty string.
QString ZqColorLibrary::getOriginatingPresetFromMimeData(const QMimeData* mimeData)
{
    if (!mimeData || !mimeData->hasFormat(kLumaplotColorMimeType))
        return QString();
    QByteArray bytes = mimeData->data(kOriginatingPresetMimeType);
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(bytes).split(QLatin1Char(','), Qt::KeepEmptyParts).value(0);
}
