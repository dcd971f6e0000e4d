#include "project.h"

#include "colorlib/palettelibrary.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "controllers/projectslots.h"
#include "effects/effect.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/backgroundlayer.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/xmltree.h"
#include "domstreamwriter.h"
#include "domtreebuilder.h"
#include "picturereader.h"
#include "projectfilepreprocessor.h"
#include "shell/hugepageheap.h"
#include "shell/preferences.h"
#include "shell/productinfo.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "svglibrary.h"
#include "undo/macrocommand.h"
#include "undo/setmapsizecommand.h"
#include "undo/undomanager.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolor/zqcolorlibraryitem.h"
#include "zqcommon/clock.h"
#include "zqcommon/domtext.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
const QString kDocumentType = QStringLiteral("Lumaplot2ProjectFile");
const QString kRootElement = QStringLiteral("Lumaplot2");
const QString kFileVersionAttribute = QStringLiteral("fileVersion");
const QString kAppVersionAttribute = QStringLiteral("appVersion");
const QString kProjectNameAttribute = QStringLiteral("projectName");
const QString kSaveDateAttribute = QStringLiteral("saveDate");
const QString kImageListElement = QStringLiteral("ImageList");
const QString kImageElement = QStringLiteral("Image");
const QString kPathAttribute = QStringLiteral("path");
const QString kDataAttribute = QStringLiteral("data");
// The order the file has always listed them in.
[[maybe_unused]] const bool kRootAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    kRootElement, {kFileVersionAttribute, kAppVersionAttribute, kProjectNameAttribute, kSaveDateAttribute});
[[maybe_unused]] const bool kImageAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(kImageElement, {kPathAttribute, kDataAttribute});
// The colour list the user's custom favourites live in.
const QString kCustomFavorites;

// Files written before this version may hold old built-in presets.
constexpr double kOldPresetsBefore = 0.96;
// How far onto the map a shifted project's leftmost or topmost item lands.
constexpr double kShiftMargin = 10.0;

QString appVersionText()
{
    const QStringList parts = ProductInfo::version().split(QLatin1Char('.'));
    return Project::tr("%1.%2.%3b%4-%5")
        .arg(parts.value(0), parts.value(1), parts.value(2))
        .arg(ProductInfo::buildDate)
        .arg(ProductInfo::buildNumber());
}

// A whole project's objects (and, while opening, its parsed document) were
// let go: the allocator keeps what they freed unless told to give it back, and
// a large project's would stay with the process for as long as it runs.
void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The artwork library keeps a port's drawing modes until told: only the
// ports there are now keep theirs.
void forgetGonePortModes()
{
    QSet<QString> modes;
    for (const PowerSupplyPort* port : ControllerModel::Instance()->supplyPorts()) {
        for (const QString& mode : port->drawingModes())
            modes.insert(mode);
    }
    SvgLibrary::Instance()->keepModes(modes);
}

// Whether the open goes on to the stage: always, unless its progress cancels it.
bool goOn(Project::OpenProgress* progress, const QString& stage)
{
    return !progress || progress->step(stage);
}

// The image in bytes, as large as a picture may be; null when the bytes are
// not an image the toolkit reads.
QImage decodeImage(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return PictureReader(&buffer).read();
}
} // namespace

Project* Project::Instance()
{
    static Project* instance = new Project;
    return instance;
}

Project::Project(QObject* parent) : QObject(parent) {}

Project::~Project() = default;

void Project::setMapWidget(MapWidget* map)
{
    m_mapWidget = map;
}

MapWidget* Project::mapWidget() const
{
    return m_mapWidget;
}

// ---------------------------------------------------------------- change counter

void Project::incrementChangeCount()
{
    const bool was = modified();
    ++m_changeCount;
    changeCountChanged(was);
}

void Project::decrementChangeCount()
{
    const bool was = modified();
    --m_changeCount;
    changeCountChanged(was);
}

void Project::resetChangeCount()
{
    const bool was = modified();
    m_changeCount = 0;
    m_savedStateLost = false;
    changeCountChanged(was);
}

