#pragma once

#include <QDomElement>
#include <QImage>
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class DomElementSink;
class MapWidget;
class QDomDocument;
class QIODevice;
class QWidget;
class XmlElement;

// The project document. The fixtures, groups, colours, palettes, controllers
// and shows live in their own models, which write and read their own
// elements; the project decides the order in which they are written,
// cleared, loaded and repaired, writes the file's top level and its embedded
// images, remembers the version of the file last opened and keeps the change
// counter behind the window's modified mark.
class Project : public QObject
{
    Q_OBJECT
public:
    static Project* Instance();
    ~Project() override;

    // The map through which fixtures, groups and the background are saved,
    // loaded and cleared; set once at start-up, before any file operation.
    void setMapWidget(MapWidget* map);
    MapWidget* mapWidget() const;
    // The window whose window-modified flag follows the counter.
    void setMainWindow(QWidget* window);

    // Writes the whole project as one XML document. False, with the modified
    // mark kept, when a model could not write its element or the device
    // refused the bytes; the caller then discards what reached the device.
    // A copy (the project appended to a rendered show, or a file not yet in
    // its place) leaves the mark alone and hands what it wrote to written.
    bool save(QIODevice* device, const QString& projectName, bool copy, QByteArray* written = nullptr);
    // The file a copy save wrote is in its place: the mark goes, and its bytes
    // are kept as what the project now holds, to come back from should the
    // next open be refused.
    void markSaved(QByteArray writtenBytes);
    // Told what an open is about to do before each of its steps; answering
    // false cancels the open.
    class OpenProgress
    {
    public:
        virtual ~OpenProgress() = default;
        virtual bool step(const QString& stage) = 0;
    };
    // The number of steps an open tells its progress of.
    static constexpr int kOpenSteps = 8;

    // Replaces the project with the file's content. False with the reason in
    // error (empty when an upgrade step has told the user itself). A file
    // that does not parse, is not a project, is too new, cannot be upgraded
    // or carries a broken image list leaves the open project as it was. A
    // file that one of the models refuses while loading brings the open
    // project back as it was, without its undo history: modified, it stays so
    // until it is saved. An open cancelled
    // through the progress does the same, with no reason: before the open
    // project is let go it stays untouched, undo history included.
    bool open(QIODevice* device, QString& error, OpenProgress* progress = nullptr);
    // Empties every model and the image cache, and puts the map back to the
    // size the preferences give; with the flag the project's own controller
    // is made anew. The loaded version stays.
    void clear(bool recreateFakeController);
    // The content of a new project: the project's own controller and one
    // empty show, and with the flag the two player controllers as well.
    void createDefaultConfiguration(bool createPlayerControllers);
    // The version of the file last opened, after upgrades; -1.0 before any.
    double loadedFileVersion() const { return m_loadedFileVersion; }
    // How many characters no project file may hold the file last opened
    // carried; they were left out of the names and texts they stood in.
    qsizetype droppedCharactersOnOpen() const { return m_droppedCharactersOnOpen; }

    // Counter of unsaved modifications: +1 per modifying push or redo, -1 per
    // undo; 0 after new, open and save. Undoing past a save makes it negative.
    int changeCount() const { return m_changeCount; }
    void incrementChangeCount();
    void decrementChangeCount();
    // Also makes the state it is called in the saved one again.
    void resetChangeCount();
    // The undone steps were thrown away for a new one. With the counter below
    // 0 the saved state was among them: no undo or redo comes back to it, so
    // the project stays modified until it is saved, opened or cleared.
    void undoneStepsDiscarded();
    // Whether the project differs from what it was saved or opened as: the
    // counter away from 0, or the saved state gone from the history.
    bool modified() const { return m_changeCount != 0 || m_savedStateLost; }

    // Sets the main window's modified mark from the counter.
    void updateSaveState();

    // Images the project carries for files that may be missing elsewhere,
    // keyed by the path exactly as the map or an effect references it.
    // The cached image for exactly this path, or null; valid until the cache changes.
    const QImage* image(const QString& path) const;
    // Reads the file into the cache under its path, whether or not it loads.
    void addImageToCache(const QString& path);
    // The same with the picture its caller has just read from the file.
    void addImageToCache(const QString& path, const QImage& image);
    // The "ImageList" element with one "Image" per path of createImagePathList.
    QDomElement createImageElement(QDomDocument& doc, bool& ok) const;
    // The image fade effects' images in show and effect order, then the
    // background image; each path once.
    QStringList createImagePathList() const;
    // The file's bytes in base64 when they are an image the toolkit reads
    // within its allocation limit; otherwise empty.
    static QString createImageDataAsText(const QString& path);
    // The image in the base64 text; null when the text is not a readable image.
    static QImage createImageFromText(const QString& text);
    // Fills the cache from the document's image list; a document without one
    // leaves it as it is (empty, after the clear an open begins with). False
    // with the reason in error for a broken list.
    bool loadImages(QDomDocument& doc, QString& error);

    // Colour references used by the shows' effects, the palettes and the
    // device controllers, in that order, duplicates kept.
    QStringList getAllColorsUsedInProject() const;
    // Copies used colours known to the library only outside "Project
    // Swatches" into the user's unnamed list, so they outlive the project.
    void addUsedProjectColorsToCustomFavorites();
    // Drops the old built-in presets of a pre-0.96 file that nothing uses.
    void removeUnusedOldPresetsFromCustomFavorites(const QStringList& usedColors);

signals:
    void modifiedChanged(bool modified);

private:
    explicit Project(QObject* parent = nullptr);
    // The open itself, without giving back the memory it let go.
    bool load(QIODevice* device, QString& error, OpenProgress* progress);
    void changeCountChanged(bool wasModified);
    // Repairs a freshly opened project: shifts negative positions onto the
    // map and grows the map to hold the layout, checks overlapping effects,
    // drops unused old presets.
    void postProcessProject();
    // The document, or a null one when a model failed to write its element.
    QDomDocument createDocument(const QString& projectName, bool withImages) const;
    // Hands the document's root and every model's element to the sink, in
    // file order; false when a model failed to write its element.
    bool writeDocument(DomElementSink& sink, const QString& projectName, bool withImages) const;
    // The map reads its part from fileRoot, the other models from doc.
    // Without a progress nothing can cancel the loading.
    bool loadModels(QDomDocument& doc, const XmlElement& fileRoot, double version, QString& error,
                    OpenProgress* progress = nullptr);
    // Parses and checks a project file's bytes; nothing of the open project
    // changes. The map's part stays out of doc: it is read from fileRoot.
    bool readDocument(const QByteArray& bytes, QDomDocument& doc, XmlElement& fileRoot, double& version,
                      QString& error, qsizetype* droppedCharacters = nullptr);
    void finishLoading();
    // Empties every model, keeping what they freed: an open reuses it at once
    // and gives back what is left at its end.
    void clearModels(bool recreateFakeController);
    bool checkImageList(const QDomDocument& doc, QString& error) const;

    int m_changeCount = 0;
    // No undo or redo leads back to the saved state: it was undone and a new
    // step took its place, or the history was dropped away from it.
    bool m_savedStateLost = false;
    bool m_trimPending = false;
    QMap<QString, QImage> m_imageCache;
    QPointer<QWidget> m_mainWindow;
    QPointer<MapWidget> m_mapWidget;
    double m_loadedFileVersion = -1.0;
    qsizetype m_droppedCharactersOnOpen = 0;
    // The bytes of the file the project was last read from or saved to: while
    // nothing has changed since, a refused open brings the project back from
    // them rather than from a copy made beforehand.
    QByteArray m_fileBytes;
};
