/*
 * Opens colour and palette cells of the property table with keys or the mouse, works the palette
 * editor that appears, and checks the effect's colours and the undo count afterwards. The editor
 * maker is registered once for the whole run, while init builds a new bed, show and effect
 * selection for each test. A test first calls select to add an effect and make it the selection,
 * then open or doubleClick to start the editor on a row. After OK or Cancel it waits for its
 * QPointer to the editor to turn null before it reads the effect.
 */
#include "support/faketimers.h"
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/testmain.h"
#include "support/whites.h"

#include "colorlib/colorlistpicker2.h"
#include "colorlib/paletteeditor.h"
#include "colorlib/palettelibrary.h"
#include "effects/colorlisteffect.h"
#include "effects/fixedcoloreffect.h"
#include "effects/whitewasheffect.h"
#include "selection/effectselection.h"
#include "selection/propertyeditormakers.h"
#include "selection/propertytablewidget.h"
#include "shows/showchooserwidget.h"
#include "undo/undomanager.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/cctpickerwidget.h"
#include "zqcolorpicker/colorviewwidget.h"
#include "zqcolorpicker/rgbsliderswidget.h"
#include "zqcolorpicker/whitepickerwidget.h"
#include "zqcolorpicker/zqcolorpicker.h"
#include "zqcolorpicker/zqcolorpickerwidget.h"
#include "zqcommon/apppaths.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

// Type numbers handed to addEffect. Each test casts the effect it gets to the class it expects, so
// a number that stands for another class stops the test at its first check.
enum { FixedColor = 0, ColorWash = 4, WhiteWash = 27 };

QString value(int r, int g, int b) { return ZqColor::fromRgb8(r, g, b).aName(); }

QToolButton* pageButton(PaletteEditor* editor, const char* name)
{
    return editor->findChild<QToolButton*>(QLatin1String(name));
}

int pickerPage(PaletteEditor* editor) { return editor->colorPicker()->pickerWidget()->currentPickerIndex(); }

// The RGB page's fields and the picker's main swatch both show the RGB that
// the white stands for, each channel within one 8-bit step.
void showsTheRgbOf(PaletteEditor* editor, const ZqColor& white)
{
    // The channels are fractions, hence the factor of 255 below. An expected 0.5 is 127.5, so 127
    // and 128 pass, while 126 and 129 are 1.5 away and fail.
    const std::array<double, 3> expected = rgbEquivalent(white.getx(), white.gety(), white.getY());
    auto* fields = editor->findChild<ZqColorPickerLib::RgbSlidersWidget*>(QStringLiteral("rgbSlidersWidget"));
    QVERIFY(fields);
    const ZqColor swatch =
        editor->findChild<ZqColorPickerLib::ColorViewWidget*>(QStringLiteral("mainColorView"))->getColor();
    const char* names[3] = {"redSpinBox", "greenSpinBox", "blueSpinBox"};
    const int shown[3] = {swatch.red8(), swatch.green8(), swatch.blue8()};
    for (int c = 0; c < 3; ++c) {
        const int field = fields->findChild<QSpinBox*>(QLatin1String(names[c]))->value();
        // Kept in a named byte array because QVERIFY2 takes a plain char pointer, which has to
        // stay valid for both checks.
        const QByteArray what = QStringLiteral("%1: field %2, swatch %3, expected %4 (x %5, y %6)")
                                    .arg(QLatin1String(names[c]))
                                    .arg(field)
                                    .arg(shown[c])
                                    .arg(expected[c] * 255, 0, 'f', 2)
                                    .arg(white.getx())
                                    .arg(white.gety())
                                    .toUtf8();
        QVERIFY2(qAbs(field - expected[c] * 255) <= 1.0, what.constData());
        QVERIFY2(qAbs(shown[c] - expected[c] * 255) <= 1.0, what.constData());
    }
}

} // namespace

