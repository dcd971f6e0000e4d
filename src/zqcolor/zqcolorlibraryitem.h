#pragma once

#include "zqcolor/zqcolor.h"

#include <QDomDocument>
#include <QDomElement>
#include <QObject>
#include <QPixmap>
#include <QStringList>
#include <QVariant>

#include <memory>

class QDataStream;

// Names of the colour library element and of its "Color" children, shared by
// the project file, the user colours file, preset files and exported groups.
inline const QString COLOR_LIBRARY_ROOT = QStringLiteral("ColorLibrary");
inline const QString COLOR_LIBRARY_IS_USER_LIBRARY_ATTRIBUTE = QStringLiteral("isUserLibrary");
inline const QString COLOR_ROOT_ELEMENT = QStringLiteral("Color");
inline const QString COLOR_PROJECT_ATTRIBUTE = QStringLiteral("project");
inline const QString COLOR_UID_ATTRIBUTE = QStringLiteral("uid");
inline const QString COLOR_NAME_ATTRIBUTE = QStringLiteral("name");
inline const QString COLOR_VALUE_ATTRIBUTE = QStringLiteral("value");
inline const QString COLOR_CHILD_ATTRIBUTE = QStringLiteral("child");
inline const QString COLOR_ORIGINATING_PRESET_ATTRIBUTE = QStringLiteral("originatingPreset");
inline const QString COLOR_VENDOR_ID_ATTRIBUTE = QStringLiteral("colorId");
inline const QString FOLDER_ROOT_ELEMENT = QStringLiteral("Folder");
inline const QString FOLDER_NAME_ATTRIBUTE = QStringLiteral("foldername");
inline const QString FOLDER_INDEX_ATTRIBUTE = QStringLiteral("index");
inline const QString FOLDER_COLORS_UIDS_ATTRIBUTE = QStringLiteral("colorUids");
inline const QString LUMAPLOT3_APPLICATION_ID = QStringLiteral("LP3");

// One node of the colour library tree: the invisible root, a colour list, or
// one entry of a list (a colour with a uid, an explicit colour cached by its
// value string, or an old-preset marker). Items own their children.
class ZqColorLibraryItem : public QObject
{
    Q_OBJECT
public:
    enum Kind : int { ListKind = 0, ColorKind = 1, ExplicitColorKind = 2, OldPresetKind = 3 };

    // Data roles beyond Qt's display, decoration, edit and tool tip roles.
    enum Role : int {
        ColorPointerRole = 33,
        UidRole = 34,
        ExplicitColorRole = 35,
        OldPresetRole = 36,
        CanBeModifiedRole = 37,
        KindRole = 38,
        VisibleRole = 39,
        OriginatingPresetRole = 40,
        VendorIdRole = 41,
    };

    explicit ZqColorLibraryItem(ZqColorLibraryItem* parent = nullptr);
    ~ZqColorLibraryItem() override;

    virtual QVariant data(int role, int column) const;
    virtual bool setData(const QVariant& value, int role, int column);
    // The formats this item can be dragged as: only entries that carry a colour.
    virtual QStringList mimeTypes() const;
    virtual bool mimeData(const QString& mimeType, QDataStream& stream) const;

    void appendChild(ZqColorLibraryItem* child);
    ZqColorLibraryItem* child(int row) const;
    int childCount() const;
    int columnCount() const;
    int row() const;
    ZqColorLibraryItem* parent() const;

    QString getUid() const;
    void setUid(const QString& uid);
    QString getExplicitColorString() const;
    void setExplicitColorString(const QString& value);
    QString getOldPreset() const;
    void setOldPreset(const QString& uid);
    ZqColor getZqColor() const;
    void setZqColor(const ZqColor& color);
    QString displayName() const;
    // A new name also drops the claim to a preset and a vendor id.
    void setDisplayName(const QString& name);
    QString orignatingPreset() const;
    void setOriginatingPreset(const QString& preset);
    QString vendorID() const;
    void setVendorID(const QString& id);
    QPixmap getIcon() const;
    void setIcon(const QPixmap& icon);
    bool canBeModified() const;
    void setCanBeModified(bool on);
    bool isVisible() const;
    int kind() const;

    ZqColorLibraryItem* childWithUid(const QString& uid) const;
    ZqColorLibraryItem* childWithExplicitColor(const QString& valueString) const;

    void insertChildren(int position, int count);
    void removeChildren(int position, int count);

    QString createColor(const ZqColor& color, const QString& uid, const QStringList& namesInUse,
                        const QString& originatingPreset, const QString& vendorId);
    // A colour child at position bearing exactly these values, its name too
    // (even one a sibling bears).
    void insertColor(int position, const QString& uid, const ZqColor& color, const QString& name,
                     const QString& originatingPreset, const QString& vendorId);
    // The name, preset and vendor id as given, together: a new name alone
    // drops the other two.
    void setNaming(const QString& name, const QString& originatingPreset, const QString& vendorId);
    QString createExplicitColor(const ZqColor& color, const QString& valueString);
    bool set(const QString& uid, const ZqColor& color);

    // This list as a colour library element; a null element and ok false for
    // any application but ours.
    QDomElement createElement(QDomDocument& document, bool& ok, const QString& applicationId,
                              bool isUserLibrary) const;
    // Replaces this list's entries with every "Color" of the document.
    bool loadDocument(QDomDocument& document, QString& error, double version, const QString& applicationId);

public slots:
    void handleInsertColor(QString uid, QString name, QString valueString, QString originatingPreset,
                           const QString& listId, const QString& vendorID);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