void Project::undoneStepsDiscarded()
{
    // A counter back at 0 after this would stand at a state never saved.
    if (m_changeCount >= 0 || m_savedStateLost)
        return;
    const bool was = modified();
    m_savedStateLost = true;
    changeCountChanged(was);
}

void Project::setMainWindow(QWidget* window)
{
    m_mainWindow = window;
    updateSaveState();
}

void Project::updateSaveState()
{
    if (m_mainWindow)
        m_mainWindow->setWindowModified(modified());
}

void Project::changeCountChanged(bool wasModified)
{
    updateSaveState();
    if (wasModified != modified())
        emit modifiedChanged(modified());
}

// ---------------------------------------------------------------- save, open, clear

QDomDocument Project::createDocument(const QString& projectName, bool withImages) const
{
    QDomDocument doc(kDocumentType);
    DomTreeBuilder tree(doc);
    return writeDocument(tree, projectName, withImages) ? doc : QDomDocument();
}

bool Project::writeDocument(DomElementSink& sink, const QString& projectName, bool withImages) const
{
    QDomDocument& doc = sink.document();
    QDomElement root = doc.createElement(kRootElement);
    root.setAttribute(kFileVersionAttribute, ProjectFilePreprocessor::kCurrentFileVersion);
    root.setAttribute(kAppVersionAttribute, appVersionText());
    root.setAttribute(kProjectNameAttribute, projectName);
    root.setAttribute(kSaveDateAttribute, ZqCommonUtils::Clock::instance()->now().toString(Qt::TextDate));
    doc.appendChild(root);
    sink.begin(root);

    // A model that cannot write its element would leave a file that opens
    // without it: the save fails instead, so the old file stays.
    bool allOk = true;
    const auto check = [&](bool ok, const char* failure) {
        if (!ok) {
            qDebug() << failure;
            allOk = false;
        }
    };
    bool ok = true;
    sink.add(ZqColorLibrary::Instance()->createElement(doc, ok, LUMAPLOT3_APPLICATION_ID));
    check(ok, "ZqColorLibrary failed to create element");
    PaletteLibrary::Instance()->writeElement(sink, ok);
    check(ok, "PaletteLibrary failed to create element");
    m_mapWidget->writeElement(sink, ok);
    check(ok, "MapWidget failed to create element");
    sink.add(ControllerModel::Instance()->createElement(doc, ok));
    check(ok, "ControllerModel failed to create element");
    ShowModel::Instance()->writeElement(sink, ok, projectName);
    check(ok, "ShowModel failed to create element");
    if (withImages) {
        sink.add(createImageElement(doc, ok));
        check(ok, "Project failed to create image element");
    }
    sink.end();
    return allOk;
}

bool Project::save(QIODevice* device, const QString& projectName, bool copy, QByteArray* written)
{
    Q_ASSERT_X(m_mapWidget, "save project", "m_mapWidget != NULL");
    // Even a save that goes nowhere keeps the used colours in the user's file.
    addUsedProjectColorsToCustomFavorites();
    if (!device)
        return false;

    // Single-colour effects write their colour through a palette of their own.
    ShowModel::Instance()->addTempSingleColorEffectPalettes();
    // Made a piece at a time: a large project as one document would take
    // several times the memory of the project itself. The text is kept whole
    // (the project holds it after the save) and reaches the device only
    // once every model has written its part.
    QByteArray bytes;
    bool modelsOk = false;
    {
        QBuffer text(&bytes);
        text.open(QIODevice::WriteOnly);
        DomStreamWriter writer(&text, QDomDocument(kDocumentType));
        modelsOk = writeDocument(writer, projectName, true) && writer.ok();
    }
    ShowModel::Instance()->pruneUnneededPalettes();
    // What the pieces took goes back, rather than stay with the process.
    returnFreedMemory();
    if (!modelsOk)
        return false;
    if (device->write(bytes) != bytes.size()) {
        qDebug().noquote() << "Project: writing the project failed:" << device->errorString();
        return false;
    }
    if (auto* file = qobject_cast<QFileDevice*>(device); file && !file->flush()) {
        qDebug().noquote() << "Project: writing the project failed:" << file->errorString();
        return false;
    }
    if (!copy)
        markSaved(std::move(bytes));
    else if (written)
        *written = std::move(bytes);
    return true;
}

