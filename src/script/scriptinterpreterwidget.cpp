/*
 * Builds the console's window and joins three parties: the ScriptInterpreter that owns the engine,
 * the ScriptInterpreterEdit where commands are typed, and the output pane that scripts write to.
 * Buttons lead to runScript or straight to the interpreter, and the interpreter's signals come
 * back through setRunning, which decides what may be clicked. The enabled state of the script list
 * doubles as the record of whether it holds real scripts. The interpreter is held weakly, as it
 * may go before the widget does.
 */
#include "scriptinterpreterwidget.h"

#include "scriptinterpreter.h"
#include "scriptinterpreteredit.h"
#include "scriptoutput.h"
#include "scriptoutputpane.h"

#include "zqcommon/clock.h"
#include "zqcommon/prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QTextEdit>
#include <QTextStream>
#include <QTime>
#include <QVBoxLayout>

namespace {

// The form class is no QObject and has no tr of its own. This one looks texts up under the
// widget's class name, the context that the widget's own tr uses, so both share one set of
// translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("ScriptInterpreterWidget", text);
}

// The object name is not decoration: connectSlotsByName finds the buttons by it, so a widget made
// without it would lose its click slot.
template <typename W>
W* named(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The wait cursor for as long as the work takes, on every way out.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore; tying the
    // pair to a scope keeps them even on early returns.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Widgets are created in one order and put into the layouts in another. The layouts decide what is
// seen, while creation order gives the default tab order.
void Ui_ScriptInterpreterWidget::setupUi(QWidget* widget)
{
    if (widget->objectName().isEmpty())
        widget->setObjectName(QStringLiteral("ScriptInterpreterWidget"));
    widget->resize(524, 649);
    verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    splitter = named<QSplitter>(widget, "splitter");
    splitter->setOrientation(Qt::Vertical);
    splitter->setChildrenCollapsible(false);
    splitter->setMinimumSize(500, 600);

    // A splitter takes in a widget created as its child, so no addWidget is needed. This is its
    // first pane until the constructor inserts the console at index 0, above it.
    layoutWidget = named<QWidget>(splitter, "layoutWidget");
    vboxLayout = new QVBoxLayout(layoutWidget);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setContentsMargins(0, 0, 0, 0);

    outputEdit = named<ScriptOutputPane>(layoutWidget, "outputEdit");
    outputEdit->setReadOnly(true);
    outputEdit->setAcceptDrops(false);
    outputEdit->setAutoFillBackground(false);
    outputEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    outputEdit->setMinimumSize(0, 5);
    // palette() gives a copy, so the colours take effect only once it is set back. Active and
    // inactive share one grey, which keeps the pane from changing colour when the window loses
    // focus.
    QPalette palette = outputEdit->palette();
    palette.setColor(QPalette::Active, QPalette::Base, QColor(181, 181, 181));
    palette.setColor(QPalette::Inactive, QPalette::Base, QColor(181, 181, 181));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(236, 233, 216));
    outputEdit->setPalette(palette);
    vboxLayout->addWidget(outputEdit);

    hboxLayout_2 = new QHBoxLayout;
    hboxLayout_2->setObjectName(QStringLiteral("_2"));
    scriptComboBox = named<QComboBox>(layoutWidget, "scriptComboBox");
    scriptComboBox->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    evaluateButton = named<QPushButton>(layoutWidget, "evaluateButton");
    spacerItem = new QSpacerItem(15, 25, QSizePolicy::Fixed, QSizePolicy::Fixed);
    resetButton = named<QPushButton>(layoutWidget, "resetButton");
    stopButton = named<QPushButton>(layoutWidget, "stopButton");
    // Nothing runs yet; setRunning opens the button when an evaluation starts.
    stopButton->setEnabled(false);
    hboxLayout_2->addWidget(scriptComboBox);
    hboxLayout_2->addWidget(evaluateButton);
    hboxLayout_2->addItem(spacerItem);
    hboxLayout_2->addWidget(stopButton);
    hboxLayout_2->addWidget(resetButton);
    vboxLayout->addLayout(hboxLayout_2);

    hboxLayout_3 = new QHBoxLayout;
    hboxLayout_3->setObjectName(QStringLiteral("_3"));
    label = named<QLabel>(layoutWidget, "label");
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    label->setMinimumSize(0, 20);
    scriptsPathLabel = named<QLabel>(layoutWidget, "scriptsPathLabel");
    scriptsPathLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    scriptsPathLabel->setMinimumSize(0, 20);
    hboxLayout_3->addWidget(label);
    hboxLayout_3->addWidget(scriptsPathLabel);
    vboxLayout->addLayout(hboxLayout_3);

    verticalLayout->addWidget(splitter);

    horizontalLayout_4 = new QHBoxLayout;
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    setScriptsFolderButton = named<QPushButton>(widget, "setScriptsFolderButton");
    runScriptFromFileButton = named<QPushButton>(widget, "runScriptFromFileButton");
    horizontalLayout_4->addWidget(setScriptsFolderButton);
    horizontalLayout_4->addWidget(runScriptFromFileButton);
    verticalLayout->addLayout(horizontalLayout_4);

    // Comes last because it writes to widgets created above, whose pointers are null until then.
    retranslateUi(widget);
}

