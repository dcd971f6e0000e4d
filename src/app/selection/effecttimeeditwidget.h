#pragma once

#include <QLineEdit>

class QRegularExpressionValidator;

// The one-line editor for times in the property table. Its value is a frame
// count at the active show's frame rate, shown as clock text ("1:05.50"); the
// user may type unit words ("1h 30m"), colon form ("1:30") or frames ("45f").
// The statics are the program's one grammar for typed times and its one clock
// form for shown ones.
class EffectTimeEditWidget : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(double frameCount READ readFrameCount WRITE setFrameCount USER true)
public:
    EffectTimeEditWidget(QWidget* parent, double minimumFrameCount);

    void setFrameCount(const double& frames);
    // The typed time in frames, never below the minimum; a text that does not
    // parse gives the count last set.
    double readFrameCount() const;
    double minimumFrameCount() const { return m_minimumFrameCount; }

    // Seconds; ok false (and 0) when the text follows none of the three forms.
    static double parseTimeString(const QString& text, bool& ok);
    // Both at the active show's frame rate; 0 without an active show. Any
    // fraction of a frame counts as a whole one.
    static float secondsToFrames(float seconds);
    static float framesToSeconds(float frames);
    // The frame a typed time falls in at the rate: the whole frames before
    // it. A time typed at a frame's start is that frame, though its binary
    // form may fall a hair short; 0 for no time or no rate.
    static qint64 frameAtTime(double seconds, double rate);
    static QString secondsToString(float seconds);
    static QString framesToString(float frames);

private:
    double m_frameCount = 0.0;
    double m_minimumFrameCount;
    QRegularExpressionValidator* m_validator;
};
