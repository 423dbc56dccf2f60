/*
 * Orders plan steps so that each follows what it depends on, while keeping steps of one attribute
 * pair together. A first pass maps each (skill, level) to its plan index and, for every step,
 * lists the steps it waits on, the skill points it adds and its attribute pair. A second pass
 * repeatedly gathers the steps whose dependencies are all placed, stays with the current pair
 * while any ready step has it, and otherwise switches to the pair with the largest summed weight.
 * A thread-local counter records every placement for stepsOrdered().
 */
#include "planning/RemapOptimizer.h"

#include <algorithm>
#include <map>

namespace planning {

namespace {

using Pair = std::pair<qint64, qint64>; // unordered: smaller ID first

// Per thread and never reset, so it only grows; optimisations on other threads never change what a
// test on this thread reads.
thread_local qint64 placedSteps = 0;

// Sorting the two IDs puts a skill with attributes (a, b) and one with (b, a) in the same group.
Pair groupKey(const SkillAttributeTable &skillAttributes, qint64 typeID)
{
    const staticdata::SkillAttributes pair = skillAttributes.value(typeID);
    return {std::min(pair.primary, pair.secondary), std::max(pair.primary, pair.secondary)};
}

} // namespace

std::vector<SkillPlanEntry> MultiSegmentRemapOptimizer::orderEntries(const std::vector<SkillPlanEntry> &entries,
                                                                     const LevelTable &trainedLevels,
                                                                     const SkillAttributeTable &skillAttributes,
                                                                     const RankTable &skillRanks,
                                                                     const PrerequisiteTable &prerequisites,
                                                                     std::stop_token stop)
{
    const std::size_t n = entries.size();

    // Where each (skill, level) stands; the later of two equal steps counts.
    QHash<qint64, std::map<qint64, std::size_t>> levelIndex;
    for (std::size_t i = 0; i < n; ++i)
        levelIndex[entries[i].typeID][entries[i].level] = i;

    std::vector<std::vector<std::size_t>> dependencies(n);
    std::vector<double> weight(n, 0.0);
    std::vector<Pair> group(n);
    for (std::size_t x = 0; x < n; ++x) {
        const qint64 skill = entries[x].typeID;
        const qint64 level = entries[x].level;
        const qint64 trained = trainedLevels.value(skill, 0);
        const auto own = levelIndex.constFind(skill);
        // Only when the level below is neither trained nor level 0; a level 1 step has no own
        // predecessor to wait on.
        if (level >= 2 && trained < level - 1) {
            if (const auto previous = own->find(level - 1); previous != own->end())
                dependencies[x].push_back(previous->second);
        }
        // A requirement already trained, or one the plan never trains, adds no dependency, so the
        // step is free on that account.
        for (const auto &requirement : prerequisites.value(skill)) {
            if (trainedLevels.value(requirement.typeID, 0) >= requirement.level)
                continue;
            const auto planned = levelIndex.constFind(requirement.typeID);
            if (planned == levelIndex.cend())
                continue;
            // The lowest planned level that meets the requirement.
            if (const auto step = planned->lower_bound(requirement.level); step != planned->end())
                dependencies[x].push_back(step->second);
        }
        // Already trained steps keep weight 0, which still counts as 1 in the group sums below.
        if (trained < level && level >= 1) {
            const qint64 rank = skillRanks.value(skill, 1);
            weight[x] = static_cast<double>(levelSP(level, rank)) - static_cast<double>(levelSP(trained, rank));
        }
        group[x] = groupKey(skillAttributes, skill);
    }

    std::vector<bool> placed(n, false);
    std::vector<std::size_t> remaining(n);
    for (std::size_t i = 0; i < n; ++i)
        remaining[i] = i;
    std::optional<Pair> current;
    std::vector<SkillPlanEntry> result;
    result.reserve(n);
    std::vector<std::size_t> ready;
    // Each pass scans every remaining step and its dependencies, which makes the whole loop
    // quadratic in the steps.
    while (!remaining.empty()) {
        if (stop.stop_requested())
            break;
        ready.clear();
        for (const std::size_t index : remaining) {
            const auto &deps = dependencies[index];
            if (std::all_of(deps.begin(), deps.end(), [&](std::size_t d) { return placed[d]; }))
                ready.push_back(index);
        }

        // Remaining stays in plan order (erase keeps order), so front() is the earliest unplaced
        // step.
        std::size_t pick = remaining.front(); // a cycle: the earliest step goes on
        if (!ready.empty()) {
            // The current group is kept even when another ready group is heavier; it is only left
            // once no ready step belongs to it.
            const bool keep = current && std::any_of(ready.begin(), ready.end(),
                                                     [&](std::size_t i) { return group[i] == *current; });
            if (!keep) {
                // Ordered by pair, so equal sums go to the smaller pair.
                std::map<Pair, double> sums;
                for (const std::size_t index : ready)
                    sums[group[index]] += std::max(weight[index], 1.0);
                auto heaviest = sums.begin();
                for (auto it = sums.begin(); it != sums.end(); ++it) {
                    if (it->second > heaviest->second)
                        heaviest = it;
                }
                current = heaviest->first;
            }
            // This always finds a step: current is either a group already seen among ready steps
            // or the heaviest of their sums. Within it, the earliest in plan order is taken.
            pick = *std::find_if(ready.begin(), ready.end(), [&](std::size_t i) { return group[i] == *current; });
        }
        result.push_back(entries[pick]);
        placed[pick] = true;
        remaining.erase(std::find(remaining.begin(), remaining.end(), pick));
        ++placedSteps;
    }
    return result;
}

qint64 MultiSegmentRemapOptimizer::stepsOrdered()
{
    return placedSteps;
}

} // namespace planning
