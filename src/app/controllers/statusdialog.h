#pragma once

#include <QDialog>

class QPixmap;
class QPushButton;

// The picture a device controller shows while it connects. Borderless; with
// cancellable, a Cancel button under the picture: pressing it (or Escape) is
// remembered for the connecting controller to look at (and told once through
// cancelled()), and the picture stays until the controller lets it go.
class StatusDialog : public QDialog
{
    Q_OBJECT
public:
    StatusDialog(QWidget* parent, const QPixmap& pixmap, bool cancellable = false);

    bool wasCancelled() const { return m_cancelled; }

public slots:
    void reject() override;

signals:
    // Cancel was pressed: what the connect waits for may be cut now.
    void cancelled();

private:
    QPushButton* m_cancel = nullptr;
    bool m_cancelled = false;
};
