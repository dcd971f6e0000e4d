#include "colorlib/colorlistpicker2.h"
#include "colorlib/paletteeditor.h"
#include "colorlib/palettelibrary.h"
#include "colorlib/palettelibrarymodel.h"
#include "colorlib/palettestablewidget.h"
#include "config/coloractioneditwidget.h"
#include "config/configitemeditwidget.h"
#include "config/projecttriggersview.h"
#include "controllers/abstractconfigaction.h"
#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/triggerlistviewmodels.h"
#include "effects/effect.h"
#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/backgroundlayer.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapitemtreeview.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/project.h"
#include "selection/annotationselection.h"
#include "selection/effectselection.h"
#include "selection/fixtureselection.h"
#include "selection/groupselection.h"
#include "selection/propertytable.h"
#include "shell/clickableframe.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "shows/show.h"
#include "shows/showchooserwidget.h"
#include "shows/showmodel.h"
#include "shows/timelinewidget.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "usbplayer/briselconfiguration.h"
#include "usbplayer/briselconfigurationmodel.h"
#include "usbplayer/brxeffect.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolor/zqcolorlibraryitem.h"
#include "zqcolorpicker/colortreeandfilterwidget.h"
#include "zqcolorpicker/zqcolorlibrarytreeview.h"
#include "zqcolorpicker/zqcolorpicker.h"
#include "zqcommon/timer.h"

#include "support/dropdata.h"
#include "support/filebytes.h"
#include "support/mapevents.h"
#include "support/pickerdrag.h"
#include "support/projectwindowtest.h"
#include "support/propertytyping.h"
#include "support/savedproject.h"
#include "support/scriptsoffered.h"
#include "support/scriptedprompts.h"
#include "support/shownwindow.h"
#include "support/testmain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

// The colours of a project (its swatches and its palettes) as the window
// edits them: every edit of them is one step that counts, Undo gives back
// the saved project and Redo what the edit made, under the same uids.
class TestPaletteUndo : public ProjectWindowTest
{
    Q_OBJECT
private slots:
    void initTestCase() { startTests(); }
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    // The project's swatches are the project's too: every edit of them in
    // the picker's colour list (delete, rename, paste, drop) is one step that
    // counts, whether the picker then closes with OK or with Cancel, and
    // Undo gives back the saved project; an edit the list refuses is none.
    void swatchEditsInThePickerCount_data();
    void swatchEditsInThePickerCount();

    // A colour taken in the picker from another list is copied into the
    // project's swatches as part of the edit that takes it: Undo gives back
    // the saved project, copy and all, Redo the copy under the same uid the
    // edit refers to, and a cancelled edit copies nothing.
    void colourTakenFromAnotherListIsPartOfItsEdit_data();
    void colourTakenFromAnotherListIsPartOfItsEdit();

    // A palette an edit of a palette effect's colours makes (the palette of
    // the colours chosen in its Palette cell or by its theme, the copy a
    // shared palette gets when edited on the map) is part of the edit's one
    // step: Undo gives back the saved project, unmodified, Redo the palette
    // under the uid the effect names and its name; Cancel makes none.
    void paletteAnEditMakesIsPartOfIt_data();
    void paletteAnEditMakesIsPartOfIt();

    // A palette effect's swatch popup on the map that ends other than by OK
    // or Cancel (its window closed, or a command of its palette list that
    // closes it) gives back the colours it showed live: the project is
    // modified exactly when Save writes something else, and Undo to the
    // save gives back the saved project, unmodified.
    void paletteSwatchPopupEndedOtherwise_data();
    void paletteSwatchPopupEndedOtherwise();
    // A project the desktop asks to open while the popup shows its edit
    // live: the popup gives the edit back first, so that Save, when the
    // question comes, writes the project without it.
    void paletteSwatchPopupGivesBackBeforeAnotherProjectOpens();

    // A palette effect added by the user's ways (dragged from the element
    // picker onto a row or onto its group on the map, double-clicked in the
    // picker, added by a script, pasted from another project) takes a new
    // palette as part of its one step: Undo gives back the saved project,
    // unmodified, Redo the palette under the uid the effect names and its
    // name. A drag let go where nothing is added makes no palette.
    void paletteAnAddedEffectMakesIsPartOfIt_data();
    void paletteAnAddedEffectMakesIsPartOfIt();

private:
    // A group over the map with a row of its own in the active show, and on
    // that row an effect of the type at each start, lasting the duration;
    // the last one selected on the effects page. The effects, in order.
    void selectedEffectsOnAGroupRow(int type, const QList<qint64>& starts, qint64 duration, QList<Effect*>& effects);
    // F2 on the selected effect's property cell, the picking done in the
    // picker that opens, then OK or Cancel: the picker is gone.
    void editCellInPicker(const QString& property, const std::function<void(PaletteEditor*)>& pick, bool ok);
    // A click on the first colour of the list (the second of Default
    // Swatches) in the picker's colour list, shown open; its uid, which the
    // picker then holds.
    static QString pickFromList(PaletteEditor* picker, const QString& list);
    // The centre of the first swatch the group's effect shows on the map.
    static QPoint firstSwatch(Group* group);
    // A press on that swatch, and red 200 typed on the popup's RGB page
    // (Tab, as Return would be the popup's OK): the colour shows live. The
    // popup, which is made once for the program, so its colour list went with
    // the first window's colour library; null when it did not show.
    PaletteEditor* redInSwatchPopup(Group* group);
};

void TestPaletteUndo::editCellInPicker(const QString& property, const std::function<void(PaletteEditor*)>& pick,
                                        bool ok)
{
    Show* show = ShowModel::Instance()->activeShow();
    PropertyTableWidget* table = PropertyTableWidget::Instance();
    QTRY_COMPARE(table->model(), show->effectSelection());
    const QModelIndex cell = propertyValueCell(*show->effectSelection(), property);
    QVERIFY(cell.isValid());
    table->setCurrentIndex(cell);
    QTest::keyClick(table, Qt::Key_F2);
    QPointer<PaletteEditor> editor = qobject_cast<PaletteEditor*>(table->indexWidget(cell));
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    pick(editor);
    QTest::mouseClick(editor->buttonBox()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                      Qt::LeftButton);
    QTRY_VERIFY(!editor);
}

