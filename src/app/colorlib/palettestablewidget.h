#pragma once

#include <QListView>
#include <QPersistentModelIndex>

#include <memory>

class Command;
class ITimelineWidgetCommand;
class PalettesItemDelegate;

// The project's palettes as a list, each row painted with its swatches. A
// click reports the palette as chosen and leaves no lasting selection, so
// the same row can be chosen again. The context menu duplicates, deletes and
// renames the palette under it, deletes every palette without users, selects
// the effects that use the palette and gives it to the selected effects.
class PalettesTableWidget : public QListView
{
    Q_OBJECT
public:
    explicit PalettesTableWidget(QWidget* parent = nullptr);
    ~PalettesTableWidget() override;

    static PalettesTableWidget* Instance();

    void setModel(QAbstractItemModel* model) override;
    void setTimelineCommandInterface(ITimelineWidgetCommand& commands);
    PalettesItemDelegate* palettesDelegate() const;

    // The palette the menu was last opened on; empty when it was opened over
    // empty space or that palette has left the list since.
    QString contextPalette() const;

signals:
    void paletteSelected(const QString& paletteUid);
    void selectedEffectsChanged();
    void selectedEffectsPaletteChanged(const QString& uid);
    void needToClose();

public slots:
    void contextMenu_duplicate();
    void contextMenu_remove();
    void contextMenu_rename();
    void contextMenu_deleteUnusedPalettes();
    void contextMenu_selectAllInstances();
    void contextMenu_applyToSelectedEffects();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    // Executes the command; true when it ran. One the undo manager did not
    // take is freed here.
    bool run(Command* command);

    struct Impl;
    std::unique_ptr<Impl> d;
};
