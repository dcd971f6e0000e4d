/*
 * Edits one colour or a strip of colours and hands the result back as text. A change in the picker
 * becomes the working text, goes to the strip by colorChanged and then to the owner as the strip's
 * text; a swatch chosen in the strip loads the picker. The result text keeps what the edit began
 * with until OK, so a cancelled owner can put it back. Closing cuts the owners' connections and
 * the strip's own with them, so a reused editor needs its inner connections restored first. With
 * live play on, the colour also reaches the lights.
 */
#include "paletteeditor.h"

#include "addcolortofavoritescommand.h"
#include "colorlistpicker2.h"
#include "colorpatch.h"
#include "palettelibrary.h"
#include "palettelibrarymodel.h"
#include "palettestablewidget.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "effects/effect.h"
#include "map/mapwidget.h"
#include "selection/effectselection.h"
#include "selection/propertyeditormakers.h"
#include "shell/quillon.h"
#include "shell/sizehintablewidget.h"
#include "shows/itimelinewidgetcommand.h"
#include "shows/show.h"
#include "shows/showchooserwidget.h"
#include "shows/showmodel.h"
#include "undo/undomanager.h"
#include "zqcolor/projectswatcheditor.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolor/zqcolorlibraryitem.h"
#include "zqcolorpicker/colortreeandfilterwidget.h"
#include "zqcolorpicker/zqcolorlibrarytreeview.h"
#include "zqcolorpicker/zqcolorpicker.h"
#include "zqcolorpicker/zqcolorpickerbuttonswidget.h"
#include "zqcommon/timer.h"
#include "zqwidgets/filterbox.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpacerItem>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using ZqColorPickerLib::ColorTreeAndFilterWidget;
using ZqColorPickerLib::ZqColorPicker;
using ZqColorPickerLib::ZqColorPickerButtonsWidget;

// Popups and embedded editors share the splitter key, so the state saved last is the one the next
// editor opens with.
const QString PaletteEditor::kPosKey = QStringLiteral("colorPickerPos");
const QString PaletteEditor::kSizeKey = QStringLiteral("colorPickerSize");
const QString PaletteEditor::kSplitterKey = QStringLiteral("colorPickerSplitterState");

namespace {

// Stands between the references in a strip's text.
const QLatin1Char kSeparator('|');
// Both the form's first size and the fallback in restoreSize; 630 is also the minimum height set
// in setupUi.
const QSize kDefaultSize(1070, 630);
// The side panel's width when no colour name asks for more.
constexpr int kSidePanelWidth = 200;
// The tab buttons get these as their QButtonGroup ids, and setVisibleTab gets them back on a
// click, so the two places must agree.
constexpr int kPalettesTab = 0;
constexpr int kFavoritesTab = 1;
// The page buttons the editor offers: RGB, white and add to favourites.
constexpr int kEnabledPickerButtons = 11;
// Bytes per port in one frame. It is no multiple of three: 170 colour triples fill 510 bytes and
// two are left over.
constexpr int kLiveBufferSize = 512;

// The two side-panel tab icons, 15 x 11: a heart for the favourite colours
// and a row of three swatches for the palettes.
QIcon favoritesIcon()
{
    QPixmap pixmap(15, 11);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath heart;
    // Two curves mirrored about x = 7.5, from the tip up the left side to the notch and down the
    // right. The control points at -1 and 16 lie outside the pixmap, but the curve only bends
    // towards them and stays inside.
    heart.moveTo(7.5, 10.0);
    heart.cubicTo(-1.0, 4.5, 3.0, -1.5, 7.5, 2.5);
    heart.cubicTo(12.0, -1.5, 16.0, 4.5, 7.5, 10.0);
    painter.setPen(QPen(QColor(60, 60, 60), 1.0));
    painter.setBrush(QColor(215, 60, 80));
    painter.drawPath(heart);
    return QIcon(pixmap);
}

QIcon palettesIcon()
{
    QPixmap pixmap(15, 11);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor swatches[] = {QColor(220, 60, 60), QColor(60, 180, 80), QColor(60, 90, 220)};
    painter.setPen(QColor(60, 60, 60));
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(swatches[i]);
        // With its one-pixel outline a rectangle of width 4 covers 5 pixels, hence the step of 5:
        // the swatches take pixels 0 to 4, 5 to 9 and 10 to 14, the last column of the pixmap.
        painter.drawRect(i * 5, 3, 4, 4);
    }
    return QIcon(pixmap);
}

QToolButton* tabButton(QWidget* parent, const char* name, const QString& text, const QIcon& icon, bool checked)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    // A QToolButton shows its icon alone by default, so the text stays out of sight while there is
    // an icon.
    button->setText(text);
    button->setIcon(icon);
    button->setIconSize(QSize(15, 11));
    button->setMinimumSize(34, 25);
    button->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // Has to come before setChecked, which is ignored on a button that is not checkable.
    button->setCheckable(true);
    button->setChecked(checked);
    return button;
}

// Widgets that take Return for themselves: it must not close the editor.
bool takesReturn(const QWidget* widget)
{
    // With no focus widget the casts all give null and the answer is false, so Return may close
    // the editor.
    return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QLineEdit*>(widget)
           || qobject_cast<const QComboBox*>(widget);
}

// Called as the editor closes, so that the keyboard goes back to the main window; without one it
// does nothing.
void activateMainWindow()
{
    if (QWidget* main = Quillon::mainWidget())
        main->activateWindow();
}

PaletteEditor* makePopup(bool singleColor)
{
    auto* editor = new PaletteEditor(singleColor, nullptr, false);
    // Modality takes effect only when set before the window is shown.
    editor->setWindowModality(Qt::ApplicationModal);
    // CustomizeWindowHint drops the default decorations, so just those listed here remain, and
    // there is no minimise button.
    editor->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
                           | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    return editor;
}

} // namespace

