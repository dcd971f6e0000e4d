#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;

// The about box: the splash picture as a frameless dialog with the version
// line and the notice. One instance serves the whole process; a click
// anywhere on it closes it.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows the dialog, made on the first call with parent as its parent.
    static void doShow(QWidget* parent);
    // The one instance, null before the first doShow().
    static AboutDialog* instance() { return s_instance; }

    QLabel* versionLabel() const { return m_versionLabel; }
    QLabel* noticeLabel() const { return m_noticeLabel; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AboutDialog(QWidget* parent);

    // Guarded: the dialog goes with its parent.
    static QPointer<AboutDialog> s_instance;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_noticeLabel = nullptr;
};