QString TestPaletteUndo::pickFromList(PaletteEditor* picker, const QString& list)
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    ZqColorPickerLib::ZqColorLibraryTreeView* tree = picker->colorTree()->getTreeView();
    const QString source = library->getColorUids(list).value(list == ZqColorLibrary::kDefaultSwatches ? 1 : 0);
    const QModelIndex swatch = library->getIndexOfUid(source);
    [&] {
        QVERIFY(tree->isVisible());
        QVERIFY(swatch.isValid());
        QVERIFY(tree->isExpanded(swatch.parent()));
        tree->scrollTo(swatch);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(swatch).center());
        QCOMPARE(ZqColorLibrary::UidAndValueToUid(picker->workingText()), source);
    }();
    return source;
}

QPoint TestPaletteUndo::firstSwatch(Group* group)
{
    const QRectF box = group->getPainterPath().boundingRect();
    return QPointF(group->xApparent() + box.x() + 2 + 1 + 7, group->yApparent() + box.y() + box.height() - 2 - 15 + 7)
        .toPoint();
}

PaletteEditor* TestPaletteUndo::redInSwatchPopup(Group* group)
{
    MapWidget* map = m_window->mapWidget();
    PaletteEditor* popup = Effect::picker();
    MapEvents::press(map, firstSwatch(group));
    MapEvents::release(map, firstSwatch(group));
    if (!QTest::qWaitForWindowExposed(popup))
        return nullptr;
    QTest::mouseClick(popup->findChild<QToolButton*>(QStringLiteral("showRgbPickerButton")), Qt::LeftButton);
    auto* red = popup->findChild<QSpinBox*>(QStringLiteral("redSpinBox"));
    if (!red || !red->isVisible())
        return nullptr;
    red->selectAll();
    QTest::keyClicks(red, QStringLiteral("200"));
    QTest::keyClick(red, Qt::Key_Tab);
    return popup;
}

void TestPaletteUndo::selectedEffectsOnAGroupRow(int type, const QList<qint64>& starts, qint64 duration,
                                                  QList<Effect*>& effects)
{
    QVERIFY(m_window->mapWidget()->groupLayer()->createAddGroupCommand(nullptr, 0, 400, 400)->execute());
    Group* group = GroupListModel::Instance()->groupList().first();
    Show* show = ShowModel::Instance()->activeShow();
    QVERIFY(show);
    QVERIFY(show->prependShowGroup(group->uid()));
    QList<Effect*> placed;
    for (const qint64 start : starts) {
        Effect* effect = show->addEffect(type, start, duration, 0, true, false);
        QVERIFY(effect);
        placed << effect;
    }
    QTest::keyClick(m_window.get(), Qt::Key_4, Qt::ControlModifier);
    if (!placed.isEmpty())
        QVERIFY(show->effectSelection()->addEffect(placed.last(), QStringLiteral("Select Effect")));
    effects = placed;
}

namespace paletteundotest {
enum class SwatchEdit {
    DeleteByKey,
    DeleteTwoByKey,
    DeleteFromMenu,
    Rename,
    Paste,
    Drop,
    RenameToNothing,
    RenameToAnotherSwatchsName,
    PasteOfNoColour,
    DropOfNoColour,
};
} // namespace paletteundotest

using paletteundotest::SwatchEdit;

void TestPaletteUndo::swatchEditsInThePickerCount_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<bool>("ok"); // how the picker closes: OK, or Cancel
    QTest::addColumn<QStringList>("names"); // the project's swatches after the edit
    QTest::addColumn<bool>("refusedOpen"); // a file refused in File > Open after the edit
    const QStringList saved{"Amber", "Teal", "Plum"};
    const struct {
        const char* name;
        SwatchEdit edit;
        QStringList names;
    } edits[] = {
        {"delete by key", SwatchEdit::DeleteByKey, {"Amber", "Plum"}},
        {"delete of two by key", SwatchEdit::DeleteTwoByKey, {"Amber"}},
        {"delete from the menu", SwatchEdit::DeleteFromMenu, {"Amber", "Plum"}},
        {"rename in place", SwatchEdit::Rename, {"Amber", "Sea", "Plum"}},
        {"paste from the menu", SwatchEdit::Paste, {"Amber", "Teal", "Plum", "Red"}},
        {"drop", SwatchEdit::Drop, {"Amber", "Teal", "Plum", "Blue"}},
    };
    for (const auto& e : edits) {
        for (const bool ok : {true, false}) {
            QTest::addRow("%s, %s", e.name, ok ? "OK" : "Cancel") << int(e.edit) << ok << e.names << false;
        }
    }
    // A refused file brings the edited project back, not the saved one.
    QTest::newRow("delete by key, then a refused open") << int(SwatchEdit::DeleteByKey) << false
                                                        << QStringList{"Amber", "Plum"} << true;
    QTest::newRow("rename to nothing") << int(SwatchEdit::RenameToNothing) << false << saved << false;
    QTest::newRow("rename to another swatch's name") << int(SwatchEdit::RenameToAnotherSwatchsName) << false
                                                     << saved << false;
    QTest::newRow("paste of text that is no colour") << int(SwatchEdit::PasteOfNoColour) << false << saved << false;
    QTest::newRow("drop of text that is no colour") << int(SwatchEdit::DropOfNoColour) << false << saved << false;
}

