/*
 * Builds the show panel: row headers, ruler and timeline canvas above a bar of playback, mark,
 * loop, live play and zoom controls. User actions go from the buttons and fields to the transport
 * or directly to the current show, and the transport's signals bring times and marks back into the
 * fields. The transport holds the current show, and one timeline location is shared by the canvas,
 * headers and ruler. The control bar must be built before the timeline, because that location
 * takes the zoom controls.
 */
#include "shows/showchooserwidget.h"

#include "selection/effecttimeeditwidget.h"
#include "shell/custombutton.h"
#include "shell/preferences.h"
#include "shows/playtransport.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "shows/showpopupbutton.h"
#include "shows/timeedit.h"
#include "shows/timelinelocation.h"
#include "shows/timelinerowwidget.h"
#include "shows/timelinestripwidget.h"
#include "shows/timelinewidget.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

QPointer<ShowChooserWidget> ShowChooserWidget::s_instance;

namespace {

// The same all-bits-set value the show uses for a mark that is not set. It is also the largest
// quint64, so it has to be tested for before a mark is compared with a frame.
const quint64 kUnset = quint64(-1);

QPixmap picture(const char* name) { return QPixmap(QStringLiteral(":/showChooser/") + QLatin1String(name)); }

// The button is made without a parent; it gets one when the layout holding it is installed on a
// widget.
CustomButton* pictureButton(const char* objectName, const char* image, const QString& toolTip)
{
    auto* button = new CustomButton(picture(image));
    button->setObjectName(QLatin1String(objectName));
    button->setToolTip(toolTip);
    return button;
}

QBoxLayout* tightLayout(QBoxLayout::Direction direction)
{
    auto* layout = new QBoxLayout(direction);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QVBoxLayout* stacked(QWidget* top, QWidget* bottom)
{
    auto* layout = new QVBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);
    layout->addWidget(bottom);
    return layout;
}

} // namespace

ShowChooserWidget* ShowChooserWidget::Instance()
{
    // The pointer turns null by itself when the panel is destroyed, so a later call builds a new
    // panel instead of returning a dangling one. The panel starts without a parent.
    if (!s_instance)
        s_instance = new ShowChooserWidget;
    return s_instance;
}

ShowChooserWidget::ShowChooserWidget(QWidget* parent)
    : QWidget(parent), m_showModel(ShowModel::Instance()), m_transport(new PlayTransport(this))
{
    // The text colour is set for all three colour groups, so labels look the same in an active,
    // inactive or disabled panel.
    QPalette grey = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        grey.setBrush(group, QPalette::WindowText, QColor(60, 60, 60));
    setPalette(grey);
    QFont small = font();
    // One point smaller than the inherited font, but at least 1, since Qt rejects sizes of zero or
    // less. A 9 point font becomes 8; a font sized in pixels reports -1, and -2 is raised to 1.
    small.setPointSize(std::max(1, small.pointSize() - 1));
    setFont(small);

    setMinimumSize(750, 150);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    connect(m_showModel, &ShowModel::modelUpdated, this, &ShowChooserWidget::handleShowModelUpdated);
    connect(m_showModel, &ShowModel::showActivated, this, &ShowChooserWidget::handleShowActivated);
    // The panel selects the show in its menu before the transport follows it.
    disconnect(m_showModel, &ShowModel::showActivated, m_transport, nullptr);

    // Comes before the shortcuts and buildTimeline(): the shortcuts connect to the play button,
    // and the timeline location is constructed from the zoom slider and its two buttons.
    QWidget* controlBar = buildControlBar();

    auto* play = new QShortcut(QKeySequence(Qt::Key_Space), this);
    play->setContext(Qt::WindowShortcut);
    // The space bar clicks the button instead of calling the transport, so the checked state and
    // playback change together through the same toggled signal.
    connect(play, &QShortcut::activated, m_playButton, &QAbstractButton::click);
    auto* gotoTime = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this);
    gotoTime->setContext(Qt::WindowShortcut);
    connect(gotoTime, &QShortcut::activated, this, [this] { m_playheadField->setFocus(Qt::ShortcutFocusReason); });

    buildTimeline();

    // The ruler and canvas share a column, so they have the same width and frames line up between
    // them. The vertical bar stands beside both and the horizontal bar below; the row headers are
    // in the splitter's other pane.
    auto* column = tightLayout(QBoxLayout::TopToBottom);
    column->addWidget(m_ruler);
    column->addWidget(m_timelineWidget);
    auto* withVertical = tightLayout(QBoxLayout::LeftToRight);
    withVertical->addLayout(column);
    withVertical->addWidget(m_verticalBar);
    auto* withHorizontal = tightLayout(QBoxLayout::TopToBottom);
    withHorizontal->addLayout(withVertical);
    withHorizontal->addWidget(m_horizontalBar);
    auto* timelineBlock = new QWidget;
    timelineBlock->setLayout(withHorizontal);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(true);
    splitter->addWidget(m_rowWidget);
    splitter->addWidget(timelineBlock);

    auto* panelLayout = new QVBoxLayout(this);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(splitter);
    panelLayout->addSpacing(4);
    panelLayout->addSpacing(4);
    panelLayout->addWidget(controlBar);

    handleShowModelUpdated();
    connect(Preferences::Instance(), &Preferences::prefsChanged, this, &ShowChooserWidget::handlePrefsChanged);
    // With its connection to showActivated cut above, the transport has to be given the first show
    // by hand. By now the location and the fields that listen to it exist.
    m_transport->setShow(m_showModel->activeShow());
}

