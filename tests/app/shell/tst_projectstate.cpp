#include "colorlib/colorlistpicker2.h"
#include "colorlib/paletteeditor.h"
#include "colorlib/palettelibrary.h"
#include "colorlib/palettelibrarymodel.h"
#include "colorlib/palettestablewidget.h"
#include "config/configitemeditwidget.h"
#include "config/defaulttriggereditwidget.h"
#include "config/projecttriggersview.h"
#include "controllers/abstractconfigaction.h"
#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/triggerlistviewmodels.h"
#include "effects/effect.h"
#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "groups/background.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/backgroundlayer.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/project.h"
#include "selection/annotationselection.h"
#include "selection/effectselection.h"
#include "selection/fixtureselection.h"
#include "selection/groupselection.h"
#include "selection/propertytable.h"
#include "shell/editpreferencesdialog.h"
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
#include "zqcommon/timer.h"

#include "support/dropdata.h"
#include "support/filebytes.h"
#include "support/mapevents.h"
#include "support/projectwindowtest.h"
#include "support/propertytyping.h"
#include "support/savedproject.h"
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

// What a project is once saved, undone, made anew or opened, driven through
// the shown window with every dialog answered by script: whether it counts
// as modified, and what of it outlives it.
class TestProjectState : public ProjectWindowTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The project is unmodified exactly when the undo history stands at the
    // step it was saved or opened at; once that step is undone and another
    // takes its place, nothing but a save makes it unmodified again. Steps
    // are taken with the keys and typed in the property table.
    void unmodifiedOnlyAtTheSavedStep_data();
    void unmodifiedOnlyAtTheSavedStep();

    // Every edit the property table, the Groups list and the menus offer on
    // a group, fixture, effect, annotation, show, palette or trigger changes
    // what Save writes, and counts: after a save it marks the project
    // modified and New asks; undone, the project is as saved and New goes on.
    void everyEditCountsUntilSaved_data();
    void everyEditCountsUntilSaved();

    // A project whose USB show player plays a chase opens as it was saved:
    // reading the chase makes no palette of the colours a new chase starts
    // with, so it counts as unmodified and saves what it read.
    void playerChaseOpensAsSaved_data();
    void playerChaseOpensAsSaved();

    // A map grown to hold an opened layout belongs to that project: the
    // preference, New and the next window keep the default size.
    void grownMapStaysWithItsProject();

    // The pictures of a project go with it: none stays cached after New or
    // Open, to be shown or saved for a file since gone.
    void picturesGoWithTheirProject_data();
    void picturesGoWithTheirProject();
};

void TestProjectState::initTestCase() { startTests(); }
void TestProjectState::init() { openWindow(); }
void TestProjectState::cleanup() { closeWindow(); }

// ---------------------------------------------------------------- the modified mark

