#pragma once

#include "selection/itranslater.h"

#include <QDomDocument>
#include <QDomElement>
#include <QModelIndex>
#include <QObject>
#include <QSize>
#include <QStringList>

#include <memory>

class Command;
class DomElementSink;
class Effect;
class PaletteLibraryModel;
class QPainter;
class QStyleOptionViewItem;
class XmlElement;

// The project's palettes: ordered lists of colour references, each under a
// uid of its own, with a unique display name and a count of the effects that
// use it. Deleting a palette only marks it: it leaves the list and the
// project file, but keeps resolving by uid so that undo can bring it back.
// It is also the translater of the effects' palette property.
class PaletteLibrary : public QObject, public ITranslater
{
    Q_OBJECT
public:
    static PaletteLibrary* Instance();

    // The palette's colour references; one black entry for a uid not held.
    const QStringList& get(const QString& uid) const;
    // The display name; the uid itself when the palette has none.
    QString getName(const QString& uid) const;
    // Stores the colours, listing the palette when it is not listed yet.
    void set(const QString& uid, const QStringList& colors);
    // Gives the palette the name, or the first of "name 1", "name 2" ... that
    // no palette bears; returns it. Empty, changing nothing, for a uid not held.
    QString rename(const QString& uid, const QString& name);
    int numInstances(const QString& uid) const;
    // A new visible palette named "Palette N", N never reused in a run.
    QString createPalette(const QStringList& colors);
    void setDeleted(const QString& uid, bool deleted);
    // Lists a palette of these colours under a uid the caller made, for a
    // save's single-colour effects. A palette held under it, unlisted and
    // without users (the one of an earlier save, or read from the file),
    // serves again with its name; a new one is named after its uid. Saving
    // again thus writes the same palettes and the store does not grow. False,
    // changing nothing, when the uid is listed or in use.
    bool listTemporaryPalette(const QString& uid, const QStringList& colors);
    // Marks each of these palettes deleted, as setDeleted does one.
    void deletePalettes(const QStringList& uids);
    // Forgets a deleted palette's way back.
    void expunge(const QString& uid);
    void undeletePalettes(const QStringList& uids);
    // Marks every listed palette without users deleted and appends its uid.
    void deleteAllUnusedPalettes(QStringList& deleted);
    QStringList list() const;
    PaletteLibraryModel* listModel() const;
    bool contains(const QString& uid) const;
    // The first palette in uid order, deleted ones included, holding exactly
    // these colours; empty when there is none.
    QString find(const QStringList& colors) const;
    // The same among the listed palettes only: those the project file holds.
    QString findListed(const QStringList& colors) const;
    // The first listed palette holding exactly these colours, or a new one
    // of them, which belongs to the step of the edit under way
    // (UndoManager::keepForStep). A deleted palette is passed over: the
    // project file would not hold it.
    QString listedPaletteFor(const QStringList& colors);
    void addInstance(const QString& uid);
    void removeInstance(const QString& uid);
    bool colorsMatchContents(const QString& uid, const QStringList& colors) const;
    int colorCount(const QString& uid) const;
    // Empties the library for another project.
    void clear();

    static QString documentElementName();
    QDomElement createElement(QDomDocument& document, bool& ok) const;
    // The same element, handed to the sink a palette at a time.
    void writeElement(DomElementSink& sink, bool& ok) const;
    // Replaces the palettes with those of the project file whose root is
    // given. True, with a warning in error when something was passed over.
    bool loadDocument(const XmlElement& fileRoot, QString& error);

    QSize sizeHint(const QStyleOptionViewItem& option, const QString& uid) const;
    void paint(QPainter& painter, const QStyleOptionViewItem& option, const QString& uid) const;

    QVariant toDisplay(const QVariant& value) override;
    QVariant toEdit(const QVariant& value) override;
    // The listed palette of the edited colours, or a new one for the step
    // of the edit under way (listedPaletteFor).
    QVariant fromEdit(const QVariant& value) override;

    // Undoable edits; the caller executes them.
    Command* createSetPaletteCommand(QObject* parent, const QString& uid, const QStringList& colors);
    // Points the effect at another palette; refuses a colour count it cannot use.
    Command* createSetPaletteUidCommand(QObject* parent, Effect& effect, const QString& uid);
    Command* createDuplicatePaletteCommand(QObject* parent, const QString& uid);
    Command* createDeletePaletteCommand(QObject* parent, const QString& uid);
    Command* createRenamePaletteCommand(QObject* parent, const QString& uid);
    Command* createDeleteUnusedPalettesCommand(QObject* parent);

signals:
    void reloaded();
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void paletteChanged(const QString& paletteUid);

private:
    PaletteLibrary();
    ~PaletteLibrary() override;
    // Stores the colours and lists the palette, telling the list's views
    // but not the effects.
    void store(const QString& uid, const QStringList& colors);

    struct Impl;
    std::unique_ptr<Impl> pi;
};