void Project::markSaved(QByteArray writtenBytes)
{
    resetChangeCount();
    m_fileBytes = std::move(writtenBytes);
}

bool Project::open(QIODevice* device, QString& error, OpenProgress* progress)
{
    const bool opened = load(device, error, progress);
    // The file's document and the copy of the project before are gone now.
    returnFreedMemory();
    return opened;
}

bool Project::load(QIODevice* device, QString& error, OpenProgress* progress)
{
    Q_ASSERT_X(device, "open project", "no input device specified");
    Q_ASSERT_X(m_mapWidget, "open project", "m_mapWidget != NULL");
    error.clear();

    if (!goOn(progress, tr("Reading the file...")))
        return false;
    // The file's bytes are kept while the project they hold stays unchanged.
    QByteArray bytes = device->readAll();
    // The project about to be read fills the memory a closed one gave back.
    HugePageHeap::gatherHeap();
    // Parsed, and refused when it must be, while the open project stays.
    QDomDocument doc(kDocumentType);
    XmlElement fileRoot;
    double loadedVersion = -1.0;
    qsizetype dropped = 0;
    if (!readDocument(bytes, doc, fileRoot, loadedVersion, error, &dropped))
        return false;
    if (!goOn(progress, tr("Closing the open project...")))
        return false;

    // What the open project holds, to bring it back should one of the models
    // refuse its part of the new file after the old project is gone: the
    // bytes it was read from or saved to while nothing changed since, a copy
    // of it otherwise. The cached images stay as they are, so the copy
    // carries no image list.
    QByteArray previousBytes;
    QDomDocument previous;
    if (!modified() && !m_fileBytes.isEmpty()) {
        previousBytes = std::exchange(m_fileBytes, QByteArray());
    } else {
        ShowModel::Instance()->addTempSingleColorEffectPalettes();
        previous = createDocument(QString(), false);
        ShowModel::Instance()->pruneUnneededPalettes();
    }
    const QMap<QString, QImage> previousImages = m_imageCache;
    const double previousVersion = m_loadedFileVersion;
    const int previousChangeCount = m_changeCount;
    const bool previousSavedStateLost = m_savedStateLost;
    const Preferences* prefs = Preferences::Instance();
    const QSize previousMapSize(prefs->mapWidth(), prefs->mapHeight());

    // The groups are read over the fixtures where the file puts them, and
    // the repair after moves them all together.
    FixtureLayer* fixtureLayer = m_mapWidget->fixtureLayer();
    fixtureLayer->setKeepFilePositions(true);
    const auto onTheMap = qScopeGuard([fixtureLayer] { fixtureLayer->setKeepFilePositions(false); });

    // Only a file that passed the checks above empties the trigger and alarm lists.
    ProjectSlots::clearProjectTriggersAndAlarms();
    clearModels(true);
    m_loadedFileVersion = loadedVersion;
    if (goOn(progress, tr("Loading images and colours...")) && loadImages(doc, error)
        && loadModels(doc, fileRoot, m_loadedFileVersion, error, progress) && goOn(progress, tr("Finishing..."))) {
        doc = QDomDocument();
        fileRoot = XmlElement();
        m_fileBytes = std::move(bytes);
        m_droppedCharactersOnOpen = dropped;
        finishLoading();
        postProcessProject();
        return true;
    }

    qDebug().noquote() << "Project: the file was refused or the open cancelled, restoring the open project:" << error;
    ProjectSlots::clearProjectTriggersAndAlarms();
    clearModels(true);
    m_imageCache = previousImages;
    m_loadedFileVersion = previousVersion;
    QString restoreError;
    if (!previousBytes.isEmpty()) {
        // Read again as it was opened, with the same repairs after.
        QDomDocument again(kDocumentType);
        XmlElement againRoot;
        double version = -1.0;
        const bool restored = readDocument(previousBytes, again, againRoot, version, restoreError)
            && loadModels(again, againRoot, version, restoreError);
        if (!restored)
            qDebug().noquote() << "Project: the open project could not be restored:" << restoreError;
        again = QDomDocument();
        againRoot = XmlElement();
        finishLoading();
        if (restored) {
            m_fileBytes = std::move(previousBytes);
            postProcessProject();
        }
        return false;
    }
    // The map the project had, grown or not: nothing of its open repeats.
    Preferences::Instance()->setProjectMapSize(previousMapSize);
    QDomDocument restore = previous;
    if (restore.isNull()
        || !loadModels(restore, XmlElement(restore.documentElement()),
                       ProjectFilePreprocessor::kCurrentFileVersion.toDouble(), restoreError))
        qDebug().noquote() << "Project: the open project could not be restored:" << restoreError;
    finishLoading();
    // The undo history is gone with the old objects, and with it every way
    // back to the saved state: a project that stood elsewhere stays modified
    // until it is saved, whatever steps come next.
    if (previousChangeCount != 0 || previousSavedStateLost) {
        m_changeCount = previousChangeCount;
        m_savedStateLost = true;
        changeCountChanged(false);
    }
    return false;
}

