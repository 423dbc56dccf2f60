/*
 * Turns per-owner industry job stores into one tagged, end-date-sorted list, and derives from it
 * the activity options and the search-filtered rows the industry tab shows.
 */
#include "views/global/GlobalIndustryData.h"

#include <algorithm>

#include "views/global/GlobalOwners.h"
#include "views/industry/ListScreen.h"

namespace global {

QString TaggedJob::id() const
{
    return pairId(character.id, job.id);
}

void sortByEndDate(std::vector<TaggedJob> &jobs)
{
    // stable_sort keeps gathering order on ties: at equal end dates, character jobs stay ahead of
    // corporation jobs, and each owner's jobs keep their stored order.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const TaggedJob &a, const TaggedJob &b) { return a.job.endDate < b.job.endDate; });
}

std::vector<TaggedJob> gatherJobs(const std::vector<records::EVECharacter> &owners,
                                  const app::PerID<std::vector<records::EVEIndustryJob>> &jobs,
                                  const std::vector<records::EVECorporation> &corporations,
                                  const app::PerID<std::vector<records::EVEIndustryJob>> &corporationJobs)
{
    std::vector<TaggedJob> all;
    for (const records::EVECharacter &owner : owners) {
        const auto held = jobs.constFind(owner.id);
        // An owner with no entry in the store adds no jobs.
        if (held == jobs.cend())
            continue;
        for (const records::EVEIndustryJob &job : *held)
            all.push_back({owner, job});
    }
    for (const records::EVECorporation &corporation : corporations) {
        const auto held = corporationJobs.constFind(corporation.id);
        if (held == corporationJobs.cend())
            continue;
        // One owner entry per corporation, shared by all its jobs.
        const records::EVECharacter owner = corporationOwnerEntry(corporation);
        for (const records::EVEIndustryJob &job : *held)
            all.push_back({owner, job});
    }
    sortByEndDate(all);
    return all;
}

std::vector<views::ActivityOption> ownerActivities(const std::vector<TaggedJob> &all, qint64 ownerFilter)
{
    std::vector<records::EVEIndustryJob> owned;
    for (const TaggedJob &item : all) {
        // 0 lets every owner through, so the options describe every gathered job.
        if (ownerFilter == 0 || item.character.id == ownerFilter)
            owned.push_back(item.job);
    }
    return views::activityOptions(owned);
}

std::vector<TaggedJob> filterTaggedJobs(const std::vector<TaggedJob> &all, qint64 ownerFilter, qint64 activityFilter,
                                        const QString &search)
{
    // The query is lowered once and every field is matched against the lowered form.
    const QString query = search.toLower();
    std::vector<TaggedJob> kept;
    for (const TaggedJob &item : all) {
        if (ownerFilter != 0 && item.character.id != ownerFilter)
            continue;
        if (activityFilter != 0 && item.job.activityID != activityFilter)
            continue;
        const records::EVEIndustryJob &job = item.job;
        // An empty query keeps every job; a job without a product name is only tested on its other
        // fields.
        const bool found = query.isEmpty() || views::searchMatches(query, job.blueprintTypeName)
            || (job.productTypeName && views::searchMatches(query, *job.productTypeName))
            || views::searchMatches(query, job.locationName) || views::searchMatches(query, item.character.name);
        if (found)
            kept.push_back(item);
    }
    return kept;
}

QString industryPlaceholderTitle(bool anyGathered)
{
    return anyGathered ? QStringLiteral("No Results") : QStringLiteral("No Industry Jobs");
}

} // namespace global
