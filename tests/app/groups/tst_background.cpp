/*
 * Exercises the background image's placement model and the item delegate that the model hands out.
 * A test gets a fresh Background from init(), changes it through setData() or its setters, and
 * compares sizes, offsets, displayed texts and the undo count. Rows are found by their label
 * through cell(), so that just freshModel() depends on the row order. The undo manager is a
 * singleton shared by the tests, so it is emptied before and after each one. The delegate is
 * driven in two ways: by events sent straight through its event filter, and by a real table view
 * that opens an editor.
 */
#include "support/testmain.h"

#include "groups/background.h"
#include "groups/backgrounditemdelegate.h"
#include "groups/percentroundingtranslater.h"
#include "selection/ipaletteeditor.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>

#include <cmath>
#include <memory>

// A widget that stands in for the palette editor: the name and the face the
// property table knows it by, and a record of what reached it.
class StandInPaletteEditor : public QWidget, public IPaletteEditor
{
    Q_OBJECT
    Q_INTERFACES(IPaletteEditor)
public:
    StandInPaletteEditor() { setObjectName(IPaletteEditor::objectName()); }

    void setForEffects(bool) override {}
    void setOpacitySelectorEnabled(bool) override {}
    bool userHitOkOrCancel() const override { return okOrCancel; }
    bool userCanceled() const override { return cancelled; }
    bool isClosingAllowed() const override { return true; }
    // Sets both flags, because a Cancel is an answer as well: okOrCancel says that the user
    // answered, cancelled says how. They stay set, which lets a later event find the editor
    // already answered.
    void reject() override
    {
        ++rejects;
        cancelled = true;
        okOrCancel = true;
    }
    void restoreSize() override {}

    int rejects = 0;
    // Counts what arrives at the widget itself. A filter that returns true stops the event before
    // this point, so 0 after sending an event means that the filter consumed it.
    int eventsSeen = 0;
    bool cancelled = false;
    bool okOrCancel = false;

protected:
    // Counts just the three event types the delegate tests send, so that other events a widget may
    // receive do not disturb the count.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::Close || e->type() == QEvent::WindowDeactivate)
            ++eventsSeen;
        return QWidget::event(e);
    }
};

// The background image's placement as a property model: its seven rows, the
// sizes and scales they edit with and without the aspect-ratio lock, the
// rounding of the scales, undo, and the editors its delegate opens and ends.
class TestBackground : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void freshModel();
    void naturalSizeShowsScaleOne();
    void scaleAndSizeEdits_data();
    void scaleAndSizeEdits();
    void scaleDisplayRoundsToTheWholePercent_data();
    void scaleDisplayRoundsToTheWholePercent();
    void undoRevertsOneEdit();
    void lockedEditOnAnAxisWithoutScale_data();
    void lockedEditOnAnAxisWithoutScale();
    void delegateKeepsThePaletteEditorUntilItsAnswer();
    void delegateCommitsAPlainEditorWhenItCloses_data();
    void delegateCommitsAPlainEditorWhenItCloses();
    void delegateOpensEditorsFramelessAtTheCell();

private:
    // Column 0 holds the label and column 1 the value, hence the default.
    QModelIndex cell(const QString& row, int column = 1) const;
    QString shown(const QString& row) const { return cell(row).data().toString(); }
    QSize size() const { return QSize(m_model->getImageWidth(), m_model->getImageHeight()); }
    // Sends the event through the delegate's filter, installed as the table does.
    void filter(QWidget* editor, QEvent* event);

    std::unique_ptr<Background> m_model;
};

void TestBackground::init()
{
    UndoManager::Instance()->clear();
    m_model.reset(new Background(nullptr, nullptr));
}

void TestBackground::cleanup()
{
    // The recorded steps were made for this model, so they are dropped while it still exists.
    UndoManager::Instance()->clear();
    m_model.reset();
}

// Compares the label column row by row. An unknown label gives an invalid index, whose data is
// empty and which setData() refuses, so a misspelt row makes a test fail rather than edit another
// row.
QModelIndex TestBackground::cell(const QString& row, int column) const
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->index(r, 0).data().toString() == row)
            return m_model->index(r, column);
    }
    return QModelIndex();
}

// Installing the same filter again on one editor does not make it run twice, since Qt moves it to
// the front instead. sendEvent() delivers before it returns, so the caller can check the counts at
// once, and the event remains the caller's.
void TestBackground::filter(QWidget* editor, QEvent* event)
{
    editor->installEventFilter(m_model->itemDelegate());
    QApplication::sendEvent(editor, event);
}