// The property table's colour and palette cells of real effects, shown and
// edited with the palette editor the program registers at start-up.
class TestPaletteCells : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void colourCellEditsWithTheEditor_data();
    void colourCellEditsWithTheEditor();
    void paletteCellOpensPaletteMode();
    void whitesKeepTheirColourOnTheRgbPage_data();
    void whitesKeepTheirColourOnTheRgbPage();
    void handPickedWhiteKeepsItsColourOnTheRgbPage();

private:
    Effect* select(int type);
    QModelIndex cell(const QString& row) const;
    // The row's value cell made current and opened with the key, as the user does.
    PaletteEditor* open(const QString& row, Qt::Key key = Qt::Key_F2);
    PaletteEditor* doubleClick(const QString& row);
    PaletteEditor* shownEditor(const QModelIndex& index);

    QTemporaryDir m_bundle;
    // Reset in cleanup after the selection, the prompts and the bed are deleted, so the fake
    // timers outlast the objects made while they were installed.
    std::unique_ptr<FakeTimers> m_timers;
    ShowTestBed* m_bed = nullptr;
    ScriptedPrompts* m_prompts = nullptr;
    EffectSelection* m_sel = nullptr;
    PropertyTableWidget* m_table = nullptr;
};

void TestPaletteCells::initTestCase()
{
    // Only the path is set: filePath does not create the folder. The temporary directory goes away
    // with the test object.
    ZqCommonUtils::AppPaths::setApplicationDir(m_bundle.filePath(QStringLiteral("bin")));
    // Has to come before the registration, which stays in force for all the tests that follow.
    QVERIFY(!PropertyEditorMakers::makePaletteEditor(true)); // nothing until it is registered
    PaletteEditor::registerPropertyEditorMaker();
    // As in the program, the Timelines panel is there before any editor.
    ShowChooserWidget::Instance();
}

void TestPaletteCells::init()
{
    QSettings().clear();
    m_timers = std::make_unique<FakeTimers>();
    m_timers->install();
    m_bed = new ShowTestBed;
    Show::setEffectCreator(nullptr);
    m_prompts = new ScriptedPrompts;
    Show* show = m_bed->show();
    ShowModel::Instance()->setShowActive(show->uid());
    // Gives the show a group row before select adds effects to it.
    QVERIFY(show->prependShowGroup(m_bed->group("G")->uid()));
    m_sel = new EffectSelection(nullptr);
    m_sel->setShow(show);
    m_table = PropertyTableWidget::Instance();
    m_table->resize(400, 500);
    m_table->show();
    m_table->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_table));
}

void TestPaletteCells::cleanup()
{
    m_table->hide();
    // The selection was given the bed's show, so it goes before the bed.
    delete m_sel;
    m_sel = nullptr;
    delete m_prompts;
    delete m_bed;
    m_timers.reset();
    // The library is shared between tests, so colours left in it would still be there for the next
    // one.
    PaletteLibrary::Instance()->clear();
}

// Returns null when the selection refuses the effect. The undo stack is cleared last, so adding
// and selecting the effect leave no steps and a later count covers only what the editor did. A
// null result passes through the caller's qobject_cast, so one check there covers both a refusal
// and a wrong type.
Effect* TestPaletteCells::select(int type)
{
    Effect* effect = m_bed->show()->addEffect(type, 0, 100, 0, true, false);
    if (!m_sel->removeAllAndAddEffects({effect}, QStringLiteral("Select Effects")))
        return nullptr;
    UndoManager::Instance()->clear();
    return effect;
}

QModelIndex TestPaletteCells::cell(const QString& row) const
{
    for (int r = 0; r < m_sel->rowCount(); ++r) {
        if (m_sel->index(r, 0).data(Qt::DisplayRole).toString() == row)
            return m_sel->index(r, 1);
    }
    return QModelIndex();
}

PaletteEditor* TestPaletteCells::open(const QString& row, Qt::Key key)
{
    const QModelIndex index = cell(row);
    // An index is only good for the model it came from, so the table must be showing m_sel before
    // the index is used with it.
    if (!index.isValid() || m_table->model() != m_sel)
        return nullptr;
    m_table->setCurrentIndex(index);
    QTest::keyClick(m_table, key);
    return shownEditor(index);
}