void TestProjectState::unmodifiedOnlyAtTheSavedStep_data()
{
    // The steps, from a project just saved: C a change (the background's X
    // typed in the property table, or its picture chosen when it has none),
    // U Ctrl+Z, R Ctrl+Shift+Z, P a step that changes nothing of the project
    // (another page and back), S Ctrl+S, A Save As under another name, N New
    // and O Open of the saved file (each answering Discard when asked).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("modified");
    QTest::newRow("as saved") << "" << false;
    QTest::newRow("a change") << "C" << true;
    QTest::newRow("a change undone") << "C U" << false;
    QTest::newRow("a change saved") << "C S" << false;
    QTest::newRow("the saved step undone") << "C S U" << true;
    QTest::newRow("the saved step undone and redone") << "C S U R" << false;
    QTest::newRow("a change in place of the saved step") << "C S U C" << true;
    QTest::newRow("the change in its place undone") << "C S U C U" << true;
    QTest::newRow("the change in its place undone and redone") << "C S U C U R" << true;
    QTest::newRow("two changes in place of two saved steps") << "C C S U U C C" << true;
    QTest::newRow("one change in place of two saved steps, undone") << "C C S U U C U" << true;
    QTest::newRow("a change in its place, saved") << "C S U C S" << false;
    QTest::newRow("a change in its place, saved, undone and redone") << "C S U C S U R" << false;
    QTest::newRow("a change after the saved step replaced") << "C S C U C" << true;
    QTest::newRow("a change after the saved step replaced, undone") << "C S C U C U" << false;
    QTest::newRow("a plain step in place of the saved step") << "C S U P" << true;
    QTest::newRow("a plain step in its place, then a change") << "C S U P C" << true;
    QTest::newRow("a plain step in its place, undone") << "C S U P U U" << true;
    QTest::newRow("a plain step after the save, undone, a change undone") << "C S P U C U" << false;
    QTest::newRow("saved as, undone, a change") << "C A U C" << true;
    QTest::newRow("saved as, undone, redone") << "C A U R" << false;
    QTest::newRow("new after the saved step was replaced") << "C S U C N" << false;
    QTest::newRow("new, a change undone") << "C S U C N C U" << false;
    QTest::newRow("opened after the saved step was replaced") << "C S U C O" << false;
    QTest::newRow("opened, a change undone") << "C S U C O C U" << false;
    QTest::newRow("opened, a change saved, undone, a change") << "C S U C O C S U C" << true;
    // F an open of a file a model refuses, X an open cancelled while it
    // loads: the project comes back without its undo history.
    QTest::newRow("refused open after the saved step was undone") << "C S U F" << true;
    QTest::newRow("refused open after the saved step was undone, a change") << "C S U F C" << true;
    QTest::newRow("cancelled open after the saved step was undone, a change") << "C S U X C" << true;
    QTest::newRow("cancelled open after the saved step was undone, a change undone") << "C S U X C U" << true;
    QTest::newRow("refused open of a changed project, a change undone") << "C S C F C U" << true;
    QTest::newRow("refused open of the saved project, a change undone") << "C S F C U" << false;
    QTest::newRow("cancelled open of the saved project, a change undone") << "C S X C U" << false;
    QTest::newRow("refused open after the saved step was undone, saved, a change undone") << "C S U F S C U" << false;
}

void TestProjectState::unmodifiedOnlyAtTheSavedStep()
{
    QFETCH(QString, steps);
    QFETCH(bool, modified);
    BackgroundLayer* layer = m_window->mapWidget()->backgroundLayer();
    const auto onBackgroundPage = [this] { QTest::keyClick(m_window.get(), Qt::Key_5, Qt::ControlModifier); };
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString plan = filePath("plan.png");
    QVERIFY(picture.save(plan));
    onBackgroundPage();
    chooseFromMapMenu(QStringLiteral("Choose Image..."), plan);
    QVERIFY(layer->hasImage());
    m_prompts->answerText(filePath("mine"));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_window->currentProjectFilename(), filePath("mine.proj"));
    QVERIFY(!Project::Instance()->modified());
    // A file that reads but that the controllers refuse while loading: two
    // lists of them.
    QDomDocument doc;
    QVERIFY(doc.setContent(fileBytes(filePath("mine.proj"))));
    const QDomElement controllers = doc.documentElement().firstChildElement(QStringLiteral("ControllerModel"));
    QVERIFY(!controllers.isNull());
    doc.documentElement().appendChild(controllers.cloneNode());
    const QString refused = filePath("refused.proj");
    writeFileBytes(refused, doc.toByteArray());

    int typed = 0;
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QByteArray what = step.toLatin1();
        switch (what.at(0)) {
        case 'C':
            onBackgroundPage();
            if (!layer->hasImage()) {
                chooseFromMapMenu(QStringLiteral("Choose Image..."), plan);
                QVERIFY(layer->hasImage());
                break;
            }
            typeIntoPropertyCell(*layer->background(), QStringLiteral("X"), QString::number(++typed));
            QCOMPARE(layer->background()->getImageXOffset(), double(typed));
            break;
        case 'U':
            QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
            break;
        case 'R':
            QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case 'P':
            QTest::keyClick(m_window.get(), Qt::Key_1, Qt::ControlModifier);
            onBackgroundPage();
            QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Set Active Layer"));
            break;
        case 'S':
            QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
            break;
        case 'A':
            m_prompts->answerText(filePath("other"));
            QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(m_window->currentProjectFilename(), filePath("other.proj"));
            break;
        case 'N':
            if (Project::Instance()->modified())
                m_prompts->answerButton(QMessageBox::Discard);
            QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
            QCOMPARE(m_window->currentProjectFilename(), QString());
            break;
        case 'O':
            if (Project::Instance()->modified())
                m_prompts->answerButton(QMessageBox::Discard);
            m_prompts->answerText(filePath("mine.proj"));
            QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(m_window->currentProjectFilename(), filePath("mine.proj"));
            // The keys come back once the open's progress is gone.
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
            break;
        case 'F':
        case 'X':
            openThatComesBack(what.at(0) == 'F' ? refused : filePath("mine.proj"), what.at(0) == 'X');
            QVERIFY(layer->hasImage());
            break;
        default:
            QFAIL(what.constData());
        }
        QCOMPARE(m_prompts->pendingAnswers(), 0);
    }

    QCOMPARE(Project::Instance()->modified(), modified);
    // The title's mark.
    QCOMPARE(m_window->isWindowModified(), modified);

    // New asks exactly when there is something to lose; Cancel keeps it.
    const double x = layer->background()->getImageXOffset();
    m_prompts->calls.clear();
    m_prompts->answerButton(QMessageBox::Cancel);
    QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
    if (modified) {
        QCOMPARE(m_prompts->messageBoxes().size(), 1);
        QVERIFY(m_prompts->messageBoxes().first().contains(QStringLiteral("Do you want to save the changes")));
        QCOMPARE(layer->background()->getImageXOffset(), x);
        QVERIFY(Project::Instance()->modified());
    } else {
        QCOMPARE(m_prompts->messageBoxes(), QStringList());
        QCOMPARE(m_window->currentProjectFilename(), QString());
    }
}