void TestBackground::freshModel()
{
    QCOMPARE(m_model->rowCount(), 7);
    QCOMPARE(m_model->columnCount(), 2);
    QStringList names;
    for (int r = 0; r < 7; ++r)
        names << m_model->index(r, 0).data().toString();
    QCOMPARE(names, QStringList({"X", "Y", "Height", "Width", "Vertical Scale", "Horizontal Scale",
                                 "Lock Aspect Ratio"}));
    // Without a natural or a chosen size, both the current and the default size read as -1.
    QCOMPARE(size(), QSize(-1, -1));
    QCOMPARE(QSize(m_model->getDefaultImageWidth(), m_model->getDefaultImageHeight()), QSize(-1, -1));
    QCOMPARE(m_model->getImageXOffset(), 0.0);
    QCOMPARE(m_model->getImageYOffset(), 0.0);
    QVERIFY(m_model->isScaleLocked());
    QCOMPARE(m_model->headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant("Property"));
    QCOMPARE(m_model->headerData(1, Qt::Horizontal, Qt::DisplayRole), QVariant("Value"));
    QVERIFY(!m_model->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    QCOMPARE(cell("X", 0).flags(), Qt::ItemIsEnabled);
    QCOMPARE(cell("Lock Aspect Ratio").flags(), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    // With no size known the row shows a word instead of -1, and the scale shows 1 although there
    // is no natural width to divide by.
    QCOMPARE(shown("Width"), QString("default"));
    QCOMPARE(shown("Horizontal Scale"), QString("1"));
    QCOMPARE(shown("X"), QString("0.00"));
    QVERIFY(m_model->itemDelegate());
}

void TestBackground::naturalSizeShowsScaleOne()
{
    m_model->setDefaultImageWidth(800);
    m_model->setDefaultImageHeight(600);
    // No size was chosen, so the rows fall back to the natural size and the scales are 800 / 800
    // and 600 / 600.
    QCOMPARE(shown("Width"), QString("800"));
    QCOMPARE(shown("Height"), QString("600"));
    QCOMPARE(cell("Horizontal Scale").data().toDouble(), 1.0);
    QCOMPARE(cell("Vertical Scale").data().toDouble(), 1.0);
}

void TestBackground::scaleAndSizeEdits_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QSize>("result");
    // The new width is 800 * 0.5 = 400. With the lock on, the height follows by the same factor:
    // 600 * 0.5 = 300.
    QTest::newRow("locked horizontal scale") << true << "Horizontal Scale" << QVariant(0.5) << QSize(400, 300);
    QTest::newRow("unlocked horizontal scale") << false << "Horizontal Scale" << QVariant(0.5) << QSize(400, 600);
    // The lock works from the other axis too: 600 * 0.25 = 150 high and 800 * 0.25 = 200 wide. The
    // value comes as text and is converted.
    QTest::newRow("locked vertical scale") << true << "Vertical Scale" << QVariant("0.25") << QSize(200, 150);
    QTest::newRow("width leaves the height, lock or not") << true << "Width" << QVariant(100) << QSize(100, 600);
    QTest::newRow("height") << false << "Height" << QVariant("30") << QSize(800, 30);
    // Text that does not convert counts as 0, and 800 * 0 gives a width of 0. That is a real size,
    // unlike -1.
    QTest::newRow("a scale that is no number is 0") << false << "Horizontal Scale" << QVariant("abc")
                                                    << QSize(0, 600);
}

void TestBackground::scaleAndSizeEdits()
{
    QFETCH(bool, locked);
    QFETCH(QString, row);
    QFETCH(QVariant, value);
    QFETCH(QSize, result);
    m_model->setDefaultImageWidth(800);
    m_model->setDefaultImageHeight(600);
    // The lock is set before the edit, because it decides at the time of the edit whether the
    // other axis follows.
    QVERIFY(m_model->setData(cell("Lock Aspect Ratio"), locked, Qt::EditRole));
    QCOMPARE(m_model->isScaleLocked(), locked);
    QVERIFY(m_model->setData(cell(row), value, Qt::EditRole));
    QCOMPARE(size(), result);

    // -1 is the natural size again.
    QVERIFY(m_model->setData(cell("Width"), -1, Qt::EditRole));
    QCOMPARE(m_model->getImageWidth(), 800);
    // Truncated, not rounded.
    m_model->setImageXScale(0.3333);
    // 800 * 0.3333 is 266.64, which rounding would turn into 267.
    QCOMPARE(m_model->getImageWidth(), 266);
}

void TestBackground::scaleDisplayRoundsToTheWholePercent_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("shown");
    QTest::newRow("1.004") << 1.004 << 1.0;
    QTest::newRow("0.999") << 0.999 << 1.0;
    // In double precision 1.005 * 100 falls just below 100.5 and would round down to 1.00, so this
    // row depends on the rounding being done in single precision.
    QTest::newRow("1.005, exactly 100.5 in single precision") << 1.005 << 1.01;
    // 12.5 percent lies exactly halfway and goes up to 13.
    QTest::newRow("0.125") << 0.125 << 0.13;
    QTest::newRow("1/3") << 1.0 / 3.0 << 0.33;
    QTest::newRow("2") << 2.0 << 2.0;
}

