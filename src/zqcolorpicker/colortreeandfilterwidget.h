#pragma once

#include <QItemSelection>
#include <QString>
#include <QWidget>

#include <memory>

class Ui_ColorTreeAndFilterWidget;

namespace ZqWidgetsLib {
class FilterBox;
}

namespace ZqColorPickerLib {

class ZqColorLibraryTreeView;

// The colour panel of the palette editor: tool buttons that add a user
// group, import one from a file and export the selected swatches, a filter
// box, and the colour library tree. The filter text is one for the whole
// program, so every panel shown takes up the last filter typed in any.
class ColorTreeAndFilterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ColorTreeAndFilterWidget(QWidget* parent = nullptr);
    ~ColorTreeAndFilterWidget() override;

    ZqColorLibraryTreeView* getTreeView() const;
    ZqWidgetsLib::FilterBox* getFilterBox() const;

    void showToolButtons();
    void hideToolButtons();

    static QString savedFilterText() { return m_filterText; }

public slots:
    void handleFilterChanged(const QString& text);
    void reloadSavedFilter();
    void handleSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void handleNewGroupButtonClicked();
    void handleExportSwatchesButtonClicked();
    void handleLoadGroupFromFile();

private:
    void setToolButtonsVisible(bool visible);

    std::unique_ptr<Ui_ColorTreeAndFilterWidget> m_ui;
    static QString m_filterText;
};

} // namespace ZqColorPickerLib