bool Project::readDocument(const QByteArray& bytes, QDomDocument& doc, XmlElement& fileRoot, double& version,
                           QString& error, qsizetype* droppedCharacters)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ProjectFilePreprocessor preprocessor(doc, buffer);
    // A large rig's map holds most of the file's elements, and its shows
    // most of the rest, which as a DOM would cost more memory than the whole
    // project they make; its palettes, one for each fixed colour, are many.
    preprocessor.setReadCompactly({PaletteLibrary::documentElementName(), MapWidget::documentElementName(),
                                   ShowModel::documentElementName()});
    if (!preprocessor.process(error))
        return false;
    fileRoot = preprocessor.fileRoot();
    if (droppedCharacters)
        *droppedCharacters = preprocessor.droppedCharacters();
    // A broken image list is refused before anything of the open project goes.
    if (!checkImageList(doc, error))
        return false;
    version = preprocessor.loadedFileVersion();
    return true;
}

bool Project::loadModels(QDomDocument& doc, const XmlElement& fileRoot, double version, QString& error,
                         OpenProgress* progress)
{
    if (!ZqColorLibrary::Instance()->loadDocument(doc, error, version, LUMAPLOT3_APPLICATION_ID))
        qDebug().noquote() << "ZqColorLibrary: " << ('"' + error + '"');
    return goOn(progress, tr("Loading palettes...")) && PaletteLibrary::Instance()->loadDocument(fileRoot, error)
        && goOn(progress, tr("Loading controllers...")) && ControllerModel::Instance()->loadDocument(doc, error)
        && goOn(progress, tr("Loading fixtures and groups...")) && m_mapWidget->loadDocument(fileRoot, error)
        && goOn(progress, tr("Loading shows...")) && ShowModel::Instance()->loadDocument(fileRoot, error);
}

void Project::finishLoading()
{
    ControllerModel::Instance()->doneLoadingProject();
    UndoManager::Instance()->clear();
    // Without an undo history nothing can bring back the shows of the project before.
    ShowModel::Instance()->deleteUnusedShows();
    forgetGonePortModes();
}

void Project::clear(bool recreateFakeController)
{
    clearModels(recreateFakeController);
    // Given back once, when the loop has run: by then the objects deleted
    // later and the new project's first allocations have had their turn on
    // the freed pages. Each trim walks every free chunk of the heap (a call
    // into the kernel for each), so a second pass would cost as much again
    // for the little freed in between.
    if (!m_trimPending) {
        m_trimPending = true;
        QTimer::singleShot(0, this, [this] {
            m_trimPending = false;
            returnFreedMemory();
        });
    }
}

