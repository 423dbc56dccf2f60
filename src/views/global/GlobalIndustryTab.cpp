#include "views/global/GlobalIndustryTab.h"

#include <tuple>

#include <QMenu>

#include "app/AppState.h"
#include "views/global/GlobalIndustryData.h"
#include "views/global/GlobalOwners.h"
#include "views/industry/IndustryJobRow.h"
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
    config.holds = [](const app::AppState &state, qint64 id) { return state.industryJobs.contains(id); };
    config.loading = [](const app::AppState &state, qint64 id) { return state.isLoadingIndustry.flag(id); };
    return config;
}

// What a job's row shows: its owner's badge and the job's shown fields.
bool sameJobRow(const TaggedJob &a, const TaggedJob &b)
{
    return a.character.name == b.character.name && a.character.isCorporation == b.character.isCorporation
           && views::sameJobShown(a.job, b.job);
}

} // namespace

GlobalIndustryTab::GlobalIndustryTab(app::AppState &state, QWidget *parent)
    : GlobalIndustryListFrame(state, industryConfig(), parent)
{
    setObjectName(QStringLiteral("globalIndustryTab"));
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
    const std::vector<TaggedJob> all =
        gatherJobs(owners, ownersShare(s.industryJobs, owners), s.includedGlobalCorporations(),
                   ownersShare(s.corpIndustryJobs, owners));

    const auto activities = ownerActivities(all, ownerFilter());
    secondMenu()->setTitle(views::activityTitle(activities, m_activityFilter));
    std::vector<views::FilterOption> options;
    for (const views::ActivityOption &activity : activities)
        options.push_back({activity.label, afterMenu([this, id = activity.id] { chooseActivity(id); })});
    views::fillFilterMenu(secondMenu()->menu(), QStringLiteral("All Activities"), afterMenu([this] { chooseActivity(0); }),
                          options);

    const std::vector<TaggedJob> shown = filterTaggedJobs(all, ownerFilter(), m_activityFilter, search());
    m_rows = placeRows<TaggedJob, views::IndustryJobRow>(
        all, shown, m_items,
        [this](const TaggedJob &item) { return new views::IndustryJobRow(state(), item.job, now(), item.character); },
        sameJobRow);
    return {static_cast<qint64>(shown.size()), static_cast<qint64>(all.size())};
}

void GlobalIndustryTab::tick()
{
    for (views::IndustryJobRow *row : m_rows)
        row->setNow(now());
}

} // namespace global
