/*
 * A font combo box that exchanges its value as a family name and, on Enter or loss of focus,
 * replaces typed text matching no list entry with the current entry.
 */
#include "fontfamilypropertyeditor.h"

#include <QKeyEvent>
#include <QLineEdit>

FontFamilyPropertyEditor::FontFamilyPropertyEditor(QWidget* parent) : QFontComboBox(parent) {}

QString FontFamilyPropertyEditor::getValue() const
{
    return currentFont().family();
}

void FontFamilyPropertyEditor::setValue(const QString& family)
{
    setCurrentFont(QFont(family));
}

void FontFamilyPropertyEditor::restoreUnknownText()
{
    // Only an editable combo box has a line edit.
    if (!lineEdit())
        return;
    const QString typed = lineEdit()->text();
    for (int i = 0; i < count(); ++i) {
        // The comparison is exact, so a different letter case counts as unknown.
        if (itemText(i) == typed)
            return;
    }
    // Nothing of that name: show the current family again.
    setCurrentIndex(currentIndex());
    lineEdit()->setText(itemText(currentIndex()));
}

void FontFamilyPropertyEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        restoreUnknownText();
    // Runs after the text is restored, so the base class never handles Enter with an unknown name.
    QFontComboBox::keyPressEvent(event);
}

void FontFamilyPropertyEditor::focusOutEvent(QFocusEvent* event)
{
    restoreUnknownText();
    QFontComboBox::focusOutEvent(event);
}