void TestPaletteUndo::swatchEditsInThePickerCount()
{
    QFETCH(int, edit);
    QFETCH(bool, ok);
    QFETCH(QStringList, names);
    QFETCH(bool, refusedOpen);
    const SwatchEdit what = SwatchEdit(edit);
    const bool counts = what < SwatchEdit::RenameToNothing;
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    const QString project = ZqColorLibrary::kProjectSwatches;
    const QModelIndex list = library->getIndexOfListId(project);
    const auto swatchNames = [&] {
        QStringList shown;
        for (int row = 0; row < library->rowCount(list); ++row)
            shown << library->index(row, 0, list).data(Qt::EditRole).toString();
        return shown;
    };
    const auto defaultSwatch = [library](const QString& name) {
        const QModelIndex defaults = library->getIndexOfListId(ZqColorLibrary::kDefaultSwatches);
        for (int row = 0; row < library->rowCount(defaults); ++row) {
            const QModelIndex swatch = library->index(row, 0, defaults);
            if (swatch.data(Qt::EditRole).toString() == name)
                return swatch;
        }
        return QModelIndex();
    };

    // Three swatches, the middle one with the preset it was copied from and
    // a vendor id, which a new name drops; and a colour effect to pick for.
    library->createColorWithName(ZqColor::fromRgb8(255, 190, 0), QStringLiteral("Amber"), QString(), project,
                                 QString());
    library->createColorWithName(ZqColor::fromRgb8(0, 128, 128), QStringLiteral("Teal"), QString(), project,
                                 QStringLiteral("T-17"));
    const QModelIndex teal = library->index(1, 0, list);
    QVERIFY(library->setData(teal, QStringLiteral("My Greens/Teal"), ZqColorLibraryItem::OriginatingPresetRole));
    QVERIFY(library->setData(teal, QStringLiteral("T-17"), ZqColorLibraryItem::VendorIdRole));
    library->createColorWithName(ZqColor::fromRgb8(142, 69, 133), QStringLiteral("Plum"), QString(), project,
                                 QString());
    QCOMPARE(swatchNames(), (QStringList{"Amber", "Teal", "Plum"}));
    const QString tealUid = teal.data(ZqColorLibraryItem::UidRole).toString();

    QList<Effect*> placed;
    selectedEffectsOnAGroupRow(0, {0}, 400, placed); // a fixed colour
    QCOMPARE(placed.size(), 1);
    Show* show = ShowModel::Instance()->activeShow();

    m_prompts->answerText(filePath("mine"));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_window->currentProjectFilename(), filePath("mine.proj"));
    QVERIFY(!Project::Instance()->modified());
    const QByteArray asSaved = savedProjectBytes();
    QVERIFY(asSaved.contains("T-17"));
    const int steps = UndoManager::Instance()->undoCount();

    // F2 on the Base Color cell, with the project's swatches shown open.
    QSettings().setValue(ZqColorPickerLib::ZqColorLibraryTreeView::expandedKey(project), true);
    PropertyTableWidget* table = PropertyTableWidget::Instance();
    QTRY_COMPARE(table->model(), show->effectSelection());
    const QModelIndex cell = propertyValueCell(*show->effectSelection(), QStringLiteral("Base Color"));
    QVERIFY(cell.isValid());
    table->setCurrentIndex(cell);
    QTest::keyClick(table, Qt::Key_F2);
    QPointer<PaletteEditor> editor = qobject_cast<PaletteEditor*>(table->indexWidget(cell));
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    ZqColorPickerLib::ZqColorLibraryTreeView* tree = editor->colorTree()->getTreeView();
    QVERIFY(tree->isVisible());
    QVERIFY(tree->isExpanded(list));
    QVERIFY(defaultSwatch(QStringLiteral("Red")).isValid());
    QVERIFY(defaultSwatch(QStringLiteral("Blue")).isValid());
    const auto rowCentre = [&](const QModelIndex& index) {
        tree->scrollTo(index);
        return tree->visualRect(index).center();
    };
    const auto click = [&](const QModelIndex& index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, rowCentre(index));
    };
    const auto chooseFromMenu = [&](const QString& entry) {
        m_prompts->answerMenuEntry(entry);
        const QPoint at = rowCentre(library->getIndexOfUid(tealUid));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        QCOMPARE(m_prompts->pendingAnswers(), 0);
    };
    const auto renameTo = [&](const QString& name) {
        chooseFromMenu(QStringLiteral("Rename"));
        auto* line = tree->viewport()->findChild<QLineEdit*>();
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("Teal"));
        line->selectAll();
        if (name.isEmpty())
            QTest::keyClick(line, Qt::Key_Backspace);
        else
            QTest::keyClicks(line, name);
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_VERIFY(!tree->viewport()->findChild<QLineEdit*>());
    };
    const auto noColour = [] { return DropData::mimeData({{ZQCOLOR_MIME_TYPE, QByteArray("not a colour")}}); };

    click(library->getIndexOfUid(tealUid));
    switch (what) {
    case SwatchEdit::DeleteByKey:
        QTest::keyClick(tree->viewport(), Qt::Key_Delete);
        break;
    case SwatchEdit::DeleteTwoByKey:
        click(library->index(2, 0, list), Qt::ControlModifier);
        QTest::keyClick(tree->viewport(), Qt::Key_Delete);
        break;
    case SwatchEdit::DeleteFromMenu:
        chooseFromMenu(QStringLiteral("Delete"));
        break;
    case SwatchEdit::Rename:
        renameTo(QStringLiteral("Sea"));
        break;
    case SwatchEdit::RenameToNothing:
        renameTo(QString());
        break;
    case SwatchEdit::RenameToAnotherSwatchsName:
        renameTo(QStringLiteral("Amber"));
        break;
    case SwatchEdit::Paste:
        QGuiApplication::clipboard()->setMimeData(library->mimeData({defaultSwatch(QStringLiteral("Red"))}));
        chooseFromMenu(QStringLiteral("Paste"));
        break;
    case SwatchEdit::PasteOfNoColour:
        QGuiApplication::clipboard()->setMimeData(noColour().release());
        chooseFromMenu(QStringLiteral("Paste"));
        break;
    case SwatchEdit::Drop:
    case SwatchEdit::DropOfNoColour: {
        std::unique_ptr<QMimeData> data(what == SwatchEdit::Drop
                                            ? library->mimeData({defaultSwatch(QStringLiteral("Blue"))})
                                            : noColour().release());
        const QPoint at = tree->viewport()->mapToGlobal(rowCentre(library->getIndexOfUid(tealUid)));
        QVERIFY(DropData::dragAndDrop(editor, {at}, data.get()));
        break;
    }
    }
    QCOMPARE(swatchNames(), names);
    // One step, or none for an edit the list refused.
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + (counts ? 1 : 0));
    const QByteArray edited = savedProjectBytes();
    QCOMPARE(edited != asSaved, counts);

    QTest::mouseClick(editor->buttonBox()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                      Qt::LeftButton);
    QTRY_VERIFY(!editor);
    giveWindowTheKeys();
    QCOMPARE(Project::Instance()->modified(), counts);
    QCOMPARE(m_window->isWindowModified(), counts);
    if (refusedOpen) {
        // A file that reads but that the controllers refuse: two lists of them.
        QDomDocument doc;
        QVERIFY(doc.setContent(asSaved));
        const QDomElement controllers = doc.documentElement().firstChildElement(QStringLiteral("ControllerModel"));
        QVERIFY(!controllers.isNull());
        doc.documentElement().appendChild(controllers.cloneNode());
        const QString refused = filePath("refused.proj");
        writeFileBytes(refused, doc.toByteArray());
        openThatComesBack(refused, false);
        QCOMPARE(swatchNames(), names);
        QVERIFY(Project::Instance()->modified());
    }
    m_prompts->calls.clear();
    if (refusedOpen) {
        m_prompts->answerButton(QMessageBox::Cancel);
        QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(m_prompts->messageBoxes().size(), 1);
        QCOMPARE(swatchNames(), names);
        return;
    }
    if (counts) {
        // New asks, and Cancel keeps the project as edited.
        const QByteArray closed = savedProjectBytes();
        m_prompts->answerButton(QMessageBox::Cancel);
        QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(m_prompts->messageBoxes().size(), 1);
        QVERIFY(m_prompts->messageBoxes().first().contains(QStringLiteral("Do you want to save the changes")));
        QCOMPARE(savedProjectBytes(), closed);

        // Undone, it is the project as saved, swatches and all; the edit
        // comes back with Redo.
        for (int n = UndoManager::Instance()->undoCount(); n > steps; --n)
            QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(UndoManager::Instance()->undoCount(), steps);
        QCOMPARE(savedProjectBytes(), asSaved);
        QVERIFY(!Project::Instance()->modified());
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(savedProjectBytes(), edited);
        QVERIFY(Project::Instance()->modified());
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(savedProjectBytes(), asSaved);
        m_prompts->calls.clear();
    }
    QVERIFY(!Project::Instance()->modified());
    QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(m_prompts->messageBoxes(), QStringList());
    QCOMPARE(m_window->currentProjectFilename(), QString());
}

