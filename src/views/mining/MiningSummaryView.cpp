/*
 * Builds the mining summary page once inside a scroll area: a hidden contributors strip, a
 * two-column grid of stat cards, two ore bar charts in one box layout, and a hidden price-detail
 * card. setData works out ore rows and active days from the lines and passes them to setSummary,
 * which compares them with the last Figures and returns at once when nothing changed. Otherwise
 * each part is updated in turn, reusing the card and price-line widgets already made where the new
 * counts allow. placeCharts switches the charts between one column and one row at 740 of available
 * width, on every resize and after every changed summary.
 */
#include "views/mining/MiningSummaryView.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>

#include "common/NumberText.h"
#include "views/industry/ListWidgets.h"
#include "views/kit/CardView.h"
#include "views/kit/ListParts.h"
#include "views/kit/Style.h"
#include "views/mining/BadgeFlowLayout.h"
#include "views/mining/OreBarChart.h"

namespace views {

using style::Level;
using style::TextStyle;

namespace {

// Compared with the view's width less the page's 16-point margins on each side.
constexpr int SideBySideWidth = 740;

} // namespace

// One line of the price detail: the ore, its units, and its unit price and value, or
// "-" while it has no price; a divider inset from the leading edge above every line
// but the first.
class PriceDetailLine final : public QWidget
{
public:
    // All labels are made once and display only swaps texts and visibility; the numeric labels use
    // monospaced fonts so digits line up from line to line.
    explicit PriceDetailLine(QWidget *parent)
        : QWidget(parent)
        , m_divider(divider(Qt::Horizontal, this))
        , m_name(styledText(QString(), TextStyle::Callout, Level::Primary, this))
        , m_quantity(styledText(QString(), TextStyle::Caption, Level::Secondary, this))
        , m_unit(styledText(QString(), TextStyle::Caption, Level::Secondary, this))
        , m_value(styledText(QString(), TextStyle::Callout, Level::Primary, this))
        , m_none(styledText(QStringLiteral("-"), TextStyle::Caption, Level::Tertiary, this))
    {
        setObjectName(QStringLiteral("priceDetailLine"));
        m_quantity->setFont(monospacedFont(TextStyle::Caption));
        m_unit->setFont(monospacedFont(TextStyle::Caption));
        m_value->setFont(monospacedFont(TextStyle::Callout, QFont::Bold));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *inset = new QHBoxLayout;
        // The divider sits in its own row with a left margin of 12, matching the line's text
        // inset, so the rule starts under the ore name.
        inset->setContentsMargins(12, 0, 0, 0);
        inset->addWidget(m_divider);
        column->addLayout(inset);
        auto *line = new QHBoxLayout;
        line->setContentsMargins(12, 7, 12, 7);
        line->setSpacing(12);
        line->addWidget(m_name, 1);
        line->addWidget(m_quantity);
        line->addWidget(m_unit);
        line->addWidget(m_value);
        line->addWidget(m_none);
        column->addLayout(line);
    }

    // The first line hides its divider; a line with no price shows "-" in place of the unit price
    // and value, whose old texts stay but are hidden.
    void display(const records::OreRow &row, bool first)
    {
        m_divider->setVisible(!first);
        m_name->setText(row.name);
        m_quantity->setText(common::formatNumber(row.quantity));
        const bool priced = row.priced();
        m_unit->setVisible(priced);
        m_value->setVisible(priced);
        m_none->setVisible(!priced);
        if (priced) {
            // The unit price is shortened and suffixed with "/u"; the value uses the same compact
            // form.
            m_unit->setText(common::compactNumber(row.unitPrice) + QStringLiteral("/u"));
            m_value->setText(common::compactNumber(row.value));
        }
    }

private:
    QFrame *m_divider;
    QLabel *m_name;
    QLabel *m_quantity;
    QLabel *m_unit;
    QLabel *m_value;
    QLabel *m_none;
};

// The grid and the chart box are made without a parent and only take effect once added to the
// page's column below.
MiningSummaryView::MiningSummaryView(ImageLoader *images, QWidget *parent)
    : QWidget(parent)
    , m_images(images)
    , m_page(new QWidget)
    , m_strip(new QWidget(m_page))
    , m_badges(new QWidget(m_strip))
    , m_grid(new QGridLayout)
    , m_charts(new QBoxLayout(QBoxLayout::TopToBottom))
    , m_detail(new QWidget(m_page))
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

