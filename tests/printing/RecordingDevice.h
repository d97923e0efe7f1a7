/*
 * Turns each page drawn through a QPainter into lists a test can search. RecordingTarget makes one
 * RecordingDevice and one painter per page; the painter's calls reach the device's
 * RecordingEngine, which maps them through the painter's current transform and appends them to the
 * device's lists. Each beginPage that succeeds needs an endPage before its device is read, and the
 * devices stay in pages afterwards.
 */
#pragma once
// A paint device at 1440 dots an inch, so that device units are twips, that
// records what is drawn on it: texts with their positions, lines, rectangles
// and images. Tests render pages onto it and check positions in twips.

#include "printing/GraphicRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QVector>
#include <climits>
#include <deque>
#include <memory>

namespace testprint {

struct DrawnText {
    QString text;
    double x = 0;      // left edge, twips
    double top = 0;    // top of the text line, twips
    QFont font;
};

class RecordingDevice;

class RecordingEngine : public QPaintEngine {
public:
    // AllFeatures tells QPainter that the engine handles transforms itself, so coordinates arrive
    // unmapped and each recording method must map them.
    explicit RecordingEngine(RecordingDevice* dev) : QPaintEngine(AllFeatures), m_dev(dev) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Nothing is copied here because the draw methods read the transform from the painter at the
    // moment of drawing. Clipping is not applied, so clipped items are recorded too.
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override;
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override;
    void drawTextItem(const QPointF& p, const QTextItem& item) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }
private:
    RecordingDevice* m_dev;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice() : m_engine(this) {}
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&m_engine); }
    int metric(PaintDeviceMetric m) const override
    {
        // The sizes must agree with the resolution: 12240 / 1440 = 8.5 inches, about 216 mm, and
        // 18000 / 1440 = 12.5 inches, about 318 mm.
        switch (m) {
        case PdmWidth: return 12240;
        case PdmHeight: return 18000;
        case PdmWidthMM: return 216;
        case PdmHeightMM: return 318;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 1440;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }
    QVector<DrawnText> texts;
    QVector<QLineF> lines;
    QVector<QRectF> rects;
    QVector<QRectF> images;

    // Matches the whole text exactly and returns the first in drawing order, or null. The pointer
    // goes into texts, so drawing more may invalidate it.
    const DrawnText* find(const QString& text) const
    {
        for (const DrawnText& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }
    bool hasText(const QString& text) const { return find(text) != nullptr; }
private:
    RecordingEngine m_engine;
};

inline void RecordingEngine::drawPixmap(const QRectF& r, const QPixmap&, const QRectF&)
{
    m_dev->images << painter()->transform().mapRect(r);
}
inline void RecordingEngine::drawImage(const QRectF& r, const QImage&, const QRectF&,
                                       Qt::ImageConversionFlags)
{
    m_dev->images << painter()->transform().mapRect(r);
}
inline void RecordingEngine::drawTextItem(const QPointF& p, const QTextItem& item)
{
    // Qt passes the baseline, so the ascent, measured at this device's resolution, is taken off to
    // get the top: baseline 1000 with ascent 200 gives 800.
    const QFontMetricsF fm(item.font(), m_dev);
    const QPointF at = painter()->transform().map(p);
    m_dev->texts << DrawnText{item.text(), at.x(), at.y() - fm.ascent(), item.font()};
}
inline void RecordingEngine::drawLines(const QLineF* lines, int count)
{
    for (int i = 0; i < count; ++i) m_dev->lines << painter()->transform().map(lines[i]);
}
inline void RecordingEngine::drawRects(const QRectF* rects, int count)
{
    for (int i = 0; i < count; ++i) m_dev->rects << painter()->transform().mapRect(rects[i]);
}

// One recording device per page.
class RecordingTarget : public printing::PageTarget {
public:
    QPainter* beginPage(int page, QString* error) override
    {
        // A refused page adds no device, so pages holds just those begun.
        if (failAtPage == page) {
            if (error) *error = QStringLiteral("The printer stopped.");
            return nullptr;
        }
        // Held by pointer because the engine keeps its device's address, which must not change as
        // pages grows.
        pages.emplace_back(std::make_unique<RecordingDevice>());
        m_painter = std::make_unique<QPainter>(pages.back().get());
        return m_painter.get();
    }
    void endPage() override
    {
        // Ends painting while the device still exists; the pointer beginPage returned is dead
        // after this.
        if (m_painter) m_painter->end();
        m_painter.reset();
    }
    void abort() override { aborted = true; }
    std::deque<std::unique_ptr<RecordingDevice>> pages;
    int failAtPage = 0;
    bool aborted = false;
private:
    // Declared after pages so that it is destroyed first, before the device it paints on.
    std::unique_ptr<QPainter> m_painter;
};

} // namespace testprint
