#pragma once

#include <QObject>

class IClipboardSelection;
class QAction;
class QMimeData;
class QWidget;

// Owns the application's five edit actions and routes them to the selection
// that has the user's attention (the active layer's or the timeline's). It is
// the one place that reads and writes the system clipboard for them.
class SelectionManager : public QObject
{
    Q_OBJECT
public:
    static SelectionManager* Instance();

    // Each returns the manager's one action of that kind; the widget is not used.
    QAction* createCutAction(QWidget* parent) const;
    QAction* createCopyAction(QWidget* parent) const;
    QAction* createPasteAction(QWidget* parent) const;
    QAction* createDeleteAction(QWidget* parent) const;
    QAction* createSelectAllAction(QWidget* parent) const;

    // The selection the actions go to; null for none.
    void setSelection(IClipboardSelection* selection);
    IClipboardSelection* selection() const { return m_selection; }
    // Enables the actions from the current selection.
    void updateSelectionState();
    // The same, judging Paste against the given data instead of the clipboard's.
    void updateLayerSelection(const QMimeData* data);

    // Hands the data to the system clipboard, which takes it over; null is ignored.
    void setClipboardData(QMimeData* data);
    const QMimeData* getClipboardData() const;
    void clearClipboardData();

    // Set when the main window accepts its close: clipboard changes are ignored from then on.
    void setClosing(bool closing) { m_closing = closing; }

public slots:
    void handleClipboardDataChanged();
    void handleCut();
    void handleCopy();
    void handlePaste();
    void handleDelete();
    void handleSelectAll();

private:
    explicit SelectionManager(QObject* parent = nullptr);
    void enableFrom(const QMimeData* pasteData);

    bool m_closing = false;
    IClipboardSelection* m_selection = nullptr;
    QAction* m_cutAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_selectAllAction = nullptr;
};