void Project::clearModels(bool recreateFakeController)
{
    Q_ASSERT_X(m_mapWidget, "clear project", "m_mapWidget != NULL");
    m_fileBytes.clear();
    ShowModel::Instance()->clear();
    if (recreateFakeController) {
        ControllerModel::Instance()->deleteFakeController();
        ControllerModel::Instance()->createFakeController();
    }
    m_mapWidget->clear();
    // A grown map was the project's own: the next one starts from the preference.
    Preferences* prefs = Preferences::Instance();
    prefs->setProjectMapSize(prefs->defaultMapSize());
    UndoManager::Instance()->clear();
    ZqColorLibrary::Instance()->clear(ZqColorLibrary::kProjectSwatches);
    PaletteLibrary::Instance()->clear();
    // No picture outlives its project: a later one naming a file since gone
    // must not show or save the old pixels, and their memory goes back.
    m_imageCache.clear();
    // The fixtures' drawings are kept per port of the project that goes.
    SvgLibrary::Instance()->dropPixmaps();
    forgetGonePortModes();
}

void Project::createDefaultConfiguration(bool createPlayerControllers)
{
    ControllerModel* controllers = ControllerModel::Instance();
    if (createPlayerControllers) {
        if (Controller* player = controllers->createController(ControllerType::Os3))
            controllers->setActiveController(player->uid());
        if (Controller* usbPlayer = controllers->createController(ControllerType::Brisel))
            usbPlayer->setConnectable(false);
    }
    controllers->createFakeController();
    ShowModel::Instance()->createDefaultConfiguration();
    controllers->doneLoadingProject();
    forgetGonePortModes();
}

namespace {
// The map's size grown to hold every fixture and group moved by (dx, dy)
// where one of them would lie past its far edge; as it is otherwise.
QSize mapSizeHolding(const MapWidget& map, const QList<Fixture*>& fixtures, const QList<Group*>& groups, double dx,
                     double dy)
{
    const Preferences* prefs = Preferences::Instance();
    const QSize size(prefs->mapWidth(), prefs->mapHeight());
    // Past the edge as a fixture's place is kept on the map: beyond it.
    bool pastX = false;
    bool pastY = false;
    const auto test = [&](double x, double y) {
        pastX = pastX || x + dx > size.width();
        pastY = pastY || y + dy > size.height();
    };
    for (const Fixture* fixture : fixtures)
        test(fixture->storedX(), fixture->storedY());
    for (const Group* group : groups)
        test(group->x(), group->y());
    if (!pastX && !pastY)
        return size;
    // Everything whole on the map, with the margin the shift leaves at the
    // near edges; at most what the preferences can show.
    const QRectF content = map.contentRect().translated(dx, dy);
    const auto holding = [](bool past, double edge, int side) {
        if (!past)
            return side;
        const double needed = std::max(double(side), std::ceil(edge) + kShiftMargin);
        return int(std::min(double(Preferences::kLargestMapSize), needed));
    };
    return QSize(holding(pastX, content.right(), size.width()), holding(pastY, content.bottom(), size.height()));
}
} // namespace