namespace paletteundotest {
// Where the colour is taken.
enum class Taker {
    BaseColorCell, // F2 on the effect's Base Color cell, closed with OK or Cancel
    TriggerAction, // a trigger's Fixed Color action, Return in its picker, the dialog's OK or Cancel
};
} // namespace paletteundotest

using paletteundotest::Taker;

void TestPaletteUndo::colourTakenFromAnotherListIsPartOfItsEdit_data()
{
    QTest::addColumn<int>("taker");
    QTest::addColumn<QString>("list"); // the list the colour is taken from
    QTest::addColumn<bool>("ok");
    const QString defaults = ZqColorLibrary::kDefaultSwatches;
    const QString mine = QStringLiteral("My Greens");
    QTest::newRow("Base Color from Default Swatches") << int(Taker::BaseColorCell) << defaults << true;
    QTest::newRow("Base Color from a user list") << int(Taker::BaseColorCell) << mine << true;
    QTest::newRow("Base Color from the project's swatches") << int(Taker::BaseColorCell)
                                                            << ZqColorLibrary::kProjectSwatches << true;
    QTest::newRow("Base Color from Default Swatches, Cancel") << int(Taker::BaseColorCell) << defaults << false;
    QTest::newRow("trigger action from Default Swatches") << int(Taker::TriggerAction) << defaults << true;
    QTest::newRow("trigger action from a user list") << int(Taker::TriggerAction) << mine << true;
    QTest::newRow("trigger action from Default Swatches, Cancel") << int(Taker::TriggerAction) << defaults
                                                                  << false;
}

void TestPaletteUndo::colourTakenFromAnotherListIsPartOfItsEdit()
{
    QFETCH(int, taker);
    QFETCH(QString, list);
    QFETCH(bool, ok);
    const Taker where = Taker(taker);
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    const QString project = ZqColorLibrary::kProjectSwatches;
    const QString mine = QStringLiteral("My Greens");
    const auto projectUids = [library, project] { return library->getColorUids(project); };

    // A swatch of the project and one of a user list; the list the colour
    // comes from shown open in every picker.
    library->createColorWithName(ZqColor::fromRgb8(255, 190, 0), QStringLiteral("Amber"), QString(), project,
                                 QString());
    if (!library->getIndexOfListId(mine).isValid())
        library->createColorList(mine, true);
    if (library->getColorUids(mine).isEmpty())
        library->createColorWithName(ZqColor::fromRgb8(0, 168, 107), QStringLiteral("Jade"), QString(), mine,
                                     QString());
    QSettings().setValue(ZqColorPickerLib::ZqColorLibraryTreeView::expandedKey(list), true);
    const bool copied = list != project;
    QString source; // the colour taken, once the picker has filled the default swatches

    // A fixed colour effect, selected, and a trigger slot to edit.
    QList<Effect*> placed;
    selectedEffectsOnAGroupRow(0, {0}, 400, placed); // a fixed colour
    QCOMPARE(placed.size(), 1);
    Effect* effect = placed.first();
    ConfigurationListModel* triggers = ConfigurationListModel::Instance();
    const int trigger = 3;
    QVERIFY(triggers->itemList().size() > trigger);

    m_prompts->answerText(filePath("mine"));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_window->currentProjectFilename(), filePath("mine.proj"));
    QVERIFY(!Project::Instance()->modified());
    const QByteArray asSaved = savedProjectBytes();
    const QStringList savedSwatches = projectUids();
    const int steps = UndoManager::Instance()->undoCount();

    // Picks the colour in a picker's colour list, as a user clicks it.
    const auto pick = [&](PaletteEditor* picker) { source = pickFromList(picker, list); };
    // The colour reference the edit stored.
    const auto taken = [&]() -> QString {
        if (where == Taker::BaseColorCell)
            return effect->property("baseColor").toString();
        return triggers->itemList().at(trigger)->action()->getAllColors().value(0);
    };

    switch (where) {
    case Taker::BaseColorCell:
        editCellInPicker(QStringLiteral("Base Color"), pick, ok);
        break;
    case Taker::TriggerAction: {
        ProjectTriggersView view(nullptr);
        view.setModel(triggers->lhs());
        view.setItemDelegate(triggers->lhsItemDelegate());
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        settleTriggerList();
        const QPoint at = view.visualRect(view.model()->index(trigger, 0)).center();
        // The test library sends a double click alone: the click before it first.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QPointer<ConfigItemEditWidget> dialog =
            qobject_cast<ConfigItemEditWidget*>(view.indexWidget(view.model()->index(trigger, 0)));
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QComboBox* kinds = dialog->actionChooser();
        const int fixed = kinds->findText(QStringLiteral("Fixed Color Effect"));
        QVERIFY(fixed >= 0);
        kinds->setFocus();
        while (kinds->currentIndex() != fixed)
            QTest::keyClick(kinds, kinds->currentIndex() < fixed ? Qt::Key_Down : Qt::Key_Up);
        auto* colours = qobject_cast<ColorActionEditWidget*>(dialog->actionEditWidget());
        QVERIFY(colours);
        QTest::mouseClick(colours->colorFrame(0), Qt::LeftButton);
        PaletteEditor* picker = colours->picker();
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        pick(picker);
        picker->colorPicker()->setFocus();
        QTest::keyClick(picker->colorPicker(), Qt::Key_Return);
        QVERIFY(!picker->isVisible());
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(ok ? QDialogButtonBox::Ok
                                                                              : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
        QCoreApplication::processEvents(); // the view's queued work
        QVERIFY(!dialog);
        break;
    }
    }
    giveWindowTheKeys();

    if (!ok) {
        // Nothing taken: nothing copied, no step, the project as saved.
        QCOMPARE(UndoManager::Instance()->undoCount(), steps);
        QCOMPARE(projectUids(), savedSwatches);
        QCOMPARE(savedProjectBytes(), asSaved);
        QVERIFY(!Project::Instance()->modified());
        return;
    }
    // One step: the edit, with the copy the colour it stores refers to.
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
    const QString uid = ZqColorLibrary::UidAndValueToUid(taken());
    const QStringList editedSwatches = projectUids();
    if (copied) {
        QCOMPARE(editedSwatches, savedSwatches + QStringList{uid});
        QCOMPARE(library->getName(uid, ZqColorLibrary::NameOnly), library->getName(source, ZqColorLibrary::NameOnly));
    } else {
        QCOMPARE(uid, source);
        QCOMPARE(editedSwatches, savedSwatches);
    }
    const QByteArray edited = savedProjectBytes();
    QVERIFY(edited != asSaved);
    QVERIFY(edited.contains(uid.toUtf8()));
    QVERIFY(Project::Instance()->modified());
    QVERIFY(m_window->isWindowModified());

    // Undone, it is the project as saved, without the copy.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(UndoManager::Instance()->undoCount(), steps);
    QCOMPARE(projectUids(), savedSwatches);
    QCOMPARE(savedProjectBytes(), asSaved);
    QVERIFY(!Project::Instance()->modified());
    QVERIFY(!m_window->isWindowModified());

    // Redone, the copy is back under the uid the edit refers to.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ZqColorLibrary::UidAndValueToUid(taken()), uid);
    QCOMPARE(projectUids(), editedSwatches);
    QCOMPARE(savedProjectBytes(), edited);
    QVERIFY(Project::Instance()->modified());
}

