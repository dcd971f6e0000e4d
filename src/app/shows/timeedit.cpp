#include "shows/timeedit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

// Any prefix of these is accepted while typing; the show chooser parses the
// finished text.
const char* const kUnitWords =
    R"((?:\d*\.?\d*\s*(?:d|ds|day|days))?\s*(?:\d*\.?\d*\s*(?:h|hs|hour|hours))?\s*)"
    R"((?:\d*\.?\d*\s*(?:m|min|mins|minute|minutes))?\s*(?:\d*\.?\d*\s*(?:s|sec|secs|second|seconds))?)";
const char* const kColonForm =
    R"((?:\d*[\.,]?\d*)?:?\s*(?:\d*[\.,]?\d*)?:?\s*(?:\d*[\.,]?\d*)?:?\s*(?:\d*[\.,]?\d*))";
const char* const kFrames = R"((?:\d*\.?\d*\s*(?:f|fs|frame|frames)))";

} // namespace

TimeEdit::TimeEdit(QWidget* parent, Type type) : QLineEdit(parent), m_type(type)
{
    setStyleSheet(styleSheetFor(type, QStringLiteral("cyan")));
    setAlignment(Qt::AlignCenter);
    setToolTip(tr("Playhead Position (Click or press Ctrl+G to change)"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QString pattern = QStringLiteral("(%1|%2|%3)")
                                .arg(QLatin1String(kUnitWords), QLatin1String(kColonForm), QLatin1String(kFrames));
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption), this));
}

int TimeEdit::fieldWidth(Type type)
{
    // The width the LED picture is drawn for, or more: the longest time the
    // field shows every day must fit in the field's own bold type, or the
    // field scrolls its first digits out of sight.
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSize(type == Large ? kLargePoints : kSmallPoints);
    const int text = QFontMetrics(font).horizontalAdvance(QStringLiteral("00:00:00.00"));
    // The line edit's own margins and frame on either side, and the cursor.
    const int room = text + 2 * (2 + 2) + 2;
    return std::max(type == Large ? 161 : 80, room);
}

QString TimeEdit::styleSheetFor(Type type, const QString& colour)
{
    if (type == Large)
        return QStringLiteral("QLineEdit {border-image: url(:/showChooser/LED.png); width:%2px; height:34px; "
                              "color:%1; font:bold %3pt;}")
            .arg(colour)
            .arg(fieldWidth(type))
            .arg(kLargePoints);
    return QStringLiteral("QLineEdit {border-image: url(:/showChooser/LED.png); width:%2px; height:17px; "
                          "color:%1; font:bold %3pt;}")
        .arg(colour)
        .arg(fieldWidth(type))
        .arg(kSmallPoints);
}

void TimeEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Leaving the field finishes the edit with the text it started with.
        setText(m_savedText);
        clearFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TimeEdit::focusInEvent(QFocusEvent* event)
{
    m_savedText = text();
    setStyleSheet(styleSheetFor(m_type, isReadOnly() ? QStringLiteral("cyan") : QStringLiteral("yellow")));
    QLineEdit::focusInEvent(event);
}

void TimeEdit::focusOutEvent(QFocusEvent* event)
{
    setStyleSheet(styleSheetFor(m_type, QStringLiteral("cyan")));
    QLineEdit::focusOutEvent(event);
}

void TimeEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (isReadOnly()) {
        event->accept();
        return;
    }
    QLineEdit::contextMenuEvent(event);
}
