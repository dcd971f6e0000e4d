#pragma once

#include <QAbstractItemModel>
#include <QDomDocument>
#include <QList>
#include <QPixmap>
#include <QStringList>

#include "zqcolor/zqcolor.h"

#include <memory>

class ProjectSwatchEditor;
class ZqColorLibraryItem;
class QMimeData;

// The one colour library of the process: named colour lists under an
// invisible root, each list holding colours under uids. Stored data names
// colours by reference (a uid, a uid followed by a colour value string, or a
// bare value string) and resolves them here, every frame. The project's own
// colours live in "Project Swatches" and travel in the project file; the
// user's colour groups live in their own file, rewritten after every edit.
class ZqColorLibrary : public QAbstractItemModel
{
    Q_OBJECT
public:
    // The text getName gives for a reference whose colour has no name.
    enum ColorDescriptor : int { NameOnly = 0, NameOrReference = 1, NameOrColorText = 2 };

    static ZqColorLibrary* Instance();
    // The library when it exists, without making one.
    static ZqColorLibrary* existingInstance();
    static void cleanup();

    static const QString kExplicitColors;
    static const QString kProjectSwatches;
    static const QString kDefaultSwatches;

    // A colour of a list as it stands: what puts it back exactly.
    struct Swatch
    {
        QString uid;
        QString name;
        ZqColor color;
        QString originatingPreset;
        QString vendorId;
        int row = -1; // in its list; -1 when the list holds no colour of that uid
    };

    // A colour a user adds to a list from drag or clipboard data.
    struct NewSwatch
    {
        QString sourceUid; // the library colour it was taken from, if any
        ZqColor color;
        QString name;
        QString vendorId;
    };

    // Qt model.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Tree queries. Views take rootIndex() as their root: the lists are its rows.
    QModelIndex rootIndex() const;
    bool isListIndex(const QModelIndex& index) const;
    bool isUserListIndex(const QModelIndex& index) const;
    QModelIndex getIndexOfListId(const QString& listId) const;

    // Lists.
    QModelIndex createNewLibraryIfNecessary(const QString& listId, bool hidden);
    QString getNewColorListName(const QString& name) const;
    void clear(const QString& listId);
    QStringList getColorUids(const QString& listId);
    QList<ZqColor*> getColors(const QString& listId) const;

    bool containsDefaults() const;
    void setContainsDefaults();
    // Brackets an edit of several colours so that the user colours file is written once.
    void setEditingMultipleColors(bool editing);
    bool editingMultipleColors() const;

    using ThumbnailGenerator = QPixmap (*)(const ZqColor&);
    void setThumbnailGenerator(ThumbnailGenerator generator);
    bool canGeneratePixmap() const;
    QPixmap generatePixmap(const ZqColor& color) const;

    // Colour references.
    static QString UidAndValueToUid(const QString& reference);
    static QString UidAndValueToValue(const QString& reference);
    // Never fails: what the reference names, else its value part, else magenta.
    ZqColor get(const QString& reference);
    static QString color2Text(const ZqColor& color);
    QColor getQColor(const QString& reference);
    QString getName(const QString& reference, ColorDescriptor descriptor) const;
    QString getAlternativeColorDescriptor(const QString& reference, ColorDescriptor descriptor) const;
    QString pathOfUid(const QString& uid) const;
    bool containsUid(const QString& uid) const;
    bool nameExists(const QString& name) const;
    bool nameExists(const QString& name, const QString& listId) const;

    QModelIndex getIndexOfUid(const QString& uid) const;
    QModelIndex getIndexOfExplicitColor(const QString& valueString) const;
    QModelIndex getIndexOfOldPreset(const QString& uid) const;
    QModelIndex getIndexOfOriginatingPreset(const QString& preset) const;
    QModelIndex getIndexOfName(const QString& name, const QModelIndex& root) const;

