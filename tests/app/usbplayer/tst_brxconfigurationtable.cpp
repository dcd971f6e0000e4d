/*
 * Drives a real configuration table widget with simulated keys and clicks, and checks that each
 * edit reaches the configuration, the table and the undo history together. A test installs a
 * configuration through show(), opens a cell's editor through edit(), finishes or abandons the
 * edit, then compares the configuration's properties, the row names and the undo count. The
 * configuration model and the undo manager are singletons shared by the whole run, while the view
 * is built anew around each test. A test must therefore call show() first, because it replaces the
 * shared configuration and empties the undo history that the counts rely on.
 */
#include "support/brxplaying.h"
#include "support/faketimers.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "colorlib/colorlistpicker2.h"
#include "colorlib/paletteeditor.h"
#include "colorlib/palettelibrary.h"
#include "selection/colortemperatureeditor.h"
#include "selection/effecttimeeditwidget.h"
#include "shows/showchooserwidget.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "usbplayer/briselconfiguration.h"
#include "usbplayer/briselconfigurationmodel.h"
#include "usbplayer/brxcustomwasheffect.h"
#include "usbplayer/brxeffect.h"
#include "usbplayer/projectbrxconfigurationmodel.h"
#include "usbplayer/projectbrxconfigurationmodelitemdelegate.h"
#include "usbplayer/projectbrxconfigurationview.h"
#include "zqcolor/zqcolor.h"
#include "zqcolorpicker/zqcolorpicker.h"
#include "zqcommon/apppaths.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>

#include <memory>

namespace {
// Reads column 0 of the top-level rows only, in display order, so a comparison also catches rows
// that are missing, extra or out of order.
QStringList rowNames(const QAbstractItemModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.index(row, 0).data().toString());
    return names;
}

// The description expected on the undo command, whether a list, the colour editor or the palette
// editor made the change.
const QString kSetProperties = QStringLiteral("Set Configuration Properties");
} // namespace

// The project's configuration table as the configuration page shows it, its
// cells edited with the keyboard and the mouse: the play and effect choices,
// and the colour and palette values in the palette editor.
class TestBrxConfigurationTable : public QObject
{
    Q_OBJECT

    QTemporaryDir m_bundle;
    // Installed once in initTestCase() and moved on by hand in show().
    FakeTimers m_timers;
    // Built in init() and destroyed in cleanup(), so no open editor or current cell carries over
    // to the next test.
    std::unique_ptr<ProjectBrxConfigurationView> m_view;

    BriselConfigurationModel* hub() const { return BriselConfigurationModel::Instance(); }
    ProjectBrxConfigurationModel* tree() const { return hub()->lhs(); }

    // Finds the value cell, in column 1, of the top-level row with this name. The lookup is
    // repeated at each use because choosing a play type or effect changes which rows exist. An
    // unknown name gives an invalid index, whose data is an empty QVariant.
    QModelIndex cell(const QString& row) const
    {
        for (int r = 0; r < tree()->rowCount(); ++r) {
            if (tree()->index(r, 0).data().toString() == row)
                return tree()->index(r, 1);
        }
        return QModelIndex();
    }

    // Starts editing the row's value with the edit key.
    QWidget* edit(const QString& row)
    {
        const QModelIndex index = cell(row);
        if (!index.isValid())
            return nullptr;
        // The edit key acts on the view's current index, so the cell has to be made current before
        // the key is sent.
        m_view->setCurrentIndex(index);
        m_view->setFocus();
        QTest::keyClick(m_view.get(), Qt::Key_F2);
        // Null when the key opened no editor. The callers' qobject_cast passes that null on, so
        // their QVERIFY fails instead of the test crashing.
        return m_view->indexWidget(index);
    }

    // Gives null both when the cell opens some other kind of editor and when the window isn't
    // exposed in time, so callers need only one check.
    PaletteEditor* openPaletteEditor(const QString& row)
    {
        auto* editor = qobject_cast<PaletteEditor*>(edit(row));
        if (!editor || !QTest::qWaitForWindowExposed(editor))
            return nullptr;
        return editor;
    }

    // A configuration replaced later goes with the tree that holds it.
    void show(BriselConfiguration* configuration)
    {
        hub()->setItem(configuration);
        m_timers.advance(100);
        // Comes last so that nothing recorded while the configuration was being installed counts;
        // the tests expect their first edit to bring the undo count to exactly 1.
        UndoManager::Instance()->clear();
    }

private slots:
    void initTestCase()
    {
        // Places the application directory inside the temporary directory, which is deleted along
        // with this test object.
        ZqCommonUtils::AppPaths::setApplicationDir(m_bundle.filePath(QStringLiteral("bin")));
        PaletteEditor::registerPropertyEditorMaker();
        // As in the program, the Timelines panel is there before any editor.
        ShowChooserWidget::Instance();
        m_timers.install();
    }

