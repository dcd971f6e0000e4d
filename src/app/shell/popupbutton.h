#pragma once

#include "custombutton.h"

class QMenu;

// A picture button that opens a menu of text items and shows the chosen
// item as its text. Separators take an index like items.
class PopupButton : public CustomButton
{
    Q_OBJECT
public:
    explicit PopupButton(const QPixmap& up);
    PopupButton(const QPixmap& up, const QPixmap& down);
    PopupButton(const QPixmap& up, const QPixmap& down, const QPixmap& checked);
    ~PopupButton() override;

    // Makes a valid index current and shows its text; emits nothing.
    virtual void setCurrentIndex(int index);
    virtual int currentIndex() const;
    // The index must be valid; the current index and the text stay as they were.
    virtual void removeItem(int index);
    virtual void addItem(const QString& text);
    virtual void addSeparator();
    virtual int count() const;
    virtual bool isIndexValid(int index) const;

    QMenu* popupMenu() const { return m_menu; }

public slots:
    virtual void handleMenuActionTriggered(QAction* action);

signals:
    void currentIdxChanged(int index);

private:
    void init();

    QMenu* m_menu = nullptr;
    int m_currentIndex = 0;
};
