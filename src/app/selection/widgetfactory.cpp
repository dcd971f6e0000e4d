/*
 * Makes the editors for property cells and converts and checks the values that go through them.
 * createWidget gives the editor, toDisplay the cell's content, toEdit and fromEdit change between
 * the stored value and the editor's, and accepts judges a value without an editor. The number
 * kinds are built on the shared helpers at the top, where a null limit stands for the kind's own
 * default. The file dialog kind carries state between calls: createWidget stores the picked path,
 * and toEdit and fromEdit then read it.
 */
#include "widgetfactory.h"

#include "colortemperatureeditor.h"
#include "comboboxpropertyeditor.h"
#include "effecttimeeditwidget.h"
#include "effects/effect.h"
#include "groups/fontfamilypropertyeditor.h"
#include "ipaletteeditor.h"
#include "propertyeditormakers.h"
#include "propertyeditorwidgets.h"
#include "shell/preferences.h"
#include "shell/prompts.h"
#include "shell/widgetutils.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "zqcolorpicker/profileselector.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <climits>
#include <cmath>

namespace {

// Only a missing limit takes the fallback; a limit of 0 is kept. With a fallback of 1, a null
// limit gives 1 and a limit of 0 gives 0.
int intOr(const QVariant& limit, int fallback)
{
    return limit.isNull() ? fallback : limit.toInt();
}

// A number from low to high, as the editors bound what they give.
bool numberWithin(const QVariant& value, double low, double high, QString* why)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Both ends are included. Text that is no number leaves ok false, and the finite test refuses
    // infinity whatever the limits are.
    if (ok && std::isfinite(number) && number >= low && number <= high)
        return true;
    // The reason is written only on refusal, and the caller may pass null for it. Twelve digits
    // keep large limits readable: 2147483647 prints in full, where the default six would give
    // 2.14748e+09.
    if (why)
        *why = QCoreApplication::translate("PropertyTable", "%1 is not a number from %2 to %3.")
                   .arg(value.toString(), QString::number(low, 'g', 12), QString::number(high, 'g', 12));
    return false;
}

// A whole number from low to high, as the spin boxes of whole numbers give.
bool wholeNumberWithin(const QVariant& value, double low, double high, QString* why)
{
    bool ok = false;
    // Read as a double so that a fraction is seen and refused: 3.0 passes and 3.5 does not, where
    // reading an int would hide the difference. NaN fails too, as it never equals itself.
    const double number = value.toDouble(&ok);
    if (ok && std::trunc(number) == number && number >= low && number <= high)
        return true;
    if (why)
        *why = QCoreApplication::translate("PropertyTable", "%1 is not a whole number from %2 to %3.")
                   .arg(value.toString(), QString::number(low, 'g', 12), QString::number(high, 'g', 12));
    return false;
}

// The largest map position the position editor takes: five digits and two decimals.
constexpr double kLargestScreenPos = 99999.99;

// Returns the concrete type rather than QWidget so that a caller can set it up further, as the
// image dimension factory does with its special text.
SpinBoxWithTextProperty* intEditor(QWidget* parent, int minimum, int maximum)
{
    auto* editor = new SpinBoxWithTextProperty(parent);
    editor->setRange(minimum, maximum);
    return editor;
}

// The spin box keeps its default of two decimals, which is enough for the 0.05 steps used below; a
// finer step would need setDecimals as well.
QDoubleSpinBox* realEditor(QWidget* parent, double minimum, double maximum, double step = 1.0)
{
    auto* editor = new QDoubleSpinBox(parent);
    editor->setRange(minimum, maximum);
    editor->setSingleStep(step);
    return editor;
}

// The palette editor as a window of its own above the table.
QWidget* colorEditor(bool singleColor, bool forEffects, QWidget* parent)
{
    // The maker may have no editor to give; the null is passed on, so callers of the colour
    // factories must expect it.
    QWidget* editor = PropertyEditorMakers::makePaletteEditor(singleColor);
    if (!editor)
        return nullptr;
    IPaletteEditor* palette = asPaletteEditor(editor);
    // Only the false case is set; for effects the editor stays as the maker delivered it.
    if (!forEffects)
        palette->setForEffects(false);
    // Blocks the program's other windows while the editor is open, so the table cannot be used in
    // the middle of an edit.
    editor->setWindowModality(Qt::ApplicationModal);
    // Qt::Window makes it a top-level window even if it has a parent. The customize hint drops the
    // default decorations, so only the title, maximize and close parts named here are asked for.
    editor->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
                           | Qt::WindowCloseButtonHint);
    // Opacity is shut off for just one of the four combinations, a single colour outside effects;
    // colour lists keep the selector in both cases.
    if (singleColor && !forEffects)
        palette->setOpacitySelectorEnabled(false);
    if (singleColor) {
        // Positioned from the parent, so without one the placement is left to the window system.
        if (parent)
            editor->move(parent->mapToGlobal(parent->pos()));
    } else {
        editor->setAutoFillBackground(true);
    }
    return editor;
}

} // namespace

