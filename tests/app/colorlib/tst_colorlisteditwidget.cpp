/*
 * Drives a shown ColorListEditWidget with mouse clicks and checks its popup editor, then edits a
 * palette row through PalettesItemDelegate. Each test function gets a new widget with three
 * colours from init(), along with cleared settings and an empty undo history. The palette library
 * and the undo manager are shared by the whole process, so cleanup() empties them after each test.
 */
#include "support/colourcheck.h"
#include "support/faketimers.h"
#include "support/testmain.h"

#include "colorlib/colorlisteditwidget.h"
#include "colorlib/colorlistpicker.h"
#include "colorlib/paletteeditor.h"
#include "colorlib/palettelibrary.h"
#include "colorlib/palettelibrarymodel.h"
#include "colorlib/palettesitemdelegate.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcolorpicker/zqcolorpicker.h"
#include "zqcommon/apppaths.h"

#include <QDialogButtonBox>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QTest>

// The colour list editor: a strip of small swatches whose swatch opens a
// popup single-colour editor, and the palette rows it edits.
class TestColorListEditWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void swatchOpensThePopupBelowTheStrip();
    void okKeepsAndCancelRestores();
    void secondOpeningLeavesOnlyItsConnections();
    void paletteRowsThroughTheDelegate_data();
    void paletteRowsThroughTheDelegate();

private:
    // swatchRect() is in the strip's own coordinates, which is why the click goes to the strip and
    // not to the widget around it.
    void clickSwatch(int index)
    {
        ColorListPicker* strip = m_widget->strip();
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->swatchRect(index).center());
    }

    // Lives as long as the test object, so the application directory set in initTestCase() holds
    // for all the tests.
    QTemporaryDir m_bundle;
    std::unique_ptr<FakeTimers> m_timers;
    std::unique_ptr<ColorListEditWidget> m_widget;
    // Three different colours, so that a mix-up of swatch indexes shows in the compared text.
    const QStringList m_colours = {rgb8Text(255, 0, 0), rgb8Text(0, 255, 0), rgb8Text(0, 0, 255)};
};

void TestColorListEditWidget::initTestCase()
{
    ZqCommonUtils::AppPaths::setApplicationDir(m_bundle.filePath(QStringLiteral("bin")));
}

void TestColorListEditWidget::init()
{
    QSettings().clear();
    UndoManager::Instance()->clear();
    m_timers = std::make_unique<FakeTimers>();
    // Installed before the widget is built, because a timer takes its source when it is created.
    m_timers->install();
    m_widget = std::make_unique<ColorListEditWidget>();
    m_widget->setText(m_colours.join('|'));
    m_widget->show();
    // Qt Test skips the test function when init() fails, so no test clicks on a window that never
    // appeared.
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
}

void TestColorListEditWidget::cleanup()
{
    // The widget goes before the timers, so that the source still exists while the widget is being
    // destroyed.
    m_widget.reset();
    m_timers.reset();
    UndoManager::Instance()->clear();
    PaletteLibrary::Instance()->clear();
}

void TestColorListEditWidget::swatchOpensThePopupBelowTheStrip()
{
    QCOMPARE(m_widget->objectName(), QStringLiteral("ColorListEditWidget"));
    QCOMPARE(m_widget->text(), m_colours.join('|'));
    PaletteEditor* popup = m_widget->popup();
    QCOMPARE(popup->objectName(), QStringLiteral("cp"));
    QVERIFY(popup->singleColor());
    QCOMPARE(popup->windowType(), Qt::Popup);
    // The popup can be reached before the first click but is still hidden, so the click below must
    // be what opens it.
    QVERIFY(!popup->isVisible());

    clickSwatch(1);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->startColor(), m_colours.at(1));
    QCOMPARE(popup->colorPicker()->getColor().aName(), m_colours.at(1));
    // Sized and placed as the user last left a palette editor: nothing stored
    // yet, so the default place and the size of the editor's form, where the
    // picker and the colour names fit side by side.
    QCOMPARE(popup->size(), QSize(1070, 630));
    // (the platform may add its frame margins)
    QVERIFY((popup->pos() - QPoint(100, 100)).manhattanLength() <= 4);
    // The editor holds the whole strip, at a fixed size.
    QCOMPARE(m_widget->minimumSize(), m_widget->maximumSize());
    QVERIFY(m_widget->width() >= m_widget->strip()->width());
    QVERIFY(m_widget->height() >= m_widget->strip()->height());
    popup->close();
}