void Ui_ScriptInterpreterWidget::retranslateUi(QWidget* widget)
{
    widget->setWindowTitle(tr("Form"));
    evaluateButton->setText(tr("Evaluate"));
    resetButton->setText(tr("Reset Environment"));
    stopButton->setText(tr("Stop"));
    stopButton->setToolTip(tr("Stop the running script (Esc)"));
    label->setText(tr("Scripts Folder:"));
    // Stands in until the constructor sets the folder's path. Calling retranslateUi again later
    // would put this text back over the path.
    scriptsPathLabel->setText(tr("TextLabel"));
    setScriptsFolderButton->setText(tr("Set Scripts Folder..."));
    runScriptFromFileButton->setText(tr("Run Script From File..."));
}

// The interpreter must not be null: it is used here unchecked. The form has to be set up first,
// since everything after it reaches into m_ui.
ScriptInterpreterWidget::ScriptInterpreterWidget(ScriptInterpreter* interpreter, QWidget* parent,
                                                 bool showFileButtons)
    : QWidget(parent), m_interpreter(interpreter)
{
    m_ui.setupUi(this);
    m_console = new ScriptInterpreterEdit(interpreter->engine(), this);
    m_console->setObjectName(QStringLiteral("consoleEdit"));
    m_ui.splitter->insertWidget(0, m_console);
    m_scriptsFolder = interpreter->scriptsFolder();
    m_ui.scriptsPathLabel->setText(QDir::toNativeSeparators(m_scriptsFolder.absolutePath()));
    // Keeps the label in step with the interpreter, which is why on_setScriptsFolderButton_clicked
    // does not write to it.
    connect(interpreter, &ScriptInterpreter::scriptsFolderChanged, m_ui.scriptsPathLabel, &QLabel::setText);
    // The buttons exist even when hidden, so setRunning can switch them without asking.
    m_ui.setScriptsFolderButton->setVisible(showFileButtons);
    m_ui.runScriptFromFileButton->setVisible(showFileButtons);
    // Ties slots to children by name: on_evaluateButton_clicked to the clicked signal of
    // "evaluateButton". Renaming either side still compiles but breaks the link. Stop has no such
    // slot and is connected by hand.
    QMetaObject::connectSlotsByName(this);
    // A script that never ends would otherwise keep the program for good.
    connect(m_ui.stopButton, &QPushButton::clicked, interpreter, &ScriptInterpreter::stop);
    connect(m_console, &ScriptInterpreterEdit::stopRequested, interpreter, &ScriptInterpreter::stop);
    connect(interpreter, &ScriptInterpreter::evaluationStarted, this, [this] { setRunning(true); });
    connect(interpreter, &ScriptInterpreter::evaluationFinished, this, [this] { setRunning(false); });
    connect(interpreter, &ScriptInterpreter::handlerReported, m_console, &ScriptInterpreterEdit::appendNote);
    // From the event loop: the interpreter's timer is not kept waiting on the box.
    connect(interpreter, &ScriptInterpreter::letGoStillGrowing, this, &ScriptInterpreterWidget::warnLetGoGrowing,
            Qt::QueuedConnection);
    connect(interpreter, &ScriptInterpreter::engineChanged, this,
            [this] { m_console->setEngine(m_interpreter->engine()); });
    // Has to precede the setRunning call below: it enables Evaluate whenever scripts are found,
    // which would undo the lock of a running script.
    populateScriptComboBox();
    addOutputWindowToScriptEngine();
    // Opened while a function connected to a signal runs: Stop is at hand.
    if (interpreter->isEvaluating())
        setRunning(true);
    m_console->setFocus();
}

