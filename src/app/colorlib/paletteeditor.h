#pragma once

#include "selection/ipaletteeditor.h"
#include "zqcolor/zqcolor.h"

#include <QString>
#include <QWidget>

#include <memory>

class ColorListPicker2;
class PalettesTableWidget;
class QCheckBox;
class QDialogButtonBox;
class QSplitter;

namespace ZqColorPickerLib {
class ColorTreeAndFilterWidget;
class ZqColorPicker;
class ZqColorPickerButtonsWidget;
} // namespace ZqColorPickerLib

// The window in which the user picks one colour or edits a palette: the
// colour picker with its page buttons, the palette as a strip of swatches,
// a side panel with either the colour library or the project's palettes,
// "Live Play" and OK / Cancel. In single-colour mode the strip and the
// panel's tab buttons are hidden and the text is one colour reference; in
// palette mode it is colour references joined by "|".
//
// Owners start an edit with setText (or setStartColor / setStartColorIndex),
// preview with colorChanged / colorsChanged and learn the outcome from
// accepted / canceled or, after the window closed, from userHitOkOrCancel()
// and userCanceled(). A close drops every connection to the editor's
// signals, so owners connect again for each edit (reset first).
class PaletteEditor : public QWidget, public IPaletteEditor
{
    Q_OBJECT
    Q_INTERFACES(IPaletteEditor)
    Q_PROPERTY(QString text READ text WRITE setText USER true)
public:
    // The object's name, not the interface's fixed one.
    using QObject::objectName;

    // Settings keys of the window.
    static const QString kPosKey;
    static const QString kSizeKey;
    static const QString kSplitterKey;
    // How often a live colour may go out.
    static constexpr int kLiveIntervalMs = 50;

    // With directLiveOutput the colour goes straight to the active
    // controller's ports; otherwise it is painted on every fixture and the
    // frame written as the map writes it.
    explicit PaletteEditor(bool singleColor, QWidget* parent = nullptr, bool directLiveOutput = false);
    ~PaletteEditor() override;

    // Lets the property table's colour and palette cells open editors of
    // this class; the program does it once at start-up.
    static void registerPropertyEditorMaker();
    // The shared popups the effects use on the map, made on first use.
    static PaletteEditor* PopupPaletteEditorInstance();
    static PaletteEditor* PopupColorPickerInstance();
    // Sizes and places any editor window as the user last left one; a stored
    // position on no screen is ignored.
    static void restoreSize(QWidget* widget);
    void restoreSize() override { restoreSize(this); }

    QString text() const;
    void setText(const QString& text);
    void beginEditing(const QString& text);
    void setStartColor(const QString& color);
    void setStartColorIndex(int index);
    // Loads a colour reference into the picker without the picker echoing it.
    void setControlsToColor(const QString& color);
    void setListEditSwatchIndex(int index);
    void setMaxColors(int count);
    void setMinColors(int count);
    void setForEffects(bool forEffects) override;
    void setOpacitySelectorEnabled(bool enabled) override;
    void setClosingAllowed(bool allowed);
    bool isClosingAllowed() const override;
    // For an editor embedded in another panel.
    void hideOKCancelButtons();
    void hideEditorAndSaveSwatches();
    void reset();
    void reconnectInternals();
    void resetAndReconnectInternals();
    void loadColors();
    void saveSettings();
    bool userCanceled() const override;
    bool userHitOkOrCancel() const override;

    // On by default: OK hands on the colours with uids the project may store
    // (textWithAdjustedUid), and a colour of another list copied into the
    // project's swatches for it is part of the step the owner records on
    // OK; none recorded, none copied. Owners that record the chosen colours
    // only later turn it off and adjust the uids as they record.
    void setAdjustsUidsOnAccept(bool adjusts);

    // A uid-and-value reference with its uid made one the project may store;
    // references without a uid pass unchanged.
    static QString textWithAdjustedUid(const QString& reference);
    static QString colorlistWithAdjustedUids(const QString& text);

    ZqColor toColor() const;
    void selectPaletteInTable(const QString& text);
    void updateLiveColor(const QString& reference);

    // What the form holds, for the owners and tests.
    bool singleColor() const;
    bool forEffects() const;
    bool livePlayOn() const;
    QString workingText() const;
    QString startColor() const;
    ZqColorPickerLib::ZqColorPicker* colorPicker() const;
    ZqColorPickerLib::ZqColorPickerButtonsWidget* pickerButtons() const;
    ColorListPicker2* colorList() const;
    PalettesTableWidget* palettesTable() const;
    ZqColorPickerLib::ColorTreeAndFilterWidget* colorTree() const;
    QCheckBox* livePlayCheckBox() const;
    QDialogButtonBox* buttonBox() const;
    QSplitter* splitter() const;

signals:
    void colorChanged(QString color);
    void colorsChanged(QString color);
    void paletteUidChanged(QString paletteUid);
    void canceled(QString color);
    void accepted(QString startColor, QString newColor);

public slots:
    void accept();
    void reject() override;
    void cleanClose();
    void editColorSelected(const QString& text);
    void onColorCountChanged();
    void onPaletteListClicked(const QString& text);
    void onColorPickerMainColorChanged(const ZqColor& color, const QString& uid);
    void onColorPickerComparisonColorChanged(const ZqColor& color, const QString& uid);
    void onFavoritesButtonClicked(const ZqColor& color);
    void handleSelectedEffectsChanged();
    void handleSelectedEffectsPaletteChanged(const QString& inPaletteUid);
    void setVisibleTab(int inVisibleTabIndex);
    void handleLivePlayToggled(int inState);
    void handleLivePlayDue();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void setupUi();
    void loadSettings();
    void sendLiveColor();
    // The ending shared by OK, Cancel and the quiet closes.
    void finish(bool cancelled);
    void disconnectOwners();

    bool m_forEffects = true;
    bool m_closingAllowed = true;
    bool m_directLiveOutput = false;
    bool m_adjustsUidsOnAccept = true;

    struct Impl;
    std::unique_ptr<Impl> d;
};
