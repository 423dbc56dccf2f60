#include "views/mining/OreBarChart.h"

#include <algorithm>

#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>

#include <gtest/gtest.h>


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

} // namespace

TEST(OreBarChart, EveryBarReadsItsOreName)
{
    for (const int count : {6, 12}) {
        SCOPED_TRACE(count);
        views::OreBarChart chart(QStringLiteral("Units Mined"), bars(count), Qt::cyan, Qt::blue, false);
        chart.resize(480, chart.sizeHint().height());
        chart.show();
        settle();
        // What the chart's scene shows as text: the names and figures it draws, and the
        // labels of any axis that is shown.
        auto *view = chart.findChild<QChartView *>();
        struct Shown
        {
            QString text;
            QRectF rect;
        };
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
        EXPECT_EQ(names.join(QStringLiteral(" | ")).toStdString(),
                  OreNames.mid(0, count).join(QStringLiteral(" | ")).toStdString())
            << "one name per bar, top to bottom, none cut";
    }
}

} // namespace ore_bar_chart_test