ShowChooserWidget::~ShowChooserWidget()
{
    // Closing the window takes the focus from a time field, whose finished
    // edit must not reach a panel that is half destroyed.
    for (TimeEdit* field : {m_playheadField, m_markInField, m_markOutField})
        disconnect(field, nullptr, this, nullptr);
}

// Creates the scroll bars first, then the location that ties them to the zoom controls, then the
// three views that read it. Needs the transport and the control bar's widgets to exist. The
// constructor places the results in layouts afterwards.
void ShowChooserWidget::buildTimeline()
{
    m_horizontalBar = new QScrollBar(Qt::Horizontal);
    m_verticalBar = new QScrollBar(Qt::Vertical);
    m_location = new TimelineLocation(m_verticalBar, m_horizontalBar, m_zoomSlider, m_zoomOutButton, m_zoomInButton,
                                      this);
    m_transport->setTimelineLocation(m_location);

    m_timelineWidget = new TimelineWidget(m_location, this);
    m_timelineWidget->setObjectName(QStringLiteral("timelineCanvas"));
    m_timelineWidget->setMouseTracking(true);
    // Focus given to the panel goes on to the canvas, so keys reach the timeline and not the panel
    // itself.
    setFocusProxy(m_timelineWidget);
    connect(m_timelineWidget, &TimelineWidget::mousePressed, this, &ShowChooserWidget::timelineClicked);
    connect(m_timelineWidget, &TimelineWidget::stopSimulating, this, &ShowChooserWidget::stopShowPlayback);
    // The location is made before the canvas, because the canvas takes it in its constructor, so
    // the canvas has to be handed back to it here.
    m_location->setMainWidget(m_timelineWidget);
    connect(m_timelineWidget, &TimelineWidget::widgetResized, m_location, &TimelineLocation::handleWidgetResized);

    m_rowWidget = new TimelineRowWidget(m_location, this);
    m_rowWidget->setObjectName(QStringLiteral("rowHeaders"));
    connect(m_rowWidget, &TimelineRowWidget::rowClicked, this, &ShowChooserWidget::timelineRowClicked);
    connect(this, &ShowChooserWidget::hideUnusedGroups, m_rowWidget, &TimelineRowWidget::hideAllUnusedGroups);
    connect(this, &ShowChooserWidget::groupActivated, m_rowWidget, &TimelineRowWidget::handleGroupActivated);
    // A row clicked on the canvas is passed to the headers as well, so they hear of clicks made in
    // either place.
    connect(m_timelineWidget, &TimelineWidget::rowClicked, m_rowWidget, &TimelineRowWidget::handleRowClicked);

    m_ruler = new TimelineStripWidget(m_location, this);
    m_ruler->setObjectName(QStringLiteral("timelineRuler"));
    connect(m_ruler, &TimelineStripWidget::markInMoved, this, &ShowChooserWidget::handleMarkInMoved);
    connect(m_ruler, &TimelineStripWidget::markOutMoved, this, &ShowChooserWidget::handleMarkOutMoved);
    // Fixes the ruler at no more than 15 pixels high; the width limit is large enough to let it
    // stretch with the canvas.
    m_ruler->setMaximumSize(20000, 15);
}