// Nothing is deleted by hand: the widgets, the layouts and the ScriptOutput belong to the Qt
// object tree.
ScriptInterpreterWidget::~ScriptInterpreterWidget() = default;

void ScriptInterpreterWidget::hideEvent(QHideEvent* event)
{
    // Closed (Escape in its dialog included), the console would neither
    // show the script running nor offer Stop: the script ends with it. A
    // window minimised is no close.
    if (!event->spontaneous() && m_interpreter)
        m_interpreter->stop();
    QWidget::hideEvent(event);
}

void ScriptInterpreterWidget::setRunning(bool running)
{
    m_console->setScriptRunning(running);
    m_ui.stopButton->setEnabled(running);
    m_ui.resetButton->setEnabled(!running);
    m_ui.setScriptsFolderButton->setEnabled(!running);
    m_ui.runScriptFromFileButton->setEnabled(!running);
    // The list is open exactly when it holds scripts; the one chosen stays
    // chosen, whatever script code ran meanwhile.
    m_ui.evaluateButton->setEnabled(!running && m_ui.scriptComboBox->isEnabled());
}

void ScriptInterpreterWidget::warnLetGoGrowing()
{
    // Read as the box comes up, not when the growth was seen: the code may
    // have ended, and its memory gone, meanwhile. The box stays up a while:
    // it tells when it read the figure.
    const qint64 grownBy = m_interpreter ? m_interpreter->letGoGrowth() : -1;
    if (grownBy < 0)
        return;
    const QTime now = ZqCommonUtils::Clock::instance()->now().time();
    PromptRequest request;
    request.icon = QMessageBox::Warning;
    request.title = tr("Script Still Running");
    // The size is counted in steps of 1024 and shown with one decimal: growth of 1572864 bytes
    // reads as 1.5 MB in an English locale.
    request.text = tr("A script that was let go still runs in the background, and the program's memory grew "
                      "with it: at %1 it was %2 more than when the script began.")
                       .arg(QLocale().toString(now, QStringLiteral("HH:mm:ss")),
                            QLocale().formattedDataSize(grownBy, 1, QLocale::DataSizeTraditionalFormat));
    request.informativeText = tr("Save your project now. When the machine runs out of memory, the system ends the "
                                 "program and unsaved changes are lost. Quitting the program ends the script.");
    // Over the console, or over the main window when the console is closed.
    request.parent = isVisible() ? window() : window()->parentWidget();
    Prompts::instance()->messageBox(request);
}

