#pragma once

#include "iclipboardselection.h"
#include "propertyitemdelegate.h"
#include "propertymodel.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class Command;
class Effect;
class EffectSelection;
class IWidgetFactory;
class MacroCommand;
class QTimer;
class SelectionManager;
class Show;
template<class T>
class PropertyItem;

// The property table's delegate for the selected effects: the shared row
// delegate, plus a choice box for a boolean row without editor factory.
class EffectSelectionItemDelegate : public PropertyItemDelegate
{
    Q_OBJECT
public:
    explicit EffectSelectionItemDelegate(EffectSelection* selection);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

// The effects selected on the timeline of one show. It is the property
// model that edits them all at once, the timeline's clipboard target, the
// keeper of which effect is the editable one, and the place where the
// timeline's drags, resizes, grows and fade changes become undoable commands.
// The selected state itself lives on the effects (their active and editable
// flags); the list follows the show's activation signal, so undo and redo
// keep it right.
class EffectSelection : public PropertyModel, public IClipboardSelection
{
    Q_OBJECT
public:
    // The first timeline row as the row cell shows it.
    static constexpr int kFirstRow = 1;

    explicit EffectSelection(QObject* parent);
    ~EffectSelection() override;

    // --- property model ---
    QList<Effect*> selection() const { return m_selected; }
    int count() const { return m_selected.size(); }
    QAbstractItemDelegate* itemDelegate() const;
    // Gives the row the editor (and translater) of an effect property kind;
    // a null row or an unknown kind is left alone.
    void setWidgetFactory(PropertyItem<Effect>* row, int kind);
    // One undoable step for every effect the row reaches; the result of
    // running it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void updateModel();

    // --- selection set ---
    // The show can be none; a show destroyed later unbinds itself.
    void setShow(Show* show);
    Show* show() const { return m_show; }
    void rebuildSelection();
    // Each builds select or deselect commands; with a macro they are appended
    // to it, otherwise run at once. False when a step fails.
    bool addEffect(Effect* effect, const QString& undoText, MacroCommand* macro = nullptr);
    bool removeEffect(Effect* effect, const QString& undoText, MacroCommand* macro = nullptr);
    bool removeEffects(const QList<Effect*>& effects, const QString& undoText, MacroCommand* macro = nullptr);
    bool removeAllEffects(const QString& undoText, MacroCommand* macro = nullptr);
    bool removeAllAndAddEffect(Effect* effect, const QString& undoText, MacroCommand* macro = nullptr);
    bool removeAllAndAddEffects(const QList<Effect*>& effects, const QString& undoText,
                                MacroCommand* macro = nullptr);
    // Null clears the editable flag.
    void setEffectEditable(Effect* effect, MacroCommand* macro = nullptr);
    // Passes the editable flag to the next selected effect, wrapping.
    void setNextEffectEditable(MacroCommand* macro = nullptr);
    Effect* editableEffect() const;
    Effect* leftmostEffect() const;
    Effect* rightmostEffect() const;
    // The drag of a new effect type parks the selection meanwhile; no undo.
    void saveContext();
    void restoreContext();
    void addTemporaryEffect(Effect* effect);
    bool deleteSelection();
    void setMarqueeing(bool marqueeing, bool adds);
    bool setMarqueeSelection(const QList<Effect*>& effects);
    bool setSelectionMarquee(QList<Effect*> effects);

    // --- timeline editing (scale: the timeline's pixels per second) ---
    QList<Effect*> sortedSelection() const;
    void setDragging(bool on);
    bool setDraggingDelta(qint64 frames, int rows, bool noSnap, bool check, double scale);
    bool lastDragLocationValid() const { return m_lastLocationValid; }
    bool setLastValidDragLocation();
    void setRightResizing(bool on, double scale);
    bool setRightResizingDelta(qint64 frames, bool noSnap, double scale, bool push);
    bool setLastValidRightResizingLocation(double scale);
    void setLeftResizing(bool on, double scale);
    bool setLeftResizingDelta(qint64 frames, bool noSnap, double scale);
    bool setLastValidLeftResizingLocation(double scale);
    void growSelectionToRight();
    void growSelectionToLeft();
    void growSelection(double scale);
    void setChangingFadeIn(bool on);
    bool setFadeInDelta(qint64 frames);
    bool registerFadeInChange();
    void setChangingFadeOut(bool on);
    bool setFadeOutDelta(qint64 frames);
    bool registerFadeOutChange();
    void setMayChangeFade(bool may);

    // --- clipboard ---
    void handleCut() override;
    void handleCopy() override;
    void handlePaste() override;
    void handleDelete() override;
    void handleSelectAll() override;
    bool hasItems() override;
    bool hasItemsSelected() override;
    bool hasActiveItems() override;
    bool pasteSupports(const QMimeData* data) override;

signals:
    void activeEffectsNeedRepaint();
    void selectAllEffects();
    void stopSimulating();
    void reloadFavoriteColors();

public slots:
    void handleActivationChanged(const QString& uid, bool active);
    void handleRequestDeselectAllEffects();
    void handleEffectPropertiesChanged();
    void handleTimeout();
    void handleEffectSelectionDeletion(bool deleted);
    void rebuildPropertyList();

protected:
    PropertyItemBase* rootItem() const override;
    QString undoText() const override;

private:
    struct Record;
    struct Factories;
    // The rows for the selected effects, without touching the table.
    void rebuildRows();

    void unbindShow();
    // Keeps the selection to the effects the show lists: an effect on a row
    // that went with its group, or deleted, is no longer selected here (its
    // own flag stays, so it is selected again when it comes back).
    void followShow();
    // A selected effect destroyed leaves no pointer behind.
    void forgetEffect(Effect* effect);
    // The rows after a change of the list that no command made.
    void refreshRows();
    void buildPropertyNameHash(QList<Record*>& byName, QStringList& typeOrder,
                               QHash<QString, QList<Record*>>& byType);
    Record* newRecord(Effect* effect, const QString& name);
    void appendMergedRow(PropertyItem<Effect>* root, Record* record);
    void watch(Effect* effect, bool on);
    // Runs the macro when it holds commands; false when it fails. An empty or
    // failed macro is deleted.
    static bool runMacro(MacroCommand* macro, const QString& undoText);
    // Appends the command to the caller's macro, else to our own macro and
    // runs that, else runs it alone.
    static bool appendOrRun(Command* command, MacroCommand* macro, MacroCommand* own, const QString& undoText);
    // Whether the live edit leaves the show valid; marks the selection invalid if not.
    bool checkLiveLocation();
    void markSelected(bool valid);

    QPointer<Show> m_show;
    QMetaObject::Connection m_showDestroyed;
    QMetaObject::Connection m_showResized;
    QHash<Effect*, QMetaObject::Connection> m_effectDestroyed;
    QList<Effect*> m_selected;
    QList<Effect*> m_saved;
    // Between saveContext and restoreContext.
    bool m_contextSaved = false;
    // The list the rows were built over, and the merged rows' records.
    QList<Effect*> m_rowEffects;
    std::vector<std::unique_ptr<Record>> m_records;
    std::unique_ptr<PropertyItem<Effect>> m_root;
    std::unique_ptr<Factories> m_factories;
    SelectionManager* m_manager;
    EffectSelectionItemDelegate* m_delegate = nullptr;
    QTimer* m_repaintTimer = nullptr;
    bool m_marqueeAdds = false;
    // No commit before a first valid delta of the gesture running: each
    // gesture starts without one, so a click commits nothing.
    bool m_lastLocationValid = false;
};