// ---------------------------------------------------------------- every edit counts

namespace projectstatetest {
// The edits, each through the widget that offers it.
enum class Edit {
    GroupNameInTable,
    GroupNameInList,
    GroupRenamedFromMapMenu,
    GroupXInTable,
    GroupDuplicatedFromMapMenu,
    FixtureNameInTable,
    FixtureXInTable,
    EffectRepeatInTable,
    EffectTextInTable,
    AnnotationTextInTable,
    ShowNameInTable,
    PaletteRenamedInTable,
    PaletteDeletedInTable,
    TriggerEditedInList,
};

} // namespace projectstatetest

using projectstatetest::Edit;

void TestProjectState::everyEditCountsUntilSaved_data()
{
    QTest::addColumn<int>("edit");
    QTest::newRow("group name in the property table") << int(Edit::GroupNameInTable);
    QTest::newRow("group name in the Groups list") << int(Edit::GroupNameInList);
    QTest::newRow("group renamed from the map's menu") << int(Edit::GroupRenamedFromMapMenu);
    QTest::newRow("group X in the property table") << int(Edit::GroupXInTable);
    QTest::newRow("group duplicated from the map's menu") << int(Edit::GroupDuplicatedFromMapMenu);
    QTest::newRow("fixture name in the property table") << int(Edit::FixtureNameInTable);
    QTest::newRow("fixture X in the property table") << int(Edit::FixtureXInTable);
    QTest::newRow("effect repeat in the property table") << int(Edit::EffectRepeatInTable);
    QTest::newRow("effect text in the property table") << int(Edit::EffectTextInTable);
    QTest::newRow("annotation text in the property table") << int(Edit::AnnotationTextInTable);
    QTest::newRow("show name in the property table") << int(Edit::ShowNameInTable);
    QTest::newRow("palette renamed in the palette list") << int(Edit::PaletteRenamedInTable);
    QTest::newRow("palette deleted in the palette list") << int(Edit::PaletteDeletedInTable);
    QTest::newRow("trigger edited in the trigger list") << int(Edit::TriggerEditedInList);
}

