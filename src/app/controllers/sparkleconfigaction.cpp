/*
 * Adds density and fade to the two colours that ColorConfigAction manages. Both settings live in
 * Impl and travel from there to the XML element and back, into the readable text, into the engine
 * record and into the edit widget. A further setting therefore needs its place in each of these
 * methods and in the declared attribute order, while duplicate copies Impl as a whole.
 */
#include "sparkleconfigaction.h"

#include "configactionutils.h"
#include "config/sparkleconfigactioneditwidget.h"

namespace {
const QString DENSITY_ATTRIBUTE = QStringLiteral("density");
const QString FADE_ATTRIBUTE = QStringLiteral("fade");
// Its colours, then its settings: the order the file has always listed them in.
[[maybe_unused]] const bool kSparkleActionAttributesDeclared = AbstractConfigAction::declareAttributeOrder(
    AbstractConfigAction::Sparkle,
    {QStringLiteral("fgColorUid"), QStringLiteral("bgColorUid"), DENSITY_ATTRIBUTE, FADE_ATTRIBUTE});
} // namespace

struct SparkleConfigAction::Impl
{
    // Keep these starting values in step with the texts "10" and "0" that loadElement passes
    // along.
    qint16 density = 10;
    quint32 fade = 0;
};

SparkleConfigAction::SparkleConfigAction(QObject* parent)
    : ColorConfigAction(parent, foregroundAndBackground(), ThroughQColor),
      m_pimpl(new Impl)
{
    setName(tr("New Sparkle Action"));
}

// Defined here, where Impl is complete: unique_ptr cannot delete an incomplete type, so a default
// in the header would not compile.
SparkleConfigAction::~SparkleConfigAction() = default;

qint16 SparkleConfigAction::density() const { return m_pimpl->density; }
void SparkleConfigAction::setDensity(short density) { m_pimpl->density = density; }
quint32 SparkleConfigAction::fade() const { return m_pimpl->fade; }
// Where unsigned long has 64 bits, larger values wrap: 4294967296 is stored as 0.
void SparkleConfigAction::setFade(unsigned long frames) { m_pimpl->fade = quint32(frames); }

QDomElement SparkleConfigAction::createElement(QDomDocument& doc, bool& ok)
{
    QDomElement element = createBaseElement(doc, ok);
    // On failure the caller gets the base element without colours and settings, and ok stays
    // false.
    if (!ok)
        return element;
    saveColors(element);
    element.setAttribute(DENSITY_ATTRIBUTE, QString::number(m_pimpl->density));
    element.setAttribute(FADE_ATTRIBUTE, QString::number(m_pimpl->fade));
    return element;
}

// Reports success in every case and leaves the error text untouched.
bool SparkleConfigAction::loadElement(QDomElement& element, QString&)
{
    loadColors(element);
    m_pimpl->density = ConfigActionUtils::readInt16(element, DENSITY_ATTRIBUTE, QStringLiteral("10"));
    m_pimpl->fade = ConfigActionUtils::readUInt32(element, FADE_ATTRIBUTE, QStringLiteral("0"));
    return true;
}

QString SparkleConfigAction::render(bool comparison) const
{
    using namespace ConfigActionUtils;
    const QStringList colors = colorTexts(comparison);
    // value() yields an empty text if a colour is missing. Passing all five texts in one arg call
    // keeps a "%1" inside a colour's text from being replaced in turn.
    return tr("Sparkle Effect (fg: %1, bg: %2, density: %3, fade: %4m%5s)")
        .arg(colors.value(0), colors.value(1), QString::number(m_pimpl->density), minutesText(m_pimpl->fade),
             secondsText(m_pimpl->fade));
}

AbstractConfigAction* SparkleConfigAction::duplicate(QObject* parent) const
{
    auto* copy = new SparkleConfigAction(ConfigActionUtils::copyOwner(parent, this));
    copyColorsTo(*copy);
    *copy->m_pimpl = *m_pimpl;
    return copy;
}

void SparkleConfigAction::fillEngineState(engine_state& record) const
{
    fillColors(record, engine_state::SparkleCode);
    // The setters match the fields' types: signed 16 bits for the density, unsigned 32 bits for
    // the fade.
    record.setS16(engine_state::SparkleDensityOffset, m_pimpl->density);
    record.setU32(engine_state::SparkleFadeOffset, m_pimpl->fade);
}

AbstractActionEditWidget* SparkleConfigAction::createEditor(QWidget* parent)
{
    auto* editor = new SparkleConfigActionEditWidget(tr("Sparkle Action..."), parent);
    editor->setFgColorUid(fgColorUid());
    editor->setBgColorUid(bgColorUid());
    editor->setDensity(density());
    editor->setFade(fade());
    // Connected after the fields are filled, so that setting the initial colours cannot come back
    // as an edit.
    connect(editor, &ColorActionEditWidget::colorChanged, this,
            &ColorConfigAction::handle_editWidget_colorChanged);
    return editor;
}
