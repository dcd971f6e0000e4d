#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class CustomButton;
class ITimelineWidgetCommand;
class MacroCommand;
class PlayTransport;
class QMenu;
class QScrollBar;
class QSlider;
class Show;
class ShowModel;
class ShowPopupButton;
class TimeEdit;
class TimelineLocation;
class TimelineRowWidget;
class TimelineStripWidget;
class TimelineWidget;

// The Timelines panel: the row headers, time ruler and timeline canvas of
// the active show above a control bar with the show menu, the transport
// buttons, the playhead and mark fields, looping and live play. Playback
// itself is the PlayTransport's; the panel gives it its widgets, follows the
// show model's active show and turns the show menu's choices into undoable
// show commands. There is one panel, made on first use; the main window
// docks it.
class ShowChooserWidget : public QWidget
{
    Q_OBJECT
public:
    static ShowChooserWidget* Instance();
    ~ShowChooserWidget() override;

    TimelineWidget* timelineWidget() const;
    ITimelineWidgetCommand* timelineWidgetCommandInterface() const;
    // The main window's "&Shows" menu.
    QMenu* getShowsMenu() const;

    PlayTransport* transport() const { return m_transport; }
    TimelineLocation* location() const { return m_location; }
    ShowPopupButton* showMenuButton() const { return m_showButton; }
    TimelineStripWidget* ruler() const { return m_ruler; }
    TimelineRowWidget* rowHeaders() const { return m_rowWidget; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The show name dialog: the typed name, or empty when cancelled. With
    // the row choice the chosen show to copy rows from is stored in the model.
    QString getShowConfiguration(const QString& title, const QString& name, bool offerRows);
    QString getShowName(const QString& title, const QString& name);

signals:
    void groupActivated(const QString& uid);
    void timelineClicked();
    void timelineRowClicked(const QString& groupUid);
    void connectToController();
    void livePlayToggled();
    void hideUnusedGroups();

public slots:
    void handleCurrentTabChanged(int index, MacroCommand* macro = nullptr);
    void handleShowModelUpdated();
    void handleShowActivated(const QString& uid);
    void addNewShow();
    void deleteCurrentShow();
    void renameCurrentShow();

    void handlePlayShowToggled(bool on);
    void stopShowPlayback();
    void handleRestartShow();
    void handleReverseShowPressed();
    void handleForwardShowPressed();
    void setLivePlayEnabled(bool b);
    void handleTimeEdited();
    void handleMarkInEdited();
    void handleMarkOutEdited();
    void handleMarkInMoved(quint64 frame);
    void handleMarkOutMoved(quint64 frame);
    void handleLoopButtonToggled();
    void handlePrefsChanged();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    explicit ShowChooserWidget(QWidget* parent = nullptr);
    Show* currentShow() const;
    void buildTimeline();
    QWidget* buildControlBar();
    void markEdited(TimeEdit* field, bool markIn);
    void repaintMarks();
    void showError(const QString& text, const QString& detail);

    static QPointer<ShowChooserWidget> s_instance;

    ShowModel* m_showModel;
    PlayTransport* m_transport;
    ShowPopupButton* m_showButton = nullptr;
    CustomButton* m_newShowButton = nullptr;
    TimelineWidget* m_timelineWidget = nullptr;
    TimelineRowWidget* m_rowWidget = nullptr;
    TimelineStripWidget* m_ruler = nullptr;
    TimelineLocation* m_location = nullptr;
    QScrollBar* m_horizontalBar = nullptr;
    QScrollBar* m_verticalBar = nullptr;
    QSlider* m_zoomSlider = nullptr;
    CustomButton* m_zoomOutButton = nullptr;
    CustomButton* m_zoomInButton = nullptr;
    CustomButton* m_restartButton = nullptr;
    TimeEdit* m_playheadField = nullptr;
    CustomButton* m_playButton = nullptr;
    CustomButton* m_reverseButton = nullptr;
    CustomButton* m_forwardButton = nullptr;
    CustomButton* m_clearMarksButton = nullptr;
    CustomButton* m_loopButton = nullptr;
    QPixmap m_playImage;
    QPixmap m_pauseImage;
    QPixmap m_livePlayOnImage;
    QPixmap m_livePlayOffImage;
    TimeEdit* m_markInField = nullptr;
    TimeEdit* m_markOutField = nullptr;
    CustomButton* m_markInButton = nullptr;
    CustomButton* m_markOutButton = nullptr;
    CustomButton* m_livePlayButton = nullptr;
};