PaletteEditor* TestPaletteCells::doubleClick(const QString& row)
{
    const QModelIndex index = cell(row);
    if (!index.isValid() || m_table->model() != m_sel)
        return nullptr;
    // A row outside the visible part has no place in the viewport to click, so it is scrolled into
    // view before its rectangle is taken.
    m_table->scrollTo(index);
    // The test library sends a double click alone: the click before it first.
    const QPoint centre = m_table->visualRect(index).center();
    QTest::mouseClick(m_table->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(m_table->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    return shownEditor(index);
}

// Gives the editor the table has put on the cell, or null if there is none, if it is of another
// class, or if it does not reach the screen in time. The editor is a window of its own, so it must
// be exposed before mouse clicks are sent to it.
PaletteEditor* TestPaletteCells::shownEditor(const QModelIndex& index)
{
    auto* editor = qobject_cast<PaletteEditor*>(m_table->indexWidget(index));
    if (!editor || !QTest::qWaitForWindowExposed(editor))
        return nullptr;
    return editor;
}

void TestPaletteCells::colourCellEditsWithTheEditor_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("key");
    QTest::newRow("F2, OK") << true << int(Qt::Key_F2);
    QTest::newRow("F2, Cancel") << false << int(Qt::Key_F2);
    // Return and Enter open the editor as F2 does, as in every desktop table.
    QTest::newRow("Return, OK") << true << int(Qt::Key_Return);
    QTest::newRow("Enter, Cancel") << false << int(Qt::Key_Enter);
}

void TestPaletteCells::colourCellEditsWithTheEditor()
{
    QFETCH(bool, accept);
    QFETCH(int, key);
    auto* effect = qobject_cast<FixedColorEffect*>(select(FixedColor));
    QVERIFY(effect);
    const QString before = effect->getBaseColor();
    // Turns null when the editor is destroyed, which is how the test tells a closed editor from
    // one that is still open.
    QPointer<PaletteEditor> editor = open(QStringLiteral("Base Color"), Qt::Key(key));
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), QStringLiteral("PaletteEditor"));
    QVERIFY(editor->isWindow());
    QVERIFY(editor->singleColor());
    QCOMPARE(editor->text(), before);

    // The table keeps it open whatever asks it to close, until OK or Cancel.
    emit m_table->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_table->activateWindow();
    QCoreApplication::processEvents();
    // processEvents does not carry out deleteLater requests made at this level, so they are sent
    // by hand. Without this line an editor already marked for deletion would still pass the checks
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(m_table->indexWidget(cell(QStringLiteral("Base Color"))), editor.data());

    const QString blue = value(0, 0, 255);
    // The colour is changed in both cases, so that Cancel has an edit to throw away.
    editor->colorPicker()->setColor(ZqColor::fromRgb8(0, 0, 255), QString());
    QTest::mouseClick(editor->buttonBox()->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                      Qt::LeftButton);
    // Waiting runs the event loop, which may be needed before the editor is really deleted; the
    // effect is read only after that.
    QTRY_VERIFY(!editor);
    if (!accept) {
        QCOMPARE(effect->getBaseColor(), before);
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
        return;
    }
    QCOMPARE(effect->getBaseColor(), blue);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(cell(QStringLiteral("Base Color")).data(Qt::EditRole).toString(), blue);
    UndoManager::Instance()->undo();
    QCOMPARE(effect->getBaseColor(), before);
}