// Can be called again at any time to read the folder afresh. When there is nothing to run, the
// list shows a message instead and is disabled, so that the message cannot be picked and taken for
// a file name.
void ScriptInterpreterWidget::populateScriptComboBox()
{
    QComboBox* box = m_ui.scriptComboBox;
    box->clear();
    if (!m_scriptsFolder.exists()) {
        box->setEnabled(false);
        m_ui.evaluateButton->setEnabled(false);
        box->addItem(tr("No scripts directory"));
        return;
    }
    // Bare file names, sorted without regard to case: a folder with b.js, A.qs and c.txt gives
    // A.qs, b.js.
    const QStringList scripts =
        m_scriptsFolder.entryList({QStringLiteral("*.js"), QStringLiteral("*.qs")}, QDir::Files,
                                  QDir::Name | QDir::IgnoreCase);
    m_ui.evaluateButton->setEnabled(!scripts.isEmpty());
    // An earlier call may have left the list disabled.
    box->setEnabled(true);
    box->addItems(scripts);
    if (scripts.isEmpty()) {
        box->addItem(tr("No scripts found"));
        box->setEnabled(false);
    }
}

void ScriptInterpreterWidget::addOutputWindowToScriptEngine()
{
    // Scripts write to the pane through a stand-in: the pane itself would
    // hand out its document and let readOnly be cleared.
    if (!m_output)
        m_output = new ScriptOutput(m_ui.outputEdit, this);
    m_interpreter->addObject(m_output, QStringLiteral("output"));
}

void ScriptInterpreterWidget::runScript(const QString& name, const QString& filePath)
{
    // Disabled buttons do not cover this, as runScript is public and may be called from elsewhere.
    if (m_console->isRunning())
        return;
    WaitCursor wait;
    QFile file(filePath);
    // Text mode turns "\r\n" into "\n" while reading.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_ui.outputEdit->clear();
        m_ui.outputEdit->setText(tr("Failed to open script file: %1").arg(filePath));
        return;
    }
    // The file is read whole and closed before evaluation, so it is not held open while the script
    // runs.
    const QString contents = QTextStream(&file).readAll();
    file.close();
    m_console->evaluateFileContents(name, contents);
    m_console->setFocus();
}

void ScriptInterpreterWidget::on_evaluateButton_clicked()
{
    const QString name = m_ui.scriptComboBox->currentText();
    // The folder may have vanished since the list was filled; the click then does nothing. With
    // the folder /scripts, a.js becomes /scripts/a.js.
    if (!name.isEmpty() && m_scriptsFolder.exists())
        runScript(name, m_scriptsFolder.absoluteFilePath(name));
}

void ScriptInterpreterWidget::on_runScriptFromFileButton_clicked()
{
    // The patterns go in through %1, which keeps them out of the translated text. The context here
    // is "QObject", not the widget's, so moving the string to tr would change where its
    // translation is looked up.
    const QString filter = QCoreApplication::translate("QObject", "Script Files (%1);;All Files (*.* *)")
                               .arg(QStringLiteral("*.js *.qs"));
    // An empty path means the dialog was cancelled. Otherwise the full path serves as the name
    // too, since the file may lie in any folder.
    const QString path = Prompts::instance()->getOpenFileName(this, tr("Run Script"), QDir::homePath(), filter);
    if (!path.isEmpty())
        runScript(path, path);
}

void ScriptInterpreterWidget::on_setScriptsFolderButton_clicked()
{
    const QString folder = Prompts::instance()->getExistingDirectory(this, tr("Open Directory"), QDir::homePath());
    if (folder.isEmpty())
        return;
    m_interpreter->setScriptsFolder(QDir(folder));
    // Read back from the interpreter, not taken from the dialog, so the list shows the folder the
    // interpreter really holds.
    m_scriptsFolder = m_interpreter->scriptsFolder();
    populateScriptComboBox();
}

void ScriptInterpreterWidget::on_resetButton_clicked()
{
    // The interpreter goes first: the console is then handed whatever engine it has after the
    // reset, not the one from before.
    m_interpreter->reset();
    m_console->reset(m_interpreter->engine());
    m_ui.outputEdit->clear();
    m_console->setFocus();
}