void Project::postProcessProject()
{
    if (!m_mapWidget)
        return;

    QList<Fixture*> fixtures = m_mapWidget->fixtureLayer()->fixtures().values();
    const QList<Group*> groups = GroupListModel::Instance()->groupList();

    double minX = 0.0;
    double minY = 0.0;
    const auto lower = [&](double x, double y, const QString& what) {
        // A position no arithmetic can move cannot be shifted onto the map.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            qDebug().noquote() << "Project: skipping the position of" << what << "that is not a number:" << x << y;
            return;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
    };
    // The stored positions, not the ones x() and y() keep on the map: the
    // whole layout moves by one amount, so every group keeps its nodes.
    for (const Fixture* fixture : std::as_const(fixtures))
        lower(fixture->storedX(), fixture->storedY(), fixture->name());
    for (const Group* group : groups)
        lower(group->x(), group->y(), group->name());

    const bool shifting = minX < 0.0 || minY < 0.0;
    // Worked in doubles: a position beyond the int range still shifts.
    const double dx = minX < 0.0 ? std::fabs(std::trunc(minX)) + kShiftMargin : 0.0;
    const double dy = minY < 0.0 ? std::fabs(std::trunc(minY)) + kShiftMargin : 0.0;
    // A layout reaching past the map's far edges, as shifted or as saved on
    // a larger map, gets a map that holds it: on a smaller one its fixtures
    // would pile at the edge and the groups over them lose their nodes.
    const Preferences* prefs = Preferences::Instance();
    const QSize mapSize(prefs->mapWidth(), prefs->mapHeight());
    const QSize holding = mapSizeHolding(*m_mapWidget, fixtures, groups, dx, dy);
    if (holding != mapSize) {
        qDebug() << "Growing the map to hold the layout:" << holding;
        // Without a shift the project stays as the file has it: nothing to undo.
        if (!shifting) {
            SetMapSizeCommand grow(nullptr, holding);
            grow.setAddToUndoManager(false);
            grow.execute();
        }
    }

    if (shifting) {
        qDebug() << "Fixing negative fixture, group positions. Shifting by" << minX << minY;
        auto* shift = new MacroCommand(this, true);
        // The map first, so that no fixture stands past its edge on the way;
        // undone, it shrinks back once every fixture is back.
        if (holding != mapSize)
            shift->addCommand(new SetMapSizeCommand(shift, holding));
        for (Fixture* fixture : std::as_const(fixtures)) {
            if (Command* c = fixture->createSetFixtureXCommand(shift, fixture->storedX() + dx))
                shift->addCommand(c);
            if (Command* c = fixture->createSetFixtureYCommand(shift, fixture->storedY() + dy))
                shift->addCommand(c);
        }
        for (Group* group : groups) {
            if (Command* c = group->createSetGroupXCommand(shift, group->x() + dx))
                shift->addCommand(c);
            if (Command* c = group->createSetGroupYCommand(shift, group->y() + dy))
                shift->addCommand(c);
        }
        shift->setDescription(tr("Shift Negative Fixture, Group Positions"));
        if (!shift->execute() || !shift->willAddToUndoManager() || shift->commandCount() == 0)
            delete shift;
    }

    const QList<Show*> shows = ShowModel::Instance()->listShows();
    if (shows.isEmpty())
        return;
    for (Show* show : shows) {
        if (!show->effectsInValidLocations())
            show->checkOverlappingEffects(true);
    }
    if (m_loadedFileVersion < kOldPresetsBefore)
        removeUnusedOldPresetsFromCustomFavorites(getAllColorsUsedInProject());
}

// ---------------------------------------------------------------- images

const QImage* Project::image(const QString& path) const
{
    const auto it = m_imageCache.constFind(path);
    return it == m_imageCache.constEnd() ? nullptr : &it.value();
}

void Project::addImageToCache(const QString& path)
{
    // The reader refuses pictures beyond its bound: a file that claims a
    // huge size caches a null image instead of exhausting memory.
    addImageToCache(path, PictureReader(path).read());
}

void Project::addImageToCache(const QString& path, const QImage& image)
{
    m_imageCache.insert(path, image);
}

QStringList Project::createImagePathList() const
{
    QStringList paths;
    const auto add = [&paths](const QString& path) {
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    };
    const QString imageFade = tr("Image Fade Effect");
    for (const Show* show : ShowModel::Instance()->listShows()) {
        for (const Effect* effect : show->listEffects()) {
            if (effect->effectTypeName() != imageFade)
                continue;
            for (const QString& path : effect->imagePaths())
                add(path);
        }
    }
    if (m_mapWidget && m_mapWidget->backgroundLayer())
        add(m_mapWidget->backgroundLayer()->getBackgroundImage());
    return paths;
}

QDomElement Project::createImageElement(QDomDocument& doc, bool& ok) const
{
    QDomElement list = doc.createElement(kImageListElement);
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    for (const QString& path : createImagePathList()) {
        QString data;
        const auto cached = m_imageCache.constFind(path);
        if (cached != m_imageCache.constEnd()) {
            QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
            if (!writable.contains(format))
                format = QByteArrayLiteral("jpg");
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, format);
            if (writer.write(cached.value()))
                data = QString::fromLatin1(bytes.toBase64());
            else
                qDebug().noquote() << "Project: cannot encode the cached image" << path << writer.errorString();
        } else {
            data = createImageDataAsText(path);
        }
        QDomElement image = doc.createElement(kImageElement);
        image.setAttribute(kPathAttribute, path);
        image.setAttribute(kDataAttribute, data);
        list.appendChild(image);
    }
    ok = true;
    return list;
}

