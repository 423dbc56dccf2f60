#include "views/mining/MiningSummaryView.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>

#include "common/NumberText.h"
#include "records/MiningRules.h"
#include "views/industry/ListWidgets.h"
#include "views/kit/CardView.h"
#include "views/kit/Style.h"
#include "views/mining/BadgeFlowLayout.h"
#include "views/mining/OreBarChart.h"

namespace views {

namespace {

using style::Level;
using style::TextStyle;

constexpr int SideBySideWidth = 740;

QWidget *priceDetail(const std::vector<records::OreRow> &rows, QWidget *parent)
{
    auto *card = new RoundedPanel(10, parent);
    card->setObjectName(QStringLiteral("priceDetail"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    bool first = true;
    for (const auto &row : records::byValue(rows)) {
        if (!first) {
            auto *inset = new QHBoxLayout;
            inset->setContentsMargins(12, 0, 0, 0);
            inset->addWidget(divider(Qt::Horizontal, card));
            column->addLayout(inset);
        }
        first = false;
        auto *line = new QHBoxLayout;
        line->setContentsMargins(12, 7, 12, 7);
        line->setSpacing(12);
        line->addWidget(styledText(row.name, TextStyle::Callout, Level::Primary, card), 1);
        QLabel *quantity = styledText(common::formatNumber(row.quantity), TextStyle::Caption, Level::Secondary, card);
        quantity->setFont(style::font(TextStyle::Caption, fixed));
        line->addWidget(quantity);
        if (row.priced()) {
            QLabel *unit = styledText(common::compactNumber(row.unitPrice) + QStringLiteral("/u"), TextStyle::Caption,
                                      Level::Secondary, card);
            unit->setFont(style::font(TextStyle::Caption, fixed));
            line->addWidget(unit);
            QLabel *value = styledText(common::compactNumber(row.value), TextStyle::Callout, Level::Primary, card);
            value->setFont(style::font(TextStyle::Callout, fixed, QFont::Bold));
            line->addWidget(value);
        } else {
            line->addWidget(styledText(QStringLiteral("-"), TextStyle::Caption, Level::Tertiary, card));
        }
        column->addLayout(line);
    }
    return card;
}

} // namespace

MiningSummaryView::MiningSummaryView(ImageLoader *images, QWidget *parent)
    : QWidget(parent)
    , m_images(images)
{
    setObjectName(QStringLiteral("miningSummary"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("miningSummaryScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll);
}

void MiningSummaryView::setData(const std::vector<records::EVEMiningEntry> &entries,
                                const QHash<qint64, double> &marketPrices, bool pricesLoading,
                                const std::optional<std::vector<records::EVECharacter>> &contributors)
{
    auto *scroll = findChild<QScrollArea *>(QStringLiteral("miningSummaryScroll"));
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(20);

    if (contributors && !contributors->empty()) {
        auto *strip = new QWidget(page);
        auto *stripColumn = new QVBoxLayout(strip);
        stripColumn->setContentsMargins(0, 0, 0, 0);
        stripColumn->setSpacing(8);
        stripColumn->addWidget(capsCaption(QStringLiteral("Characters Active"), TextStyle::Caption, QFont::Normal, strip));
        auto *badges = new QWidget(strip);
        auto *flow = new BadgeFlowLayout(badges, 6, 6);
        for (std::size_t i = 0; i < contributors->size(); ++i)
            flow->addWidget(new CharacterMiningBadge(m_images, (*contributors)[i], badgeColor(static_cast<int>(i)), badges));
        stripColumn->addWidget(badges);
        column->addWidget(strip);
    }

    const auto rows = records::oreRows(entries, marketPrices);
    const bool priced = records::hasPrices(rows);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(12);
    grid->setHorizontalSpacing(12);
    const auto cards = records::statCards(rows, records::daysActive(entries));
    for (std::size_t i = 0; i < cards.size(); ++i)
        grid->addWidget(new StatCard(cards[i].label, cards[i].value, page), static_cast<int>(i / 2),
                        static_cast<int>(i % 2));
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    m_charts = new QBoxLayout(QBoxLayout::TopToBottom);
    m_charts->setSpacing(12);
    const QPalette pal = palette();
    m_charts->addWidget(new OreBarChart(QStringLiteral("Units Mined"), records::unitsChart(rows),
                                        style::named(style::Named::Cyan, pal), style::named(style::Named::Blue, pal),
                                        false, page),
                        1, Qt::AlignTop);
    m_charts->addWidget(new OreBarChart(QStringLiteral("Est. Value (ISK)"), records::valueChart(rows),
                                        style::named(style::Named::Green, pal), style::named(style::Named::Teal, pal),
                                        pricesLoading, page),
                        1, Qt::AlignTop);
    column->addLayout(m_charts);

    if (priced) {
        auto *detail = new QVBoxLayout;
        detail->setSpacing(8);
        detail->addWidget(capsCaption(QStringLiteral("Price Detail"), TextStyle::Caption, QFont::DemiBold, page));
        detail->addWidget(priceDetail(rows, page));
        column->addLayout(detail);
    }
    column->addStretch(1);

    delete scroll->takeWidget();
    scroll->setWidget(page);
    m_page = page;
    placeCharts();
}

bool MiningSummaryView::chartsSideBySide() const
{
    return m_charts && m_charts->direction() == QBoxLayout::LeftToRight;
}

void MiningSummaryView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCharts();
}

void MiningSummaryView::placeCharts()
{
    if (!m_charts)
        return;
    // The chart row spans the page less its padding.
    m_chartsWidth = width() - 32;
    m_charts->setDirection(m_chartsWidth >= SideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

} // namespace views