    auto *column = new QVBoxLayout(m_page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(20);

    auto *stripColumn = new QVBoxLayout(m_strip);
    stripColumn->setContentsMargins(0, 0, 0, 0);
    stripColumn->setSpacing(8);
    stripColumn->addWidget(capsCaption(QStringLiteral("Characters Active"), TextStyle::Caption, QFont::Normal, m_strip));
    // The flow layout installs itself on the badge holder by being constructed with it;
    // showContributors gets it back through layout().
    new BadgeFlowLayout(m_badges, 6, 6);
    stripColumn->addWidget(m_badges);
    // The strip stays hidden until a non-empty contributor list arrives.
    m_strip->hide();
    column->addWidget(m_strip);

    m_grid->setVerticalSpacing(12);
    m_grid->setHorizontalSpacing(12);
    // Equal stretch makes the stat cards two columns of the same width.
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    column->addLayout(m_grid);

    m_charts->setSpacing(12);
    const QPalette pal = palette();
    // Both charts start with no bars; setSummary fills them.
    m_unitsChart = new OreBarChart(QStringLiteral("Units Mined"), {}, style::named(style::Named::Cyan, pal),
                                   style::named(style::Named::Blue, pal), false, m_page);
    m_valueChart = new OreBarChart(QStringLiteral("Est. Value (ISK)"), {}, style::named(style::Named::Green, pal),
                                   style::named(style::Named::Teal, pal), false, m_page);
    m_charts->addWidget(m_unitsChart, 1, Qt::AlignTop);
    m_charts->addWidget(m_valueChart, 1, Qt::AlignTop);
    column->addLayout(m_charts);

    auto *detail = new QVBoxLayout(m_detail);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(8);
    detail->addWidget(capsCaption(QStringLiteral("Price Detail"), TextStyle::Caption, QFont::DemiBold, m_detail));
    auto *card = new RoundedPanel(10, m_detail);
    card->setObjectName(QStringLiteral("priceDetail"));
    m_detailLines = new QVBoxLayout(card);
    m_detailLines->setContentsMargins(0, 0, 0, 0);
    m_detailLines->setSpacing(0);
    detail->addWidget(card);
    // The price card stays hidden until some ore has a price.
    m_detail->hide();
    column->addWidget(m_detail);
    column->addStretch(1);

    scroll->setWidget(m_page);
    // Sets the chart direction for the width at construction time.
    placeCharts();
}

MiningSummaryView::~MiningSummaryView() = default;

void MiningSummaryView::setData(const std::vector<records::EVEMiningEntry> &entries,
                                const QHash<qint64, double> &marketPrices, bool pricesLoading,
                                const std::optional<std::vector<records::EVECharacter>> &contributors)
{
    setSummary(records::oreRows(entries, marketPrices), records::daysActive(entries), pricesLoading, contributors);
}

void MiningSummaryView::setSummary(const std::vector<records::OreRow> &rows, qint64 days, bool pricesLoading,
                                   const std::optional<std::vector<records::EVECharacter>> &contributors)
{
    // Contributors are held as ID and name pairs for the comparison; no list and an empty list are
    // kept apart, so switching between them counts as a change.
    Figures figures{rows, days, pricesLoading, std::nullopt};
    if (contributors) {
        figures.contributors.emplace();
        for (const records::EVECharacter &character : *contributors)
            figures.contributors->emplace_back(character.id, character.name);
    }
    // Unchanged figures touch nothing on screen, placeCharts included.
    if (figures == m_figures)
        return;
    m_figures = std::move(figures);
    showContributors(contributors);
    showCards(records::statCards(rows, days));
    m_unitsChart->setBars(records::unitsChart(rows), false);
    // Only the value chart shows the loading state, since units do not depend on prices.
    m_valueChart->setBars(records::valueChart(rows), pricesLoading);
    showPriceDetail(rows);
    placeCharts();
}

void MiningSummaryView::showContributors(const std::optional<std::vector<records::EVECharacter>> &contributors)
{
    std::vector<std::pair<qint64, QString>> shown;
    if (contributors) {
        for (const auto &character : *contributors)
            shown.emplace_back(character.id, character.name);
    }
    // Visibility is set before the early return, so the strip is right even when the list matches
    // the one shown.
    m_strip->setVisible(!shown.empty());
    if (shown == m_shownContributors)
        return;
    // A badge's colour follows its position, so a changed list is laid out again whole.
    qDeleteAll(m_badges->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    auto *flow = static_cast<BadgeFlowLayout *>(m_badges->layout());
    for (std::size_t i = 0; i < shown.size(); ++i)
        flow->addWidget(new CharacterMiningBadge(m_images, (*contributors)[i], badgeColor(static_cast<int>(i)), m_badges));
    m_shownContributors = std::move(shown);
}

// Surplus cards are deleted, kept ones get new texts in place, and new ones go to row i / 2,
// column i % 2: a fifth card (index 4) lands in row 2, column 0.
void MiningSummaryView::showCards(const std::vector<records::StatCardText> &cards)
{
    while (m_cards.size() > cards.size()) {
        delete m_cards.back();
        m_cards.pop_back();
    }
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i < m_cards.size()) {
            m_cards[i]->setContent(cards[i].label, cards[i].value);
            continue;
        }
        auto *card = new StatCard(cards[i].label, cards[i].value, m_page);
        m_grid->addWidget(card, static_cast<int>(i / 2), static_cast<int>(i % 2));
        m_cards.push_back(card);
    }
}

void MiningSummaryView::showPriceDetail(const std::vector<records::OreRow> &rows)
{
    const bool priced = records::hasPrices(rows);
    m_detail->setVisible(priced);
    // With no prices the ordered list is empty, so every price line is deleted; otherwise lines
    // follow byValue's order.
    const auto ordered = priced ? records::byValue(rows) : std::vector<records::OreRow>();
    while (m_lines.size() > ordered.size()) {
        delete m_lines.back();
        m_lines.pop_back();
    }
    while (m_lines.size() < ordered.size()) {
        // New lines are parented to the card that holds the line layout.
        m_lines.push_back(new PriceDetailLine(m_detailLines->parentWidget()));
        m_detailLines->addWidget(m_lines.back());
    }
    for (std::size_t i = 0; i < ordered.size(); ++i)
        m_lines[i]->display(ordered[i], i == 0);
}

bool MiningSummaryView::chartsSideBySide() const
{
    return m_charts->direction() == QBoxLayout::LeftToRight;
}

void MiningSummaryView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCharts();
}

// A width of 780 gives 748 and places the charts side by side; 760 gives 728 and stacks them.
void MiningSummaryView::placeCharts()
{
    // The chart row spans the page less its padding.
    m_chartsWidth = width() - 32;
    const auto direction = m_chartsWidth >= SideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // The direction is only set when it differs, so resizes within one side of the threshold
    // change no layout.
    if (m_charts->direction() != direction)
        m_charts->setDirection(direction);
}

} // namespace views
