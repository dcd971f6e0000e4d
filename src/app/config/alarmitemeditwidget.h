#pragma once

#include "controllers/enginealarm.h"

#include <QDialog>

class AlarmItem;
class QDateEdit;
class QDialogButtonBox;
class QComboBox;
class QFrame;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QVBoxLayout;
class ZqComboBox;

// The alarm dialog's form, built in code.
class Ui_AlarmItemEditForm
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label_2 = nullptr;
    QSpinBox* m_alarmNumber = nullptr;
    QFrame* line = nullptr;
    QLabel* label_19 = nullptr;
    QComboBox* m_alarmType = nullptr;
    QLabel* label_3 = nullptr;
    QDateEdit* m_alarmDate = nullptr;
    ZqComboBox* m_startYear = nullptr;
    QLabel* label_4 = nullptr;
    QDateEdit* m_endAlarmDate = nullptr;
    ZqComboBox* m_endYear = nullptr;
    QRadioButton* m_timeOfDayButton = nullptr;
    QTimeEdit* m_alarmTime = nullptr;
    QRadioButton* m_astroButton = nullptr;
    QTimeEdit* m_hoursMins = nullptr;
    QLabel* m_hoursMinutesLabel = nullptr;
    QComboBox* m_sunriseSunset = nullptr;
    QFrame* line_2 = nullptr;
    QLabel* label_24 = nullptr;
    QSpinBox* m_trigNum = nullptr;
    QFrame* line_3 = nullptr;
    QDialogButtonBox* m_OkCanceButtonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

// Edits one alarm: on which days it fires, at a time of day or an offset
// before or after sunrise or sunset, within which dates and years, and which
// trigger it plays. It keeps the dates and years consistent while the user
// types (years 2001 to 2099 or every year, the end never before the start)
// and builds a new alarm once confirmed.
//
// Its result is the editing state the alarm lists read: -1 while open,
// 1 after Ok or Return, 0 after Cancel, Escape or closing.
class AlarmItemEditWidget : public QDialog
{
    Q_OBJECT
public:
    explicit AlarmItemEditWidget(QWidget* parent = nullptr);
    ~AlarmItemEditWidget() override;

    // num is zero-based. The dates stay in 2008 until the user's next change.
    void setAlarm(int num, const engine_alarmEx& record);
    // A new alarm owned by parent, numbered as the dialog shows.
    AlarmItem* createAlarmItem(QObject* parent) const;
    void resetFocus();

    const Ui_AlarmItemEditForm& form() const { return m_ui; }

public slots:
    void updateWidgetState();
    void accept() override;
    void reject() override;
    virtual void center();
    void on_m_alarmType_currentIndexChanged(int index);
    void on_m_timeOfDayButton_toggled(bool checked);
    void ensureValidDateRange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Ui_AlarmItemEditForm m_ui;
    int m_num = 0;
    engine_alarmEx m_record;
    bool m_busy = false;
};