// Creates the controls and connects them, then lays them out from left to right. The returned
// widget has no parent until the constructor adds it to the panel's layout. The timeline does not
// exist yet, so nothing here may use it directly; slots that do run only later.
QWidget* ShowChooserWidget::buildControlBar()
{
    m_showButton = new ShowPopupButton(picture("dvdShow.png"));
    m_showButton->setObjectName(QStringLiteral("showMenuButton"));
    connect(m_showButton, &PopupButton::currentIdxChanged, this, [this](int index) { handleCurrentTabChanged(index); });
    connect(m_showButton, &ShowPopupButton::add, this, &ShowChooserWidget::addNewShow);
    connect(m_showButton, &ShowPopupButton::remove, this, &ShowChooserWidget::deleteCurrentShow);
    connect(m_showButton, &ShowPopupButton::rename, this, &ShowChooserWidget::renameCurrentShow);
    // Signal to signal: the menu's request leaves through the panel's own signal, which
    // buildTimeline() connects to the row headers.
    connect(m_showButton, &ShowPopupButton::hideUnusedGroups, this, &ShowChooserWidget::hideUnusedGroups);

    m_newShowButton = pictureButton("newShowButton", "addShow.png", tr("New Show"));
    connect(m_newShowButton, &QAbstractButton::clicked, this, &ShowChooserWidget::addNewShow);

    m_restartButton = pictureButton("restartButton", "dvdPreviousSection.png", tr("Jump to the beginning of the show"));
    connect(m_restartButton, &QAbstractButton::clicked, this, &ShowChooserWidget::handleRestartShow);

    m_reverseButton = pictureButton("reverseButton", "dvdRewind.png", tr("Fast reverse through the current show"));
    // Uses pressed and released instead of clicked, so the rewind lasts as long as the button is
    // held. The press goes through the panel, which first takes the focus from the time field; the
    // release can go straight to the transport.
    connect(m_reverseButton, &QAbstractButton::pressed, this, &ShowChooserWidget::handleReverseShowPressed);
    connect(m_reverseButton, &QAbstractButton::released, m_transport, &PlayTransport::handleReverseShowReleased);

    m_playImage = picture("dvdPlay.png");
    m_pauseImage = picture("dvdPause.png");
    m_playButton = new CustomButton(m_playImage, m_playImage, m_pauseImage);
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_playButton->setToolTip(tr("Play/pause the current show"));
    m_playButton->setCheckable(true);
    // Listens to toggled and not clicked, so unchecking the button from code also runs the
    // handler.
    connect(m_playButton, &QAbstractButton::toggled, this, &ShowChooserWidget::handlePlayShowToggled);
    // Every tick takes the focus from the playhead field.
    connect(m_transport->playTimer(), &QTimer::timeout, this, [this] { m_playheadField->clearFocus(); });
    // Releases the button when the transport stops by itself. This cannot loop: setChecked(false)
    // on a button that is already unchecked emits nothing.
    connect(m_transport, &PlayTransport::playStopped, this, [this] { m_playButton->setChecked(false); });

    m_forwardButton = pictureButton("forwardButton", "dvdFastForward.png", tr("Fast forward through the current show"));
    connect(m_forwardButton, &QAbstractButton::pressed, this, &ShowChooserWidget::handleForwardShowPressed);
    connect(m_forwardButton, &QAbstractButton::released, m_transport, &PlayTransport::handleForwardShowReleased);

    m_playheadField = new TimeEdit(this, TimeEdit::Large);
    m_playheadField->setObjectName(QStringLiteral("playheadField"));
    connect(m_playheadField, &QLineEdit::editingFinished, this, &ShowChooserWidget::handleTimeEdited);
    // setText() does not emit editingFinished, so times shown by the transport are not taken for
    // the user's edits and sent back.
    connect(m_transport, &PlayTransport::playheadTimeChanged, m_playheadField, &QLineEdit::setText);

    m_markInButton = pictureButton("markInButton", "markInButton.png", tr("Set Mark-In Timecode"));
    connect(m_markInButton, &QAbstractButton::pressed, m_transport, &PlayTransport::handleMarkInButtonPressed);
    m_markOutButton = pictureButton("markOutButton", "markOutButton.png", tr("Set Mark-Out Timecode"));
    connect(m_markOutButton, &QAbstractButton::pressed, m_transport, &PlayTransport::handleMarkOutButtonPressed);

    m_markInField = new TimeEdit(this, TimeEdit::Small);
    m_markInField->setObjectName(QStringLiteral("markInField"));
    m_markInField->setToolTip(tr("Mark-In Timecode"));
    connect(m_markInField, &QLineEdit::editingFinished, this, &ShowChooserWidget::handleMarkInEdited);
    m_markOutField = new TimeEdit(this, TimeEdit::Small);
    m_markOutField->setObjectName(QStringLiteral("markOutField"));
    m_markOutField->setToolTip(tr("Mark-Out Timecode"));
    connect(m_markOutField, &QLineEdit::editingFinished, this, &ShowChooserWidget::handleMarkOutEdited);
    connect(m_transport, &PlayTransport::markInTextChanged, m_markInField, &QLineEdit::setText);
    connect(m_transport, &PlayTransport::markOutTextChanged, m_markOutField, &QLineEdit::setText);
    connect(m_transport, &PlayTransport::marksChanged, this, &ShowChooserWidget::repaintMarks);

    m_clearMarksButton =
        pictureButton("clearMarksButton", "clearMarks.png", tr("Clear Mark-In and Mark-Out points on the timeline"));
    connect(m_clearMarksButton, &QAbstractButton::clicked, m_transport, &PlayTransport::handleMarksCleared);

    const QPixmap loop = picture("loop.png");
    m_loopButton = new CustomButton(picture("noLoop.png"), loop, loop);
    m_loopButton->setObjectName(QStringLiteral("loopButton"));
    m_loopButton->setToolTip(tr("Toggle loop while simulating"));
    m_loopButton->setCheckable(true);
    m_loopButton->setChecked(Preferences::Instance()->loopWhileSimulating());
    // Uses clicked, which setChecked() does not emit, so refreshing the button in
    // handlePrefsChanged() does not write the preference again.
    connect(m_loopButton, &QAbstractButton::clicked, this, &ShowChooserWidget::handleLoopButtonToggled);

    m_livePlayOnImage = picture("livePlayButtonOn.png");
    m_livePlayOffImage = picture("livePlayButtonOff.png");
    m_livePlayButton = new CustomButton(m_livePlayOffImage);
    m_livePlayButton->setObjectName(QStringLiteral("livePlayButton"));
    m_livePlayButton->roundDownLook = true;
    m_livePlayButton->setToolTip(
        tr("Toggle connection to a controller for playback on your physical fixture layout"));
    connect(m_livePlayButton, &QAbstractButton::clicked, this, [this] {
        // Connected first, so that live play has a controller to play on.
        emit connectToController();
        emit livePlayToggled();
    });

    m_zoomSlider = new QSlider(Qt::Horizontal);
    m_zoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    m_zoomSlider->setToolTip(tr("Zoom Level"));
    m_zoomOutButton = pictureButton("zoomOutButton", "SliderSm.png", QString());
    m_zoomInButton = pictureButton("zoomInButton", "SliderLg.png", QString());

    auto label = [](const char* text) { return new QLabel(QString::fromLatin1(text)); };
    // The two stretches added to the bar share the spare width: the show menu stays at the left,
    // the zoom controls at the right, and playback, marks and live play lie between them.
    auto* bar = tightLayout(QBoxLayout::LeftToRight);

    auto* shows = tightLayout(QBoxLayout::LeftToRight);
    shows->addWidget(label("Show:"));
    shows->addSpacing(5);
    shows->addWidget(m_showButton);
    shows->addWidget(m_newShowButton);
    bar->addLayout(shows);
    bar->addSpacing(10);
    bar->addStretch();

    auto* transport = tightLayout(QBoxLayout::LeftToRight);
    transport->addStretch();
    transport->addWidget(label("Simulate:"));
    transport->addSpacing(5);
    transport->addWidget(m_restartButton);
    transport->addWidget(m_reverseButton);
    transport->addWidget(m_playButton);
    transport->addWidget(m_forwardButton);
    transport->addSpacing(10);
    transport->addWidget(m_playheadField);
    transport->addStretch();
    bar->addLayout(transport);
    bar->addSpacing(10);

    bar->addLayout(stacked(m_markInButton, m_markOutButton));
    bar->addSpacing(5);
    bar->addLayout(stacked(m_markInField, m_markOutField));
    bar->addSpacing(5);
    bar->addLayout(stacked(m_clearMarksButton, m_loopButton));
    bar->addSpacing(10);

    auto* live = tightLayout(QBoxLayout::LeftToRight);
    live->addWidget(label("Live Play:"));
    live->addSpacing(5);
    live->addWidget(m_livePlayButton);
    live->addSpacing(5);
    bar->addLayout(live);
    bar->addSpacing(10);
    bar->addStretch();

    auto* zoom = tightLayout(QBoxLayout::LeftToRight);
    zoom->addWidget(m_zoomOutButton);
    zoom->addSpacing(10);
    zoom->addWidget(m_zoomSlider);
    zoom->addSpacing(10);
    zoom->addWidget(m_zoomInButton);
    bar->addLayout(zoom);
    bar->addSpacing(10);

    auto* controlBar = new QWidget;
    // Keeps the bar at 35 pixels at most, so extra height goes to the timeline; the width is in
    // practice unlimited.
    controlBar->setMaximumSize(20000, 35);
    controlBar->setLayout(bar);
    return controlBar;
}