struct PaletteEditor::Impl
{
    // The form.
    ColorPatch* colorListBackground = nullptr;
    ColorListPicker2* colorList = nullptr;
    QSplitter* colorPickerSplitter = nullptr;
    ZqColorPicker* zqColorPicker = nullptr;
    SizeHintableWidget* favoritesAndPalettesContainer = nullptr;
    QToolButton* toolButtonFavColors = nullptr;
    QToolButton* toolButtonPalettes = nullptr;
    PalettesTableWidget* palettesTableWidget = nullptr;
    ColorTreeAndFilterWidget* colorTreeAndFilter = nullptr;
    QCheckBox* livePlayCheckBox = nullptr;
    // Owned by buttonsLayout. The pointer is kept because a spacer cannot be hidden like a widget:
    // hideOKCancelButtons shrinks it instead.
    QSpacerItem* livePlaySpacer = nullptr;
    QHBoxLayout* buttonsLayout = nullptr;
    ZqColorPickerButtonsWidget* zqColorPickerButtons = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    // Exclusive by default: checking one tab unchecks the other.
    QButtonGroup tabGroup;
    // The one colour being edited, as a uid and value text run together, or either alone. For a
    // strip, beginEditing first puts the whole list here, until the start swatch is loaded.
    QString workingText;
    // The text the edit began with until accept replaces it. text(), toColor() and the canceled
    // signal hand it out.
    QString resultText;
    // The first argument of accepted. setStartColor sets it; beginEditing leaves it as it was.
    QString startColor;
    // Set while setControlsToColor fills the picker, so that the fill is not taken for an edit by
    // the user.
    bool pickerUpdateInProgress = false;
    bool userCancelled = false;
    // Set once the edit has been answered, so that closeEvent and finish do not send canceled
    // after an answer. Only setStartColor clears it, so a reused editor needs that call before its
    // next edit.
    bool userHitOkOrCancel = false;
    bool singleColor = false;
    bool livePlayOn = false;
    // Permission for one send: the timer gives it at each interval and a send uses it up, which
    // limits the rate however fast the user drags.
    bool liveSendDue = false;
    // The latest colour meant for the lights, sent or not. It may be a comparison colour that
    // workingText does not hold.
    ZqColor liveColor;
    ZqCommonUtils::Timer* liveTimer = nullptr;
    // The swatch loaded when an edit of a strip begins. It stays from one edit to the next.
    int startColorIndex = 0;
    // Set when liveColor could not go out at once; handleLivePlayDue then tries again.
    bool liveUpdatePending = false;

