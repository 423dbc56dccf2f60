#include "views/industry/IndustryView.h"

#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "views/industry/IndustryJobRow.h"
#include "views/industry/IndustryList.h"
#include "views/kit/CardView.h"
#include "views/kit/PlainText.h"

namespace views {

namespace {

CharacterListScreen::Config industryConfig()
{
    CharacterListScreen::Config config;
    config.loadingText = QStringLiteral("Loading industry jobs…");
    config.emptySymbol = QStringLiteral("hammer");
    config.emptyTitle = QStringLiteral("No Industry Jobs");
    config.emptyDescription = QStringLiteral("This character has no active industry jobs.");
    config.refreshName = QStringLiteral("industry");
    config.loader = [](app::AppState &state, records::EVECharacter character) {
        return state.loadIndustryJobs(std::move(character));
    };
    config.loading = [](const app::AppState &state, qint64 id) { return state.isLoadingIndustry.flag(id); };
    config.hasClock = true;
    return config;
}

} // namespace

IndustryView::IndustryView(app::AppState &state, bool compactFilters, QWidget *parent)
    : CharacterListScreen(state, industryConfig(), parent)
    , m_header(new FilterHeader(QStringLiteral("Search jobs…"), QStringLiteral("wand.and.stars"), compactFilters))
{
    setObjectName(QStringLiteral("industryView"));
    QWidget *content = filteredListContent(m_header, QStringLiteral("No jobs match the current filter"));
    setContent(content);
}

IndustryView::~IndustryView() = default;

void IndustryView::setActivityFilter(qint64 activity)
{
    m_activityFilter = activity;
    rerender();
}

const std::vector<records::EVEIndustryJob> &IndustryView::jobs() const
{
    return state().industryJobs.of(character().id);
}

bool IndustryView::holdsData() const
{
    return !jobs().empty();
}

void IndustryView::renderContent()
{
    const auto &all = jobs();
    const auto options = activityOptions(all);
    m_header->setFilter(activityTitle(options, m_activityFilter), m_activityFilter != 0);
    std::vector<FilterOption> items;
    for (const auto &option : options)
        items.push_back({option.label, [this, id = option.id] { setActivityFilter(id); }});
    fillFilterMenu(m_header->filterMenu(), QStringLiteral("All Activities"), [this] { setActivityFilter(0); }, items);

    const auto shown = filterJobs(all, m_header->search(), m_activityFilter);
    m_header->setCounts(countsText(static_cast<qint64>(shown.size()), static_cast<qint64>(all.size())));
    std::vector<QString> keys;
    keys.reserve(shown.size());
    for (const auto &job : shown)
        keys.push_back(QString::number(job.id));
    const auto &placed = placeRows(
        keys, [&](std::size_t i) { return new IndustryJobRow(state(), shown[i], now(), std::nullopt); },
        [&](QWidget *row, std::size_t i) { return sameJobShown(static_cast<IndustryJobRow *>(row)->job(), shown[i]); });
    m_rows.clear();
    for (QWidget *row : placed) {
        m_rows.push_back(static_cast<IndustryJobRow *>(row));
        m_rows.back()->setNow(now());
    }
}

void IndustryView::tick()
{
    for (IndustryJobRow *row : m_rows)
        row->setNow(now());
}

} // namespace views