void TestProjectState::everyEditCountsUntilSaved()
{
    QFETCH(int, edit);
    const Edit what = Edit(edit);
    MapWidget* map = m_window->mapWidget();

    // One of every kind, made and selected before the save: selecting and
    // the page shown are kept in the file too, and only the edit may differ.
    QVERIFY(map->fixtureLayer()->createAddFixtureCommand(nullptr, 1, -1, -1)->execute());
    Fixture* fixture = map->fixtureLayer()->fixtures().values().first();
    QVERIFY(map->groupLayer()->createAddGroupCommand(nullptr, 0, 400, 400)->execute());
    Group* group = GroupListModel::Instance()->groupList().first();
    Show* show = ShowModel::Instance()->activeShow();
    QVERIFY(show);
    QVERIFY(show->prependShowGroup(group->uid()));
    Effect* effect = show->addEffect(15, 0, 400, 0, true, false); // a text effect
    QVERIFY(effect);
    QVERIFY(AnnotationModel::Instance()->createAddNewAnnotationCommand(nullptr, *map, 40, 50)->execute());
    Annotation* annotation = AnnotationModel::Instance()->annotationList().first();
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    const QString palette = palettes->createPalette({QStringLiteral("#ff0000")});
    ConfigurationListModel* triggers = ConfigurationListModel::Instance();
    const int trigger = 3;
    QVERIFY(triggers->itemList().size() > trigger);

    const QAbstractItemModel* table = nullptr;
    switch (what) {
    case Edit::GroupNameInTable:
    case Edit::GroupNameInList:
    case Edit::GroupRenamedFromMapMenu:
    case Edit::GroupXInTable:
    case Edit::GroupDuplicatedFromMapMenu:
        QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
        map->groupLayer()->prepare_SetCurrentGroup(group->uid());
        QVERIFY(group->active());
        table = map->groupLayer()->selection();
        break;
    case Edit::FixtureNameInTable:
    case Edit::FixtureXInTable:
        QTest::keyClick(m_window.get(), Qt::Key_1, Qt::ControlModifier);
        fixture->setActive(true);
        map->fixtureLayer()->handleFixtureActivated_DPC();
        table = map->fixtureLayer()->selection();
        break;
    case Edit::EffectRepeatInTable:
    case Edit::EffectTextInTable:
        QTest::keyClick(m_window.get(), Qt::Key_4, Qt::ControlModifier);
        QVERIFY(show->effectSelection()->addEffect(effect, QStringLiteral("Select Effect")));
        table = show->effectSelection();
        break;
    case Edit::AnnotationTextInTable:
        QTest::keyClick(m_window.get(), Qt::Key_5, Qt::ControlModifier);
        map->backgroundLayer()->setAnnotationSelected(annotation, true);
        table = map->backgroundLayer()->selection();
        break;
    case Edit::ShowNameInTable:
        PropertyTable::Instance()->showDefaultModel();
        table = show;
        break;
    case Edit::PaletteRenamedInTable:
    case Edit::PaletteDeletedInTable:
    case Edit::TriggerEditedInList:
        break;
    }

    m_prompts->answerText(filePath("mine"));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_window->currentProjectFilename(), filePath("mine.proj"));
    QVERIFY(!Project::Instance()->modified());
    const QByteArray asSaved = savedProjectBytes();
    QVERIFY(!asSaved.isEmpty());
    const int steps = UndoManager::Instance()->undoCount();

    // A view of a list the window edits elsewhere, as a user meets it.
    const auto showView = [](QAbstractItemView& view, QAbstractItemModel* model) {
        view.setModel(model);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    };
    switch (what) {
    case Edit::GroupNameInTable:
        typeIntoPropertyCell(*table, QStringLiteral("Name"), QStringLiteral("Stage"));
        QCOMPARE(group->name(), QStringLiteral("Stage"));
        break;
    case Edit::GroupNameInList: {
        QListView list;
        showView(list, GroupListModel::Instance());
        const QModelIndex row = GroupListModel::Instance()->index(0, 0);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualRect(row).center());
        QTest::keyClick(&list, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(list.indexWidget(row));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Stage"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!list.indexWidget(row));
        QCOMPARE(group->name(), QStringLiteral("Stage"));
        break;
    }
    case Edit::GroupRenamedFromMapMenu:
        chooseFromMapMenu(QStringLiteral("Rename"), QStringLiteral("Stage"));
        QCOMPARE(group->name(), QStringLiteral("Stage"));
        break;
    case Edit::GroupXInTable:
        typeIntoPropertyCell(*table, QStringLiteral("X"), QStringLiteral("444"));
        QCOMPARE(group->x(), 444.0);
        break;
    case Edit::GroupDuplicatedFromMapMenu:
        chooseFromMapMenu(QStringLiteral("Duplicate"));
        QCOMPARE(GroupListModel::Instance()->groupList().size(), 2);
        break;
    case Edit::FixtureNameInTable:
        typeIntoPropertyCell(*table, QStringLiteral("Name"), QStringLiteral("Stage left"));
        QCOMPARE(fixture->name(), QStringLiteral("Stage left"));
        break;
    case Edit::FixtureXInTable:
        typeIntoPropertyCell(*table, QStringLiteral("X"), QStringLiteral("333"));
        QCOMPARE(fixture->x(), 333.0);
        break;
    case Edit::EffectRepeatInTable:
        typeIntoPropertyCell(*table, QStringLiteral("Repeat"), QStringLiteral("3"));
        QCOMPARE(effect->effectRepeat(), 3);
        break;
    case Edit::EffectTextInTable:
        typeIntoPropertyCell(*table, QStringLiteral("Text"), QStringLiteral("Welcome"));
        QCOMPARE(effect->property("text").toString(), QStringLiteral("Welcome"));
        break;
    case Edit::AnnotationTextInTable:
        typeIntoPropertyCell(*table, QStringLiteral("Text"), QStringLiteral("Exit"));
        QCOMPARE(annotation->text(), QStringLiteral("Exit"));
        break;
    case Edit::ShowNameInTable:
        typeIntoPropertyCell(*table, QStringLiteral("Name"), QStringLiteral("Finale"));
        QCOMPARE(show->name(), QStringLiteral("Finale"));
        break;
    case Edit::PaletteRenamedInTable:
    case Edit::PaletteDeletedInTable: {
        PalettesTableWidget list;
        showView(list, palettes->listModel());
        const int row = int(palettes->list().indexOf(palette));
        QVERIFY(row >= 0);
        const QPoint at = list.visualRect(list.model()->index(row, 0)).center();
        const bool rename = what == Edit::PaletteRenamedInTable;
        m_prompts->answerMenuEntry(rename ? QStringLiteral("Rename") : QStringLiteral("Delete"));
        if (rename)
            m_prompts->answerText(QStringLiteral("Reds"));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &event);
        QCOMPARE(m_prompts->pendingAnswers(), 0);
        if (rename)
            QCOMPARE(palettes->getName(palette), QStringLiteral("Reds"));
        else
            QVERIFY(!palettes->list().contains(palette));
        break;
    }
    case Edit::TriggerEditedInList: {
        ProjectTriggersView list(nullptr);
        showView(list, triggers->lhs());
        list.setItemDelegate(triggers->lhsItemDelegate());
        const QString before = triggers->itemList().at(trigger)->renderText(false);
        settleTriggerList();
        const QPoint at = list.visualRect(list.model()->index(trigger, 0)).center();
        // The test library sends a double click alone: the click before it first.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QPointer<ConfigItemEditWidget> dialog =
            qobject_cast<ConfigItemEditWidget*>(list.indexWidget(list.model()->index(trigger, 0)));
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* fields = qobject_cast<DefaultTriggerEditWidget*>(dialog->triggerEditWidget());
        QVERIFY(fields);
        fields->transitionChooser()->setFocus();
        QTest::keyClick(fields->transitionChooser(), Qt::Key_Down);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCoreApplication::processEvents(); // the view's queued work
        QVERIFY(!dialog);
        QVERIFY(triggers->itemList().at(trigger)->renderText(false) != before);
        break;
    }
    }
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
    giveWindowTheKeys();

    // Save would write something else now: that is a change, and it shows.
    const QByteArray edited = savedProjectBytes();
    QVERIFY(edited != asSaved);
    QVERIFY(Project::Instance()->modified());
    QVERIFY(m_window->isWindowModified());
    m_prompts->calls.clear();
    m_prompts->answerButton(QMessageBox::Cancel);
    QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(m_prompts->messageBoxes().size(), 1);
    QVERIFY(m_prompts->messageBoxes().first().contains(QStringLiteral("Do you want to save the changes")));
    QCOMPARE(savedProjectBytes(), edited);

    // Undone, it is the project as saved, and nothing is asked.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(savedProjectBytes(), asSaved);
    QVERIFY(!Project::Instance()->modified());
    QVERIFY(!m_window->isWindowModified());
    m_prompts->calls.clear();
    QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(m_prompts->messageBoxes(), QStringList());
    QCOMPARE(m_window->currentProjectFilename(), QString());
}