    // The colour list highlights the swatch it was picked from only while
    // the colour edited is that swatch's: a pick of an earlier edit, or of
    // before another swatch of the strip came up, would say the wrong thing.
    void forgetTreePickUnless(const QString& uid)
    {
        ZqColorPickerLib::ZqColorLibraryTreeView* tree = colorTreeAndFilter->getTreeView();
        QItemSelectionModel* selection = tree ? tree->selectionModel() : nullptr;
        if (!selection)
            return;
        QModelIndexList picked;
        // A selected row gives one index for each selected column, so column 0 alone is counted to
        // get the number of rows.
        for (const QModelIndex& index : selection->selectedIndexes()) {
            if (index.column() == 0)
                picked << index;
        }
        // A colour without a uid came from no swatch, so it drops the pick whatever is selected,
        // as do several selected rows.
        if (!uid.isEmpty() && picked.size() == 1
            && picked.first().data(ZqColorLibraryItem::UidRole).toString() == uid)
            return;
        selection->clearSelection();
        // clearSelection leaves the current index in place, where the view could still outline it.
        // NoUpdate moves it without selecting anything.
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
};

PaletteEditor::PaletteEditor(bool singleColor, QWidget* parent, bool directLiveOutput)
    : QWidget(parent), m_directLiveOutput(directLiveOutput), d(new Impl)
{
    d->singleColor = singleColor;
    setObjectName(IPaletteEditor::objectName());
    // Comes before loadSettings, which restores the splitter made here. Nothing in it may toggle
    // the live play box, since that slot uses the timer, which is made further down.
    setupUi();
    setFocusPolicy(Qt::NoFocus);
    loadSettings();
    d->liveTimer = ZqCommonUtils::Timer::create(this);
    d->liveTimer->setInterval(kLiveIntervalMs);
    // Repeats, so that a colour held back at one tick gets another chance at the next. The timer
    // runs only from beginEditing or the box on.
    d->liveTimer->setSingleShot(false);
    connect(d->liveTimer, &ZqCommonUtils::Timer::timeout, this, &PaletteEditor::handleLivePlayDue);
}

PaletteEditor::~PaletteEditor()
{
    // The form goes while the state its signals reach is still there.
    d->liveTimer->stop();
    // Direct children only: each deletes its own descendants, and a list holding those as well
    // would delete them twice.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void PaletteEditor::registerPropertyEditorMaker()
{
    // The maker hands out an editor without a parent, so whoever asks for it has to parent or
    // delete it.
    PropertyEditorMakers::setPaletteEditorMaker(
        [](bool singleColor) -> QWidget* { return new PaletteEditor(singleColor, nullptr, false); });
}

PaletteEditor* PaletteEditor::PopupPaletteEditorInstance()
{
    // Made at the first call, when the QApplication must already exist, and the same window from
    // then on. State and connections therefore carry over between uses unless they are reset.
    static PaletteEditor* const instance = makePopup(false);
    return instance;
}

PaletteEditor* PaletteEditor::PopupColorPickerInstance()
{
    // A second window, not the other popup in another mode: singleColor is fixed at construction,
    // where setupUi hides parts of the form by it.
    static PaletteEditor* const instance = makePopup(true);
    return instance;
}

void PaletteEditor::setupUi()
{
    setWindowTitle(tr("Palette Editor"));
    resize(kDefaultSize);
    setMinimumSize(825, 630);
    setAutoFillBackground(true);

    auto* verticalLayout_6 = new QVBoxLayout(this);
    verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    verticalLayout_6->setContentsMargins(0, 0, 0, 0);
    verticalLayout_6->setSpacing(0);
    auto* verticalLayout_4 = new QVBoxLayout;
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(0);
    verticalLayout_6->addLayout(verticalLayout_4);

    // The palette being edited, on a light grey band.
    d->colorListBackground = new ColorPatch(this);
    d->colorListBackground->setObjectName(QStringLiteral("colorListBackground"));
    d->colorListBackground->setMinimumSize(30, 53);
    d->colorListBackground->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    d->colorListBackground->color = QColor(215, 215, 215);
    // The same grey as the fill, so that the frame does not stand out.
    d->colorListBackground->frameColor = QColor(215, 215, 215);
    auto* horizontalLayout = new QHBoxLayout(d->colorListBackground);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(10, 10, 6, 0);
    horizontalLayout->setSpacing(0);
    d->colorList = new ColorListPicker2(d->colorListBackground);
    d->colorList->setObjectName(QStringLiteral("colorList"));
    d->colorList->setMinimumSize(30, 30);
    horizontalLayout->addWidget(d->colorList);
    // Takes up the spare width, which keeps the strip at the left edge.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_4->addWidget(d->colorListBackground);

    auto* line_2 = new QFrame(this);
    line_2->setObjectName(QStringLiteral("line_2"));
    line_2->setFrameShape(QFrame::HLine);
    line_2->setFrameShadow(QFrame::Sunken);
    verticalLayout_4->addWidget(line_2);

    auto* mainFrame = new QFrame(this);
    mainFrame->setObjectName(QStringLiteral("mainFrame"));
    mainFrame->setFrameShape(QFrame::NoFrame);
    mainFrame->setFrameShadow(QFrame::Plain);
    mainFrame->setMidLineWidth(1);
    mainFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* verticalLayout_3 = new QVBoxLayout(mainFrame);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    verticalLayout_3->setSpacing(0);
    auto* verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_3->addLayout(verticalLayout_2);

    auto* frameX = new QFrame(mainFrame);
    frameX->setObjectName(QStringLiteral("frameX"));
    frameX->setMinimumSize(440, 210);
    frameX->setFrameShape(QFrame::NoFrame);
    auto* horizontalLayout_2 = new QHBoxLayout(frameX);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    d->colorPickerSplitter = new QSplitter(Qt::Horizontal, frameX);
    d->colorPickerSplitter->setObjectName(QStringLiteral("colorPickerSplitter"));
    d->colorPickerSplitter->setHandleWidth(14);
    d->colorPickerSplitter->setChildrenCollapsible(true);
    d->colorPickerSplitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    horizontalLayout_2->addWidget(d->colorPickerSplitter);

    d->zqColorPicker = new ZqColorPicker(d->colorPickerSplitter);
    d->zqColorPicker->setObjectName(QStringLiteral("zqColorPicker"));
    d->zqColorPicker->setMinimumWidth(610);
    d->zqColorPicker->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    d->colorPickerSplitter->addWidget(d->zqColorPicker);

    d->favoritesAndPalettesContainer = new SizeHintableWidget(d->colorPickerSplitter);
    d->favoritesAndPalettesContainer->setObjectName(QStringLiteral("favoritesAndPalettesContainer"));
    d->favoritesAndPalettesContainer->setMinimumWidth(155);
    d->favoritesAndPalettesContainer->setSizeForHint(0, kSidePanelWidth);
    d->colorPickerSplitter->addWidget(d->favoritesAndPalettesContainer);
    auto* gridLayout = new QGridLayout(d->favoritesAndPalettesContainer);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    auto* horizontalLayout_4 = new QHBoxLayout;
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(0);
    d->toolButtonFavColors = tabButton(d->favoritesAndPalettesContainer, "toolButtonFavColors",
                                       QString(QChar(0x2661)), favoritesIcon(), true);
    d->toolButtonPalettes = tabButton(d->favoritesAndPalettesContainer, "toolButtonPalettes",
                                      QString(3, QChar(0x2610)), palettesIcon(), false);
    horizontalLayout_4->addWidget(d->toolButtonFavColors);
    horizontalLayout_4->addWidget(d->toolButtonPalettes);
    gridLayout->addLayout(horizontalLayout_4, 0, 0);
    auto* horizontalLayout_5 = new QHBoxLayout;
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setContentsMargins(3, 0, 0, 0);
    horizontalLayout_5->setSpacing(0);
    d->palettesTableWidget = new PalettesTableWidget(d->favoritesAndPalettesContainer);
    d->palettesTableWidget->setObjectName(QStringLiteral("palettesTableWidget"));
    d->palettesTableWidget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    d->colorTreeAndFilter = new ColorTreeAndFilterWidget(d->favoritesAndPalettesContainer);
    d->colorTreeAndFilter->setObjectName(QStringLiteral("colorTreeAndFilter"));
    d->colorTreeAndFilter->setMinimumWidth(60);
    // With the height ignored, a long colour list does not push the form taller; it gets whatever
    // the row has.
    d->colorTreeAndFilter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    horizontalLayout_5->addWidget(d->palettesTableWidget);
    horizontalLayout_5->addWidget(d->colorTreeAndFilter);
    gridLayout->addLayout(horizontalLayout_5, 1, 0);
    // Wide enough, unless the user narrows it, for every colour name whole.
    if (ZqColorPickerLib::ZqColorLibraryTreeView* tree = d->colorTreeAndFilter->getTreeView())
        d->favoritesAndPalettesContainer->setSizeForHint(0, std::max(kSidePanelWidth, tree->widthForAllNames() + 3));
    verticalLayout_2->addWidget(frameX);

    d->buttonsLayout = new QHBoxLayout;
    d->buttonsLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    d->buttonsLayout->setContentsMargins(8, 0, 8, 0);
    d->buttonsLayout->setSpacing(0);
    d->livePlayCheckBox = new QCheckBox(tr("Live Play"), mainFrame);
    d->livePlayCheckBox->setObjectName(QStringLiteral("livePlayCheckBox"));
    d->buttonsLayout->addWidget(d->livePlayCheckBox);
    d->livePlaySpacer = new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    d->buttonsLayout->addItem(d->livePlaySpacer);
    d->zqColorPickerButtons = new ZqColorPickerButtonsWidget(mainFrame);
    d->zqColorPickerButtons->setObjectName(QStringLiteral("zqColorPickerButtons"));
    d->zqColorPickerButtons->setMinimumWidth(20);
    d->buttonsLayout->addWidget(d->zqColorPickerButtons);
    d->buttonsLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    d->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, mainFrame);
    d->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    d->buttonsLayout->addWidget(d->buttonBox);
    verticalLayout_2->addLayout(d->buttonsLayout);
    verticalLayout_2->addItem(new QSpacerItem(20, 7, QSizePolicy::Minimum, QSizePolicy::Fixed));
    verticalLayout_4->addWidget(mainFrame);

    // 1. The side panel's tabs.
    d->tabGroup.addButton(d->toolButtonFavColors, kFavoritesTab);
    d->tabGroup.addButton(d->toolButtonPalettes, kPalettesTab);
    connect(&d->tabGroup, &QButtonGroup::idClicked, this, &PaletteEditor::setVisibleTab);
    // idClicked comes from clicks alone, so the tab that starts out checked has to be shown by a
    // call.
    setVisibleTab(d->tabGroup.checkedId());

    // 2. The project's palettes, and the timeline their menu acts on.
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    d->palettesTableWidget->setModel(palettes->listModel());
    // Without a timeline the table simply gets no interface.
    if (ITimelineWidgetCommand* timeline = ShowChooserWidget::Instance()->timelineWidgetCommandInterface())
        d->palettesTableWidget->setTimelineCommandInterface(*timeline);
    // Use counts and colours change without the list model knowing.
    connect(palettes, SIGNAL(dataChanged(QModelIndex, QModelIndex)), d->palettesTableWidget,
            SLOT(dataChanged(QModelIndex, QModelIndex)));

    // 3. - 5. Live play, the picker and its page buttons.
    connect(d->livePlayCheckBox, &QCheckBox::stateChanged, this, &PaletteEditor::handleLivePlayToggled);
    connect(d->zqColorPicker, &ZqColorPicker::mainColorChanged, this, &PaletteEditor::onColorPickerMainColorChanged);
    connect(d->zqColorPicker, &ZqColorPicker::comparisonColorChanged, this,
            &PaletteEditor::onColorPickerComparisonColorChanged);
    connect(d->zqColorPicker, &ZqColorPicker::colorAddedToFavorites, this, &PaletteEditor::onFavoritesButtonClicked);
    d->zqColorPickerButtons->setColorPicker(d->zqColorPicker);
    d->zqColorPickerButtons->setEnabledButtons(kEnabledPickerButtons);

    // 6. The strip follows the picker and the table; the editor follows the strip.
    reconnectInternals();
    // Together with the colorChanged connection this closes a circle: the strip loads the picker,
    // and a change in the picker goes back to the strip.
    connect(d->colorList, &ColorListPicker2::editColor, this, &PaletteEditor::editColorSelected);
    connect(d->colorList, &ColorListPicker2::colorCountChanged, this, &PaletteEditor::onColorCountChanged);
    connect(d->colorList, &ColorListPicker2::paletteListClicked, this, &PaletteEditor::onPaletteListClicked);

    // 7. - 9.
    // Before the list's command is made, so that it meets the colours as they were.
    connect(d->palettesTableWidget, &PalettesTableWidget::needToClose, this, &PaletteEditor::cleanClose);
    connect(d->palettesTableWidget, &PalettesTableWidget::selectedEffectsChanged, this,
            &PaletteEditor::handleSelectedEffectsChanged);
    connect(d->palettesTableWidget, &PalettesTableWidget::selectedEffectsPaletteChanged, this,
            &PaletteEditor::handleSelectedEffectsPaletteChanged);
    connect(d->buttonBox, &QDialogButtonBox::accepted, this, &PaletteEditor::accept);
    connect(d->buttonBox, &QDialogButtonBox::rejected, this, &PaletteEditor::reject);
    // Goes straight to the picker with its signals on, so a main colour change it reports takes
    // the same path as one made with its own controls.
    connect(d->colorTreeAndFilter->getTreeView(), &ZqColorPickerLib::ZqColorLibraryTreeView::colorItemClicked,
            d->zqColorPicker, &ZqColorPicker::setColor);

    // The favourites tab was shown above, so with the tab buttons gone a single-colour editor
    // stays on the colour list, and no click leads to the palettes.
    if (d->singleColor) {
        d->colorListBackground->hide();
        d->toolButtonFavColors->hide();
        d->toolButtonPalettes->hide();
    }
}

// ---------------------------------------------------------------- settings and windows

void PaletteEditor::loadSettings()
{
    // With nothing stored the splitter keeps the widths that come from the size hints.
    const QByteArray state = QSettings().value(kSplitterKey).toByteArray();
    if (!state.isEmpty())
        d->colorPickerSplitter->restoreState(state);
    // restoreState also brings back the collapsible setting saved with the state, so it is set
    // once more.
    d->colorPickerSplitter->setChildrenCollapsible(true);
}

void PaletteEditor::saveSettings()
{
    QSettings settings;
    settings.setValue(kSplitterKey, d->colorPickerSplitter->saveState());
    // The place is the popup windows' own: an editor embedded in a panel
    // would hand them its place inside that panel.
    if (!isWindow())
        return;
    settings.setValue(kPosKey, pos());
    settings.setValue(kSizeKey, size());
}

void PaletteEditor::restoreSize(QWidget* widget)
{
    if (!widget)
        return;
    const QSettings settings;
    // Until the user sizes it, a window as large as the form is made, where
    // the picker and the colour names fit side by side.
    widget->resize(settings.value(kSizeKey, kDefaultSize).toSize());
    // Kept as the place to fall back on. The test below looks at the middle of the frame: a window
    // with a corner off the screen stays where it was stored, one whose middle is on no screen
    // goes back here.
    const QPoint before = widget->pos();
    widget->move(settings.value(kPosKey, QPoint(100, 100)).toPoint());
    // A position left on a screen that is gone would hide the window.
    if (!QGuiApplication::screenAt(widget->frameGeometry().center()))
        widget->move(before);
}

// ---------------------------------------------------------------- editing

QString PaletteEditor::text() const { return d->resultText; }

// Begins a new edit rather than just swapping the text: the result is reset as well and the live
// play state is read afresh.
void PaletteEditor::setText(const QString& text) { beginEditing(text); }

void PaletteEditor::beginEditing(const QString& text)
{
    ShowModel* shows = ShowModel::Instance();
    if (m_forEffects) {
        Show* show = shows->activeShow();
        EffectSelection* selection = show ? show->effectSelection() : nullptr;
        Effect* effect = selection ? selection->editableEffect() : nullptr;
        if (effect) {
            // The limits come from the effect, and they are set before the strip gets its text.
            d->colorList->setMaxColors(effect->maxColors());
            d->colorList->setMinColors(effect->minColors());
        } else {
            // Callers edit an effect's colours only while one is editable;
            // should none be, the strip keeps the limits it has.
            qDebug() << "PaletteEditor: editing effect colours without an editable effect";
        }
    } else {
        // Outside effects a palette has two to six colours.
        d->colorList->setMaxColors(6);
        d->colorList->setMinColors(2);
    }
    d->workingText = text;
    d->resultText = d->workingText;
    d->colorList->setText(text);
    // Should the strip give an empty text for this index, setControlsToColor returns at once: the
    // picker keeps its last colour and workingText stays the whole list.
    setControlsToColor(d->colorList->getOneColor(d->startColorIndex));

    const bool live = ControllerModel::Instance()->isLivePlayEnabled();
    // Set here as well as in the toggle slot, which is not called when the box already has this
    // state.
    d->livePlayOn = live;
    // The box takes the model's own state, so a toggle slot called from here finds the two equal
    // and neither connects nor switches the controller.
    d->livePlayCheckBox->setChecked(live);
    // While a show is simulating, the user cannot switch live play from here; updateLiveColor
    // holds colours back in the same case.
    d->livePlayCheckBox->setEnabled(!shows->activeShowSimulating());
    if (live) {
        d->liveTimer->start(kLiveIntervalMs);
        d->liveSendDue = true;
    }
}

void PaletteEditor::setStartColor(const QString& color)
{
    // All three texts start out equal, so OK without a change is recognised in accept. An empty
    // colour is stored too, but leaves the picker as it was.
    d->startColor = color;
    d->resultText = color;
    d->workingText = color;
    setControlsToColor(color);
    d->userHitOkOrCancel = false;
}

void PaletteEditor::setStartColorIndex(int index)
{
    // Remembered for the next beginEditing. The colour is read from the strip as it stands, so the
    // strip must have its text before this call.
    d->startColorIndex = index;
    setStartColor(d->colorList->getOneColor(index));
}

void PaletteEditor::setControlsToColor(const QString& color)
{
    if (color.isEmpty())
        return;
    d->workingText = color;
    const ZqColor value = ZqColorLibrary::Instance()->get(color);
    // The former flag and blocking state are saved and put back, so a call made inside another
    // update does not lift the outer guard early.
    const bool wasUpdating = d->pickerUpdateInProgress;
    d->pickerUpdateInProgress = true;
    const bool blocked = d->zqColorPicker->blockSignals(true);
    // The picker keeps a uid, never a whole reference: it hands it back with
    // every later change, and a value text there would be doubled.
    d->zqColorPicker->setColor(value, ZqColorLibrary::UidAndValueToUid(color));
    // The picker cannot signal the new colour while it is blocked, so the page buttons are given
    // it directly.
    d->zqColorPickerButtons->setButtonsForColor(value);
    d->zqColorPicker->blockSignals(blocked);
    d->pickerUpdateInProgress = wasUpdating;
    d->forgetTreePickUnless(ZqColorLibrary::UidAndValueToUid(color));
    // The permission is given after the call, not before. This colour goes out now only if a send
    // was already due; otherwise it waits for the next tick, while the user's next change may go
    // at once.
    updateLiveColor(d->workingText);
    d->liveSendDue = true;
    update();
}

void PaletteEditor::setListEditSwatchIndex(int index) { d->colorList->setEditSwatchIndex(index); }
// The two limits hold until the next beginEditing, which sets its own, except when it edits effect
// colours and finds no editable effect.
void PaletteEditor::setMaxColors(int count) { d->colorList->setMaxColors(count); }
void PaletteEditor::setMinColors(int count) { d->colorList->setMinColors(count); }
// Call this before beginEditing, which reads the flag to choose the strip's limits.
void PaletteEditor::setForEffects(bool forEffects) { m_forEffects = forEffects; }
void PaletteEditor::setOpacitySelectorEnabled(bool enabled) { d->zqColorPicker->setOpacitySelectorEnabled(enabled); }

void PaletteEditor::setClosingAllowed(bool allowed)
{
    // The flag stops Return, Escape and closeEvent, the disabled box its buttons. Calls do not
    // nest: a single true lifts any number of earlier false ones.
    m_closingAllowed = allowed;
    d->buttonBox->setEnabled(allowed);
}

bool PaletteEditor::isClosingAllowed() const { return m_closingAllowed; }

void PaletteEditor::hideOKCancelButtons()
{
    d->buttonBox->hide();
    d->livePlayCheckBox->hide();
    d->livePlaySpacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    // A layout does not notice a spacer's changed size until it is invalidated.
    d->buttonsLayout->invalidate();
}

void PaletteEditor::hideEditorAndSaveSwatches()
{
    d->zqColorPicker->saveSettings();
    d->zqColorPickerButtons->saveSettings();
    // Hiding sends no closeEvent: the owners stay connected, no canceled goes out, and the
    // splitter and window place are not stored.
    hide();
}

void PaletteEditor::disconnectOwners()
{
    // Cuts all receivers of each signal. For colorChanged that includes the editor's own strip,
    // which no longer follows the picker until reconnectInternals has run.
    disconnect(this, &PaletteEditor::colorChanged, nullptr, nullptr);
    disconnect(this, &PaletteEditor::colorsChanged, nullptr, nullptr);
    disconnect(this, &PaletteEditor::paletteUidChanged, nullptr, nullptr);
    disconnect(this, &PaletteEditor::canceled, nullptr, nullptr);
    disconnect(this, &PaletteEditor::accepted, nullptr, nullptr);
}

void PaletteEditor::reset()
{
    loadSettings();
    d->zqColorPicker->reset();
    d->zqColorPickerButtons->reset();
    disconnectOwners();
}

void PaletteEditor::reconnectInternals()
{
    // Unique: reset leaves the table's connection in place.
    connect(this, &PaletteEditor::colorChanged, d->colorList, &ColorListPicker2::editColorChanged,
            Qt::UniqueConnection);
    connect(d->palettesTableWidget, &PalettesTableWidget::paletteSelected, d->colorList,
            &ColorListPicker2::handlePaletteTableWidgetClicked, Qt::UniqueConnection);
}

void PaletteEditor::resetAndReconnectInternals()
{
    // Owners have to connect after this call, since reset drops every receiver of the result
    // signals.
    reset();
    reconnectInternals();
}

void PaletteEditor::loadColors() {}

// Tells how the last finished edit ended; beginning a new one does not clear it.
bool PaletteEditor::userCanceled() const { return d->userCancelled; }
// Also true after finish, which the palette table brings about without any button. A close by the
// window's own frame leaves it as it was.
bool PaletteEditor::userHitOkOrCancel() const { return d->userHitOkOrCancel; }

QString PaletteEditor::textWithAdjustedUid(const QString& reference)
{
    const QString uid = ZqColorLibrary::UidAndValueToUid(reference);
    // A plain value has no uid to exchange and goes back unchanged.
    if (uid.isEmpty())
        return reference;
    // Only the front part is exchanged: uid U with value V becomes the exposable uid of U followed
    // by the same V.
    return ZqColorLibrary::Instance()->getExposableUidFromUid(uid) + ZqColorLibrary::UidAndValueToValue(reference);
}

QString PaletteEditor::colorlistWithAdjustedUids(const QString& text)
{
    // Empty parts are kept, so a text with two separators goes back as three parts and no swatch
    // changes its place.
    QStringList parts = text.split(kSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (QString& part : parts)
        part = textWithAdjustedUid(part);
    return parts.join(kSeparator);
}

// Reads the result, not the working text: until OK it gives the colour the edit began with.
ZqColor PaletteEditor::toColor() const { return ZqColorLibrary::Instance()->get(d->resultText); }

void PaletteEditor::selectPaletteInTable(const QString& text)
{
    QAbstractItemModel* model = d->palettesTableWidget->model();
    QItemSelectionModel* selection = d->palettesTableWidget->selectionModel();
    if (!model || !selection)
        return;
    // The first row showing exactly this text is taken. Without a match the selection stays as it
    // was.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::DisplayRole).toString() != text)
            continue;
        // Blocked so that nobody takes this for a pick by the user, which could load the palette
        // into the strip.
        const bool blocked = selection->blockSignals(true);
        selection->clearSelection();
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        selection->blockSignals(blocked);
        // The view has not heard of the change either, so it is repainted by hand.
        d->palettesTableWidget->viewport()->update();
        return;
    }
}

// ---------------------------------------------------------------- picker and strip

void PaletteEditor::onColorPickerMainColorChanged(const ZqColor& color, const QString& uid)
{
    if (d->pickerUpdateInProgress)
        return;
    const QString value = ZqColorLibrary::color2Text(color);
    if (uid.isEmpty()) {
        d->workingText = value;
    } else {
        d->workingText = uid;
        // A uid equal to the value text would otherwise stand twice. For value V, the uid U gives
        // UV, the uid V gives V, and no uid gives V as well.
        if (uid != value)
            d->workingText += value;
    }
    d->forgetTreePickUnless(uid);
    updateLiveColor(d->workingText);
    // The order matters: the strip's connection is direct, so it has taken in the colour by the
    // time its text is read for colorsChanged.
    emit colorChanged(d->workingText);
    emit colorsChanged(d->colorList->text());
}

// Since workingText stays, the next main colour change or a switch of live play brings the edited
// colour back to the lights.
void PaletteEditor::onColorPickerComparisonColorChanged(const ZqColor& color, const QString&)
{
    // A comparison is only looked at: the lighting shows it, the text keeps the edit.
    updateLiveColor(ZqColorLibrary::color2Text(color));
}

void PaletteEditor::onFavoritesButtonClicked(const ZqColor& color)
{
    auto* command = new AddColorToFavoritesCommand(this, color);
    command->execute();
    // A command taken into the undo list has UndoManager as its parent and belongs to it. One with
    // any other parent was not taken and would stay around as long as the editor.
    if (command->parent() != UndoManager::Instance())
        delete command;
}

void PaletteEditor::editColorSelected(const QString& text)
{
    // Unlike setControlsToColor this leaves the picker's signals on and sets no text itself:
    // workingText changes when the picker reports a main colour.
    d->zqColorPicker->setColorAndSelectMainPreview(ZqColorLibrary::Instance()->get(text),
                                                   ZqColorLibrary::UidAndValueToUid(text));
}

void PaletteEditor::onColorCountChanged()
{
    // Sent ahead of the list, as for a change in the picker, so the strip hears the working colour
    // before its text is read.
    emit colorChanged(d->workingText);
    emit colorsChanged(d->colorList->text());
}

// Passes the whole list on to the owners; the picker and the working text are not touched.
void PaletteEditor::onPaletteListClicked(const QString& text) { emit colorsChanged(text); }

// ---------------------------------------------------------------- finishing

void PaletteEditor::setAdjustsUidsOnAccept(bool adjusts) { m_adjustsUidsOnAccept = adjusts; }

void PaletteEditor::accept()
{
    // Owners record the colour as they hear of it: on accepted, or as the
    // window closes. A copy into the project's swatches made here is part
    // of that step.
    ProjectSwatchEditor::Action step(ZqColorLibrary::Instance()->projectSwatchEditor());
    d->zqColorPicker->saveSettings();
    d->zqColorPickerButtons->saveSettings();
    if (d->singleColor) {
        // OK without a change counts as Cancel, so an owner is not told to record an edit that
        // leaves the text as it was.
        if (d->resultText == d->workingText) {
            reject();
            return;
        }
        // The result alone gets the adjusted uid; workingText keeps the reference as it was
        // edited.
        d->resultText = m_adjustsUidsOnAccept ? textWithAdjustedUid(d->workingText) : d->workingText;
    } else {
        const QString strip = d->colorList->text();
        // Compared before any uid is adjusted, or an unchanged strip could differ from the start
        // by its uids alone and pass for an edit.
        if (d->resultText == strip) {
            reject();
            return;
        }
        d->resultText = m_adjustsUidsOnAccept ? colorlistWithAdjustedUids(strip) : strip;
    }
    // Both flags are set before close(), because closeEvent would otherwise take this for a close
    // by the window and send canceled after accepted.
    d->userCancelled = false;
    d->userHitOkOrCancel = true;
    // Has to precede close(), where closeEvent disconnects the owners.
    emit accepted(d->startColor, d->resultText);
    close();
    activateMainWindow();
}

void PaletteEditor::reject()
{
    saveSettings();
    d->userCancelled = true;
    d->userHitOkOrCancel = true;
    // The result is still the text the edit began with, for the owner to put back. As in accept,
    // it goes out before close() cuts the connection.
    emit canceled(d->resultText);
    close();
    activateMainWindow();
}

void PaletteEditor::finish(bool cancelled)
{
    // Only OK records an edit: an owner that showed it live gives it back.
    const bool unanswered = !d->userHitOkOrCancel;
    // The old state was read just above, before it is overwritten here. If two of the table's
    // signals arrive in a row, canceled is therefore sent for the first one only.
    d->userCancelled = cancelled;
    d->userHitOkOrCancel = true;
    if (unanswered)
        emit canceled(d->resultText);
    close();
    activateMainWindow();
}

void PaletteEditor::cleanClose() { finish(true); }
void PaletteEditor::handleSelectedEffectsChanged() { finish(true); }
// The palette passed in is not used: the edit ends as cancelled whatever the effects now have.
void PaletteEditor::handleSelectedEffectsPaletteChanged(const QString&) { finish(true); }

void PaletteEditor::closeEvent(QCloseEvent* event)
{
    // Refused before anything is sent or cut, so the owners stay connected and the edit goes on.
    if (!m_closingAllowed) {
        event->ignore();
        return;
    }
    // Neither accept, reject nor finish has run for this edit, so it is the window itself being
    // closed. This counts as Cancel.
    const bool closedByWindow = !d->userHitOkOrCancel;
    if (closedByWindow) {
        d->userCancelled = true;
        emit canceled(d->resultText);
    }
    // Comes after the last signal, so the owners still hear the outcome, and the next user of a
    // popup does not share it with them.
    disconnectOwners();
    saveSettings();
    QWidget::closeEvent(event);
    // The other ways of closing activate the main window themselves once close() returns.
    if (closedByWindow)
        activateMainWindow();
}

// ---------------------------------------------------------------- side panel, keys and focus

void PaletteEditor::setVisibleTab(int inVisibleTabIndex)
{
    const bool palettes = inVisibleTabIndex == kPalettesTab;
    // Any other id, such as the -1 that QButtonGroup gives when no button is checked, leaves the
    // panel as it is.
    if (!palettes && inVisibleTabIndex != kFavoritesTab)
        return;
    // Both views sit in the same row, so one is hidden whenever the other shows. The tree, filter
    // box and tool buttons are switched along with the widget that holds them.
    d->palettesTableWidget->setVisible(palettes);
    d->colorTreeAndFilter->setVisible(!palettes);
    d->colorTreeAndFilter->getTreeView()->setVisible(!palettes);
    d->colorTreeAndFilter->getFilterBox()->setVisible(!palettes);
    if (palettes)
        d->colorTreeAndFilter->hideToolButtons();
    else
        d->colorTreeAndFilter->showToolButtons();
}

void PaletteEditor::keyPressEvent(QKeyEvent* event)
{
    // The test covers Escape as well: with the focus in a spin box, line edit or combo box,
    // neither key closes the editor.
    const bool mayClose = m_closingAllowed && !takesReturn(QApplication::focusWidget());
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mayClose)
            accept();
        break;
    case Qt::Key_Escape:
        if (mayClose)
            reject();
        break;
    default:
        break;
    }
    // Unused keys are accepted too, so they do not travel on to a parent widget, where Return
    // could set off something around an embedded editor.
    event->accept();
}

