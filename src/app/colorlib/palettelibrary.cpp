#include "colorlib/palettelibrary.h"

PaletteLibrary::PaletteLibrary(QObject* parent) : QObject(parent) {}

PaletteLibrary* PaletteLibrary::Instance()
{
    static PaletteLibrary* instance = new PaletteLibrary();
    return instance;
}

const QStringList& PaletteLibrary::get(const QString& uid) const
{
    static const QStringList empty;
    auto it = m_palettes.constFind(uid);
    return it == m_palettes.constEnd() ? empty : it.value();
}

void PaletteLibrary::set(const QString& uid, const QStringList& colors)
{
    m_palettes.insert(uid, colors);
    emit paletteChanged(uid);
}