void TestPaletteCells::paletteCellOpensPaletteMode()
{
    auto* effect = qobject_cast<ColorListEffect*>(select(ColorWash));
    QVERIFY(effect);
    const QStringList colours = effect->getColors();
    QVERIFY(colours.size() >= 2);
    QPointer<PaletteEditor> editor = open(QStringLiteral("Palette"));
    QVERIFY(editor);
    QVERIFY(!editor->singleColor());
    QVERIFY(editor->colorList()->isVisible());
    QCOMPARE(editor->colorList()->text(), colours.join('|'));
    // The strip takes its smallest and largest number of colours from the effect, so the editor
    // keeps to the same limits.
    QCOMPARE(editor->colorList()->minColors(), effect->minColors());
    QCOMPARE(editor->colorList()->maxColors(), effect->maxColors());
    QTest::mouseClick(editor->buttonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QTRY_VERIFY(!editor);
    QCOMPARE(effect->getColors(), colours);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

void TestPaletteCells::whitesKeepTheirColourOnTheRgbPage_data()
{
    // Theme 0 with no temperatures leaves the new effect's palette as it is, and theme 1 loads
    // that theme's palette. The rows with -1 bring their whites as temperatures in the second
    // column.
    QTest::addColumn<int>("theme");
    QTest::addColumn<QList<int>>("kelvins");
    QTest::newRow("Black Body theme (new effect)") << 0 << QList<int>();
    QTest::newRow("White Body theme") << 1 << QList<int>();
    QTest::newRow("1800 K to 4500 K") << -1 << QList<int>{1800, 2000, 2400, 2700, 3000, 3500, 4000, 4500};
    QTest::newRow("5000 K to 10000 K") << -1 << QList<int>{5000, 5500, 6000, 6500, 7000, 8000, 9000, 10000};
}

// Whites kept as chromaticity, each one edited in turn: the RGB page shows
// its RGB, going back and forth changes nothing, and OK with no edit keeps
// the palette as it was, with nothing to undo.
void TestPaletteCells::whitesKeepTheirColourOnTheRgbPage()
{
    QFETCH(int, theme);
    QFETCH(QList<int>, kelvins);
    auto* effect = qobject_cast<WhiteWashEffect*>(select(WhiteWash));
    QVERIFY(effect);
    if (theme > 0 || !kelvins.isEmpty()) {
        QList<ZqColor> whites;
        // Splitting an empty text would otherwise give one empty piece, and so one colour too
        // many.
        for (const QString& text : WhiteWashEffect::getThemeAttributes(theme).palette.split(QLatin1Char('|'),
                                                                                             Qt::SkipEmptyParts))
            whites << ZqColor(text);
        for (int kelvin : kelvins) {
            const QPointF xy = blackBodyxy(kelvin);
            whites << ZqColor(xy.x(), xy.y());
        }
        effect->setPaletteColors(whites);
    }
    // Read back from the effect and not built from the list above, so later comparisons use the
    // effect's own text for each colour.
    const QStringList before = effect->getColors();
    if (theme == 0)
        QCOMPARE(before.join(QLatin1Char('|')), WhiteWashEffect::getThemeAttributes(0).palette);
    // Keeps the loop below from passing on an empty or short palette; the temperature rows list
    // eight whites each.
    QVERIFY(before.size() >= 6);
    for (const QString& text : before)
        QCOMPARE(ZqColor(text).spec(), ZqColor::Yxy);

    QPointer<PaletteEditor> editor = doubleClick(QStringLiteral("Palette"));
    QVERIFY(editor);
    QToolButton* rgbButton = pageButton(editor, "showRgbPickerButton");
    QToolButton* whiteButton = pageButton(editor, "showWhitePickerButton");
    auto* whitePage = editor->findChild<ZqColorPickerLib::WhitePickerWidget*>(QStringLiteral("whitePickerWidget"));
    QVERIFY(rgbButton && whiteButton && whitePage);
    ColorListPicker2* strip = editor->colorList();
    const QString palette = before.join(QLatin1Char('|'));
    QCOMPARE(strip->text(), palette);

    for (int i = 0; i < before.size(); ++i) {
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->slotRect(i).center());
        QCOMPARE(strip->editIndex(), i);
        // The temperature page shows the white as it is kept.
        QCOMPARE(pickerPage(editor), int(ZqColorPickerLib::ZqColorPickerWidget::WHITE_PICKER));
        QVERIFY(whiteButton->isChecked());
        const ZqColor white = ZqColorLibrary::Instance()->get(before.at(i));
        QVERIFY(qAbs(whitePage->getColor().getx() - white.getx()) < 1e-6);
        QVERIFY(qAbs(whitePage->getColor().gety() - white.gety()) < 1e-6);

        QTest::mouseClick(rgbButton, Qt::LeftButton);
        QCOMPARE(pickerPage(editor), int(ZqColorPickerLib::ZqColorPickerWidget::RGB_PICKER));
        showsTheRgbOf(editor, white);
        // A failed check inside the helper returns only from the helper, so the test has to ask
        // and stop by itself.
        if (QTest::currentTestFailed())
            return;
        // Looking at the RGB page must not write the converted colour back: the strip's text has
        // to stay the same to the last digit.
        QCOMPARE(strip->text(), palette);

        QTest::mouseClick(whiteButton, Qt::LeftButton);
        QCOMPARE(pickerPage(editor), int(ZqColorPickerLib::ZqColorPickerWidget::WHITE_PICKER));
        QVERIFY(qAbs(whitePage->getColor().getx() - white.getx()) < 1e-6);
        QCOMPARE(strip->text(), palette);
    }
    // OK is pressed with the RGB page showing, where the converted colour could most easily
    // replace the kept chromaticity.
    QTest::mouseClick(rgbButton, Qt::LeftButton);
    QTest::mouseClick(editor->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(!editor);
    QCOMPARE(effect->getColors(), before);
    // OK with an unchanged palette adds no undo step at all.
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

// A white picked on the temperature page of an RGB palette is kept as it
// was picked when the RGB page is looked at before OK.
void TestPaletteCells::handPickedWhiteKeepsItsColourOnTheRgbPage()
{
    auto* effect = qobject_cast<ColorListEffect*>(select(ColorWash));
    QVERIFY(effect);
    const QStringList before = effect->getColors();
    // The palette has to start as RGB, unlike in the test before, so the editor opens on the RGB
    // page and the white page is reached by hand.
    QCOMPARE(ZqColor(before.first()).spec(), ZqColor::Rgb);
    QPointer<PaletteEditor> editor = doubleClick(QStringLiteral("Palette"));
    QVERIFY(editor);
    QToolButton* rgbButton = pageButton(editor, "showRgbPickerButton");
    QToolButton* whiteButton = pageButton(editor, "showWhitePickerButton");
    ColorListPicker2* strip = editor->colorList();
    QVERIFY(rgbButton->isChecked());

    QTest::mouseClick(whiteButton, Qt::LeftButton);
    QCOMPARE(pickerPage(editor), int(ZqColorPickerLib::ZqColorPickerWidget::WHITE_PICKER));
    // Changing the page alone must not turn the RGB colours into whites; only the click on the
    // temperatures below may change the strip.
    QCOMPARE(strip->text(), before.join(QLatin1Char('|')));
    auto* temperatures = editor->findChild<ZqColorPickerLib::CCTPickerWidget*>(QStringLiteral("cctPickerWidget"));
    QVERIFY(temperatures);
    QTest::mouseClick(temperatures, Qt::LeftButton, Qt::NoModifier,
                      QPoint(temperatures->positionOfValue(2700), temperatures->height() / 2));
    // One pixel of the slider can cover several degrees, so the click may land a little off 2700:
    // 2708 passes, 2712 does not.
    QVERIFY(qAbs(temperatures->getCCT() - 2700) <= 10);
    // Taken from the strip after the click, so the value to keep is the one really picked and not
    // an ideal 2700.
    const QString picked = strip->getOneColor(0);
    const ZqColor white = ZqColorLibrary::Instance()->get(picked);
    QCOMPARE(white.spec(), ZqColor::Yxy);
    QCOMPARE(white.getY(), 1.0);

    QTest::mouseClick(rgbButton, Qt::LeftButton);
    showsTheRgbOf(editor, white);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(strip->getOneColor(0), picked);
    QTest::mouseClick(editor->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(!editor);
    // Only slot 0 may differ from the old palette. The change is one step, and a single undo
    // brings the whole palette back.
    QStringList after = before;
    after[0] = picked;
    QCOMPARE(effect->getColors(), after);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    UndoManager::Instance()->undo();
    QCOMPARE(effect->getColors(), before);
}

LP_TEST_MAIN(TestPaletteCells)
#include "tst_palettecells.moc"