void TestColorListEditWidget::okKeepsAndCancelRestores()
{
    PaletteEditor* popup = m_widget->popup();
    clickSwatch(1);
    // Changes the picker while the popup is open, so that Cancel has something to take back.
    popup->colorPicker()->setColor(ZqColor::fromRgb8(9, 9, 9), QString());
    QTest::mouseClick(popup->buttonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QVERIFY(!popup->isVisible());
    QCOMPARE(m_widget->text(), m_colours.join('|'));

    // The same change on swatch 2, this time kept with OK. The other two colours must stay as they
    // were, including swatch 1 from the cancelled edit.
    clickSwatch(2);
    popup->colorPicker()->setColor(ZqColor::fromRgb8(9, 9, 9), QString());
    QTest::mouseClick(popup->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(!popup->isVisible());
    QCOMPARE(m_widget->text(), QStringList({m_colours.at(0), m_colours.at(1), rgb8Text(9, 9, 9)}).join('|'));
}

void TestColorListEditWidget::secondOpeningLeavesOnlyItsConnections()
{
    PaletteEditor* popup = m_widget->popup();
    clickSwatch(0);
    m_widget->on_clp_editColor(m_colours.at(2)); // opened again before the first ended
    QCOMPARE(popup->startColor(), m_colours.at(2));
    ColorListPicker* strip = m_widget->strip();
    // One connection each: taking it away leaves the signal unconnected.
    QVERIFY(disconnect(popup, &PaletteEditor::accepted, strip, &ColorListPicker::onColorChanged));
    QVERIFY(disconnect(popup, &PaletteEditor::colorChanged, strip, &ColorListPicker::onSetColor));
    QVERIFY(disconnect(popup, &PaletteEditor::canceled, strip, &ColorListPicker::onCancelledColor));
    // A null receiver and method match whatever is connected, and disconnect() returns false when
    // nothing matched. These checks therefore fail if one of the signals still reaches some other
    // receiver or slot.
    QVERIFY(!disconnect(popup, &PaletteEditor::accepted, nullptr, nullptr));
    QVERIFY(!disconnect(popup, &PaletteEditor::colorChanged, nullptr, nullptr));
    QVERIFY(!disconnect(popup, &PaletteEditor::canceled, nullptr, nullptr));
    popup->close();
}

// Supplies the rows for the test of the same name: the starting colours, the text the editor must
// show for them, the text then committed, and the list the library must hold afterwards.
void TestColorListEditWidget::paletteRowsThroughTheDelegate_data()
{
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QStringList>("stored");
    const QString red = rgb8Text(255, 0, 0);
    const QString blue = rgb8Text(0, 0, 255);
    // The committed text swaps the two colours, so a lost change of order would be noticed.
    QTest::newRow("two colours") << QStringList{red, blue} << red + "|" + blue << blue + "|" + red
                                 << QStringList{blue, red};
    // No colours: an empty text, and an empty text commits one empty reference.
    QTest::newRow("no colours") << QStringList() << QString() << QString() << QStringList{QString()};
}

void TestColorListEditWidget::paletteRowsThroughTheDelegate()
{
    QFETCH(QStringList, colours);
    QFETCH(QString, shown);
    QFETCH(QString, committed);
    QFETCH(QStringList, stored);
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    // This palette is read as row 0 below, which relies on the library holding no other; cleanup()
    // empties it after each test.
    const QString uid = palettes->createPalette(colours);
    QListView view;
    view.setModel(palettes->listModel());
    PalettesItemDelegate delegate;
    const QModelIndex row = palettes->listModel()->index(0, 0);
    QStyleOptionViewItem option;
    QWidget* editor = delegate.createEditor(view.viewport(), option, row);
    // The cast gives null for another type of editor, so the check must come before the pointer is
    // used.
    auto* list = qobject_cast<ColorListEditWidget*>(editor);
    QVERIFY(list);
    QCOMPARE(list->focusPolicy(), Qt::ClickFocus);
    delegate.setEditorData(editor, row);
    QCOMPARE(list->text(), shown);

    list->setText(committed);
    // A view makes this same call when it commits an editor; here the test makes it directly, with
    // no view driving the edit.
    delegate.setModelData(editor, view.model(), row);
    QCOMPARE(palettes->get(uid), stored);
    QCOMPARE(row.data().toString(), uid); // the row itself is not written
    // The history was emptied in init(), so creating the palette and committing the edit together
    // account for one step, the one undone below.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Modify Palette"));
    UndoManager::Instance()->undo();
    // In the "no colours" row, undo must turn a list with one empty string back into an empty
    // list.
    QCOMPARE(palettes->get(uid), colours);
    // Deleted here, ahead of the view whose viewport was passed as parent, so that the next check
    // can see the delegate notice the editor's end.
    delete editor;
    QVERIFY(!delegate.editorOpen());
}

LP_TEST_MAIN(TestColorListEditWidget)
#include "tst_colorlisteditwidget.moc"