    QString createExplicitColor(const ZqColor& color, const QString& valueString);
    QString createColor(const ZqColor& color, const QString& uid, const QString& listId,
                        const QString& originatingPreset, const QString& vendorId);
    void createColorWithName(const ZqColor& color, const QString& name, const QString& uid,
                             const QString& listId, const QString& vendorId);
    QString createNewSwatchUidFromUid(const QString& uid, const QString& listId);
    // The uid the project may store for a colour of any list: the colour
    // itself when it is a project swatch, else its project copy (made once,
    // through the installed project swatch editor when there is one).
    QString getExposableUidFromUid(const QString& uid);
    bool set(const QString& uid, const ZqColor& color);
    // The name the colour has afterwards (unchanged when the new one was
    // refused); empty when no colour bears the uid.
    QString rename(const QString& uid, const QString& newName, bool keepPresetAndVendor);
    void remove(const QString& uid);
    QStringList oldPresets() const;
    void clearOldPresets();

    // The colour of that list with that uid.
    Swatch swatch(const QString& listId, const QString& uid) const;
    // Puts a colour of the list back as recorded: the colour under its uid
    // takes the recorded value, name, preset and vendor id, or, when the
    // list holds none, the colour comes back at its row. The name is taken
    // as it was, unchecked. False when there is no such list.
    bool restoreSwatch(const QString& listId, const Swatch& swatch);
    // Takes the colour with that uid out of that list alone.
    bool removeFromList(const QString& listId, const QString& uid);
    // Adds the colour to the list: a copy of the library colour it was taken
    // from while the library holds that, else the colour under its name
    // (made unique in the list) and vendor id. Returns the new colour's uid.
    QString addSwatch(const NewSwatch& swatch, const QString& listId);

    // The project's swatches are the project's to edit: views hand a user's
    // edits of "Project Swatches" to the installed editor, and edit the list
    // themselves only while none is installed. The library owns it.
    void setProjectSwatchEditor(std::unique_ptr<ProjectSwatchEditor> editor);
    ProjectSwatchEditor* projectSwatchEditor() const;

    // The user colours file, preset files and exported groups.
    static QString applicationSupportDir();
    static QString userColorsFilePath();
    // Writes the user lists, once the user colours file has been loaded.
    // False, with the reason reported through userColorsError, when it failed.
    bool saveUserColors();
    // An empty path reads the user colours file; a file that is there but
    // cannot be read is kept aside as ".broken" and reported. Another path
    // imports a colour group file; false with error when it cannot be read.
    bool loadUserColors(const QString& path, QString* error = nullptr);
    bool userColorsLoaded() const;
    void loadPresetFiles();
    QDomDocument createColorDoc(const QModelIndexList& indexes, const QString& name) const;
    // The project's list "Project Swatches" as a colour library element, and back.
    QDomElement createElement(QDomDocument& document, bool& ok, const QString& applicationId);
    bool loadDocument(QDomDocument& document, QString& error, double version, const QString& applicationId);

    // Drag data.
    static QString getOriginatingPresetFromMimeData(const QMimeData* mimeData);

signals:
    void changed(const QString& listId);
    void addedColorToList(const QModelIndex& listIndex);
    // Something went wrong with the user colours file; reported once per fault.
    void userColorsError(const QString& message);
    // The user colours file was written.
    void userColorsWritten();

public slots:
    void createColorList(const QString& colorListName, bool isUserList);
    void onColorLibraryListChanged(const QString& listId);
    void eventLibraryChanged(const QString& listId);
    void handleInsertColor(QString uid, QString name, QString valueString, QString originatingPreset,
                           const QString& listId, const QString& vendorID);

private:
    ZqColorLibrary();
    ~ZqColorLibrary() override;
    ZqColorLibraryItem* itemOf(const QModelIndex& index) const;
    QModelIndex indexOfItem(ZqColorLibraryItem* item) const;
    QModelIndex findInLists(int role, const QString& key) const;
    QString renameAt(const QModelIndex& index, const QString& newName, bool keepPresetAndVendor);
    QString createNamedColor(const ZqColor& color, const QString& name, const QString& uid, const QString& listId,
                             const QString& vendorId);
    ZqColorLibraryItem* entryOf(const QString& listId, const QString& uid) const;
    QStringList namesInList(const QModelIndex& list) const;
    void applySaveRule();

    struct Impl;
    std::unique_ptr<Impl> d;
};
