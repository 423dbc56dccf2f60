/*
 * Shows one character's industry jobs inside the shared character list screen. The config supplies
 * the loading and empty texts, the loader and the loading flag. Each render rebuilds the activity
 * menu, filters the jobs and hands them to the timed rows model, keyed one per job. A tick only
 * moves the model's clock, so the time left advances without rebuilding any item, and a new
 * activity filter is stored and then rendered again.
 */
#include "views/industry/IndustryView.h"

#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/AppState.h"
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
        // The character is taken by value and moved into the state's load call.
        return state.loadIndustryJobs(std::move(character));
    };
    // The loading flag is kept per character and looked up by the character's ID.
    config.loading = [](const app::AppState &state, qint64 id) { return state.isLoadingIndustry.flag(id); };
    config.hasClock = true;
    return config;
}

} // namespace

IndustryView::IndustryView(app::AppState &state, bool compactFilters, QWidget *parent)
    : CharacterListScreen(state, industryConfig(), parent)
    , m_header(new FilterHeader(QStringLiteral("Search jobs…"), QStringLiteral("wand.and.stars"), compactFilters))
    , m_list(industryJobList(state, QStringLiteral("rows"), nullptr))
    , m_rows(jobRows(m_list))
{
    setObjectName(QStringLiteral("industryView"));
    QWidget *content = filteredListContent(m_header, QStringLiteral("No jobs match the current filter"), m_list);
    setContent(content);
}

IndustryView::~IndustryView() = default;

void IndustryView::setActivityFilter(qint64 activity)
{
    // Any ID is stored, even one no job has: the title then reads "All Activities" while
    // filterJobs still keeps only that activity.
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
    // The filter reads as active for any non-zero ID.
    m_header->setFilter(activityTitle(options, m_activityFilter), m_activityFilter != 0);
    std::vector<FilterOption> choices;
    for (const auto &option : options)
        choices.push_back({option.label, [this, id = option.id] { setActivityFilter(id); }});
    // fillFilterMenu rebuilds the menu only when its texts differ, so a rerender from typing in
    // the search leaves the menu as it is.
    fillFilterMenu(m_header->filterMenu(), QStringLiteral("All Activities"), [this] { setActivityFilter(0); }, choices);

    const auto shown = filterJobs(all, m_header->search(), m_activityFilter);
    // The counts compare the shown jobs with all held jobs, e.g. "3 of 12".
    m_header->setCounts(countsText(static_cast<qint64>(shown.size()), static_cast<qint64>(all.size())));
    // The clock is set before the items, so setItems computes each row's shape against the current
    // time.
    m_rows->setNow(now());
    std::vector<JobItem> items;
    std::vector<RowKey> keys;
    items.reserve(shown.size());
    keys.reserve(shown.size());
    for (const auto &job : shown) {
        // Keyed by character and job ID, so an updated job keeps its row, scroll position and
        // selection.
        keys.push_back({0, character().id, job.id});
        // No owner: this screen shows a single character, so its rows carry no badge.
        items.push_back({job, std::nullopt});
    }
    m_rows->setItems(std::move(items), std::move(keys));
    showRows(!shown.empty());
}

void IndustryView::tick()
{
    // Only moves the clock; the items stay, and setNow does nothing when the time has not changed.
    m_rows->setNow(now());
}

} // namespace views