// ---------------------------------------------------------------- what an open reads

void TestProjectState::playerChaseOpensAsSaved_data()
{
    QTest::addColumn<bool>("ownPalette");
    QTest::addColumn<bool>("paletteLost");
    QTest::newRow("a palette of its own") << true << false;
    QTest::newRow("the palette a new chase starts with") << false << false;
    QTest::newRow("a palette the file does not hold") << true << true;
}

void TestProjectState::playerChaseOpensAsSaved()
{
    QFETCH(bool, ownPalette);
    QFETCH(bool, paletteLost);
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    // The player plays a chase; with a palette of its own, no palette holds
    // the colours a new chase starts with.
    BriselConfiguration* configuration = BriselConfigurationModel::Instance()->getItem();
    QVERIFY(configuration);
    configuration->setPlayType(BriselConfiguration::Effect);
    configuration->setEffect(createBrxEffect(configuration, BrxEffect::CustomWash));
    QString own;
    if (ownPalette) {
        own = palettes->createPalette({QStringLiteral("#123456"), QStringLiteral("#654321")});
        configuration->effect()->setProperty("palette", own);
        QStringList unused;
        palettes->deleteAllUnusedPalettes(unused);
        QCOMPARE(unused.size(), 1);
    }
    m_prompts->answerText(filePath("mine"));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_window->currentProjectFilename(), filePath("mine.proj"));
    if (paletteLost) {
        // A file whose chase names a palette it does not hold.
        QByteArray bytes = fileBytes(filePath("mine.proj"));
        const QByteArray named = "<palette>" + own.toUtf8() + "</palette>";
        QVERIFY(bytes.contains(named));
        writeFileBytes(filePath("mine.proj"), bytes.replace(named, "<palette>{nowhere}</palette>"));
    }
    const QByteArray asSaved = savedProjectBytes();
    const QByteArray file = fileBytes(filePath("mine.proj"));
    const QStringList savedPalettes = palettes->list();
    QCOMPARE(savedPalettes.size(), 1);

    QVERIFY(!Project::Instance()->modified());
    m_prompts->answerText(filePath("mine.proj"));
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_prompts->pendingAnswers(), 0);
    QCOMPARE(m_window->currentProjectFilename(), filePath("mine.proj"));
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    BrxEffect* chase = BriselConfigurationModel::Instance()->getItem()->effect();
    QCOMPARE(chase->effectType(), int(BrxEffect::CustomWash));
    QVERIFY(!Project::Instance()->modified());
    if (paletteLost) {
        // It starts from a new chase's colours, in a palette Save writes:
        // saved twice, the file is the same.
        const QString used = chase->property("palette").toString();
        QVERIFY(palettes->list().contains(used));
        QCOMPARE(palettes->get(used), (QStringList{"#ff0000", "#ffff00", "#00ff00", "#0000ff"}));
        const QByteArray once = savedProjectBytes();
        QVERIFY(once.contains(used.toUtf8()));
        QCOMPARE(savedProjectBytes(), once);
        return;
    }
    QCOMPARE(palettes->list(), savedPalettes);
    QCOMPARE(savedProjectBytes(), asSaved);
    // Saved again, the file is the one it was.
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(fileBytes(filePath("mine.proj")), file);
}