QWidget* ScreenPosWidgetFactory::createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum)
{
    return new ScreenPosEditWidget(parent, minimum, maximum);
}

// Fixes the text at two decimals, so 12.5 shows as 12.50. A value that is not a number is returned
// unchanged rather than shown as 0.
QVariant ScreenPosWidgetFactory::toDisplay(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? QVariant(QString::number(number, 'f', 2)) : value;
}

bool ScreenPosWidgetFactory::accepts(const QVariant& value, const QVariant& minimum, const QVariant& maximum,
                                     QString* why) const
{
    // The editor bounds a row only when it has both limits.
    if (minimum.isValid() && maximum.isValid())
        return numberWithin(value, minimum.toDouble(), maximum.toDouble(), why);
    // A lone limit is ignored: with a minimum of 0 and no maximum, -5 still passes because the
    // wide range applies.
    return numberWithin(value, -kLargestScreenPos, kLargestScreenPos, why);
}

QWidget* AngleValueWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    // The same kLimit bounds accepts below; change them together or the editor and the check will
    // disagree.
    return realEditor(parent, -kLimit, kLimit);
}

bool AngleValueWidgetFactory::accepts(const QVariant& value, const QVariant&, const QVariant&, QString* why) const
{
    return numberWithin(value, -kLimit, kLimit, why);
}

// A row without limits takes 0 to INT_MAX, so negative numbers need an explicit minimum. accepts
// repeats the same fallbacks, which keeps typed and checked values in one range.
QWidget* IntegerWidgetFactory::createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum)
{
    return intEditor(parent, intOr(minimum, 0), intOr(maximum, INT_MAX));
}

bool IntegerWidgetFactory::accepts(const QVariant& value, const QVariant& minimum, const QVariant& maximum,
                                   QString* why) const
{
    return wholeNumberWithin(value, intOr(minimum, 0), intOr(maximum, INT_MAX), why);
}

QWidget* FloatWidgetFactory::createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum)
{
    // The limits are read as whole numbers although the value may have decimals. Without a minimum
    // the range starts at 0.
    return realEditor(parent, intOr(minimum, 0), intOr(maximum, INT_MAX));
}

QWidget* PositiveIntegerAndZeroWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant& maximum)
{
    // The row's minimum is not used: 0 is the floor whatever it says.
    return intEditor(parent, 0, intOr(maximum, INT_MAX));
}

QWidget* PositiveFloatAndZeroWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant& maximum)
{
    // A fractional maximum is cut to the whole number below it, so 2.75 gives a top of 2.
    const double top = maximum.isNull() ? double(INT_MAX) : std::trunc(maximum.toDouble());
    return realEditor(parent, 0.0, top, 0.05);
}

QWidget* PositiveNegativeOneFloatWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    return realEditor(parent, -1.0, 1.0, 0.05);
}

QWidget* PositiveAngleWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    // Both ends can be entered, so 0 and 360 remain two different values.
    return intEditor(parent, 0, 360);
}

QWidget* HsvValuesWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    return intEditor(parent, 0, 255);
}

QWidget* PositiveIntegerWidgetFactory::createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum)
{
    // Differs from the plain integer kind only in the fallback of 1. An explicit minimum of 0 is
    // still honoured, here and in accepts.
    return intEditor(parent, intOr(minimum, 1), intOr(maximum, INT_MAX));
}

bool PositiveIntegerWidgetFactory::accepts(const QVariant& value, const QVariant& minimum, const QVariant& maximum,
                                           QString* why) const
{
    return wholeNumberWithin(value, intOr(minimum, 1), intOr(maximum, INT_MAX), why);
}

QWidget* PercentageValueWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    // The cell edits a fraction, not a number of percent: a quarter is entered as 0.25, and one
    // step is 0.05.
    return realEditor(parent, 0.0, 1.0, 0.05);
}

// The four colour factories differ only in the two flags they give colorEditor: one colour or a
// list, for effects or not. Each can return null when no palette editor is made.
QWidget* ColorPickerWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    return colorEditor(true, true, parent);
}

QWidget* ColorListPickerWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    return colorEditor(false, true, parent);
}

QWidget* NonEffectColorPickerWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    return colorEditor(true, false, parent);
}

QWidget* NonEffectColorListPickerWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    return colorEditor(false, false, parent);
}

QWidget* ColorTemperatureWidgetFactory::createWidget(QWidget*, const QVariant&, const QVariant&)
{
    // A window of its own, like the palette editor.
    return new ColorTemperatureEditor(nullptr);
}