TimelineWidget* ShowChooserWidget::timelineWidget() const
{
    // The assertion is checked in debug builds only; a release build returns the pointer as it is.
    Q_ASSERT_X(m_timelineWidget, "ShowChooserWidget", "m_timelineWidget");
    return m_timelineWidget;
}

// Gives callers the same canvas through its narrower command interface.
ITimelineWidgetCommand* ShowChooserWidget::timelineWidgetCommandInterface() const
{
    Q_ASSERT_X(m_timelineWidget, "ShowChooserWidget", "m_timelineWidget");
    return m_timelineWidget;
}

QMenu* ShowChooserWidget::getShowsMenu() const { return m_showButton->getMainMenu(); }

// The minimum size set in the constructor outranks the minimum hint in a layout, so the panel gets
// at least 750 pixels of width although 500 is hinted, and may shrink to 150 in height.
QSize ShowChooserWidget::sizeHint() const { return QSize(500, 220); }
QSize ShowChooserWidget::minimumSizeHint() const { return QSize(500, 220); }

// Wheel events that no child accepts arrive here, so the wheel reaches the location from the
// control bar too.
void ShowChooserWidget::wheelEvent(QWheelEvent* event) { m_location->handleMouseWheelEvent(event); }

// The panel keeps no show pointer of its own, so it cannot disagree with the transport. The result
// may be null, and callers have to test it.
Show* ShowChooserWidget::currentShow() const { return m_transport->show(); }

