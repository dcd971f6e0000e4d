#include "svglibrary.h"

namespace {
SvgLibrary* s_instance = nullptr;
}

SvgLibrary* SvgLibrary::Instance()
{
    if (!s_instance)
        s_instance = new SvgLibrary;
    return s_instance;
}

void SvgLibrary::cleanup()
{
    delete s_instance;
    s_instance = nullptr;
}

SvgLibrary::SvgLibrary(QObject* parent) : QObject(parent)
{
    registerMode(QStringLiteral("unselected"), QColor(Qt::darkGray), QColor(Qt::black));
    registerMode(QStringLiteral("selected"), QColor(QStringLiteral("#bb8888")), QColor(Qt::black));
}

void SvgLibrary::registerMode(const QString& name, const QColor& fill, const QColor& stroke)
{
    m_modes.insert(name, Mode{fill, stroke, true});
}

bool SvgLibrary::getModeColors(QColor& fill, QColor& stroke, const QString& name)
{
    fill = QColor(Qt::black);
    stroke = QColor(Qt::black);
    auto it = m_modes.find(name);
    if (it == m_modes.end()) {
        fill.setAlpha(16);
        stroke.setAlpha(64);
        return false;
    }
    fill = it->fill;
    stroke = it->stroke;
    const bool changed = it->changed;
    it->changed = false;
    return changed;
}
