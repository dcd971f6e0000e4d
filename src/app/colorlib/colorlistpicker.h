#pragma once

#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFrame;
class QGridLayout;

// A colour list text (references joined by "|") as a row of small swatches
// and a "+" button. The user appends, inserts, deletes and reorders swatches
// here; editing a colour is the host's job: the strip asks for it with
// editColor and learns the outcome through its slots.
class ColorListPicker : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit ColorListPicker(QWidget* parent = nullptr);

    QString text();
    void setText(const QString& text);

    static constexpr int kSwatchSize = 15;

    // Pointer states: what the last press started.
    enum State : int {
        Idle = 0,
        AddPressedOver = 1,
        AddPressedOff = 2,
        SwatchPressed = 3,
        Reordering = 4,
        EditingInserted = 5,
        EditingAppended = 6,
    };
    int state() const { return m_state; }
    int editIndex() const { return m_editIndex; }
    int count() const { return m_colors.size(); }

    QRect swatchRect(int index) const;
    QRect addButtonRect() const { return swatchRect(m_colors.size()); }

signals:
    void editColor(const QString& color);

public slots:
    void onColorChanged(const QString& oldColor, const QString& newColor);
    void onSetColor(const QString& color);
    void onCancelledColor(const QString& color);
    void onContextMenuInsert();
    void onContextMenuDelete();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setupUi();
    void applyFixedSize(int colorCount);
    void setColor(int index, const QString& color);
    bool indexIsValid(int index) const;
    bool mouseIsOverAddButton(const QPointF& position) const;
    int swatchAt(const QPointF& position) const;
    QRect draggedRect() const;

    int m_state = Idle;
    QStringList m_colors;
    QString m_text;
    int m_dragIndex = -1;
    int m_targetIndex = -1;
    int m_editIndex = -1;
    QPointF m_pointer;
    QPointF m_grabOffset;
    QGridLayout* m_gridLayout = nullptr;
    QFrame* m_frame = nullptr;
};
