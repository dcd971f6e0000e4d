/*
 * Lets the user pick a colour temperature index on a slider, with a swatch that follows each step.
 * Slider movement goes to handleSliderChanged, which only repaints the swatch; the stored index
 * changes in accept or through setTemperatureIndex. OK, Cancel and the keys end in accept or
 * reject, which set the outcome flags and then close the window. closeEvent reads those flags, so
 * they must be set before close() is called. The position goes to the settings on each close and
 * is read back by the constructor.
 */
#include "colortemperatureeditor.h"

#include "colorlib/colorpatch.h"
#include "shell/quillon.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

const char* const kContext = "ColorTempSlider";

// Looks texts up under the form's context; the class's own tr() would search under the class name
// and miss them.
QString trForm(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

QLabel* label(QWidget* parent, const char* name, const QRect& geometry, const QString& text, Qt::Alignment align)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    l->setAlignment(align);
    return l;
}

void activateMainWindow()
{
    if (QWidget* main = Quillon::mainWidget())
        main->activateWindow();
}

// One shared pixel with any screen is enough. With no screens the answer is false.
bool liesOnAScreen(const QRect& frame)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&frame](const QScreen* s) { return s->geometry().intersects(frame); });
}

} // namespace

// The widgets are children of the editor, which deletes them, so these pointers own nothing.
struct ColorTemperatureEditor::Private
{
    // The committed index; it can differ from the slider while the user is still choosing.
    int index = 0;
    bool cancelled = false;
    bool okOrCancel = false;
    QSlider* slider = nullptr;
    QLabel* swatch = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

ColorTemperatureEditor::ColorTemperatureEditor(QWidget* parent) : QWidget(parent), d(new Private)
{
    // The form "ColorTempSlider", laid out by hand as the original form was.
    setFixedSize(375, 97);
    setMaximumSize(375, 97);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowTitle(trForm("Color Temperature"));
    label(this, "RGBWarmLabel", QRect(3, 7, 46, 13), trForm("Warm"), Qt::AlignRight | Qt::AlignVCenter);
    label(this, "RGBWarmLabel_2", QRect(131, 7, 46, 13), trForm("Neutral"), Qt::AlignRight | Qt::AlignVCenter);
    label(this, "RGBCoolLabel", QRect(281, 7, 46, 13), trForm("Cool"), Qt::AlignLeft | Qt::AlignVCenter);
    d->slider = new QSlider(Qt::Horizontal, this);
    d->slider->setObjectName(QStringLiteral("temperatureSlider"));
    d->slider->setGeometry(21, 28, 281, 21);
    d->slider->setRange(0, 255);
    d->slider->setMinimumWidth(200);
    d->slider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    d->swatch = label(this, "swatchLabel", QRect(316, 25, 48, 25), QString(), Qt::AlignLeft | Qt::AlignVCenter);
    // The selector matches the object name given to the label, so the two must change together.
    d->swatch->setStyleSheet(QStringLiteral("QLabel#swatchLabel{\nbackground-color: rgba(255, 255, 255, 0);\n}"));
    d->buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    d->buttons->setObjectName(QStringLiteral("buttonBox"));
    d->buttons->setGeometry(210, 62, 160, 23);

    connect(d->slider, &QSlider::valueChanged, this, &ColorTemperatureEditor::handleSliderChanged);
    connect(d->buttons, &QDialogButtonBox::accepted, this, &ColorTemperatureEditor::accept);
    connect(d->buttons, &QDialogButtonBox::rejected, this, &ColorTemperatureEditor::reject);

    // Back where it was last closed, unless that place is on no screen any more.
    const QPoint initial = pos();
    move(QSettings().value(positionKey(), QPoint(100, 100)).toPoint());
    if (!liesOnAScreen(frameGeometry()))
        move(initial);

    // The slider starts at 0 and has sent no change yet, so the first swatch must be painted by
    // hand.
    handleSliderChanged(d->slider->value());
}

ColorTemperatureEditor::~ColorTemperatureEditor() = default;

int ColorTemperatureEditor::temperatureIndex() const
{
    return d->index;
}

// The index is stored as given while the slider limits itself to its range: after 300 the index
// reads 300 and the slider 255, until OK stores the slider's 255.
void ColorTemperatureEditor::setTemperatureIndex(int index)
{
    d->index = index;
    d->slider->setValue(index);
}

bool ColorTemperatureEditor::userCanceled() const
{
    return d->cancelled;
}

bool ColorTemperatureEditor::userHitOkOrCancel() const
{
    return d->okOrCancel;
}

QImage ColorTemperatureEditor::swatch(int index)
{
    // Loaded once, on the first call, and shared by later ones.
    static const QImage scale(QStringLiteral(":/misc/TempScale.png"));
    QColor color;
    // Row number equals index, read from the leftmost column. Without the null test the upper
    // limit would be -1, below the lower one, which std::clamp does not allow.
    if (!scale.isNull())
        color = scale.pixelColor(0, std::clamp(index, 0, scale.height() - 1));
    QImage image(51, 21, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    // Both corners are inclusive, so this is 49 x 19 and leaves a clear border of one pixel in the
    // 51 x 21 image.
    option.rect = QRect(QPoint(1, 1), QPoint(49, 19));
    cpaint(painter, option, color);
    painter.end();
    return image;
}

void ColorTemperatureEditor::handleSliderChanged(int value)
{
    d->swatch->setPixmap(QPixmap::fromImage(swatch(value)));
}

void ColorTemperatureEditor::accept()
{
    d->cancelled = false;
    d->okOrCancel = true;
    d->index = d->slider->value();
    close();
    activateMainWindow();
}

void ColorTemperatureEditor::reject()
{
    d->cancelled = true;
    d->okOrCancel = true;
    close();
    activateMainWindow();
}

void ColorTemperatureEditor::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        break;
    case Qt::Key_Escape:
        reject();
        break;
    default:
        // Kept here: the table behind must not act on keys meant for the slider.
        break;
    }
}

void ColorTemperatureEditor::closeEvent(QCloseEvent* event)
{
    // False when the window is closed by neither OK nor Cancel; that counts as cancelling, and the
    // main window is activated here because accept and reject did not run.
    const bool ended = d->okOrCancel;
    if (!ended)
        d->cancelled = true;
    disconnect(this, nullptr, nullptr, nullptr);
    // pos() and move() both include the window frame, so the saved place is restored without
    // drift.
    QSettings().setValue(positionKey(), pos());
    event->accept();
    if (!ended)
        activateMainWindow();
}
