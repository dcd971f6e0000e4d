/*
 * Drives a Show as a two-column item model, names in column 0 and values in column 1, both
 * directly and through the table that displays it. The property table, show model, undo manager
 * and preferences are singletons shared by the whole run, and no init or cleanup resets them.
 * Tests therefore create their own show, clear the undo stack before counting steps and put back
 * settings they change. Edits go through the model's setData, a real line editor or the show's
 * slots, and are then checked against the name and the undo count.
 */
#include "selection/effecttimeeditwidget.h"
#include "selection/propertytable.h"
#include "selection/propertytablewidget.h"
#include "shell/preferences.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "support/testeffect.h"
#include "support/testmain.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

// A show is the property table's model of its own name and duration, and the
// model the table falls back to when nothing else is shown.
class TestShowProperties : public QObject
{
    Q_OBJECT

private:
    // Keeps the row order, so comparing the list checks the order of the properties too.
    static QStringList names(const QAbstractItemModel& model)
    {
        QStringList list;
        for (int row = 0; row < model.rowCount(); ++row)
            list.append(model.index(row, 0).data().toString());
        return list;
    }
    // The table shown and active, an editor open on the show's name, its text selected.
    static void openNameEditor(const Show& show, QLineEdit*& editor)
    {
        PropertyTableWidget* table = PropertyTableWidget::Instance();
        table->resize(400, 300);
        table->show();
        table->activateWindow();
        // A failing QVERIFY returns from this helper only, not from the test. Callers therefore
        // start with a null editor and check it again afterwards.
        QVERIFY(QTest::qWaitForWindowActive(table));
        const QModelIndex name = cell(show, "Name");
        // F2 opens the editor on the current cell, so the current index has to be set first.
        table->setCurrentIndex(name);
        QTest::keyClick(table, Qt::Key_F2);
        editor = qobject_cast<QLineEdit*>(table->indexWidget(name));
        QVERIFY(editor);
        // With everything selected, the first typed character replaces the old name instead of
        // adding to it.
        editor->selectAll();
    }

    // Looks the row up by name because row numbers shift with the debug preference. An unknown
    // name gives an invalid index, whose data is an invalid QVariant.
    static QModelIndex cell(const QAbstractItemModel& model, const QString& name)
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, 0).data().toString() == name)
                return model.index(row, 1);
        }
        return QModelIndex();
    }