void PaletteEditor::focusInEvent(QFocusEvent*)
{
    // The editor has no use for the focus itself and hands it on as if the picker had been reached
    // by Tab.
    d->zqColorPicker->setFocus(Qt::TabFocusReason);
}

bool PaletteEditor::focusNextPrevChild(bool next)
{
    // Going backwards from the picker leads to Cancel. hasFocus is false while one of the picker's
    // child controls has the focus, so stepping back among those works as usual.
    if (!next && d->zqColorPicker->hasFocus()) {
        d->buttonBox->button(QDialogButtonBox::Cancel)->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

// ---------------------------------------------------------------- live play

void PaletteEditor::updateLiveColor(const QString& reference)
{
    // Stored even if it cannot be sent, so a later colour replaces one that waits. Of three
    // changes within one interval, the first goes out at once if a send is due, the second is
    // dropped and the third goes out at the next tick.
    d->liveColor = ZqColorLibrary::Instance()->get(reference);
    if (d->livePlayOn && d->liveSendDue) {
        // The running show drives the lighting: the colour waits its turn.
        if (ShowModel::Instance()->activeShowSimulating()) {
            // The permission is not used up here, so each tick tries again until the show stops
            // simulating.
            d->liveUpdatePending = true;
        } else {
            sendLiveColor();
            // Nothing more goes out until the timer gives the next permission.
            d->liveSendDue = false;
            // What waited is out with this one.
            d->liveUpdatePending = false;
        }
    } else {
        d->liveUpdatePending = true;
    }
}

void PaletteEditor::sendLiveColor()
{
    // The main window does the sending unless direct output was asked for at construction; with no
    // main window the colour is dropped.
    if (!m_directLiveOutput) {
        if (Quillon* main = Quillon::instance())
            main->livePreviewColor(d->liveColor);
        return;
    }
    Controller* controller = ControllerModel::Instance()->activeController();
    if (!controller)
        return;
    // A value such as 200 turns negative where char is signed, but the byte that is sent stays the
    // same.
    const char rgb[3] = {char(d->liveColor.red8()), char(d->liveColor.green8()), char(d->liveColor.blue8())};
    // The colour fills whole triples; the last two bytes stay dark.
    QByteArray pattern(kLiveBufferSize, 0);
    // The last round starts at 507 and fills bytes 507 to 509, as 507 + 3 is just within 510. The
    // next would start at 510 and is refused.
    for (int i = 0; i + 3 <= kLiveBufferSize - 2; i += 3) {
        pattern[i] = rgb[0];
        pattern[i + 1] = rgb[1];
        pattern[i + 2] = rgb[2];
    }
    QList<QByteArray> storage;
    QList<char*> buffers;
    const int ports = controller->portList().size();
    storage.reserve(ports);
    for (int port = 0; port < ports; ++port) {
        storage.append(pattern);
        // Appending shares the pattern's bytes; data() detaches them, so each port gets a copy of
        // its own.
        buffers.append(storage.last().data());
    }
    // The pointers lead into storage, which ends with this method, so they are good for the length
    // of this call. A controller without ports gets an empty list.
    controller->writeLivePlayFrame(buffers);
}

void PaletteEditor::handleLivePlayDue()
{
    d->liveSendDue = true;
    if (d->liveUpdatePending) {
        // Cleared before the call, because updateLiveColor sets it again if the colour still
        // cannot go out. Clearing it afterwards would lose that colour.
        d->liveUpdatePending = false;
        // Taken from liveColor rather than workingText, since what waits may be a comparison
        // colour.
        updateLiveColor(d->liveColor.aName());
    }
}

void PaletteEditor::handleLivePlayToggled(int inState)
{
    d->livePlayOn = inState == Qt::Checked;
    if (d->livePlayOn) {
        d->liveTimer->start(kLiveIntervalMs);
        // Lets the colour go out at once after switching on, without waiting for the first tick.
        d->liveSendDue = true;
    } else {
        d->liveTimer->stop();
    }
    ControllerModel* controllers = ControllerModel::Instance();
    // Equal when beginEditing set the box from the model: then there is nothing to connect, and
    // only the colour is refreshed.
    if (controllers->isLivePlayEnabled() != d->livePlayOn) {
        // Connecting may take a while and run events: the editor must stay.
        setClosingAllowed(false);
        Quillon* main = Quillon::instance();
        if (main)
            main->connectToActiveController();
        // A connect already under way was joined: its outcome decides.
        const auto settle = [this, controllers] {
            // Looked up when the connect is over, not before, as another controller may be active
            // by then.
            Controller* active = controllers->activeController();
            if (active && active->isConnected()) {
                // Compared afresh, because toggleLivePlay only flips the state: if the two had
                // come to agree during the connect, a flip would part them again.
                if (controllers->isLivePlayEnabled() != d->livePlayOn)
                    controllers->toggleLivePlay();
            } else {
                // Blocked so that clearing the box does not enter this slot again and start
                // another connect. The flag and the timer, which the slot would have seen to, are
                // set by hand.
                const bool blocked = d->livePlayCheckBox->blockSignals(true);
                d->livePlayCheckBox->setChecked(false);
                d->livePlayCheckBox->blockSignals(blocked);
                d->livePlayOn = false;
                d->liveTimer->stop();
            }
            // Reached on success and failure alike; without it the editor could not be closed any
            // more.
            setClosingAllowed(true);
            // After a failed connect this only stores the colour as waiting, since livePlayOn is
            // false by now.
            updateLiveColor(d->workingText);
        };
        // With a map, settle waits for the end of the connect; without one there is nothing to
        // wait on and it runs at once.
        if (main && main->mapWidget())
            main->mapWidget()->afterConnecting(this, settle);
        else
            settle();
        // The colour is refreshed by settle in this case.
        return;
    }
    updateLiveColor(d->workingText);
}

// ---------------------------------------------------------------- read access

bool PaletteEditor::singleColor() const { return d->singleColor; }
bool PaletteEditor::forEffects() const { return m_forEffects; }
// Follows the box, so it can be true while the controller is still connecting.
bool PaletteEditor::livePlayOn() const { return d->livePlayOn; }
// One colour even when a strip is edited; the strip's text comes from colorList().
QString PaletteEditor::workingText() const { return d->workingText; }
QString PaletteEditor::startColor() const { return d->startColor; }
// The widgets handed out from here on still belong to the form and go with the editor. Signals
// they send when changed from outside run through the connections made in setupUi.
ZqColorPicker* PaletteEditor::colorPicker() const { return d->zqColorPicker; }
ZqColorPickerButtonsWidget* PaletteEditor::pickerButtons() const { return d->zqColorPickerButtons; }
ColorListPicker2* PaletteEditor::colorList() const { return d->colorList; }
PalettesTableWidget* PaletteEditor::palettesTable() const { return d->palettesTableWidget; }
ColorTreeAndFilterWidget* PaletteEditor::colorTree() const { return d->colorTreeAndFilter; }
QCheckBox* PaletteEditor::livePlayCheckBox() const { return d->livePlayCheckBox; }
QDialogButtonBox* PaletteEditor::buttonBox() const { return d->buttonBox; }
QSplitter* PaletteEditor::splitter() const { return d->colorPickerSplitter; }
