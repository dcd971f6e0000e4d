#include "support/faketimers.h"
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "colorlib/colorlistpicker2.h"
#include "colorlib/paletteeditor.h"
#include "colorlib/palettelibrary.h"
#include "effects/colorlisteffect.h"
#include "effects/fixedcoloreffect.h"
#include "selection/effectselection.h"
#include "selection/propertyeditormakers.h"
#include "selection/propertytablewidget.h"
#include "shows/showchooserwidget.h"
#include "undo/undomanager.h"
#include "zqcolorpicker/zqcolorpicker.h"
#include "zqcommon/apppaths.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {

enum { FixedColor = 0, ColorWash = 4 };

QString value(int r, int g, int b) { return ZqColor::fromRgb8(r, g, b).aName(); }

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

private:
    Effect* select(int type);
    QModelIndex cell(const QString& row) const;
    // The row's value cell made current and opened with the key, as the user does.
    PaletteEditor* open(const QString& row, Qt::Key key = Qt::Key_F2);

    QTemporaryDir m_bundle;
    std::unique_ptr<FakeTimers> m_timers;
    ShowTestBed* m_bed = nullptr;
    ScriptedPrompts* m_prompts = nullptr;
    EffectSelection* m_sel = nullptr;
    PropertyTableWidget* m_table = nullptr;
};

void TestPaletteCells::initTestCase()
{
    ZqCommonUtils::AppPaths::setApplicationDir(m_bundle.filePath(QStringLiteral("bin")));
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
    delete m_sel;
    m_sel = nullptr;
    delete m_prompts;
    delete m_bed;
    m_timers.reset();
    PaletteLibrary::Instance()->clear();
}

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
    if (!index.isValid() || m_table->model() != m_sel)
        return nullptr;
    m_table->setCurrentIndex(index);
    QTest::keyClick(m_table, key);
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(m_table->indexWidget(cell(QStringLiteral("Base Color"))), editor.data());

    const QString blue = value(0, 0, 255);
    editor->colorPicker()->setColor(ZqColor::fromRgb8(0, 0, 255), QString());
    QTest::mouseClick(editor->buttonBox()->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                      Qt::LeftButton);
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
    QCOMPARE(editor->colorList()->minColors(), effect->minColors());
    QCOMPARE(editor->colorList()->maxColors(), effect->maxColors());
    QTest::mouseClick(editor->buttonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QTRY_VERIFY(!editor);
    QCOMPARE(effect->getColors(), colours);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

LP_TEST_MAIN(TestPaletteCells)
#include "tst_palettecells.moc"