QString Project::createImageDataAsText(const QString& path)
{
    // A path comes from the project file: only an image is carried into the
    // next save, never whatever other file the path may name.
    if (!QImageReader(path).canRead()) {
        qDebug().noquote() << "Project: not embedding" << path << "- not a readable image";
        return QString();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    if (decodeImage(bytes).isNull()) {
        qDebug().noquote() << "Project: not embedding" << path << "- not a readable image";
        return QString();
    }
    return QString::fromLatin1(bytes.toBase64());
}

QImage Project::createImageFromText(const QString& text)
{
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        qDebug() << "Project: image data that is not base64";
        return QImage();
    }
    return decodeImage(*decoded);
}

bool Project::checkImageList(const QDomDocument& doc, QString& error) const
{
    const QDomNodeList lists = doc.elementsByTagName(kImageListElement);
    if (lists.count() > 1) {
        error = tr("Found %1 ImageList elements").arg(lists.count());
        return false;
    }
    if (lists.count() == 1) {
        const QDomNode node = lists.at(0);
        if (node.isNull()) {
            error = tr("Found NULL ImageList node");
            return false;
        }
        if (!node.isElement()) {
            error = tr("Found NULL ImageList element");
            return false;
        }
    }
    return true;
}

bool Project::loadImages(QDomDocument& doc, QString& error)
{
    if (!checkImageList(doc, error))
        return false;
    const QDomNodeList lists = doc.elementsByTagName(kImageListElement);
    if (lists.isEmpty())
        return true;
    m_imageCache.clear();
    const QDomElement list = lists.at(0).toElement();
    for (QDomElement image = list.firstChildElement(kImageElement); !image.isNull();
         image = image.nextSiblingElement(kImageElement)) {
        m_imageCache.insert(image.attribute(kPathAttribute), createImageFromText(image.attribute(kDataAttribute)));
    }
    return true;
}

// ---------------------------------------------------------------- colours

QStringList Project::getAllColorsUsedInProject() const
{
    QStringList colors;
    for (const Show* show : ShowModel::Instance()->listShows()) {
        for (Effect* effect : show->listEffects())
            colors += effect->usedColors();
    }
    const PaletteLibrary* palettes = PaletteLibrary::Instance();
    for (const QString& uid : palettes->list())
        colors += palettes->get(uid);
    const ControllerModel* controllers = ControllerModel::Instance();
    for (const Controller* controller : controllers->listControllers()) {
        if (controller != controllers->fakeController())
            colors += controller->getAllColors();
    }
    return colors;
}

void Project::addUsedProjectColorsToCustomFavorites()
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    const QStringList used = getAllColorsUsedInProject();
    const QStringList projectUids = library->getColorUids(ZqColorLibrary::kProjectSwatches);
    // Each uid once: a colour used in many places must not fill the user's
    // list with copies of itself, save after save.
    const QStringList favoriteList = library->getColorUids(kCustomFavorites);
    QSet<QString> favorites(favoriteList.cbegin(), favoriteList.cend());
    for (const QString& reference : used) {
        const QString uid = ZqColorLibrary::UidAndValueToUid(reference);
        if (uid.isEmpty() || !library->containsUid(uid) || projectUids.contains(uid) || favorites.contains(uid))
            continue;
        const ZqColor color = library->get(uid);
        const QString name = library->getName(uid, ZqColorLibrary::NameOrReference);
        library->createColorWithName(color, name, uid, kCustomFavorites, QString());
        favorites.insert(uid);
    }
}

void Project::removeUnusedOldPresetsFromCustomFavorites(const QStringList& usedColors)
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    for (const QString& uid : library->oldPresets()) {
        if (!usedColors.contains(uid))
            library->remove(uid);
    }
    library->clearOldPresets();
}