private slots:
    // Runs first: no show exists yet in this process.
    void defaultModelBeforeAndAfterTheFirstShow()
    {
        // No window has asked for the table yet: the show is current
        // without it, and the table made afterwards shows it.
        PropertyTable* properties = PropertyTable::Instance();
        // Asking for the existing view does not create one, whereas view() further down does.
        QVERIFY(!properties->existingView());
        properties->showDefaultModel();
        // The default counts as shown even while there is none, which is why the first show
        // created below becomes the model at once.
        QVERIFY(properties->showingDefaultModel());
        QVERIFY(!properties->model());
        Show* first = ShowModel::Instance()->createNewShow();
        QCOMPARE(properties->model(), first);
        QVERIFY(!properties->existingView());
        PropertyTableWidget* table = properties->view();
        QCOMPARE(properties->existingView(), table);
        QCOMPARE(table->model(), first);
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        QCOMPARE(table->sizeHintForColumn(1), 100);
        QCOMPARE(table->maximumWidth(), 450);

        // A selection's model stays while new shows come; showing the
        // default brings the newest back.
        QStandardItemModel selection(1, 2);
        // Setting a model on the table itself is enough to end the default state.
        table->setModel(&selection);
        QVERIFY(!properties->showingDefaultModel());
        Show* second = ShowModel::Instance()->createNewShow();
        QCOMPARE(table->model(), &selection);
        properties->showDefaultModel();
        // The second show became the default while the selection covered it, and appears only on
        // request.
        QCOMPARE(table->model(), second);

        // The effect selection's model, remembered and shown by name.
        QStandardItemModel effects(3, 2);
        // Nothing has been remembered yet, so the table stays as it was.
        properties->showEffectSelectionModel();
        QCOMPARE(table->model(), second);
        // Remembering a model does not show it; that takes the separate call below.
        properties->setEffectSelectionModel(&effects, nullptr);
        QCOMPARE(table->model(), second);
        properties->showEffectSelectionModel();
        QCOMPARE(table->model(), &effects);
        // Still showing the default as such: a new default replaces it.
        properties->setDefaultModel(first);
        QCOMPARE(table->model(), first);
        // The local effects model ends with this function while the singleton lives on, so it has
        // to be forgotten here.
        properties->setEffectSelectionModel(nullptr, nullptr);
    }

    void activationGivesTheTableTheShowAndItsDelegate()
    {
        PropertyTableWidget* table = PropertyTableWidget::Instance();
        Show* show = ShowModel::Instance()->createNewShow();
        ShowModel::Instance()->setShowActive(show->uid());
        QCOMPARE(table->model(), show);
        QCOMPARE(PropertyTable::Instance()->defaultModel(), show);
        QCOMPARE(table->itemDelegate(), show->itemDelegate());
        // No show has this uid, so afterwards none is active and the table loses its default
        // model.
        ShowModel::Instance()->setShowActive(QStringLiteral("none"));
        QVERIFY(!PropertyTable::Instance()->defaultModel());
        // A view without a model may report null or an empty model; both are accepted.
        QVERIFY(!table->model() || table->model()->rowCount() == 0);
        // Leaves an active show behind for the tests that follow.
        ShowModel::Instance()->setShowActive(show->uid());
    }

    void rowsFollowTheDebugPreference()
    {
        // Set explicitly, since the preference is shared and its value on entry is not known here.
        Preferences::Instance()->setShowDebugProperties(false);
        Show* show = ShowModel::Instance()->createNewShow();
        QCOMPARE(names(*show), QStringList({"Name", "Duration"}));
        QCOMPARE(cell(*show, "Name").data(), QVariant(show->showName()));
        QCOMPARE(cell(*show, "Duration").data(), QVariant("0:00"));
        // The description is not shown.
        QVERIFY(!cell(*show, "Duration").data(Qt::ToolTipRole).isValid());
        QCOMPARE(cell(*show, "Name").flags(), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        // Cells in the name column are enabled but can be neither selected nor edited.
        QCOMPARE(show->index(0, 0).flags(), Qt::ItemIsEnabled);
        QVERIFY(!show->headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
        QVERIFY(!show->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
        QCOMPARE(show->headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant("Property"));

        Preferences::Instance()->setShowDebugProperties(true);
        // The same show object now reports four rows: the preference is taken into account after
        // construction, not fixed by it.
        QCOMPARE(names(*show), QStringList({"Uid", "Name", "Deleted", "Duration"}));
        QCOMPARE(cell(*show, "Uid").data(), QVariant(show->uid()));
        QCOMPARE(cell(*show, "Deleted").data(), QVariant(false));
        QCOMPARE(cell(*show, "Uid").flags(), Qt::ItemIsSelectable);
        QCOMPARE(cell(*show, "Deleted").flags(), Qt::ItemIsSelectable);
        // Read-only rows are refused by setData itself, not just by their flags, so callers that
        // bypass the view cannot write them either.
        QVERIFY(!show->setData(cell(*show, "Uid"), QStringLiteral("x"), Qt::EditRole));
        Preferences::Instance()->setShowDebugProperties(false);
        QCOMPARE(show->rowCount(), 2);
    }

    void nameTypedIntoTheTableIsOneStep()
    {
        // Creating and activating the show below add no undo step, so the count of 1 expected
        // later is the rename alone.
        UndoManager::Instance()->clear();
        Show* show = ShowModel::Instance()->createNewShow();
        ShowModel::Instance()->setShowActive(show->uid());
        PropertyTableWidget* table = PropertyTableWidget::Instance();
        QLineEdit* editor = nullptr;
        openNameEditor(*show, editor);
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("Finale"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Return commits the editor's text through the event loop, so the name is waited for
        // instead of compared at once.
        QTRY_COMPARE(show->showName(), QStringLiteral("Finale"));
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Set Show Properties"));
        QCOMPARE(cell(*show, "Name").data(), QVariant("Finale"));
        UndoManager::Instance()->undo();
        QVERIFY(show->showName() != QStringLiteral("Finale"));
        table->hide();
    }

    void editorStaysOpenWhileTheShowPlays()
    {
        UndoManager::Instance()->clear();
        EffectScene scene;
        Show* show = scene.show;
        ShowModel::Instance()->setShowActive(show->uid());
        PropertyTableWidget* table = PropertyTableWidget::Instance();
        QCOMPARE(table->model(), show);
        QLineEdit* editor = nullptr;
        openNameEditor(*show, editor);
        QVERIFY(editor);
        const QModelIndex name = cell(*show, "Name");
        // Left without Return: the text exists in the editor alone, and a reset of the model or a
        // change reported for this cell could lose it.
        QTest::keyClicks(editor, QStringLiteral("Fin"));

        // A playing show repaints on every frame: the table's model stays.
        QSignalSpy resets(show, &QAbstractItemModel::modelReset);
        QSignalSpy changes(show, &QAbstractItemModel::dataChanged);
        for (int frame = 0; frame < 50; ++frame) {
            // Events are processed after each signal so that a reaction that was queued is counted
            // as well.
            emit show->needsRepaint();
            QCoreApplication::processEvents();
        }
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(table->indexWidget(name), editor);
        QCOMPARE(editor->text(), QStringLiteral("Fin"));

        // A longer show: on the next repaint the new duration reaches its
        // cell, and only it.
        scene.addEffect(0, 400);
        emit show->needsRepaint();
        // No events are processed in between, so the change has to be reported during the repaint
        // signal itself.
        QVERIFY(changes.count() >= 1);
        // Both corners of each reported range must be the Duration cell. A range that also covered
        // Name would make the view reload the open editor and drop "Fin".
        for (const QList<QVariant>& change : std::as_const(changes)) {
            QCOMPARE(change.at(0).toModelIndex(), cell(*show, "Duration"));
            QCOMPARE(change.at(1).toModelIndex(), cell(*show, "Duration"));
        }
        QVERIFY(cell(*show, "Duration").data().toString() != QStringLiteral("0:00"));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(table->indexWidget(name), editor);
        QCOMPARE(editor->text(), QStringLiteral("Fin"));

        // Typed without selecting again: the name becomes "Finale" only if the same editor kept
        // both its text and its cursor.
        QTest::keyClicks(editor, QStringLiteral("ale"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(show->showName(), QStringLiteral("Finale"));
        table->hide();
    }

    void refusedEditsAreReported()
    {
        UndoManager::Instance()->clear();
        Show* show = ShowModel::Instance()->createNewShow();
        const QString before = show->showName();
        // Three refusals: an empty name, the name it already has, and a role other than EditRole.
        // None may leave an undo step.
        QVERIFY(!show->setData(cell(*show, "Name"), QString(), Qt::EditRole));
        QVERIFY(!show->setData(cell(*show, "Name"), before, Qt::EditRole));
        QVERIFY(!show->setData(cell(*show, "Name"), QStringLiteral("Other"), Qt::DisplayRole));
        QCOMPARE(show->showName(), before);
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
        // A formula on a row whose operand is no number changes nothing.
        QVERIFY(show->setData(cell(*show, "Duration"), QStringLiteral("=abc"), Qt::EditRole));
        // Here setData returned true although nothing changed, so its result does not prove that a
        // command ran.
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    }

    void slotsRunTheirCommands()
    {
        UndoManager::Instance()->clear();
        Show* show = ShowModel::Instance()->createNewShow();
        QVariant name(QStringLiteral("Encore"));
        // Called directly, without model or view, yet the rename still goes onto the undo stack.
        show->handleNameChanged(name);
        QCOMPARE(show->showName(), QStringLiteral("Encore"));
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
        // Braces are needed: with parentheses this line would declare a function.
        QVariant empty{QString()};
        show->handleNameChanged(empty);
        QCOMPARE(show->showName(), QStringLiteral("Encore"));
        // The slot ignores an empty name, so the count still shows the first rename alone.
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    }
};

LP_TEST_MAIN(TestShowProperties)
#include "tst_showproperties.moc"