void TestBackground::scaleDisplayRoundsToTheWholePercent()
{
    QFETCH(double, scale);
    QFETCH(double, shown);
    PercentRoundingTranslater translater;
    QCOMPARE(translater.toDisplay(scale).toDouble(), shown);
    // Rounding is for display alone. An editor gets the full value and hands it back unchanged, so
    // opening and closing it does not lose digits.
    QCOMPARE(translater.toEdit(scale).toDouble(), scale);
    QCOMPARE(translater.fromEdit(scale).toDouble(), scale);
    // Through the row: a natural width of 1000 gives three decimals of scale.
    m_model->setDefaultImageWidth(1000);
    // lround() is needed because 1.005 * 1000 comes out just below 1005 in double precision, and a
    // bare conversion to int would give 1004.
    m_model->setImageWidth(int(std::lround(scale * 1000)));
    const double exact = m_model->getImageXScale();
    QCOMPARE(cell("Horizontal Scale").data().toDouble(), translater.toDisplay(exact).toDouble());
    QCOMPARE(cell("Horizontal Scale").data(Qt::EditRole).toDouble(), exact);
}

void TestBackground::undoRevertsOneEdit()
{
    m_model->setDefaultImageWidth(800);
    m_model->setDefaultImageHeight(600);
    QVERIFY(m_model->setData(cell("X"), "=+25", Qt::EditRole));
    QVERIFY(m_model->setData(cell("Horizontal Scale"), 2.0, Qt::EditRole));
    QCOMPARE(m_model->getImageXOffset(), 25.0);
    QCOMPARE(size(), QSize(1600, 1200));
    UndoManager* undo = UndoManager::Instance();
    // The lock is on by default, so the scale edit changed width and height together, yet it
    // counts as one step beside the one for X.
    QCOMPARE(undo->undoCount(), 2);
    QCOMPARE(undo->lastCommand()->description(), QString("Set Background Properties"));
    // The latest step goes first: the size returns to 800 by 600 while the offset of 25 stays
    // until the second undo.
    undo->undo();
    QCOMPARE(size(), QSize(800, 600));
    QCOMPARE(m_model->getImageXOffset(), 25.0);
    undo->undo();
    QCOMPARE(m_model->getImageXOffset(), 0.0);
    // Roles outside the edit role change nothing.
    QVERIFY(!m_model->setData(cell("X"), 5, Qt::DisplayRole));
    QVERIFY(!m_model->setData(QModelIndex(), 5, Qt::EditRole));
    QCOMPARE(undo->undoCount(), 0);
}

void TestBackground::lockedEditOnAnAxisWithoutScale_data()
{
    QTest::addColumn<int>("naturalWidth");
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("result");
    // A width of 0 out of 800 is scale 0, and no factor leads from 0 to 0.5. The width is set to
    // 800 * 0.5 = 400 and the height keeps its 600.
    QTest::newRow("displayed width 0") << 800 << 0 << QSize(400, 600);
    // With a natural width of 0, a scale of 0.5 still gives 0 * 0.5 = 0.
    QTest::newRow("natural width 0") << 0 << 0 << QSize(0, 600);
}

// The other axis was scaled by the product of a division by 0: an infinite
// or undefined size. It now stays as it is.
void TestBackground::lockedEditOnAnAxisWithoutScale()
{
    QFETCH(int, naturalWidth);
    QFETCH(int, width);
    QFETCH(QSize, result);
    m_model->setDefaultImageHeight(600);
    m_model->setDefaultImageWidth(naturalWidth);
    m_model->setImageWidth(width);
    QVERIFY(m_model->isScaleLocked());
    QVERIFY(m_model->setData(cell("Horizontal Scale"), 0.5, Qt::EditRole));
    QCOMPARE(size(), result);
    // The setters used to prepare the model record nothing, so the single step is the edit.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
}