QVariant ColorTemperatureWidgetFactory::toDisplay(const QVariant& value)
{
    return ColorTemperatureEditor::swatch(value.toInt());
}

QWidget* EffectTimeWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    // The least number of frames is a member, read here and in accepts, so one setting moves both.
    return new EffectTimeEditWidget(parent, m_minimumFrameCount);
}

bool EffectTimeWidgetFactory::accepts(const QVariant& value, const QVariant&, const QVariant&, QString* why) const
{
    // The row's own limits are ignored; the range runs from the factory's minimum to the longest
    // effect.
    return numberWithin(value, m_minimumFrameCount, double(Effect::kMaxFrames), why);
}

QVariant EffectTimeWidgetFactory::toDisplay(const QVariant& value)
{
    bool ok = false;
    // A value that does not convert is shown as it is, so a text already in the cell is not
    // replaced by a time of 0.
    const float frames = value.toFloat(&ok);
    return ok ? QVariant(EffectTimeEditWidget::framesToString(frames)) : value;
}

QWidget* TimeWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    // The editor works in frames while this kind stores seconds, so a value must pass through
    // toEdit on the way in and fromEdit on the way out. Skipping either would mix up the units.
    return new EffectTimeEditWidget(parent, 0.0);
}

QVariant TimeWidgetFactory::toDisplay(const QVariant& value)
{
    bool ok = false;
    const float seconds = value.toFloat(&ok);
    return ok ? QVariant(EffectTimeEditWidget::secondsToString(seconds)) : value;
}

QVariant TimeWidgetFactory::toEdit(const QVariant& value)
{
    // The conversion is not checked: a value that is no number counts as 0 seconds.
    return QVariant(EffectTimeEditWidget::secondsToFrames(value.toFloat()));
}

QVariant TimeWidgetFactory::fromEdit(const QVariant& value)
{
    return QVariant(EffectTimeEditWidget::framesToSeconds(value.toFloat()));
}

// Shared by the editor and toDisplay so that both show the same word. The translation is looked up
// under the QSpinBox context, so changing that name would lose existing translations.
QString ImageDimensionWidgetFactory::defaultText()
{
    return QCoreApplication::translate("QSpinBox", "default");
}

QWidget* ImageDimensionWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    // A spin box shows its special text at its minimum, so -1 must remain the lowest value for
    // "default" to appear there.
    SpinBoxWithTextProperty* editor = intEditor(parent, -1, 10000);
    editor->setSpecialValueText(defaultText());
    return editor;
}

QVariant ImageDimensionWidgetFactory::toDisplay(const QVariant& value)
{
    bool ok = false;
    const int pixels = value.toInt(&ok);
    if (!ok)
        return value;
    // Only -1 becomes the word; 0 is an ordinary size and shows as 0.
    return pixels == -1 ? QVariant(defaultText()) : QVariant(pixels);
}

QWidget* ComboBoxWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    return new ComboBoxPropertyEditor(m_items, parent);
}

bool ComboBoxWidgetFactory::accepts(const QVariant& value, const QVariant&, const QVariant&, QString* why) const
{
    // A choice is the place of an item in the list.
    bool ok = false;
    // Read as a double so that 1.5 is refused rather than turned into a neighbouring choice. With
    // three items 0, 1 and 2 pass and 3 does not; an empty list refuses everything.
    const double number = value.toDouble(&ok);
    if (ok && number == std::floor(number) && number >= 0 && number < double(m_items.size()))
        return true;
    if (why)
        *why = QCoreApplication::translate("PropertyTable", "%1 is not one of the %2 choices, numbered from 0.")
                   .arg(value.toString())
                   .arg(m_items.size());
    return false;
}

QVariant ComboBoxWidgetFactory::toDisplay(const QVariant& value)
{
    bool ok = false;
    const int index = value.toInt(&ok);
    if (!ok)
        return QStringLiteral("unknown");
    // A negative index shows as "modified", though accepts refuses such a value. This test and the
    // next must come before the lookup, which needs an index inside the list.
    if (index < 0)
        return QStringLiteral("modified");
    if (index >= m_items.size())
        return QStringLiteral("unknown");
    return m_items.at(index);
}

QWidget* ShowListWidgetFactory::createWidget(QWidget* parent)
{
    // Gathered anew each time an editor is made, so shows added or renamed since the last one
    // appear. setItems and the editor get the same list in the same order, because a choice is
    // known only by its place.
    QStringList names;
    const QList<Show*> shows = ShowModel::Instance()->listShows();
    for (Show* show : shows)
        names.append(show->showName());
    setItems(names);
    return new ComboBoxPropertyEditor(names, parent);
}

QWidget* ProfileWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    return new ZqColorPickerLib::ProfileSelector(parent, m_ids, true);
}