namespace paletteundotest {
// Where a palette effect's colours are edited.
enum class PaletteEdit {
    Cell, // F2 on the Palette cell, a colour picked in the colour list, OK or Cancel
    ThemeCell, // another theme chosen in a White Wash's Theme cell
    Swatch, // a press on the effect's first swatch on the map, a colour typed, OK or Cancel
    DeleteColor, // Delete Color in the menu of the effect's first swatch on the map
};
} // namespace paletteundotest

using paletteundotest::PaletteEdit;

void TestPaletteUndo::paletteAnEditMakesIsPartOfIt_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("type"); // of the two effects, which share their new palette
    QTest::addColumn<QString>("list"); // the list a colour is picked from
    QTest::addColumn<bool>("ok");
    const QString project = ZqColorLibrary::kProjectSwatches;
    const QString defaults = ZqColorLibrary::kDefaultSwatches;
    const int crossFade = 1, colorWash = 4, whiteWash = 27;
    QTest::newRow("Palette cell") << int(PaletteEdit::Cell) << crossFade << project << true;
    QTest::newRow("Palette cell, a colour of Default Swatches") << int(PaletteEdit::Cell) << crossFade << defaults
                                                                << true;
    QTest::newRow("Palette cell, Cancel") << int(PaletteEdit::Cell) << crossFade << project << false;
    QTest::newRow("Theme cell") << int(PaletteEdit::ThemeCell) << whiteWash << QString() << true;
    QTest::newRow("swatch on the map") << int(PaletteEdit::Swatch) << crossFade << QString() << true;
    QTest::newRow("swatch on the map, Cancel") << int(PaletteEdit::Swatch) << crossFade << QString() << false;
    QTest::newRow("Delete Color on the map") << int(PaletteEdit::DeleteColor) << colorWash << QString() << true;
}

