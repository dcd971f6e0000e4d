#include "svglibrary.h"

#include "artworkresources.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {
SvgLibrary* s_instance = nullptr;

const char* const kArtworkKeys[] = {
    "AmbrelFixture", "AmbrelSixFixture", "NicheSixFixture", "NicheTwelveFixture",
    "NicheFourFootFixture", "KestovaFortyEightFixture", "KestovaSeventyTwoFixture",
    "KestovaZRTTwentyFourFixture", "KestovaZRTSeventyTwoFixture", "RectangularFixture", "TileFixture",
    "SixNineModuleFixture", "SixThirtySixModuleFixture", "EngineeringModuleFixture", "ParvaneFixture1",
    "ParvaneFixture2", "ParvaneFixtureHalf", "TesmorOneFootFixture", "TesmorTwoFootFixture",
    "TesmorThreeFootFixture", "TesmorFourFootFixture", "VeltaMRg2Fixture", "Nimbra2Fixture",
    "UmbriskFixture", "VeltaTrimFixture", "AmbrelZRTFixture", "SingleChannel", "CirrelLinearDirect1",
    "CirrelLinearDirect4", "CirrelWash", "CirrelSheen1", "CirrelSheen4", "OrlenTubeRGBOneFootFixture1px",
    "OrlenTubeRGBOneFootFixture2px", "OrlenTubeRGBFourFootFixture1px", "OrlenTubeRGBFourFootFixture2px",
    "OrlenTubeRGBFourFootFixture4px", "OrlenTubeRGBFourFootFixture8px", "FlareG4Fixture",
    "TorvanElite100", "TorvanElite200", "TorvanElite300", "TensilElite",
};

// The opacity written for a translucent mode: a little above the colour's own
// alpha, so that the faintest modes still show.
QString opacityText(const QColor& colour)
{
    return QString::number(colour.alphaF() + 0.02, 'g', 6);
}

// The width, in drawing units, of a stroke one screen pixel wide at a zoom.
QString strokeWidthText(double zoom)
{
    return QString::number(1.0 / zoom, 'g', 6);
}
} // namespace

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
    initArtworkResources();
    loadLibrary();
}

SvgLibrary::~SvgLibrary()
{
    dropPixmaps();
}

void SvgLibrary::dropPixmaps()
{
    for (auto& horizontal : m_pixmaps) {
        for (auto& vertical : horizontal)
            qDeleteAll(vertical);
    }
    m_pixmaps.clear();
}

QStringList SvgLibrary::artworkKeys()
{
    QStringList keys;
    for (const char* key : kArtworkKeys)
        keys.append(QString::fromLatin1(key));
    return keys;
}

void SvgLibrary::loadLibrary()
{
    registerMode(QStringLiteral("unselected"), QColor(Qt::darkGray), QColor(Qt::black));
    registerMode(QStringLiteral("selected"), QColor(QStringLiteral("#bb8888")), QColor(Qt::black));
    for (const QString& key : artworkKeys())
        loadSvg(key);
}

void SvgLibrary::loadSvg(const QString& key)
{
    QFile file(QStringLiteral(":/fixtures/%1.svg").arg(key));
    m_drawings.insert(key, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

void SvgLibrary::registerMode(const QString& name, const QColor& fill, const QColor& stroke)
{
    m_modes.insert(name, Mode{fill, stroke, true});
}

void SvgLibrary::keepModes(const QSet<QString>& names)
{
    for (auto it = m_modes.begin(); it != m_modes.end();) {
        const bool builtIn = it.key() == QLatin1String("selected") || it.key() == QLatin1String("unselected");
        if (builtIn || names.contains(it.key()))
            ++it;
        else
            it = m_modes.erase(it);
    }
    // The table would stay at its largest.
    m_modes.squeeze();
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

QByteArray SvgLibrary::recoloured(const QString& key, const QColor& fill, const QColor& stroke, double zoom)
{
    // A key never loaded reads as an empty drawing, and is remembered as such.
    QString text = QString::fromUtf8(m_drawings[key]);
    text.replace(QStringLiteral("#a0a0a4"), fill.name());
    text.replace(QStringLiteral("#000000"), stroke.name());
    if (fill.alphaF() != 1.0) {
        const QString opacity = opacityText(fill);
        text.replace(QStringLiteral("fill-opacity=\"1\""), QStringLiteral("fill-opacity=\"%1\"").arg(opacity));
        text.replace(QStringLiteral("fill-opacity:1"), QStringLiteral("fill-opacity:%1").arg(opacity));
    }
    if (stroke.alphaF() != 1.0) {
        const QString opacity = opacityText(stroke);
        text.replace(QStringLiteral("stroke-opacity=\"1\""), QStringLiteral("stroke-opacity=\"%1\"").arg(opacity));
        text.replace(QStringLiteral("stroke-opacity:1;"), QStringLiteral("stroke-opacity:%1;").arg(opacity));
    }
    // Unit strokes stay one pixel wide on screen at every zoom: 1 / zoom in
    // drawing units, a fraction when zoomed in (the SVG renderer draws a width
    // of 0 as nothing), a whole number where it is one.
    const QString width = strokeWidthText(zoom);
    if (width != QLatin1String("1")) {
        text.replace(QStringLiteral("stroke-width=\"1\""), QStringLiteral("stroke-width=\"%1\"").arg(width));
        text.replace(QStringLiteral("stroke-width:1;"), QStringLiteral("stroke-width:%1;").arg(width));
    }
    return text.toUtf8();
}

QPixmap* SvgLibrary::getPixmap(const QString& key, const QString& mode, double sx, double sy, double zoom)
{
    QColor fill;
    QColor stroke;
    getModeColors(fill, stroke, mode);
    // Cached by the colours the mode draws in, not by its name: each output
    // port has modes of its own, most of them in the few colours of the
    // cycle, and a mode given new colours draws in them at every size.
    const QString cacheKey = key + QLatin1Char('_') + QString::number(fill.rgba(), 16) + QLatin1Char('_')
        + QString::number(stroke.rgba(), 16);
    QMap<double, QPixmap*>& bucket = m_pixmaps[cacheKey][sx * zoom];
    if (QPixmap* cached = bucket.value(sy * zoom, nullptr))
        return cached;

    QSvgRenderer renderer(recoloured(key, fill, stroke, zoom));
    const QRect box = renderer.viewBox();
    const double w = box.width() * sx * zoom;
    const double h = box.height() * sy * zoom;
    QImage image(int(w + 4), int(h + 4), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!image.isNull()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(2, 2);
        renderer.render(&painter, QRectF(0, 0, w, h));
    }
    QPixmap* pixmap = new QPixmap(QPixmap::fromImage(image));
    bucket.insert(sy * zoom, pixmap);
    return pixmap;
}

QPixmap* SvgLibrary::getPixmap(const QString& key, const QString& mode, double zoom)
{
    return getPixmap(key, mode, 1.0, 1.0, zoom);
}

int SvgLibrary::defaultWidth(const QString& key)
{
    const QPixmap* pixmap = getPixmap(key, QStringLiteral("inactive"), 1.0, 1.0, 1.0);
    return pixmap ? pixmap->width() - 4 : 0;
}

int SvgLibrary::defaultHeight(const QString& key)
{
    const QPixmap* pixmap = getPixmap(key, QStringLiteral("inactive"), 1.0, 1.0, 1.0);
    return pixmap ? pixmap->height() - 4 : 0;
}