QVariant ProfileWidgetFactory::toDisplay(const QVariant& value)
{
    bool ok = false;
    const int id = value.toInt(&ok);
    if (!ok)
        return QStringLiteral("unknown");
    // The number is cast without a range test, so naming an id outside the known profiles is left
    // to huelockProfileIDName.
    return ColorUtils::huelockProfileIDName(ColorUtils::HuelockProfileID(id));
}

QWidget* FontWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    auto* editor = new FontFamilyPropertyEditor(parent);
    // Choosing another font closes the editor by itself, so the user needs no further step to
    // leave the cell.
    QObject::connect(editor, &QFontComboBox::currentFontChanged, editor, &QWidget::close);
    return editor;
}

// The dialog runs here, before any editor exists, and the call returns only once the user has
// answered. The widget returned afterwards just carries the picked path.
QWidget* FileDialogWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    // Without a parent the active window takes its place, so the dialog still belongs to a window
    // when there is one.
    QWidget* dialogParent = parent ? parent : QApplication::activeWindow();
    // Overwritten at each opening, also with an empty path on cancel, so a file picked for an
    // earlier cell cannot end up in this one.
    m_lastPath = Prompts::instance()->getOpenFileName(dialogParent, dialogTitle(), defaultDirectory(), fileFilters());
    // Cancelled: there is nothing to put into the cell.
    if (m_lastPath.isEmpty())
        return nullptr;
    return new AutoCloseWidget(m_lastPath, parent);
}

QVariant FileDialogWidgetFactory::toDisplay(const QVariant& value)
{
    // Shows the name without its folders: images/stars/logo.png appears as logo.png. The stored
    // value keeps the whole path.
    return QFileInfo(value.toString()).fileName();
}

QVariant FileDialogWidgetFactory::toEdit(const QVariant& value)
{
    // The path just picked wins over the cell's old value; with none picked the old value stays.
    return m_lastPath.isEmpty() ? value : QVariant(m_lastPath);
}

QVariant FileDialogWidgetFactory::fromEdit(const QVariant& value)
{
    // Nothing was picked, so the value goes back untouched and the remembered directory does not
    // change.
    if (m_lastPath.isEmpty())
        return value;
    // Stored when the edit's value is taken back, not when the dialog closes; defaultDirectory
    // reads it for the next dialog. The picked path is returned whatever the editor handed over.
    Preferences::Instance()->setLastAccessedDirectoryPath(m_lastPath);
    return m_lastPath;
}

QString FileDialogWidgetFactory::defaultDirectory() const
{
    return Preferences::Instance()->lastAccessedDirectoryPath();
}

QString FileDialogWidgetFactory::fileFilters() const
{
    // The widest filter, for files of any kind; the image and video factories give narrower ones.
    return QObject::tr("All Files (*.* *)");
}

QString FileDialogWidgetFactory::dialogTitle() const
{
    return QObject::tr("Open File");
}

QString ImageFileDialogWidgetFactory::fileFilters() const
{
    return WidgetUtils::supportedImageFileTypes();
}

QString ImageFileDialogWidgetFactory::dialogTitle() const
{
    return QObject::tr("Select Image File");
}

QString VideoFileDialogWidgetFactory::fileFilters() const
{
    return WidgetUtils::supportedVideoFileTypes();
}

QString VideoFileDialogWidgetFactory::dialogTitle() const
{
    return QObject::tr("Select Video File");
}

QWidget* OneBasedWidgetFactory::createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum)
{
    return intEditor(parent, intOr(minimum, 0), intOr(maximum, INT_MAX));
}

bool OneBasedWidgetFactory::accepts(const QVariant& value, const QVariant& minimum, const QVariant& maximum,
                                    QString* why) const
{
    return wholeNumberWithin(value, intOr(minimum, 0), intOr(maximum, INT_MAX), why);
}

// The stored number counts from 0 and the user sees it from 1, so a stored 0 shows as 1. Using 64
// bits lets INT_MAX be raised by one without overflow.
QVariant OneBasedWidgetFactory::toDisplay(const QVariant& value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? QVariant(QString::number(number + 1)) : value;
}

// The exact inverse of fromEdit: a stored 4 is edited as 5 and comes back as 4. Change both
// together, and toDisplay with them, or each edit would shift the value.
QVariant OneBasedWidgetFactory::toEdit(const QVariant& value)
{
    return QVariant(value.toLongLong() + 1);
}

QVariant OneBasedWidgetFactory::fromEdit(const QVariant& value)
{
    return QVariant(value.toLongLong() - 1);
}

QWidget* BooleanWidgetFactory::createWidget(QWidget* parent, const QVariant&, const QVariant&)
{
    // The limits are not used, as a yes or no has no range.
    return new BooleanWidget(parent);
}