void TestBackground::delegateKeepsThePaletteEditorUntilItsAnswer()
{
    auto* delegate = m_model->itemDelegate();
    QSignalSpy closed(delegate, &QAbstractItemDelegate::closeEditor);
    QSignalSpy committed(delegate, &QAbstractItemDelegate::commitData);

    StandInPaletteEditor escaped;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    filter(&escaped, &escape);
    // Escape is turned into reject() and goes no further. The delegate does not ask for the editor
    // to be closed here: the closed count is still 0 after the next case.
    QCOMPARE(escaped.rejects, 1);
    QCOMPARE(escaped.eventsSeen, 0); // consumed

    // Losing the window's activation does not end a palette editor that has no answer yet, in
    // contrast to the plain editor tested below.
    StandInPaletteEditor deactivated;
    QEvent deactivate(QEvent::WindowDeactivate);
    filter(&deactivated, &deactivate);
    QCOMPARE(deactivated.eventsSeen, 1); // passed through
    QCOMPARE(deactivated.rejects, 0);
    QCOMPARE(closed.count(), 0);

    StandInPaletteEditor closedEarly;
    QCloseEvent close;
    filter(&closedEarly, &close);
    // Closing without an answer counts as Cancel: the editor is rejected and closeEditor is sent,
    // but no commitData, so the model keeps its value.
    QCOMPARE(closedEarly.rejects, 1);
    QCOMPARE(closedEarly.eventsSeen, 0);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.first().first().value<QWidget*>(), &closedEarly);
    QCOMPARE(committed.count(), 0);

    // Once it said Cancel, any event ends it.
    const int before = closed.count();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    filter(&closedEarly, &key);
    // Asks for more signals than before and not for an exact number, since what matters is that an
    // ordinary key now ends the answered editor.
    QVERIFY(closed.count() > before);
    QCOMPARE(closed.last().first().value<QWidget*>(), &closedEarly);
    QCOMPARE(committed.count(), 0);
}

void TestBackground::delegateCommitsAPlainEditorWhenItCloses_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("close") << int(QEvent::Close);
    QTest::newRow("window deactivation") << int(QEvent::WindowDeactivate);
}

void TestBackground::delegateCommitsAPlainEditorWhenItCloses()
{
    QFETCH(int, type);
    auto* delegate = m_model->itemDelegate();
    QSignalSpy closed(delegate, &QAbstractItemDelegate::closeEditor);
    QSignalSpy committed(delegate, &QAbstractItemDelegate::commitData);
    QLineEdit editor;
    int seen = 0;
    struct Counter : QObject
    {
        int* seen;
        int type;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == type)
                ++*seen;
            return false;
        }
    } counter;
    counter.seen = &seen;
    counter.type = type;
    // Qt calls the filter installed last first. The counter therefore has to go in before filter()
    // adds the delegate, or it would also count events that the delegate consumes.
    editor.installEventFilter(&counter); // runs after the delegate's filter
    QEvent event{QEvent::Type(type)};
    filter(&editor, &event);
    QCOMPARE(committed.count(), 1);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(seen, 1); // not consumed
}

void TestBackground::delegateOpensEditorsFramelessAtTheCell()
{
    m_model->setDefaultImageWidth(800);
    QTableView view;
    // The view owns neither the model nor its delegate. Both belong to the test object and outlive
    // this local view.
    view.setModel(m_model.get());
    view.setItemDelegate(m_model->itemDelegate());
    view.resize(400, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QModelIndex width = cell("Width");
    view.setCurrentIndex(width);
    view.edit(width);
    auto* spin = qobject_cast<QAbstractSpinBox*>(view.indexWidget(width));
    // The cast gives null when no editor opened or when it is not a spin box, so this check has to
    // come before the pointer is used.
    QVERIFY(spin);
    QCOMPARE(spin->specialValueText(), QString("default"));
    QVERIFY(spin->windowFlags() & Qt::FramelessWindowHint);
    // The editor is a child of the viewport, so its position compares directly with visualRect(),
    // which uses viewport coordinates.
    QCOMPARE(spin->geometry().topLeft(), view.visualRect(width).topLeft());

    // A window of its own opens over the cell.
    QWidget window;
    QStyleOptionViewItem option;
    option.rect = view.visualRect(width);
    m_model->itemDelegate()->createEditor(view.viewport(), option, width);
    m_model->itemDelegate()->updateEditorGeometry(&window, option, width);
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    // A widget without a parent is placed in screen coordinates, so the cell's corner has to be
    // mapped from the viewport first.
    QCOMPARE(window.pos(), view.viewport()->mapToGlobal(option.rect.topLeft()));
}

LP_TEST_MAIN(TestBackground)
#include "tst_background.moc"