void TestPaletteUndo::paletteAnEditMakesIsPartOfIt()
{
    QFETCH(int, edit);
    QFETCH(int, type);
    QFETCH(QString, list);
    QFETCH(bool, ok);
    const PaletteEdit what = PaletteEdit(edit);
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    UndoManager* undo = UndoManager::Instance();
    library->createColorWithName(ZqColor::fromRgb8(255, 190, 0), QStringLiteral("Amber"), QString(),
                                 ZqColorLibrary::kProjectSwatches, QString());
    if (!list.isEmpty())
        QSettings().setValue(ZqColorPickerLib::ZqColorLibraryTreeView::expandedKey(list), true);

    // Two effects of the type on a group, with the palette their colours
    // gave them; the second one selected on the effects page.
    QList<Effect*> placed;
    selectedEffectsOnAGroupRow(type, {0, 200}, 100, placed);
    QCOMPARE(placed.size(), 2);
    Effect* other = placed.first();
    Effect* effect = placed.last();
    const QString shared = effect->property("palette").toString();
    QCOMPARE(other->property("palette").toString(), shared);
    QVERIFY(effect->editable());
    MapWidget* map = m_window->mapWidget();
    Group* group = effect->group();
    Show* show = ShowModel::Instance()->activeShow();

    m_prompts->answerText(filePath("mine"));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_window->currentProjectFilename(), filePath("mine.proj"));
    QVERIFY(!Project::Instance()->modified());
    const QByteArray asSaved = savedProjectBytes();
    const QStringList savedPalettes = palettes->list();
    const QStringList otherColours = palettes->get(shared);
    const int steps = undo->undoCount();

    // Picks the first colour of the list in the picker's colour list, as a
    // user clicks it; the edited swatch takes it.
    const auto pick = [&](PaletteEditor* picker) { pickFromList(picker, list); };
    PropertyTableWidget* table = PropertyTableWidget::Instance();
    switch (what) {
    case PaletteEdit::Cell:
        editCellInPicker(QStringLiteral("Palette"), pick, ok);
        break;
    case PaletteEdit::ThemeCell: {
        QTRY_COMPARE(table->model(), show->effectSelection());
        const QModelIndex cell = propertyValueCell(*show->effectSelection(), QStringLiteral("Theme"));
        QVERIFY(cell.isValid());
        table->setCurrentIndex(cell);
        QTest::keyClick(table, Qt::Key_F2);
        auto* themes = qobject_cast<QComboBox*>(table->indexWidget(cell));
        QVERIFY(themes);
        QCOMPARE(themes->currentText(), QStringLiteral("Black Body"));
        // The list opens by itself; choosing in it ends the edit.
        QTRY_VERIFY(themes->view()->isVisible());
        QTest::keyClick(themes->view(), Qt::Key_Down);
        QTest::keyClick(themes->view(), Qt::Key_Return);
        QTRY_VERIFY(!table->indexWidget(cell));
        QCOMPARE(effect->property("theme").toInt(), 1);
        break;
    }
    case PaletteEdit::Swatch: {
        PaletteEditor* popup = redInSwatchPopup(group);
        QVERIFY(popup);
        QCOMPARE(popup->colorList()->text().section(QLatin1Char('|'), 0, 0),
                 ZqColor::fromRgb8(200, 0, 255).aName());
        QTest::mouseClick(popup->buttonBox()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
        QVERIFY(!popup->isVisible());
        break;
    }
    case PaletteEdit::DeleteColor: {
        m_prompts->answerMenuEntry(QStringLiteral("Delete Color"));
        const QPoint at = firstSwatch(group);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, map->mapToGlobal(at));
        QApplication::sendEvent(map, &event);
        QCOMPARE(m_prompts->pendingAnswers(), 0);
        break;
    }
    }
    giveWindowTheKeys();
    // The other effect keeps its colours whatever the edit.
    QCOMPARE(palettes->get(other->property("palette").toString()), otherColours);

    if (!ok) {
        // No step and no palette: the project as saved.
        QCOMPARE(undo->undoCount(), steps);
        QCOMPARE(palettes->list(), savedPalettes);
        QCOMPARE(effect->property("palette").toString(), shared);
        QCOMPARE(savedProjectBytes(), asSaved);
        QVERIFY(!Project::Instance()->modified());
        return;
    }
    // One step, and the effect names the one palette it made.
    QCOMPARE(undo->undoCount(), steps + 1);
    const QString made = effect->property("palette").toString();
    QCOMPARE(palettes->list(), savedPalettes + QStringList{made});
    QVERIFY(palettes->get(made) != otherColours);
    const QString name = palettes->getName(made);
    const QByteArray edited = savedProjectBytes();
    QVERIFY(edited.contains(made.toUtf8()));
    QVERIFY(Project::Instance()->modified());
    QVERIFY(m_window->isWindowModified());

    // Undone, it is the project as saved, without the palette.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undo->undoCount(), steps);
    QCOMPARE(effect->property("palette").toString(), shared);
    QCOMPARE(palettes->list(), savedPalettes);
    QCOMPARE(savedProjectBytes(), asSaved);
    QVERIFY(!Project::Instance()->modified());
    QVERIFY(!m_window->isWindowModified());

    // Redone, the palette is back under its uid and name.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(effect->property("palette").toString(), made);
    QCOMPARE(palettes->getName(made), name);
    QCOMPARE(savedProjectBytes(), edited);
    QVERIFY(Project::Instance()->modified());
}

namespace paletteundotest {
// How a palette effect's swatch popup ends, other than by OK or Cancel.
enum class PopupEnd {
    WindowClosed, // its window's close button
    SelectUsers, // Select All Effects That Use This Palette, on the palette the effect had
    ApplyToSelected, // Apply to All Selected Effects, on another palette
};
} // namespace paletteundotest

using paletteundotest::PopupEnd;

void TestPaletteUndo::paletteSwatchPopupEndedOtherwise_data()
{
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("shared"); // with a second effect, so that the live edit works on a copy
    for (const bool shared : {false, true}) {
        const char* const whose = shared ? ", shared palette" : ", own palette";
        QTest::addRow("window closed%s", whose) << int(PopupEnd::WindowClosed) << shared;
        QTest::addRow("Select All Effects That Use This Palette%s", whose) << int(PopupEnd::SelectUsers) << shared;
        QTest::addRow("Apply to All Selected Effects%s", whose) << int(PopupEnd::ApplyToSelected) << shared;
    }
}

