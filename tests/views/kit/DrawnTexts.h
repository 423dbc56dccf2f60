#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <gtest/gtest.h>

// What a widget draws as text, read by painting it onto a device that keeps every
// text with the rectangle it covers and the clip it was drawn under, both in the
// widget's coordinates. Pictures and shapes are dropped.
namespace drawn {

struct Text
{
    QString text;
    QRectF rect;
    // Empty when nothing clipped the text.
    QRectF clip;
};

class Recorder final : public QPaintDevice
{
public:
    explicit Recorder(QSize size)
        : m_engine(this)
        , m_size(size)
    {
    }
    [[nodiscard]] QPaintEngine *paintEngine() const override { return const_cast<Engine *>(&m_engine); }
    [[nodiscard]] const std::vector<Text> &texts() const { return m_texts; }

protected:
    [[nodiscard]] int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        case PdmWidthMM:
        case PdmHeightMM:
            return m_size.width() * 254 / 960;
        default:
            return 96; // the dots per inch the widgets are laid out for
        }
    }

private:
    class Engine final : public QPaintEngine
    {
    public:
        explicit Engine(Recorder *device)
            : QPaintEngine(AllFeatures)
            , m_device(device)
        {
        }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            const QTransform transform = painter()->deviceTransform();
            const QRectF local(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            QRectF clip;
            if (painter()->hasClipping())
                clip = painter()->clipBoundingRect().isEmpty()
                    ? QRectF()
                    : transform.mapRect(painter()->clipBoundingRect());
            m_device->m_texts.push_back({item.text(), transform.mapRect(local), clip});
        }
        [[nodiscard]] Type type() const override { return User; }

    private:
        Recorder *m_device;
    };

    Engine m_engine;
    QSize m_size;
    std::vector<Text> m_texts;
};

// Every text `widget` and its children draw.
inline std::vector<Text> textsOf(QWidget &widget)
{
    Recorder recorder(widget.size());
    widget.render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
    return recorder.texts();
}

// Whether `widget` draws `full` as one text inside its own rectangle: whole, or cut
// at the end with "…" when it cannot fit, never cut at its start.
inline ::testing::AssertionResult drawsWithin(QWidget &widget, const QString &full)
{
    const std::vector<Text> texts = textsOf(widget);
    if (texts.size() != 1)
        return ::testing::AssertionFailure() << texts.size() << " texts drawn instead of one";
    const Text &shown = texts.front();
    const bool whole = shown.text == full;
    const bool cutAtEnd = shown.text.endsWith(QChar(0x2026)) && full.startsWith(shown.text.chopped(1));
    if (!whole && !cutAtEnd)
        return ::testing::AssertionFailure() << "drawn \"" << shown.text.toStdString() << "\" for \""
                                             << full.toStdString() << "\"";
    const QRectF inside = QRectF(widget.rect()).adjusted(-0.5, 0, 0.5, 0);
    if (shown.rect.left() < inside.left() || shown.rect.right() > inside.right())
        return ::testing::AssertionFailure() << "drawn from x " << shown.rect.left() << " to " << shown.rect.right()
                                             << " in a widget " << widget.width() << " wide";
    return ::testing::AssertionSuccess();
}

// The separators ("·") drawn with nothing after them on their line, among the texts
// that start left of `column` (the trailing amounts or states of a row lie beyond it):
// a text on the same line starts after the separator's end for every other one.
inline std::vector<Text> danglingSeparators(const std::vector<Text> &texts, qreal column)
{
    std::vector<Text> dangling;
    for (const Text &dot : texts) {
        if (dot.text != QStringLiteral("\u00B7") || dot.rect.left() >= column)
            continue;
        const bool followed = std::any_of(texts.cbegin(), texts.cend(), [&](const Text &next) {
            return &next != &dot && next.rect.left() >= dot.rect.right() && next.rect.left() < column
                && std::abs(next.rect.center().y() - dot.rect.center().y()) <= 2;
        });
        if (!followed)
            dangling.push_back(dot);
    }
    return dangling;
}

} // namespace drawn
