/*
 * Industry-job tab built on the shared list frame. Its config supplies the texts, the job loader
 * and the held and loading checks. renderContent() gathers the jobs that pass the owner filter,
 * fills the activity menu from them, filters by activity and search, and hands keyed items to the
 * job rows model; tick() passes the clock on to that model.
 */
#include "views/global/GlobalIndustryTab.h"

#include <QListView>
#include <QMenu>

#include "app/AppState.h"
#include "views/global/GlobalIndustryData.h"
#include "views/global/GlobalOwners.h"
#include "views/industry/ListWidgets.h"
#include "views/kit/ScreenParts.h"

namespace global {

namespace {

GlobalIndustryListFrame::Config industryConfig()
{
    GlobalIndustryListFrame::Config config;
    config.searchPlaceholder = QStringLiteral("Search jobs…");
    config.secondSymbol = QStringLiteral("wand.and.stars");
    config.placeholderSymbol = QStringLiteral("hammer");
    config.emptyTitle = QStringLiteral("No Industry Jobs");
    config.loader = [](app::AppState &state, records::EVECharacter owner) {
        return state.loadIndustryJobs(std::move(owner));
    };
    // contains() means an owner with a stored but empty list counts as held and is not reloaded on
    // show.
    config.holds = [](const app::AppState &state, qint64 id) { return state.industryJobs.contains(id); };
    config.loading = [](const app::AppState &state, qint64 id) { return state.isLoadingIndustry.flag(id); };
    return config;
}

} // namespace

// The list is put in place before rerender(), whose first call creates the observer that renders.
GlobalIndustryTab::GlobalIndustryTab(app::AppState &state, QWidget *parent)
    : GlobalIndustryListFrame(state, industryConfig(), parent)
{
    setObjectName(QStringLiteral("globalIndustryTab"));
    QListView *list = views::industryJobList(state, QStringLiteral("rows"), this);
    m_rows = views::jobRows(list);
    setList(list);
    rerender();
}

GlobalIndustryTab::~GlobalIndustryTab() = default;

void GlobalIndustryTab::chooseActivity(qint64 activity)
{
    m_activityFilter = activity;
    rerender();
}

std::vector<records::EVECharacter> GlobalIndustryTab::owners() const
{
    return charactersAndIncludedCorporations(state());
}

GlobalIndustryListFrame::Shown GlobalIndustryTab::renderContent(const std::vector<records::EVECharacter> &owners)
{
    const app::AppState &s = state();
    // Both stores are shared for the current owners, once per render.
    const auto jobs = ownersShare(s.industryJobs, owners);
    const auto corporationJobs = ownersShare(s.corpIndustryJobs, owners);
    const std::vector<records::EVECorporation> corporations = s.includedGlobalCorporations();
    // Narrowed to one owner, only its jobs are gathered; the count takes every owner's.
    const std::vector<TaggedJob> all = gatherJobs(ownersPassing(owners, ownerFilter()), jobs,
                                                  ownersPassing(corporations, ownerFilter()), corporationJobs);
    // The total ignores the owner filter, so the count reads as shown of every held job.
    const qint64 total = countHeld(owners, jobs) + countHeld(corporations, corporationJobs);

    // The activity options come from the owner-narrowed jobs, so the menu offers only activities
    // this owner has.
    const auto activities = ownerActivities(all, ownerFilter());
    secondMenu()->setTitle(views::activityTitle(activities, m_activityFilter));
    std::vector<views::FilterOption> options;
    for (const views::ActivityOption &activity : activities)
        options.push_back({activity.label, afterMenu([this, id = activity.id] { chooseActivity(id); })});
    views::fillFilterMenu(secondMenu()->menu(), QStringLiteral("All Activities"), afterMenu([this] { chooseActivity(0); }),
                          options);

    // The owner filter is applied again here, on top of the narrowing gather already did.
    std::vector<TaggedJob> shown = filterTaggedJobs(all, ownerFilter(), m_activityFilter, search());
    std::vector<views::JobItem> items;
    std::vector<views::RowKey> keys;
    items.reserve(shown.size());
    keys.reserve(shown.size());
    // Jobs and characters are moved out, since shown is not read after this loop.
    for (TaggedJob &tagged : shown) {
        keys.push_back({0, tagged.character.id, tagged.job.id});
        items.push_back({std::move(tagged.job), std::move(tagged.character)});
    }
    const auto count = static_cast<qint64>(items.size());
    m_rows->setItems(std::move(items), std::move(keys));
    return {count, total};
}

void GlobalIndustryTab::tick()
{
    // Only the rows' time changes; no render runs.
    m_rows->setNow(now());
}

} // namespace global