void TestPaletteUndo::paletteSwatchPopupEndedOtherwise()
{
    QFETCH(int, end);
    QFETCH(bool, shared);
    const PopupEnd how = PopupEnd(end);
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    UndoManager* undo = UndoManager::Instance();
    const int crossFade = 1;
    QList<Effect*> placed;
    selectedEffectsOnAGroupRow(crossFade, shared ? QList<qint64>{0, 200} : QList<qint64>{0}, 100, placed);
    Effect* effect = placed.last();
    // All of them selected, as the selection of their palette's users leaves
    // them: a selection is written but is no change.
    Show* show = ShowModel::Instance()->activeShow();
    for (Effect* one : std::as_const(placed))
        QVERIFY(show->effectSelection()->addEffect(one, QStringLiteral("Select Effect")));
    QVERIFY(effect->editable());
    const QString before = effect->property("palette").toString();
    QCOMPARE(palettes->numInstances(before), int(placed.size()));
    const QString green =
        palettes->createPalette({ZqColor::fromRgb8(0, 255, 0).aName(), ZqColor::fromRgb8(0, 128, 0).aName()});
    Group* group = effect->group();

    m_prompts->answerText(filePath("mine"));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!Project::Instance()->modified());
    const QByteArray asSaved = savedProjectBytes();
    const QStringList savedPalettes = palettes->list();
    const QStringList colours = palettes->get(before);
    const int steps = undo->undoCount();

    // A press on the effect's first swatch; red typed on the RGB page shows
    // on the map at once. A popup left open would keep the next window from
    // the keys.
    PaletteEditor* popup = Effect::picker();
    const auto hidePopup = qScopeGuard([popup] { popup->hide(); });
    QCOMPARE(redInSwatchPopup(group), popup);
    const QString live = ZqColor::fromRgb8(200, 0, 255).aName();
    QCOMPARE(palettes->get(effect->property("palette").toString()).value(0), live);

    if (how == PopupEnd::WindowClosed) {
        popup->close();
    } else {
        QTest::mouseClick(popup->findChild<QToolButton*>(QStringLiteral("toolButtonPalettes")), Qt::LeftButton);
        auto* list = popup->findChild<PalettesTableWidget*>(QStringLiteral("palettesTableWidget"));
        QVERIFY(list && list->isVisible());
        // The popup is made once for the program: its list went with the
        // first window's timeline.
        ITimelineWidgetCommand* timeline = ShowChooserWidget::Instance()->timelineWidgetCommandInterface();
        QVERIFY(timeline);
        list->setTimelineCommandInterface(*timeline);
        const bool select = how == PopupEnd::SelectUsers;
        const int row = int(palettes->list().indexOf(select ? before : green));
        QVERIFY(row >= 0);
        list->scrollTo(list->model()->index(row, 0));
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        m_prompts->answerMenuEntry(select ? QStringLiteral("Select All Effects That Use This Palette")
                                          : QStringLiteral("Apply to All Selected Effects"));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        QCOMPARE(m_prompts->pendingAnswers(), 0);
    }
    QTRY_VERIFY(!popup->isVisible());
    giveWindowTheKeys();

    // What the popup showed live is gone; only a command the user chose stays.
    for (Effect* one : std::as_const(placed))
        QCOMPARE(one->property("palette").toString(), how == PopupEnd::ApplyToSelected ? green : before);
    QCOMPARE(palettes->get(before), colours);
    QCOMPARE(palettes->list(), savedPalettes);
    const QByteArray ended = savedProjectBytes();
    QVERIFY(!ended.contains(live.toUtf8()));
    QCOMPARE(Project::Instance()->modified(), ended != asSaved);
    QCOMPARE(m_window->isWindowModified(), ended != asSaved);

    // Undone to the save, it is the project as saved.
    while (undo->undoCount() > steps)
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    for (Effect* one : std::as_const(placed))
        QCOMPARE(one->property("palette").toString(), before);
    QCOMPARE(palettes->list(), savedPalettes);
    QCOMPARE(savedProjectBytes(), asSaved);
    QVERIFY(!Project::Instance()->modified());
    QVERIFY(!m_window->isWindowModified());
}

void TestPaletteUndo::paletteSwatchPopupGivesBackBeforeAnotherProjectOpens()
{
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    const int crossFade = 1;
    QList<Effect*> placed;
    selectedEffectsOnAGroupRow(crossFade, {0, 200}, 100, placed);
    Effect* effect = placed.last();
    const QString before = effect->property("palette").toString();
    Group* group = effect->group();
    m_prompts->answerText(filePath("mine"));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFile::copy(filePath("mine.proj"), filePath("other.proj")));
    // A change since, so that the open asks.
    QVERIFY(m_window->mapWidget()->groupLayer()->createAddGroupCommand(nullptr, 0, 100, 100)->execute());
    QVERIFY(Project::Instance()->modified());
    const QByteArray changed = savedProjectBytes();

    PaletteEditor* popup = Effect::picker();
    const auto hidePopup = qScopeGuard([popup] { popup->hide(); });
    QCOMPARE(redInSwatchPopup(group), popup);
    const QString live = ZqColor::fromRgb8(200, 0, 255).aName();
    QVERIFY(effect->property("palette").toString() != before); // the shared palette's live copy
    QCOMPARE(palettes->get(effect->property("palette").toString()).value(0), live);

    // The request the desktop's open makes; Save answers the question.
    m_prompts->calls.clear();
    m_prompts->answerButton(QMessageBox::Save);
    m_window->offerToSaveAndOpenProject(filePath("other.proj"));
    QCOMPARE(m_prompts->messageBoxes().size(), 1);
    // The file is the project as it was before the popup, under its path.
    QByteArray written = fileBytes(filePath("mine.proj"));
    QVERIFY(!written.contains(live.toUtf8()));
    written.replace(QStringLiteral("projectName=\"%1\"").arg(filePath("mine.proj")).toUtf8(), "projectName=\"Show\"");
    QCOMPARE(written, changed);
    QCOMPARE(m_window->currentProjectFilename(), filePath("other.proj"));
    // Nothing is left open on an effect that went with the project.
    QVERIFY(!popup->isVisible());
}

namespace paletteundotest {
// How a palette effect is added.
enum class EffectAdd {
    DropOnRow, // dragged from the element picker onto the first row of the timeline
    DropOnGroup, // dragged from the element picker onto its group on the map
    DoubleClick, // double-clicked in the element picker: onto the first row
    DoubleClickAgain, // the same after one added so was undone before the save
    Script, // LP3.addEffectToGroup
    Paste, // copied in another project, pasted
    DragLetGoOffTheRows, // dragged over the first row, let go on the map beside the group
};
} // namespace paletteundotest

using paletteundotest::EffectAdd;

void TestPaletteUndo::paletteAnAddedEffectMakesIsPartOfIt_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("dropped on a row") << int(EffectAdd::DropOnRow);
    QTest::newRow("dropped on its group on the map") << int(EffectAdd::DropOnGroup);
    QTest::newRow("double-clicked in the picker") << int(EffectAdd::DoubleClick);
    QTest::newRow("double-clicked in the picker after an undone one") << int(EffectAdd::DoubleClickAgain);
    QTest::newRow("added by a script") << int(EffectAdd::Script);
    QTest::newRow("pasted from another project") << int(EffectAdd::Paste);
    QTest::newRow("dragged over a row, let go off it") << int(EffectAdd::DragLetGoOffTheRows);
}