    void init()
    {
        // Settings stored by an earlier test would otherwise carry over into this one.
        QSettings().clear();
        m_view = std::make_unique<ProjectBrxConfigurationView>();
        m_view->setModel(tree());
        // The delegate the player's controller gives the table.
        m_view->setItemDelegate(hub()->lhsItemDelegate());
        m_view->resize(420, 320);
        m_view->show();
        m_view->activateWindow();
        // Keyboard focus only takes effect in an active window, and edit() depends on it. If this
        // check fails, Qt Test skips the test function.
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }

    void cleanup()
    {
        m_view.reset();
        // Deletes objects still waiting on deleteLater() now, after the view has gone, so that
        // none survive into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UndoManager::Instance()->clear();
    }

    void playAndEffectAreChosenFromTheirLists()
    {
        show(new BriselConfiguration(nullptr));
        QCOMPARE(rowNames(*tree()), QStringList{"Play"});

        // Leaving the list as it was records nothing.
        auto* play = qobject_cast<QComboBox*>(edit("Play"));
        QVERIFY(play);
        QCOMPARE(play->currentText(), QString("Nothing"));
        QTest::keyClick(play, Qt::Key_Return);
        // The index widget turns null once the editor has closed, which must happen before the
        // same cell is opened again below.
        QTRY_VERIFY(!m_view->indexWidget(cell("Play")));
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);

