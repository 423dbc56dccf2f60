#pragma once

#include <vector>

#include <QString>

#include "app/AppState.h"
#include "records/CharacterRecords.h"
#include "records/IndustryRecords.h"
#include "views/global/GlobalListParts.h"
#include "views/industry/IndustryList.h"

// The global industry tab's derived lists. Plain functions over plain data, so a test
// calls them without a screen.
namespace global {

struct TaggedJob
{
    records::EVECharacter character;
    records::EVEIndustryJob job;

    // "<owner id>-<job id>".
    [[nodiscard]] QString id() const;
};

// Soonest end first, so ended jobs head the list; equal ends keep their order.
void sortByEndDate(std::vector<TaggedJob> &jobs);

// The owners' jobs (characters, then corporation entries, which have none here), then
// the included corporations' jobs under fresh corporation entries, each owner's in
// stored order; sorted by end date.
[[nodiscard]] std::vector<TaggedJob> gatherJobs(const std::vector<records::EVECharacter> &owners,
                                                const app::PerID<std::vector<records::EVEIndustryJob>> &jobs,
                                                const std::vector<records::EVECorporation> &corporations,
                                                const app::PerID<std::vector<records::EVEIndustryJob>> &corporationJobs);

// How many items the owners hold, without gathering them.
template<typename Owner, typename Item>
[[nodiscard]] qint64 countHeld(const std::vector<Owner> &owners, const app::PerID<std::vector<Item>> &held)
{
    qint64 count = 0;
    for (const Owner &owner : owners) {
        const auto found = held.constFind(owner.id);
        if (found != held.cend())
            count += static_cast<qint64>(found->size());
    }
    return count;
}

// The owners the owner filter lets through (0: every owner), in order.
template<typename Owner>
[[nodiscard]] std::vector<Owner> ownersPassing(const std::vector<Owner> &owners, qint64 ownerFilter)
{
    if (ownerFilter == 0)
        return owners;
    std::vector<Owner> passing;
    for (const Owner &owner : owners) {
        if (owner.id == ownerFilter)
            passing.push_back(owner);
    }
    return passing;
}

// The activities of the jobs the owner filter lets through (0: every owner), ascending
// by ID; activities 9 and 11 are two entries both called "Reactions".
[[nodiscard]] std::vector<views::ActivityOption> ownerActivities(const std::vector<TaggedJob> &all, qint64 ownerFilter);

// The jobs of the owner (0: any) and activity (0: any) whose blueprint, product,
// location or owner name holds the search (lower-cased, not trimmed), in list order.
[[nodiscard]] std::vector<TaggedJob> filterTaggedJobs(const std::vector<TaggedJob> &all, qint64 ownerFilter,
                                                      qint64 activityFilter, const QString &search);

// "No Industry Jobs" when nothing is gathered, else "No Results".
[[nodiscard]] QString industryPlaceholderTitle(bool anyGathered);

} // namespace global