void ShowChooserWidget::repaintMarks()
{
    m_ruler->update();
    m_timelineWidget->update();
}

// ---------------------------------------------------------------- playback

void ShowChooserWidget::handlePlayShowToggled(bool on)
{
    // The transport is told first and then asked whether it plays, so the field is locked by what
    // really happened and not by the state of the button.
    m_transport->handlePlayShowToggled(on);
    m_playheadField->setReadOnly(m_transport->playing());
    m_playheadField->clearFocus();
}

void ShowChooserWidget::stopShowPlayback()
{
    m_playheadField->clearFocus();
    // Clicks only a checked button, because a click on an unchecked one would start playback. The
    // click reaches the transport through handlePlayShowToggled().
    if (m_playButton->isChecked())
        m_playButton->click();
}

void ShowChooserWidget::handleRestartShow()
{
    // Losing the focus finishes an edit in the field, so a typed time is applied before the jump
    // and cannot undo it afterwards. The two handlers below keep the same order.
    m_playheadField->clearFocus();
    m_transport->handleRestartShow();
}

void ShowChooserWidget::handleReverseShowPressed()
{
    m_playheadField->clearFocus();
    m_transport->handleReverseShowPressed();
}

void ShowChooserWidget::handleForwardShowPressed()
{
    m_playheadField->clearFocus();
    m_transport->handleForwardShowPressed();
}

void ShowChooserWidget::setLivePlayEnabled(bool b)
{
    // Changes only the picture; switching live play itself is asked for by the button's signals.
    m_livePlayButton->setPixmap(b ? m_livePlayOnImage : m_livePlayOffImage);
}

void ShowChooserWidget::handleLoopButtonToggled()
{
    // By the time clicked arrives the button has already flipped, so isChecked() is the new
    // setting.
    Preferences::Instance()->setLoopWhileSimulating(m_loopButton->isChecked());
}

void ShowChooserWidget::handlePrefsChanged()
{
    m_loopButton->setChecked(Preferences::Instance()->loopWhileSimulating());
}

