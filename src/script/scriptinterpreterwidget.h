#pragma once

#include <QDir>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QSplitter;
class QTextEdit;
class QVBoxLayout;
class ScriptInterpreter;
class ScriptInterpreterEdit;
class ScriptOutput;

// The form of the script console, built in code.
class Ui_ScriptInterpreterWidget
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QSplitter* splitter = nullptr;
    QWidget* layoutWidget = nullptr;
    QVBoxLayout* vboxLayout = nullptr;
    QTextEdit* outputEdit = nullptr;
    QHBoxLayout* hboxLayout_2 = nullptr;
    QComboBox* scriptComboBox = nullptr;
    QPushButton* evaluateButton = nullptr;
    QSpacerItem* spacerItem = nullptr;
    QPushButton* resetButton = nullptr;
    QPushButton* stopButton = nullptr;
    QHBoxLayout* hboxLayout_3 = nullptr;
    QLabel* label = nullptr;
    QLabel* scriptsPathLabel = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QPushButton* setScriptsFolderButton = nullptr;
    QPushButton* runScriptFromFileButton = nullptr;

    void setupUi(QWidget* widget);
    void retranslateUi(QWidget* widget);
};

// The script console: the command line above an output pane that scripts
// write to as "output", the scripts of the scripts folder to run, a reset
// of the engine, and (when asked for) the buttons that pick another folder
// or run any script file.
class ScriptInterpreterWidget : public QWidget
{
    Q_OBJECT
public:
    ScriptInterpreterWidget(ScriptInterpreter* interpreter, QWidget* parent, bool showFileButtons);
    ~ScriptInterpreterWidget() override;

    void populateScriptComboBox();
    void addOutputWindowToScriptEngine();
    // Runs the file, showing name as the command.
    void runScript(const QString& name, const QString& filePath);

    const Ui_ScriptInterpreterWidget& ui() const { return m_ui; }
    ScriptInterpreterEdit* console() const { return m_console; }

private slots:
    void on_resetButton_clicked();
    void on_evaluateButton_clicked();
    void on_runScriptFromFileButton_clicked();
    void on_setScriptsFolderButton_clicked();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // Only Stop is open while a script runs.
    void setRunning(bool running);
    // Script code let go still runs and its memory keeps growing: the user
    // is asked to save while the program still can.
    void warnLetGoGrowing();

    Ui_ScriptInterpreterWidget m_ui;
    // Its owner may delete it first (the main window deletes its children in
    // order), and the console's dialog hides the console when it goes.
    QPointer<ScriptInterpreter> m_interpreter;
    ScriptInterpreterEdit* m_console;
    // The output pane as scripts see it.
    ScriptOutput* m_output = nullptr;
    QDir m_scriptsFolder;
};