        play = qobject_cast<QComboBox*>(edit("Play"));
        QVERIFY(play);
        // End picks the last entry, Effect. The change is expected without a Return key, unlike a
        // typed value.
        QTest::keyClick(play, Qt::Key_End);
        QTRY_COMPARE(rowNames(*tree()), (QStringList{"Play", "Effect", "Base Color"}));
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(), kSetProperties);
        QCOMPARE(hub()->getItem()->playType(), BriselConfiguration::Effect);

        auto* effect = qobject_cast<QComboBox*>(edit("Effect"));
        QVERIFY(effect);
        // With six entries, End below moves to index 5, whose effect has Temperature, Intensity
        // and Mode rows in place of Base Color.
        QCOMPARE(effect->count(), 6);
        QCOMPARE(effect->itemText(3), QString("Chasing"));
        QTest::keyClick(effect, Qt::Key_End);
        QTRY_COMPARE(rowNames(*tree()), (QStringList{"Play", "Effect", "Temperature", "Intensity", "Mode"}));
        QCOMPARE(UndoManager::Instance()->undoCount(), 2);

        // Each choice was its own step, so the undos go back one at a time: from five rows to
        // three, then to Play alone.
        UndoManager::Instance()->undo();
        QCOMPARE(rowNames(*tree()), (QStringList{"Play", "Effect", "Base Color"}));
        UndoManager::Instance()->undo();
        QCOMPARE(rowNames(*tree()), QStringList{"Play"});
        QCOMPARE(cell("Play").data().toString(), QString("Nothing"));
    }

    // The player counts whole seconds; the editor shows times at the active
    // show's frame rate.
    void durationIsEditedAsATime()
    {
        ShowTestBed bed;
        ShowModel::Instance()->setShowActive(bed.show()->uid());
        show(playing(BrxEffect::ColorWash));
        BriselConfiguration* configuration = hub()->getItem();
        // The expected text comes from the editor's own conversion of 10 seconds, so the check
        // doesn't depend on how the frame rate makes times look.
        QCOMPARE(cell("Duration").data().toString(), EffectTimeEditWidget::secondsToString(10));
        auto* editor = qobject_cast<EffectTimeEditWidget*>(edit("Duration"));
        QVERIFY(editor);
        // The typed text has to replace the current time, not be added to it.
        editor->selectAll();
        QTest::keyClicks(editor, "45s");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(configuration->property("duration").toInt(), 45);
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
        QTRY_COMPARE(cell("Duration").data().toString(), EffectTimeEditWidget::secondsToString(45));
        UndoManager::Instance()->undo();
        QCOMPARE(configuration->property("duration").toInt(), 10);
        // The tree goes before the show model it read its times through.
        show(new BriselConfiguration(nullptr));
    }

    void temperatureIsPickedInItsWindow_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void temperatureIsPickedInItsWindow()
    {
        QFETCH(bool, accept);
        show(playing(BrxEffect::FixedWhite));
        BriselConfiguration* configuration = hub()->getItem();
        QCOMPARE(cell("Temperature").data().typeId(), int(QMetaType::QImage));
        // A guarded pointer becomes null when the window is destroyed, so the wait below can
        // detect that without touching a deleted object.
        QPointer<QWidget> window = edit("Temperature");
        auto* editor = qobject_cast<ColorTemperatureEditor*>(window.data());
        QVERIFY(editor);
        QVERIFY(editor->isWindow());
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        auto* slider = editor->findChild<QSlider*>("temperatureSlider");
        QVERIFY(slider);
        QTest::keyClick(slider, Qt::Key_End);
        auto* buttons = editor->findChild<QDialogButtonBox*>("buttonBox");
        QTest::mouseClick(buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        QTRY_VERIFY(!window);
        // End takes the slider to its maximum. OK stores that as 255 in one undo step, while
        // Cancel leaves the starting 0 and records nothing.
        QCOMPARE(configuration->property("temperature").toInt(), accept ? 255 : 0);
        QCOMPARE(UndoManager::Instance()->undoCount(), accept ? 1 : 0);
    }

    void colourRowEditsInThePaletteEditor_data()
    {
        QTest::addColumn<QString>("ending");
        // Only OK may store the colour; the other three endings must all leave the configuration
        // and the undo history untouched.
        QTest::newRow("OK") << "OK";
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("window closed") << "close";
    }

    void colourRowEditsInThePaletteEditor()
    {
        QFETCH(QString, ending);
        show(playing(BrxEffect::FixedColor));
        BriselConfiguration* configuration = hub()->getItem();
        const QString before = configuration->property("color").toString();
        QPointer<PaletteEditor> editor = openPaletteEditor("Base Color");
        QVERIFY(editor);
        QVERIFY(editor->isWindow());
        QVERIFY(editor->singleColor());
        QVERIFY(!editor->forEffects());
        QCOMPARE(editor->text(), before);

        // The property holds a colour's name as text, so the expected value is built with the same
        // naming function.
        const QString blue = ZqColor::fromRgb8(0, 0, 255).aName();
        editor->colorPicker()->setColor(ZqColor::fromRgb8(0, 0, 255), QString());
        if (ending == "OK" || ending == "Cancel")
            QTest::mouseClick(editor->buttonBox()->button(ending == "OK" ? QDialogButtonBox::Ok
                                                                          : QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        else if (ending == "Escape")
            QTest::keyClick(editor, Qt::Key_Escape);
        else
            editor->close();
        QTRY_VERIFY(!editor);
        if (ending != "OK") {
            QCOMPARE(configuration->property("color").toString(), before);
            QCOMPARE(UndoManager::Instance()->undoCount(), 0);
            return;
        }
        QCOMPARE(configuration->property("color").toString(), blue);
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(), kSetProperties);
        // The player gets the new colour's parts.
        QCOMPARE(configuration->property("hue").toInt(), 1023);
        QTRY_COMPARE(cell("Base Color").data(Qt::EditRole).toString(), blue);
        UndoManager::Instance()->undo();
        QCOMPARE(configuration->property("color").toString(), before);
    }

    void paletteRowEditsThePalette()
    {
        show(playing(BrxEffect::CustomWash));
        BriselConfiguration* configuration = hub()->getItem();
        // The property holds a key that the palette library resolves to a list of colours, whereas
        // the cell's edit role gives the colours themselves joined by bars.
        const QString before = configuration->property("palette").toString();
        QPointer<PaletteEditor> editor = openPaletteEditor("Palette");
        QVERIFY(editor);
        QVERIFY(!editor->singleColor());
        QVERIFY(editor->colorList()->isVisible());
        QCOMPARE(editor->colorList()->text(), QString("#ff0000|#ffff00|#00ff00|#0000ff"));
        // The player has six colour slots.
        QCOMPARE(editor->colorList()->maxColors(), 6);

        editor->colorList()->setText("#0000ff|#ff0000");
        QTest::mouseClick(editor->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!editor);
        const QString after = configuration->property("palette").toString();
        QVERIFY(after != before);
        QCOMPARE(PaletteLibrary::Instance()->get(after), (QStringList{"#0000ff", "#ff0000"}));
        // The count follows the new list, so going from four colours to two gives 2, still within
        // the single undo step checked next.
        QCOMPARE(configuration->property("color_count").toInt(), 2);
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(), kSetProperties);
        QTRY_COMPARE(cell("Palette").data(Qt::EditRole).toString(), QString("#0000ff|#ff0000"));

        // The palette the edit made is part of its step.
        QVERIFY(PaletteLibrary::Instance()->list().contains(after));
        // Kept so that the redo below can be shown to restore the palette under the same key and
        // the same name, not merely one with equal colours.
        const QString name = PaletteLibrary::Instance()->getName(after);

        UndoManager::Instance()->undo();
        QCOMPARE(configuration->property("palette").toString(), before);
        QCOMPARE(cell("Palette").data(Qt::EditRole).toString(), QString("#ff0000|#ffff00|#00ff00|#0000ff"));
        // Undo has to take the new palette out of the library as well as put the old key back in
        // the configuration.
        QVERIFY(!PaletteLibrary::Instance()->list().contains(after));

        UndoManager::Instance()->redo();
        QCOMPARE(configuration->property("palette").toString(), after);
        QVERIFY(PaletteLibrary::Instance()->list().contains(after));
        QCOMPARE(PaletteLibrary::Instance()->getName(after), name);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file,
// not a header.
LP_TEST_MAIN(TestBrxConfigurationTable)
#include "tst_brxconfigurationtable.moc"
