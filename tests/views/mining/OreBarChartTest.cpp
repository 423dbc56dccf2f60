#include "views/mining/OreBarChart.h"

#include <algorithm>

#include <QChartView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>

#include <gtest/gtest.h>

#include "views/kit/Style.h"


// Named, so that these names cannot meet another test file's in one unity batch.
namespace ore_bar_chart_test {

namespace {

const QStringList OreNames{
    QStringLiteral("Veldspar"),          QStringLiteral("Concentrated Veldspar"), QStringLiteral("Dense Veldspar"),
    QStringLiteral("Scordite"),          QStringLiteral("Condensed Scordite"),    QStringLiteral("Massive Scordite"),
    QStringLiteral("Pyroxeres"),         QStringLiteral("Solid Pyroxeres"),       QStringLiteral("Viscous Pyroxeres"),
    QStringLiteral("Plagioclase"),       QStringLiteral("Azure Plagioclase"),     QStringLiteral("Rich Plagioclase"),
};

std::vector<records::ChartBar> bars(int count)
{
    std::vector<records::ChartBar> out;
    for (int i = 0; i < count; ++i) {
        const double units = 1000.0 * (count - i);
        out.push_back({OreNames.at(i), units, QString::number(static_cast<qint64>(units))});
    }
    return out;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

struct Shown
{
    QString text;
    QRectF rect;
};

// The names the chart's scene shows, top to bottom: the texts it draws, and the labels
// of any axis that is shown, less the figures after the bars. Each is checked to lie
// inside the chart.
QStringList shownNames(views::OreBarChart &chart)
{
    auto *view = chart.findChild<QChartView *>();
    std::vector<Shown> texts;
    for (const QGraphicsItem *item : view->scene()->items()) {
        if (!item->isVisible())
            continue;
        QString text;
        if (const auto *simple = dynamic_cast<const QGraphicsSimpleTextItem *>(item))
            text = simple->text();
        else if (const auto *rich = dynamic_cast<const QGraphicsTextItem *>(item))
            text = rich->toPlainText();
        if (!text.isEmpty())
            texts.push_back({text, view->mapFromScene(item->sceneBoundingRect()).boundingRect()});
    }
    std::stable_sort(texts.begin(), texts.end(), [](const Shown &a, const Shown &b) { return a.rect.top() < b.rect.top(); });
    QStringList names;
    for (const Shown &text : texts) {
        if (text.text.front().isDigit())
            continue; // the figures after the bars
        names << text.text;
        EXPECT_GE(text.rect.left(), 0) << text.text.toStdString();
        EXPECT_LE(text.rect.right(), view->width()) << text.text.toStdString();
    }
    return names;
}

} // namespace

TEST(OreBarChart, EveryBarReadsItsOreName)
{
    for (const int count : {6, 12}) {
        SCOPED_TRACE(count);
        views::OreBarChart chart(QStringLiteral("Units Mined"), bars(count), Qt::cyan, Qt::blue, false);
        chart.resize(480, chart.sizeHint().height());
        chart.show();
        settle();
        EXPECT_EQ(shownNames(chart).join(QStringLiteral(" | ")).toStdString(),
                  OreNames.mid(0, count).join(QStringLiteral(" | ")).toStdString())
            << "one name per bar, top to bottom, none cut";
    }
}

TEST(OreBarChart, ALongNameTakesTheRoomTheBarsCanSpare)
{
    // A chart about as wide as the mining summary's: the bars beside the name keep a
    // useful length, so the name is not cut to a fixed share of the width.
    const QString longName = QStringLiteral("Compressed Concentrated Veldspar");
    std::vector<records::ChartBar> shown = bars(3);
    shown.push_back({longName, 500.0, QStringLiteral("500")});
    const int nameWidth = QFontMetrics(views::style::font(views::style::TextStyle::Caption)).horizontalAdvance(longName);
    views::OreBarChart chart(QStringLiteral("Units Mined"), shown, Qt::cyan, Qt::blue, false);
    chart.resize(nameWidth + 250, chart.sizeHint().height());
    chart.show();
    settle();
    EXPECT_EQ(shownNames(chart).join(QStringLiteral(" | ")).toStdString(),
              (OreNames.mid(0, 3) << longName).join(QStringLiteral(" | ")).toStdString())
        << "the long name whole in a chart " << chart.width() << " wide";
}

} // namespace ore_bar_chart_test
