/*
 * A QPainter opened on the device gets its Engine, which turns drawing calls into entries of the
 * device's lists. Pen and brush reach the engine apart from the shapes, through updateState(), so
 * it keeps the latest of both for the entries that follow.
 */
#include "recordingpaintdevice.h"

#include <QTextItem>

class RecordingPaintDevice::Engine : public QPaintEngine
{
public:
    explicit Engine(RecordingPaintDevice& device) : QPaintEngine(QPaintEngine::AllFeatures), m_device(device) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        // The dirty flags name what has changed; a pen or brush without its flag stays as it was
        // for the next shapes.
        if (state.state() & QPaintEngine::DirtyPen)
            m_pen = state.pen();
        if (state.state() & QPaintEngine::DirtyBrush)
            m_brush = state.brush();
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_device.rects.append({rects[i], m_pen, m_brush});
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_device.lines.append({lines[i], m_pen.color()});
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_device.lines.append({QLineF(lines[i]), m_pen.color()});
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        m_device.texts.append({item.text(), item.font(), m_pen.color(), p});
    }
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF&) override
    {
        m_device.images.append({target, pixmap.size()});
    }
    void drawImage(const QRectF& target, const QImage& image, const QRectF&, Qt::ImageConversionFlags) override
    {
        m_device.images.append({target, image.size()});
    }
    // Polygons leave no entry. Qt still needs one drawPolygon overload reimplemented, as the base
    // versions call each other.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

private:
    RecordingPaintDevice& m_device;
    QPen m_pen;
    QBrush m_brush;
};

RecordingPaintDevice::RecordingPaintDevice(const QSize& size) : m_size(size), m_engine(std::make_unique<Engine>(*this))
{
}

// Defined here because the unique_ptr must see the whole Engine class to delete it, and the header
// just declares it.
RecordingPaintDevice::~RecordingPaintDevice() = default;

QPaintEngine* RecordingPaintDevice::paintEngine() const
{
    return m_engine.get();
}

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return m_size.width();
    case PdmHeight: return m_size.height();
    // Four pixels count as a millimetre, close to the 96 dpi given below: 1000 pixels make 250 mm.
    case PdmWidthMM: return m_size.width() / 4;
    case PdmHeightMM: return m_size.height() / 4;
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    // This value is the ratio multiplied by Qt's fixed scale, so the bare scale stands for a ratio
    // of 1.
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return 0;
    }
}