// Applies a time typed by the user. Text that cannot be parsed is replaced by the playhead's
// present time, and text equal to that time moves nothing, because merely leaving the field also
// counts as a finished edit.
void ShowChooserWidget::handleTimeEdited()
{
    Show* show = currentShow();
    if (show) {
        bool ok = false;
        const double seconds = EffectTimeEditWidget::parseTimeString(m_playheadField->text(), ok);
        if (!ok) {
            m_playheadField->setText(show->playheadTimeString());
        } else if (m_playheadField->text() != show->playheadTimeString()) {
            const qint64 frame = EffectTimeEditWidget::frameAtTime(seconds, show->frameRate());
            // Passes 1, the id of the transport's own moves, and not the -1 of other movers.
            show->setPlayheadLocation(frame, 1);
            // The range covers just the one frame: for frame 100 it runs from 100 to 101. The
            // simulation is requested last, when the playhead is already there.
            m_location->ensureFrameRangeVisible(frame, frame + 1);
            show->simulateShowAtPlayhead();
        }
    }
    m_playheadField->clearFocus();
}

// Shared by both mark fields; markIn chooses which mark is read and written. An unreadable text
// restores the old mark, an empty one that the parser accepts unsets it, and a changed one is
// converted to a frame, limited by the other mark and stored.
void ShowChooserWidget::markEdited(TimeEdit* field, bool markIn)
{
    Show* show = currentShow();
    if (!show)
        return;
    const quint64 mark = markIn ? show->markInFrame() : show->markOutFrame();
    const QString text = field->text();
    // Leaving an empty field whose mark is unset changes nothing, so it ends here without a
    // repaint.
    if (text.isEmpty() && mark == kUnset)
        return;
    const QString markText = mark == kUnset ? QString() : EffectTimeEditWidget::framesToString(float(mark));
    bool ok = false;
    const double seconds = EffectTimeEditWidget::parseTimeString(text, ok);
    if (!ok) {
        field->setText(markText);
    } else if (text.isEmpty()) {
        if (markIn)
            show->setMarkInFrame(kUnset);
        else
            show->setMarkOutFrame(kUnset);
    } else if (text != markText) {
        // Held as a double so it can be compared with the unsigned marks without a signed to
        // unsigned conversion; whole frames stay exact up to 2 to the power 53.
        double frames = double(EffectTimeEditWidget::frameAtTime(seconds, show->frameRate()));
        // The marks never cross.
        if (markIn) {
            // With the mark-out at 200, a typed mark-in of frame 250 is stored as 200. Equal marks
            // are allowed.
            const quint64 markOut = show->markOutFrame();
            if (markOut != kUnset && frames > double(markOut))
                frames = double(markOut);
            show->setMarkInFrame(quint64(frames));
        } else {
            // With the mark-in at 100, a typed frame 60 becomes 100. The unset test matters here:
            // all bits set is about 1.8e19 as a double, so every real frame would count as lying
            // before it and be replaced.
            const quint64 markInFrame = show->markInFrame();
            if (markInFrame != kUnset && frames < double(markInFrame))
                frames = double(markInFrame);
            show->setMarkOutFrame(quint64(frames));
        }
        // Writes back the frame actually stored, so a limited value becomes visible and a loosely
        // typed time gets the usual form.
        field->setText(show->framesToTime(int(frames)));
    }
    field->clearFocus();
    // Reached after a restored text too; only a missing show and the empty, unset case return
    // earlier.
    repaintMarks();
}

void ShowChooserWidget::handleMarkInEdited() { markEdited(m_markInField, true); }
void ShowChooserWidget::handleMarkOutEdited() { markEdited(m_markOutField, false); }

// Follows the mark while it is moved on the ruler: shows its time and repaints the canvas. It
// stores nothing in the show, and since setText() reports no finished edit, markEdited() does not
// run. Without a show it does nothing.
void ShowChooserWidget::handleMarkInMoved(quint64 frame)
{
    if (Show* show = currentShow()) {
        m_markInField->setText(show->framesToTime(int(frame)));
        m_timelineWidget->update();
    }
}

void ShowChooserWidget::handleMarkOutMoved(quint64 frame)
{
    // Works like the mark-in case, on the other field; the ruler, which sent the signal, is not
    // asked to repaint here.
    if (Show* show = currentShow()) {
        m_markOutField->setText(show->framesToTime(int(frame)));
        m_timelineWidget->update();
    }
}
