// The remap optimiser on long plans: the editor runs it once per optimisation, off
// the main thread, and the result should come back within a tenth of a second for a
// 200-step plan, and within half a second for any plan of up to 1,000 steps.

#include <algorithm>
#include <random>

#include <benchmark/benchmark.h>

#include "planning/RemapOptimizer.h"

namespace {

struct Plan
{
    std::vector<records::SkillPlanEntry> entries;
    planning::SkillAttributeTable attributes;
    planning::RankTable ranks;
    planning::PrerequisiteTable prerequisites;
    planning::LevelTable trained;
};

// `steps` steps over skills of the game's attribute pairs (the first `pairCount` of
// eight), every skill trained level after level, some skills requiring others.
Plan makePlan(int steps, std::size_t pairCount = 8)
{
    const std::pair<qint64, qint64> pairs[] = {{165, 166}, {167, 168}, {168, 164}, {166, 165},
                                               {164, 168}, {165, 168}, {167, 165}, {166, 168}};
    std::mt19937_64 random(42);
    Plan plan;
    qint64 skill = 1000;
    while (static_cast<int>(plan.entries.size()) < steps) {
        const auto pair = pairs[random() % std::min(pairCount, std::size(pairs))];
        plan.attributes.insert(skill, {pair.first, pair.second});
        plan.ranks.insert(skill, 1 + static_cast<qint64>(random() % 12));
        if (skill > 1000 && random() % 3 == 0)
            plan.prerequisites.insert(skill, {{1000 + static_cast<qint64>(random() % (skill - 1000)), 3}});
        for (qint64 level = 1; level <= 5 && static_cast<int>(plan.entries.size()) < steps; ++level)
            plan.entries.push_back({QUuid::createUuid(), skill, level});
        ++skill;
    }
    return plan;
}

// The same plan with every step but the last `open` ones trained already, as a long
// plan is after years of training.
Plan makeMostlyTrainedPlan(int steps, int open)
{
    Plan plan = makePlan(steps);
    for (int i = 0; i + open < steps; ++i) {
        const auto &entry = plan.entries[static_cast<std::size_t>(i)];
        plan.trained.insert(entry.typeID, std::max(plan.trained.value(entry.typeID), entry.level));
    }
    return plan;
}

void optimisePlan(benchmark::State &state, const Plan &plan, qint64 bonusRemaps)
{
    const records::AttributeSet current{20, 20, 20, 20, 19};
    const records::AttributeSet implants{3, 3, 3, 3, 3};
    double seconds = 0;
    for (auto _ : state) {
        const auto result = planning::MultiSegmentRemapOptimizer::optimize(
            plan.entries, plan.trained, {}, implants, plan.attributes, plan.ranks, plan.prerequisites, current,
            bonusRemaps, 86400, 0);
        seconds = result ? result->totalSeconds : 0;
        benchmark::DoNotOptimize(seconds);
    }
    state.counters["planDays"] = seconds / 86400;
}

void optimise(benchmark::State &state, qint64 bonusRemaps)
{
    optimisePlan(state, makePlan(static_cast<int>(state.range(0))), bonusRemaps);
}

void BM_OptimiseThreeBonusRemaps(benchmark::State &state)
{
    optimise(state, 3);
}

// Every skill on one pair of attributes: every range has the same best mapping, and
// every cut of the plan costs the same but for roundings.
void BM_OptimiseOneAttributePair(benchmark::State &state)
{
    optimisePlan(state, makePlan(static_cast<int>(state.range(0)), 1), 3);
}

// 10 open steps in a plan of range(0) steps, 3 bonus remaps.
void BM_OptimiseMostlyTrained(benchmark::State &state)
{
    optimisePlan(state, makeMostlyTrainedPlan(static_cast<int>(state.range(0)), 10), 3);
}

void BM_OptimiseNoBonusRemap(benchmark::State &state)
{
    optimise(state, 0);
}

void BM_OptimiseTwoBonusRemaps(benchmark::State &state)
{
    optimise(state, 2);
}

void BM_OptimiseEightBonusRemaps(benchmark::State &state)
{
    optimise(state, 8);
}

} // namespace

BENCHMARK(BM_OptimiseNoBonusRemap)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimiseTwoBonusRemaps)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimiseEightBonusRemaps)->Arg(200)->Unit(benchmark::kMillisecond);
// A 1,000-step plan spans about 15 years here: its yearly remaps make about 20 segment
// counts to search (about 50 at 3,000 steps).
BENCHMARK(BM_OptimiseThreeBonusRemaps)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimiseOneAttributePair)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimiseMostlyTrained)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
