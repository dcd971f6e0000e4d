#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

// The palette being edited as a row of large swatches, the one being edited
// marked below it. The user adds, duplicates, deletes and reorders swatches
// with the mouse or the context menu, loads a whole palette from the palette
// table and drops colours dragged from the library or the picker. The number
// of colours stays between the owner's minimum and maximum.
class ColorListPicker2 : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit ColorListPicker2(QWidget* parent = nullptr);
    ~ColorListPicker2() override;

    QString text();
    void setText(const QString& text);

    void setMaxColors(int count) { m_maxColors = count; }
    void setMinColors(int count) { m_minColors = count; }
    int maxColors() const { return m_maxColors; }
    int minColors() const { return m_minColors; }

    QString getOneColor(int index) const;
    void setEditSwatchIndex(int index);
    void appendSwatch(const QString& reference);
    void deleteSwatch(int index);
    void setColor(int index, const QString& color);
    bool indexIsValid(int index) const;
    int findIntersectingSwatch(const QPoint& position) const;
    bool mouseIsOverAddButton(const QPoint& position) const;
    QString getColorToolTipAtPoint(const QPoint& position) const;

    QSize minimumSizeHint() const override;

    int count() const { return m_colors.size(); }
    int editIndex() const { return m_editIndex; }
    int state() const { return m_state; }
    int swatchSize() const { return m_swatchSize; }
    // Slot k of the row; the "+" button takes the slot after the swatches.
    QRect slotRect(int k) const;
    QRect addButtonRect() const { return slotRect(shownCount()); }

signals:
    void editColor(const QString& color);
    void paletteListClicked(const QString& paletteUidStr);
    void colorCountChanged();

public slots:
    void editColorChanged(const QString& inNewColor);
    void handlePaletteTableWidgetClicked(const QString& inUidStr);
    void onCancelledColor(const QString& color);
    void onContextMenuInsert();
    void onContextMenuDelete();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum State : int {
        Idle = 0,
        AddPressedOver = 1,
        AddPressedOff = 2,
        SwatchPressed = 3,
        Dragging = 4,
        EditingInserted = 5,
        EditingAppended = 6,
    };

    // The swatches that take a slot: one fewer while the pressed one is lifted out.
    int shownCount() const { return m_liftedOut ? m_colors.size() - 1 : m_colors.size(); }
    bool mayAdd() const { return m_colors.size() < m_maxColors; }
    QRect centreRect(int index) const;
    QRect draggedRect() const;
    void applyAppendSize();
    void drawSwatch(QPainter& painter, const QRect& slot, const QColor& color) const;

    int m_swatchSize = 27;
    int m_state = Idle;
    QString m_text;
    QStringList m_colors;
    int m_dragIndex = -1;
    int m_targetIndex = -1;
    int m_editIndex = -1;
    QPoint m_pointer;
    QPoint m_grabOffset;
    bool m_dropHighlight = false;
    bool m_liftedOut = false;
    int m_maxColors = 200;
    int m_minColors = 1;
    std::unique_ptr<QImage> m_transparencyPattern;
};