// ---------------------------------------------------------------- what outlives a project

void TestProjectState::grownMapStaysWithItsProject()
{
    Preferences* prefs = Preferences::Instance();
    const auto mapSize = [prefs] { return QSize(prefs->mapWidth(), prefs->mapHeight()); };
    const QSize byDefault(5000, 3125);
    QCOMPARE(mapSize(), byDefault);
    // A layout reaching past the far edges as saved, on a larger map: a
    // fixture of one node of 10 by 10 moved there in the file.
    MapWidget* map = m_window->mapWidget();
    FixtureLayer* fixtures = map->fixtureLayer();
    auto* fixture = new Fixture(fixtures, *fixtures, -1, "RectangularFixture", 0);
    fixture->setName("Far");
    fixture->setLocation(100, 100);
    fixture->addNode(*new Node(*map, fixture, -1, 0, 0, 10, 10, Node::Rectangle));
    fixtures->addFixture(fixture);
    const QString written = filePath("far.proj");
    m_prompts->answerText(written);
    fileAction("Save ")->trigger(); // "Save &As..."
    m_window->doNewProject();
    QDomDocument doc;
    QVERIFY(doc.setContent(fileBytes(written)));
    QDomElement far = doc.elementsByTagName("Fixture").at(0).toElement();
    far.setAttribute("x", 6000);
    far.setAttribute("y", 4000);
    writeFileBytes(written, doc.toByteArray(2));

    const auto open = [&] {
        m_prompts->answerText(written);
        QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(m_window->currentProjectFilename(), written);
        // The keys come back once the open's progress is gone.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    };
    open();
    // Far, 30 by 30, reaches to (6030, 4030), and a margin of 10 follows.
    const QSize grown(6040, 4040);
    QCOMPARE(mapSize(), grown);
    QVERIFY(!Project::Instance()->modified());

    // The dialog shows the default, and its OK leaves the open project's map.
    prefs->editPreferences();
    EditPreferencesDialog* dialog = prefs->editPreferencesDialog();
    // A modal dialog left open would hold the keys of every later window.
    const auto closed = qScopeGuard([dialog] {
        if (dialog->isVisible())
            dialog->reject();
    });
    QCOMPARE(dialog->findChild<QLineEdit*>("m_mapWidth")->text(), QStringLiteral("5000"));
    QCOMPARE(dialog->findChild<QLineEdit*>("m_mapHeight")->text(), QStringLiteral("3125"));
    dialog->accept();
    giveWindowTheKeys();
    QCOMPARE(mapSize(), grown);
    QCOMPARE(QSettings().value("mapWidth").toInt(), 5000);
    QCOMPARE(QSettings().value("mapHeight").toInt(), 3125);

    // New starts from the preference.
    QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(m_prompts->messageBoxes(), QStringList());
    QCOMPARE(fixtureCount(), 0);
    QCOMPARE(mapSize(), byDefault);
    QCOMPARE(prefs->defaultMapSize(), byDefault);

    // Opened again and the window closed: the settings keep the default,
    // and so does the next start.
    open();
    QCOMPARE(mapSize(), grown);
    QVERIFY(m_window->close());
    QCOMPARE(QSettings().value("mapWidth").toInt(), 5000);
    QCOMPARE(QSettings().value("mapHeight").toInt(), 3125);
    prefs->reload();
    QCOMPARE(mapSize(), byDefault);
}

void TestProjectState::picturesGoWithTheirProject_data()
{
    QTest::addColumn<bool>("viaNew"); // New before the open, or the open alone
    QTest::newRow("New") << true;
    QTest::newRow("Open") << false;
}

void TestProjectState::picturesGoWithTheirProject()
{
    QFETCH(bool, viaNew);
    Project* project = Project::Instance();
    BackgroundLayer* layer = m_window->mapWidget()->backgroundLayer();
    const QString plan = filePath("plan.png");
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(plan));

    QTest::keyClick(m_window.get(), Qt::Key_5, Qt::ControlModifier);
    chooseFromMapMenu(QStringLiteral("Choose Image..."), plan);
    QCOMPARE(layer->getBackgroundImage(), plan);
    QVERIFY(layer->hasImage());
    QVERIFY(project->image(plan));
    m_prompts->answerText(filePath("pictured"));
    fileAction("Save ")->trigger(); // "Save &As..."
    // The same project naming the picture, without pictures of its own.
    QDomDocument doc;
    QVERIFY(doc.setContent(fileBytes(filePath("pictured.proj"))));
    const QDomElement imageList = doc.documentElement().firstChildElement("ImageList");
    QVERIFY(!imageList.isNull());
    doc.documentElement().removeChild(imageList);
    const QString naming = filePath("naming.proj");
    writeFileBytes(naming, doc.toByteArray(2));
    QVERIFY(QFile::remove(plan));

    // A copy of the cached pixels, to tell when nothing else holds them.
    const QImage held = *project->image(plan);
    QVERIFY(!held.isDetached());
    if (viaNew) {
        QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(m_window->currentProjectFilename(), QString());
        QCOMPARE(project->image(plan), nullptr);
        QVERIFY(!layer->hasImage());
        QVERIFY(held.isDetached());
    }
    m_prompts->calls.clear();
    m_prompts->answerText(naming);
    fileAction("&Open")->trigger();
    QCOMPARE(m_window->currentProjectFilename(), naming);
    // The picture is missing, as it is for a project opened where its file is gone.
    QVERIFY(!layer->hasImage());
    QCOMPARE(m_prompts->messageBoxes().size(), 1);
    QVERIFY(m_prompts->messageBoxes().first().contains(QStringLiteral("Invalid background image file! (%1)").arg(plan)));
    QCOMPARE(project->image(plan), nullptr);
    QVERIFY(held.isDetached());

    // Saved, it carries no pixels for the file that is gone.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(doc.setContent(fileBytes(naming)));
    const QDomNodeList images = doc.elementsByTagName("Image");
    for (int i = 0; i < images.size(); ++i)
        QCOMPARE(images.at(i).toElement().attribute("data"), QString());
    QVERIFY(!doc.elementsByTagName("ImageList").isEmpty());
}

LP_TEST_MAIN(TestProjectState)
#include "tst_projectstate.moc"