void TestPaletteUndo::paletteAnAddedEffectMakesIsPartOfIt()
{
    QFETCH(int, way);
    const EffectAdd how = EffectAdd(way);
    const int crossFade = 1;
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    UndoManager* undo = UndoManager::Instance();
    std::unique_ptr<ScriptsOffered> scripts;
    if (how == EffectAdd::Script) {
        // A window that offers scripts.
        closeMainWindow(m_window);
        scripts = std::make_unique<ScriptsOffered>();
        QVERIFY(scripts->ok());
        QVERIFY(showMainWindow(m_window, true));
    }
    // A window of a working size, with the map in sight beside the docks.
    m_window->resize(1280, 900);
    QCoreApplication::processEvents();
    // The picker's cross fade, on the effects page.
    QTest::keyClick(m_window.get(), Qt::Key_4, Qt::ControlModifier);
    MapItemTreeView* picker = m_window->pickerView();
    QCOMPARE(picker->currentPage(), 3);
    QModelIndex entry;
    for (int row = 0; row < picker->model()->rowCount(picker->rootIndex()) && !entry.isValid(); ++row) {
        const QModelIndex index = picker->model()->index(row, 0, picker->rootIndex());
        if (index.data().toString().startsWith(QLatin1String("Cross Fade")))
            entry = index;
    }
    QVERIFY(entry.isValid());
    const auto doubleClick = [picker, &entry] {
        picker->scrollTo(entry);
        QTest::mouseDClick(picker->viewport(), Qt::LeftButton, Qt::NoModifier, picker->visualRect(entry).center());
    };

    if (how == EffectAdd::Paste) {
        // Copied in a project that is then closed: no palette of the one
        // that pastes it holds its colours.
        QList<Effect*> none;
        selectedEffectsOnAGroupRow(crossFade, {}, 0, none);
        doubleClick();
        QCOMPARE(ShowModel::Instance()->activeShow()->listEffects().size(), 1);
        QTest::keyClick(m_window.get(), Qt::Key_C, Qt::ControlModifier);
        m_prompts->answerButton(QMessageBox::Discard);
        QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(m_prompts->pendingAnswers(), 0);
        QVERIFY(palettes->list().isEmpty());
    }
    // A group over the map with its row, nothing on it.
    QList<Effect*> none;
    selectedEffectsOnAGroupRow(crossFade, {}, 0, none);
    QVERIFY(!QTest::currentTestFailed());
    Show* show = ShowModel::Instance()->activeShow();
    Group* group = GroupListModel::Instance()->groupList().first();

    // The first row of the timeline, the group and the map beside it, where
    // the user sees them.
    TimelineWidget* timeline = ShowChooserWidget::Instance()->timelineWidget();
    const QPoint onRow = onFirstRow(timeline);
    QVERIFY(!onRow.isNull());
    MapWidget* map = m_window->mapWidget();
    const QPoint groupCentre(int(group->xApparent() + group->widthApparent() / 2),
                             int(group->yApparent() + group->heightApparent() / 2));
    QVERIFY(map->visibleRegion().contains(groupCentre));
    const QPoint onGroup = map->mapToGlobal(groupCentre);
    const QPoint besideGroup = map->mapToGlobal(QPoint(int(group->xApparent()) - 30, groupCentre.y()));
    QVERIFY(map->visibleRegion().contains(map->mapFromGlobal(besideGroup)));
    const auto dragAlong = [&](const QList<QPoint>& path) {
        std::unique_ptr<QMimeData> data = dragFromPicker(picker, entry);
        QVERIFY(data);
        DropData::dragAndDrop(m_window.get(), path, data.get());
    };
    if (how == EffectAdd::DoubleClickAgain) {
        // Its palette then stays, deleted, for the redo that never comes.
        doubleClick();
        QCOMPARE(show->listEffects().size(), 1);
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(palettes->list().isEmpty());
    }

    m_prompts->answerText(filePath("mine"));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_window->currentProjectFilename(), filePath("mine.proj"));
    QVERIFY(!Project::Instance()->modified());
    const QByteArray asSaved = savedProjectBytes();
    const QStringList savedPalettes = palettes->list();
    const int steps = undo->undoCount();

    switch (how) {
    case EffectAdd::DropOnRow:
        dragAlong({onRow});
        break;
    case EffectAdd::DropOnGroup:
        dragAlong({onGroup});
        break;
    case EffectAdd::DragLetGoOffTheRows:
        dragAlong({onRow, besideGroup});
        break;
    case EffectAdd::DoubleClick:
    case EffectAdd::DoubleClickAgain:
        doubleClick();
        break;
    case EffectAdd::Script:
        runScript(*m_window, QStringLiteral("LP3.addEffectToGroup(\"%1\", %2);").arg(group->uid()).arg(crossFade));
        break;
    case EffectAdd::Paste:
        // Where the user works on the timeline.
        QTest::mouseClick(timeline, Qt::LeftButton, {}, timeline->mapFromGlobal(onRow));
        QTest::keyClick(m_window.get(), Qt::Key_V, Qt::ControlModifier);
        break;
    }
    giveWindowTheKeys();

    if (how == EffectAdd::DragLetGoOffTheRows) {
        // Nothing added: no step, no palette, the project as saved.
        QCOMPARE(show->listEffects().size(), 0);
        QCOMPARE(undo->undoCount(), steps);
        QCOMPARE(palettes->list(), savedPalettes);
        QCOMPARE(savedProjectBytes(), asSaved);
        QVERIFY(!Project::Instance()->modified());
        return;
    }
    // One step, and the effect names the one palette it made.
    QCOMPARE(show->listEffects().size(), 1);
    Effect* added = show->listEffects().first();
    QCOMPARE(undo->undoCount(), steps + 1);
    const QString made = added->property("palette").toString();
    QCOMPARE(palettes->list(), savedPalettes + QStringList{made});
    QCOMPARE(palettes->numInstances(made), 1);
    const QString name = palettes->getName(made);
    const QByteArray edited = savedProjectBytes();
    QVERIFY(edited.contains(made.toUtf8()));
    QVERIFY(Project::Instance()->modified());
    QVERIFY(m_window->isWindowModified());

    // Undone, it is the project as saved, without the palette.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undo->undoCount(), steps);
    QCOMPARE(palettes->list(), savedPalettes);
    QCOMPARE(savedProjectBytes(), asSaved);
    QVERIFY(!Project::Instance()->modified());
    QVERIFY(!m_window->isWindowModified());

    // Redone, the palette is back under its uid and name.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(added->property("palette").toString(), made);
    QCOMPARE(palettes->getName(made), name);
    QCOMPARE(palettes->list(), savedPalettes + QStringList{made});
    QCOMPARE(savedProjectBytes(), edited);
    QVERIFY(Project::Instance()->modified());
}

LP_TEST_MAIN(TestPaletteUndo)

#include "tst_paletteundo.moc"
