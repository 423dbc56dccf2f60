#include "planning/RemapOptimizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <stop_token>
#include <unordered_map>

#include "planning/SafeArithmetic.h"

namespace planning {

namespace {

using Optimizer = MultiSegmentRemapOptimizer;
using AttrPair = Optimizer::AttrPair;
using SegmentChoice = Optimizer::SegmentChoice;

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr int MappingCount = 2885;

// Unwinds an optimisation whose caller asked it to stop; optimize() catches it and
// returns nothing, so it never leaves this file.
struct Stopped
{
};

thread_local qint64 preparedCells = 0;

// 0 to 4 for the IDs 164 (charisma) to 168 (willpower); -1 for any other ID, which
// reads 0 whatever the mapping.
int attributeIndex(qint64 id)
{
    return id >= 164 && id <= 168 ? static_cast<int>(id - 164) : -1;
}

qint64 fieldAt(const AttributeSet &set, int index)
{
    switch (index) {
    case 0:
        return set.charisma;
    case 1:
        return set.intelligence;
    case 2:
        return set.memory;
    case 3:
        return set.perception;
    case 4:
        return set.willpower;
    default:
        return 0;
    }
}

// The skill points of a range under one attribute pair. A range's sums are listed
// largest first (ties by pair), which fixes the order in which times are added for
// every use alike and lets the mapping search drop a poor mapping after its first
// terms.
struct PairSum
{
    AttrPair pair;
    qint64 skillPoints = 0;
};
using PairSums = std::vector<PairSum>;

void sortSums(PairSums &sums)
{
    std::sort(sums.begin(), sums.end(), [](const PairSum &a, const PairSum &b) {
        if (a.skillPoints != b.skillPoints)
            return a.skillPoints > b.skillPoints;
        return a.pair < b.pair;
    });
}

PairSums groupRange(qint64 start, qint64 end, const std::vector<qint64> &spDeltas, const std::vector<AttrPair> &pairs)
{
    PairSums sums;
    for (qint64 i = start; i < end; ++i) {
        const qint64 sp = spDeltas[static_cast<std::size_t>(i)];
        if (sp <= 0)
            continue;
        const AttrPair &pair = pairs[static_cast<std::size_t>(i)];
        auto found = std::find_if(sums.begin(), sums.end(), [&](const PairSum &s) { return s.pair == pair; });
        if (found == sums.end())
            sums.push_back({pair, sp});
        else
            found->skillPoints = saturatingAdd(found->skillPoints, sp);
    }
    sortSums(sums);
    return sums;
}

double secondsOf(const PairSums &sums, const AttributeSet &mapping)
{
    double total = 0;
    for (const auto &sum : sums) {
        const double rate = trainingRate(mapping, sum.pair.primary, sum.pair.secondary);
        if (rate <= 0)
            return Infinity;
        total += static_cast<double>(sum.skillPoints) / rate * 60.0;
    }
    return total;
}

// The extra points (0 to 10) of every legal mapping, per attribute.
struct MappingTable
{
    std::vector<AttributeSet> mappings;
    std::vector<std::array<std::uint8_t, 5>> extras;
};

const MappingTable &mappingTable()
{
    static const MappingTable table = [] {
        MappingTable t;
        t.mappings.reserve(MappingCount);
        const qint64 low = Optimizer::MinAttribute;
        for (qint64 c = 0; c <= Optimizer::MaxExtraPoints; ++c) {
            for (qint64 i = 0; i <= Optimizer::MaxExtraPoints; ++i) {
                for (qint64 m = 0; m <= Optimizer::MaxExtraPoints; ++m) {
                    for (qint64 p = 0; p <= Optimizer::MaxExtraPoints; ++p) {
                        const qint64 used = c + i + m + p;
                        if (used < Optimizer::SharedPoints - Optimizer::MaxExtraPoints || used > Optimizer::SharedPoints)
                            continue;
                        const qint64 w = Optimizer::SharedPoints - used;
                        t.mappings.push_back({low + c, low + i, low + m, low + p, low + w});
                        t.extras.push_back({static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(i),
                                            static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(p),
                                            static_cast<std::uint8_t>(w)});
                    }
                }
            }
        }
        return t;
    }();
    return table;
}

// The best mapping's index (-1: the fallback) and its time.
struct RangeBest
{
    int mapping = -1;
    double seconds = Infinity;
};

// The index of every legal mapping by the extra points of its first four attributes
// (willpower takes the rest); -1 where those leave willpower outside 0 to 10.
const std::vector<int> &mappingIndex()
{
    static const std::vector<int> index = [] {
        constexpr int Values = Optimizer::MaxExtraPoints + 1;
        std::vector<int> out(Values * Values * Values * Values, -1);
        const MappingTable &table = mappingTable();
        for (std::size_t q = 0; q < table.extras.size(); ++q) {
            const auto &e = table.extras[q];
            out[static_cast<std::size_t>(((e[0] * Values + e[1]) * Values + e[2]) * Values + e[3])] =
                static_cast<int>(q);
        }
        return out;
    }();
    return index;
}

constexpr int Values = Optimizer::MaxExtraPoints + 1;
constexpr int Budget = Optimizer::SharedPoints;
// The steps of a pair's rate: twice its extra rate points, 2 × primary + secondary.
constexpr int Steps = 3 * Optimizer::MaxExtraPoints + 1;

// One pair of a range. Its rate is a base plus half of 2 × primary + secondary extra
// points (an attribute that selects nothing counts 0, and one read twice counts
// thrice), so its time and its charged time (below) are tabled by that step.
struct MappingTerm
{
    int primary;
    int secondary;
    double price;
    int cheapest; // the step of the least charged time
    std::array<double, Steps> seconds;
    std::array<double, Steps> charged;

    [[nodiscard]] int step(int a, int b) const { return 2 * a + b; }
};

// Searches the legal mappings for the least time of `sums` under mapping + bonus,
// first in enumeration order among equal times. Each pair's time depends only on its
// rate, so it is tabled once per rate and a mapping costs one lookup and addition per
// pair. `hint` (a good mapping, such as that of a neighbouring range) is tried first
// so that most mappings are dropped after a term or two; it changes nothing in the
// answer. Without one a mapping built point by point takes its place.
//
// The mappings are walked as the tree of their extra points, charisma's first, and a
// subtree is left out when a lower bound of its times exceeds the best time found.
// Bounds that let each pair take every free point for itself are far too low, since
// the pairs compete for the same points. So every pair pays a price per step of its
// rate, its time's slope at the first best mapping: a mapping's time is the sum of
// the pairs' charged times (time + price × rate steps) less what its points cost,
// each attribute's point costing the prices of the pairs that read it. Over a
// subtree, the pairs' least charged times less the most its points can cost is below
// every time in it; at the prices of the optimum the charges balance the competition,
// so the bound is close. A charged time is convex in the rate up to roundings, so its
// least over a span of steps is where the span comes nearest its overall least.
// Prices are coarse binary fractions, which makes costs and their sums exact; the
// roundings of the times, the charged times and the sums are covered by a margin, so
// what is left out could not have been chosen.
RangeBest searchMappings(const PairSums &sums, const AttributeSet &bonus, int hint)
{
    if (sums.empty())
        return {-1, 0.0};
    const MappingTable &table = mappingTable();
    const std::vector<int> &index = mappingIndex();

    RangeBest best;
    // Beyond 2^50 the rates would no longer be exact, nor the steps' times convex: every
    // mapping is timed directly, in enumeration order.
    constexpr qint64 ExactBonus = qint64{1} << 50;
    const auto exact = [&](qint64 field) { return field > -ExactBonus && field < ExactBonus; };
    if (!exact(bonus.charisma) || !exact(bonus.intelligence) || !exact(bonus.memory) || !exact(bonus.perception)
        || !exact(bonus.willpower)) {
        for (int q = 0; q < MappingCount; ++q) {
            const double total = secondsOf(sums, table.mappings[static_cast<std::size_t>(q)] + bonus);
            if (total < best.seconds)
                best = {q, total};
        }
        return best;
    }

    // Kept per thread: a search runs very often.
    thread_local std::vector<MappingTerm> storage;
    if (storage.size() < sums.size())
        storage.resize(sums.size());
    const std::span<MappingTerm> terms(storage.data(), sums.size());
    for (std::size_t g = 0; g < sums.size(); ++g) {
        MappingTerm &term = terms[g];
        term.primary = attributeIndex(sums[g].pair.primary);
        term.secondary = attributeIndex(sums[g].pair.secondary);
        const double points = static_cast<double>(sums[g].skillPoints);
        // The same doubles as the direct time: the fields of mapping + bonus, exact.
        const double primary =
            term.primary < 0 ? 0.0 : static_cast<double>(Optimizer::MinAttribute + fieldAt(bonus, term.primary));
        const double secondary =
            term.secondary < 0 ? 0.0 : static_cast<double>(Optimizer::MinAttribute + fieldAt(bonus, term.secondary));
        const double base = primary + 0.5 * secondary;
        if (base > 0) {
            // Every rate positive: a plain loop the compiler can vectorise.
            for (int k = 0; k < Steps; ++k)
                term.seconds[static_cast<std::size_t>(k)] = points / (base + 0.5 * k) * 60.0;
        } else {
            for (int k = 0; k < Steps; ++k) {
                const double rate = base + 0.5 * k;
                term.seconds[static_cast<std::size_t>(k)] = rate > 0 ? points / rate * 60.0 : Infinity;
            }
        }
    }
    const auto pointsOf = [](const MappingTerm &term, const auto &extra) {
        const int a = term.primary < 0 ? 0 : extra[static_cast<std::size_t>(term.primary)];
        const int b = term.secondary < 0 ? 0 : extra[static_cast<std::size_t>(term.secondary)];
        return static_cast<std::size_t>(term.step(a, b));
    };

    const auto consider = [&](int q) {
        const auto &extra = table.extras[static_cast<std::size_t>(q)];
        double total = 0;
        for (const MappingTerm &term : terms) {
            total += term.seconds[pointsOf(term, extra)];
            if (!(total <= best.seconds) || total == Infinity)
                return;
        }
        if (total < best.seconds || (total == best.seconds && q < best.mapping))
            best = {q, total};
    };
    int first = hint;
    if (first < 0) {
        // Each point where it saves the most.
        std::array<int, 5> points{};
        for (int given = 0; given < Budget; ++given) {
            int chosen = -1;
            double least = Infinity;
            for (int attribute = 0; attribute < 5; ++attribute) {
                if (points[static_cast<std::size_t>(attribute)] == Values - 1)
                    continue;
                ++points[static_cast<std::size_t>(attribute)];
                double total = 0;
                for (const MappingTerm &term : terms)
                    total += term.seconds[pointsOf(term, points)];
                --points[static_cast<std::size_t>(attribute)];
                if (chosen < 0 || total < least) {
                    chosen = attribute;
                    least = total;
                }
            }
            ++points[static_cast<std::size_t>(chosen)];
        }
        const int key = ((points[0] * Values + points[1]) * Values + points[2]) * Values + points[3];
        first = index[static_cast<std::size_t>(key)];
    }
    consider(first);

    // The prices, scaled to integers below 2^25 of one power of two.
    double steepest = 0;
    for (std::size_t g = 0; g < terms.size(); ++g) {
        MappingTerm &term = terms[g];
        term.price = 0;
        if (best.mapping < 0)
            continue;
        const auto k = pointsOf(term, table.extras[static_cast<std::size_t>(best.mapping)]);
        // The slope of points × 60 / rate.
        const double rate = static_cast<double>(sums[g].skillPoints) * 60.0 / term.seconds[k];
        term.price = term.seconds[k] / rate;
        steepest = std::max(steepest, term.price);
    }
    const int scale = steepest > 0 && std::isfinite(steepest) ? std::ilogb(steepest) - 24 : 0;
    // Far from 1 the powers of two below would leave the normal doubles.
    const bool priced = steepest > 0 && std::isfinite(steepest) && scale > -900 && scale < 900;
    const double unit = std::ldexp(1.0, scale);
    const double perUnit = std::ldexp(1.0, -scale);
    std::array<double, 5> cost{};
    for (MappingTerm &term : terms) {
        term.price = priced ? std::nearbyint(term.price * perUnit) * unit : 0.0;
        if (term.primary >= 0)
            cost[static_cast<std::size_t>(term.primary)] += term.price;
        if (term.secondary >= 0)
            cost[static_cast<std::size_t>(term.secondary)] += 0.5 * term.price;
        for (int k = 0; k < Steps; ++k) {
            const auto at = static_cast<std::size_t>(k);
            term.charged[at] = term.seconds[at] + term.price * (0.5 * k);
        }
        term.cheapest =
            static_cast<int>(std::min_element(term.charged.begin(), term.charged.end()) - term.charged.begin());
    }
    // The most that `left` points can cost among the attributes from `fixed` on: the
    // dearest filled first.
    std::array<std::array<double, Budget + 1>, 4> freeCost{};
    for (int fixed = 1; fixed < 4; ++fixed) {
        std::array<int, 5> order{0, 1, 2, 3, 4};
        for (int k = fixed + 1; k < 5; ++k) {
            for (int j = k; j > fixed && cost[static_cast<std::size_t>(order[static_cast<std::size_t>(j)])]
                     > cost[static_cast<std::size_t>(order[static_cast<std::size_t>(j - 1)])];
                 --j)
                std::swap(order[static_cast<std::size_t>(j)], order[static_cast<std::size_t>(j - 1)]);
        }
        auto &most = freeCost[static_cast<std::size_t>(fixed)];
        for (int left = 1; left <= Budget; ++left) {
            const int dearest = fixed + (left - 1) / (Values - 1);
            most[static_cast<std::size_t>(left)] = most[static_cast<std::size_t>(left - 1)]
                + (dearest < 5 ? cost[static_cast<std::size_t>(order[static_cast<std::size_t>(dearest)])] : 0.0);
        }
    }
    // A time is within two roundings of its exact value and a charged time within one
    // more; the least over a span is read where the exact one is least, within a few
    // more; each sum rounds once per term and the final steps twice. Generous on purpose.
    const double share =
        1 - 64 * (static_cast<double>(terms.size()) + 4) * std::numeric_limits<double>::epsilon();

    // The extra points fixed so far (attributes below `fixed`) and what they leave.
    std::array<int, 4> extra{};
    // A pair whose attribute selects nothing reads it at 0 points, as if fixed.
    const auto lowerBound = [&](int fixed, int left, double fixedCost) {
        const int cap = std::min(left, Values - 1);
        double charged = 0;
        for (const MappingTerm &term : terms) {
            const bool primaryFree = term.primary >= fixed;
            const bool secondaryFree = term.secondary >= fixed;
            const int a = term.primary < 0 || primaryFree ? 0 : extra[static_cast<std::size_t>(term.primary)];
            const int b = term.secondary < 0 || secondaryFree ? 0 : extra[static_cast<std::size_t>(term.secondary)];
            const int low = term.step(a, b);
            int high = low;
            if (primaryFree)
                high += 2 * cap;
            if (secondaryFree)
                high += primaryFree && term.primary != term.secondary ? std::min(left - cap, Values - 1) : cap;
            charged += term.charged[static_cast<std::size_t>(std::clamp(term.cheapest, low, high))];
        }
        const double most = fixedCost + freeCost[static_cast<std::size_t>(fixed)][static_cast<std::size_t>(left)];
        return (charged * share - most) * share;
    };
    const auto walk = [&](const auto &self, int fixed, int left, int key, double fixedCost) -> void {
        if (fixed == 4) {
            const int q = left <= Optimizer::MaxExtraPoints ? index[static_cast<std::size_t>(key)] : -1;
            if (q >= 0 && q != first)
                consider(q);
            return;
        }
        for (int points = 0; points <= std::min(left, Values - 1); ++points) {
            extra[static_cast<std::size_t>(fixed)] = points;
            // Willpower can take at most 10 of what the first four leave.
            if (fixed == 3 && left - points > Optimizer::MaxExtraPoints)
                continue;
            const double costSoFar = fixedCost + cost[static_cast<std::size_t>(fixed)] * points;
            if (fixed < 3 && lowerBound(fixed + 1, left - points, costSoFar) > best.seconds)
                continue;
            self(self, fixed + 1, left - points, key * Values + points, costSoFar);
        }
    };
    walk(walk, 0, Budget, 0, 0.0);
    return best;
}

AttributeSet mappingAt(int index)
{
    return index < 0 ? Optimizer::FallbackMapping : mappingTable().mappings[static_cast<std::size_t>(index)];
}

// Working data of one optimisation: the steps' skill points and pairs, per-pair
// prefix sums for grouping any range in time proportional to the pairs, and the
// memo of each range's best mapping.
class Workspace
{
public:
    Workspace(const std::vector<qint64> &spDeltas, const std::vector<AttrPair> &pairs, const AttributeSet &bonus,
              std::stop_token stop)
        : m_n(static_cast<qint64>(spDeltas.size()))
        , m_bonus(bonus)
        , m_stop(std::move(stop))
    {
        for (std::size_t i = 0; i < spDeltas.size(); ++i) {
            if (spDeltas[i] <= 0)
                continue;
            if (std::find(m_pairs.begin(), m_pairs.end(), pairs[i]) == m_pairs.end())
                m_pairs.push_back(pairs[i]);
        }
        m_prefix.assign(m_pairs.size(), std::vector<qint64>(spDeltas.size() + 1, 0));
        for (std::size_t p = 0; p < m_pairs.size(); ++p) {
            for (std::size_t i = 0; i < spDeltas.size(); ++i) {
                const qint64 add = spDeltas[i] > 0 && pairs[i] == m_pairs[p] ? spDeltas[i] : 0;
                m_prefix[p][i + 1] = saturatingAdd(m_prefix[p][i], add);
            }
        }
        for (const AttrPair &pair : m_pairs)
            m_fastest.push_back(fastestRate(pair, bonus));
        m_onePairBest.assign(m_pairs.size(), -2);
        const auto modest = [](qint64 field) { return field > -(qint64{1} << 20) && field < (qint64{1} << 20); };
        m_modestBonus = modest(bonus.charisma) && modest(bonus.intelligence) && modest(bonus.memory)
            && modest(bonus.perception) && modest(bonus.willpower);
        // Every range start..<end with start < end, row by row.
        const qint64 cells = m_n * (m_n + 1) / 2;
        if (cells <= DenseLimit) {
            // Up to a tenth of a gigabyte, filled one row (one end) at a time so that a
            // stop asked before or meanwhile ends the call without the rest.
            m_dense.reserve(static_cast<std::size_t>(cells));
            m_lower.reserve(static_cast<std::size_t>(cells));
            m_floored.reserve(static_cast<std::size_t>(cells));
            for (qint64 end = 1; end <= m_n; ++end) {
                stopIfAsked();
                const auto row = static_cast<std::size_t>(end);
                m_dense.insert(m_dense.end(), row, RangeBest{-2, 0.0});
                m_lower.insert(m_lower.end(), row, 0.0);
                m_floored.insert(m_floored.end(), row, false);
                preparedCells += end;
            }
        }
        // A single step trains one pair, at best at its fastest rate.
        for (std::size_t i = 0; i < spDeltas.size(); ++i) {
            double least = 0;
            if (spDeltas[i] > 0) {
                const double rate = m_fastest[static_cast<std::size_t>(
                    std::find(m_pairs.begin(), m_pairs.end(), pairs[i]) - m_pairs.begin())];
                least = rate > 0 ? static_cast<double>(spDeltas[i]) / rate * 60.0 : Infinity;
            }
            m_stepLeast.push_back(least);
        }
        // A computed time is within (pairs + 2) roundings of the exact one and a carried
        // bound within one rounding per step it was carried over, so a range's computed
        // best is at least this share of any bound carried to it.
        m_lowerShare = 1
            - 4 * (static_cast<double>(m_pairs.size()) + 3 + static_cast<double>(m_n))
                * std::numeric_limits<double>::epsilon();
    }

    [[nodiscard]] qint64 size() const { return m_n; }

    // Ends the optimisation when its caller has asked it to stop. Checked wherever
    // work repeats (each range searched, each branch, each row of a table), so a
    // stop takes effect within a fraction of a second.
    void stopIfAsked() const
    {
        if (m_stop.stop_requested())
            throw Stopped{};
    }

    [[nodiscard]] PairSums sums(qint64 start, qint64 end) const
    {
        PairSums out;
        for (std::size_t p = 0; p < m_pairs.size(); ++p) {
            const qint64 sp = saturatingSub(m_prefix[p][static_cast<std::size_t>(end)],
                                            m_prefix[p][static_cast<std::size_t>(start)]);
            if (sp > 0)
                out.push_back({m_pairs[p], sp});
        }
        sortSums(out);
        return out;
    }

    const RangeBest &best(qint64 start, qint64 end)
    {
        const qint64 key = start * (m_n + 1) + end;
        RangeBest *slot = nullptr;
        if (!m_dense.empty()) {
            slot = &m_dense[cell(start, end)];
            if (slot->mapping != -2)
                return *slot;
        } else if (const auto found = m_sparse.find(key); found != m_sparse.end()) {
            return found->second;
        }
        stopIfAsked();
        const PairSums rangeSums = sums(start, end);
        const RangeBest result = rangeSums.size() == 1 ? onePair(rangeSums) : searchMappings(rangeSums, m_bonus, hintFor(start, end));
        if (slot) {
            *slot = result;
            return *slot;
        }
        return m_sparse.emplace(key, result).first->second;
    }

    [[nodiscard]] double seconds(qint64 start, qint64 end, const AttributeSet &mappingWithBonus) const
    {
        return secondsOf(sums(start, end), mappingWithBonus);
    }

    // A time that no mapping beats for start..<end, far cheaper than the best: each
    // pair at the fastest rate any legal mapping gives it alone. Its terms are never
    // above those of any mapping's time and are added in the same order, and rounded
    // addition never decreases when a term grows, so it is never above the best.
    [[nodiscard]] double floor(qint64 start, qint64 end) const
    {
        double total = 0;
        for (std::size_t p = 0; p < m_pairs.size(); ++p) {
            const qint64 sp = saturatingSub(m_prefix[p][static_cast<std::size_t>(end)],
                                            m_prefix[p][static_cast<std::size_t>(start)]);
            if (sp > 0)
                m_floorSums.push_back({m_pairs[p], sp});
        }
        sortSums(m_floorSums);
        for (const auto &sum : m_floorSums) {
            const double rate = m_fastest[static_cast<std::size_t>(
                std::find(m_pairs.begin(), m_pairs.end(), sum.pair) - m_pairs.begin())];
            total += rate > 0 ? static_cast<double>(sum.skillPoints) / rate * 60.0 : Infinity;
        }
        m_floorSums.clear();
        return total;
    }

    // A time the best of start..<end never exceeds: the range under the best mapping
    // of a range one step shorter, or else of the whole plan, both legal mappings
    // whose time is computed as the search computes it.
    [[nodiscard]] double ceiling(qint64 start, qint64 end)
    {
        int mapping = hintFor(start, end);
        if (mapping < 0)
            mapping = best(0, m_n).mapping;
        if (mapping < 0)
            return Infinity;
        return seconds(start, end, mappingAt(mapping) + m_bonus);
    }

    // Whether `before` plus the best time of start..<end could come under `limit`, or
    // reach it when `orEqual`; when not, the best need not be searched. Short of the
    // range's own best, a range takes at least the best of a range one step shorter
    // plus the least time of the step left out (one mapping for both parts is never
    // faster than the best of each), and this bound is carried from range to range:
    // as the tables grow their ranges one step at a time, most ranges are settled by
    // it without a search.
    [[nodiscard]] bool mayBeat(double before, qint64 start, qint64 end, double limit, bool orEqual = false)
    {
        const auto reaches = [&](double bound) {
            const double total = before + bound;
            return total < limit || (orEqual && total == limit);
        };
        if (!m_dense.empty()) {
            const std::size_t at = cell(start, end);
            if (m_dense[at].mapping != -2)
                return reaches(m_dense[at].seconds);
            double lower = m_lower[at];
            if (end - start >= 2) {
                lower = std::max({lower, knownLower(start, end - 1) + m_stepLeast[static_cast<std::size_t>(end - 1)],
                                  knownLower(start + 1, end) + m_stepLeast[static_cast<std::size_t>(start)]});
            }
            m_lower[at] = lower;
            if (!reaches(lower * m_lowerShare))
                return false;
            // The floor of a range is worked out once and then carried with the other
            // bounds: the table asks about the same unsearched ranges for every count
            // of segments.
            if (m_floored[at])
                return true;
            const double least = floor(start, end);
            m_floored[at] = true;
            m_lower[at] = std::max(lower, least);
            return reaches(least);
        }
        return reaches(floor(start, end));
    }

private:
    // The highest rate of a pair under any legal mapping plus the bonus, computed as
    // the mapping search computes rates.
    static double fastestRate(const AttrPair &pair, const AttributeSet &bonus)
    {
        const int primary = attributeIndex(pair.primary);
        const int secondary = attributeIndex(pair.secondary);
        double fastest = -Infinity;
        for (qint64 a = 0; a <= Optimizer::MaxExtraPoints; ++a) {
            for (qint64 b = 0; b <= Optimizer::MaxExtraPoints; ++b) {
                if (primary >= 0 && primary == secondary ? a != b : a + b > Optimizer::SharedPoints)
                    continue;
                const double p =
                    primary < 0 ? 0.0 : static_cast<double>(Optimizer::MinAttribute + a + fieldAt(bonus, primary));
                const double s = secondary < 0
                    ? 0.0
                    : static_cast<double>(Optimizer::MinAttribute + b + fieldAt(bonus, secondary));
                fastest = std::max(fastest, p + 0.5 * s);
            }
        }
        return fastest;
    }

    // Up to plans of 3,000 steps that add skill points (about 110 MB); beyond, a map of
    // the ranges actually met, which holds far more per range.
    static constexpr qint64 DenseLimit = qint64{3000} * 3001 / 2;

    // The place of start..<end (start < end) in the dense tables: the ranges of every
    // earlier end come first, e - 1 of them for end e. The segmentation table reads
    // every start for one end in turn, the bulk of all reads for plans of many remaps.
    [[nodiscard]] std::size_t cell(qint64 start, qint64 end) const
    {
        return static_cast<std::size_t>(end * (end - 1) / 2 + start);
    }

    // The best of a range that trains one pair. Its mappings' times fall as the pair's
    // rate rises, strictly while the rates are small enough for their steps of a half
    // to stay far apart after rounding, so the best mapping is the first of the pair's
    // fastest whatever the skill points: searched once per pair, then only timed, as
    // the search times it.
    RangeBest onePair(const PairSums &rangeSums)
    {
        const auto pair = static_cast<std::size_t>(
            std::find(m_pairs.begin(), m_pairs.end(), rangeSums.front().pair) - m_pairs.begin());
        int &known = m_onePairBest[pair];
        if (known == -2 || !m_modestBonus) {
            const RangeBest searched = searchMappings(rangeSums, m_bonus, -1);
            known = searched.mapping;
            return searched;
        }
        if (known < 0)
            return {-1, Infinity};
        return {known, secondsOf(rangeSums, mappingAt(known) + m_bonus)};
    }

    // The best time of start..<end when searched, else the greatest bound carried to it.
    [[nodiscard]] double knownLower(qint64 start, qint64 end) const
    {
        const std::size_t at = cell(start, end);
        return m_dense[at].mapping != -2 ? m_dense[at].seconds : m_lower[at];
    }

    // The best mapping of a range one step shorter, when already known.
    int hintFor(qint64 start, qint64 end) const
    {
        if (end - start < 2)
            return -1;
        for (const auto &[from, to] : {std::pair{start, end - 1}, std::pair{start + 1, end}}) {
            const int mapping = [&] {
                if (!m_dense.empty())
                    return m_dense[cell(from, to)].mapping;
                const auto found = m_sparse.find(from * (m_n + 1) + to);
                return found == m_sparse.end() ? -1 : found->second.mapping;
            }();
            if (mapping >= 0)
                return mapping;
        }
        return -1;
    }

    qint64 m_n;
    AttributeSet m_bonus;
    std::stop_token m_stop;
    std::vector<AttrPair> m_pairs;
    std::vector<std::vector<qint64>> m_prefix;
    std::vector<double> m_fastest; // per pair
    std::vector<int> m_onePairBest; // per pair: the best mapping of a range of it alone; -2: not yet searched
    bool m_modestBonus = false;
    mutable PairSums m_floorSums;
    std::vector<RangeBest> m_dense; // mapping -2: not yet computed
    std::vector<double> m_lower;     // the greatest bound carried to each range; 0: none
    std::vector<bool> m_floored;     // whether m_lower holds the range's floor too
    std::vector<double> m_stepLeast; // per step: its time at its pair's fastest rate
    double m_lowerShare = 1;
    std::unordered_map<qint64, RangeBest> m_sparse;
};

// The remap kind of each segment and the candidate's totals, without building the
// candidate: the exhaustive search assigns remaps to far more segmentations than it
// keeps.
struct Assignment
{
    qint64 bonusUsed = 0;
    qint64 annualUsed = 0;
    double cost = 0;
};

// The remaps handed out segment by segment: bonus ones while any is left, then the
// yearly one where it is usable by the segment's start. The caller moves `elapsed`
// on by each segment's time.
struct RemapRules
{
    qint64 bonusLeft = 0;
    qint64 annualLeft = 0;
    double annualAvailableIn = 0;
    bool annualTaken = false;
    double lastAnnual = 0;
    double elapsed = 0;

    // The remap before the segment starting at `elapsed`: none for a first segment
    // that keeps the mapping in force; nothing when no remap may be taken, the
    // yearly one also needing a segment that may follow it (`mayFollowYearly`).
    std::optional<PrecedingRemap> take(bool first, bool keepsMapping, bool mayFollowYearly)
    {
        if (first && keepsMapping)
            return PrecedingRemap::None;
        if (bonusLeft > 0) {
            --bonusLeft;
            return PrecedingRemap::Bonus;
        }
        const bool available = first ? annualAvailableIn <= 0
            : !annualTaken           ? elapsed >= annualAvailableIn
                                     : elapsed - lastAnnual >= Optimizer::YearlyRemapInterval;
        if (annualLeft <= 0 || !available || !mayFollowYearly)
            return std::nullopt;
        --annualLeft;
        annualTaken = true;
        lastAnnual = elapsed;
        return PrecedingRemap::Annual;
    }
};

std::optional<Assignment> assign(std::span<const SegmentChoice> segments, std::span<PrecedingRemap> kinds,
                                 qint64 bonusAvailable, qint64 annualAvailable, const AttributeSet &currentMapping,
                                 double referenceSeconds, double annualAvailableIn)
{
    Assignment result;
    for (const auto &segment : segments)
        result.cost += segment.seconds;
    const bool bigSaving = referenceSeconds - result.cost >= Optimizer::BigSaving;
    RemapRules rules{bonusAvailable, annualAvailable, annualAvailableIn};
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const SegmentChoice &segment = segments[i];
        // A remap to the mapping already in force changes nothing: such a cut is the
        // one without it, with a remap to spare.
        if (i > 0 && segment.mapping == segments[i - 1].mapping)
            return std::nullopt;
        const bool longEnough = segment.seconds >= Optimizer::MinSegmentAfterYearly || bigSaving;
        const auto kind = rules.take(i == 0, segment.mapping == currentMapping, longEnough);
        if (!kind)
            return std::nullopt;
        kinds[i] = *kind;
        result.bonusUsed += *kind == PrecedingRemap::Bonus ? 1 : 0;
        result.annualUsed += *kind == PrecedingRemap::Annual ? 1 : 0;
        rules.elapsed += segment.seconds;
    }
    return result;
}

Optimizer::Candidate makeCandidate(std::span<const SegmentChoice> segments, std::span<const PrecedingRemap> kinds,
                                   const Assignment &assignment)
{
    Optimizer::Candidate candidate;
    candidate.k = static_cast<qint64>(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto &s = segments[i];
        candidate.segments.push_back({s.start, s.end, s.mapping, s.seconds, kinds[i]});
    }
    candidate.bonusUsed = assignment.bonusUsed;
    candidate.annualUsed = assignment.annualUsed;
    candidate.cost = assignment.cost;
    return candidate;
}

// One optimisation call: its inputs, allowances and searches.
class Optimisation
{
public:
    Optimisation(Workspace &workspace, const AttributeSet &bonus, const AttributeSet &current, qint64 bonusRemaps,
                 qint64 annualRemaps, double firstAt, double threshold)
        : m_work(workspace)
        , m_bonus(bonus)
        , m_current(current)
        , m_bonusRemaps(bonusRemaps)
        , m_annualRemaps(annualRemaps)
        , m_firstAt(firstAt)
        , m_threshold(threshold)
    {
    }

    void setReference(double seconds) { m_reference = seconds; }

    // The time of the steps 0..<end at the current mapping.
    [[nodiscard]] double firstAtCurrentSeconds(qint64 end) { return currentSeconds(0, end); }

    // The cost of a known candidate of the next search's segment count, which no
    // branch whose least sum lies above it can beat.
    void setKnownCost(double seconds) { m_known = seconds; }

    [[nodiscard]] SegmentChoice choice(qint64 start, qint64 end)
    {
        const RangeBest &best = m_work.best(start, end);
        return {mappingAt(best.mapping), best.seconds, start, end};
    }

    // The cheaper admissible start for a segment list: as given, or with the first
    // segment kept at the current mapping, which wins unless a remap at the start
    // saves at least the threshold. `segments` and `kinds` become the choice.
    std::optional<Assignment> chooseFirst(std::vector<SegmentChoice> &segments, std::vector<PrecedingRemap> &kinds)
    {
        kinds.resize(segments.size());
        const auto first = assign(segments, kinds, m_bonusRemaps, m_annualRemaps, m_current, m_reference, m_firstAt);
        if (segments.front().mapping == m_current)
            return first;
        const SegmentChoice original = segments.front();
        segments.front().mapping = m_current;
        segments.front().seconds = currentSeconds(original.start, original.end);
        m_otherKinds.resize(segments.size());
        const auto alternative =
            assign(segments, m_otherKinds, m_bonusRemaps, m_annualRemaps, m_current, m_reference, m_firstAt);
        if (alternative
            && (!first || alternative->cost - first->cost < m_threshold || alternative->cost < first->cost)) {
            kinds.assign(m_otherKinds.begin(), m_otherKinds.end());
            return alternative;
        }
        segments.front() = original;
        return first;
    }

    // The cheapest candidate of exactly k segments, the first in ascending boundary
    // order among equal costs: depth first over the boundaries, leaving a branch
    // whose best-time sum cannot beat the best found, and one whose leaves all break
    // a remap rule or cost more than a candidate known to exist.
    std::optional<Optimizer::Candidate> searchExhaustive(qint64 k)
    {
        m_k = k;
        m_best.reset();
        m_boundaries.assign(1, 0);
        m_times.clear();
        // While every remap can be a bonus one, no segmentation breaks a rule (a
        // first segment under its best mapping may take one too).
        m_rulesBind = k > m_bonusRemaps;
        search(0.0);
        m_known = Infinity;
        return m_best;
    }

    // The least best-time sum covering start..<n with exactly `segments` segments:
    // a lower bound of every branch below a boundary.
    void fillSuffixBounds(qint64 maxSegments)
    {
        const qint64 n = m_work.size();
        m_suffix.assign(static_cast<std::size_t>(maxSegments + 1),
                        std::vector<double>(static_cast<std::size_t>(n + 1), Infinity));
        m_suffix[0][static_cast<std::size_t>(n)] = 0;
        m_suffixNext.assign(m_suffix.size(), std::vector<qint64>(static_cast<std::size_t>(n + 1), -1));
        for (qint64 r = 1; r <= maxSegments; ++r) {
            // The cut that wins for one start mostly wins for the start before it, and
            // tried first it lets the bounds settle most others; only the least value
            // is kept, so the order changes nothing.
            qint64 winner = -1;
            for (qint64 start = n - r; start >= 0; --start) {
                m_work.stopIfAsked();
                double least = Infinity;
                const auto tryCut = [&](qint64 next) {
                    const double rest = m_suffix[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(next)];
                    if (rest == Infinity || !m_work.mayBeat(rest, start, next, least))
                        return;
                    const double total = m_work.best(start, next).seconds + rest;
                    if (total < least) {
                        least = total;
                        winner = next;
                    }
                };
                const qint64 seed = winner;
                winner = -1;
                if (seed > start)
                    tryCut(seed);
                for (qint64 next = start + 1; next <= n - (r - 1); ++next) {
                    if (next != seed)
                        tryCut(next);
                }
                m_suffix[static_cast<std::size_t>(r)][static_cast<std::size_t>(start)] = least;
                m_suffixNext[static_cast<std::size_t>(r)][static_cast<std::size_t>(start)] = winner;
            }
        }
    }

    // A cut of exactly k segments of least sum (any among equal sums), read from the
    // suffix bounds; empty when none is finite.
    [[nodiscard]] std::vector<SegmentChoice> leastCut(qint64 k)
    {
        const qint64 n = m_work.size();
        const std::size_t rest = static_cast<std::size_t>(k - 1);
        double least = Infinity;
        qint64 first = -1;
        for (qint64 end = 1; end <= n - (k - 1); ++end) {
            const double after = m_suffix[rest][static_cast<std::size_t>(end)];
            if (after == Infinity || !m_work.mayBeat(after, 0, end, least))
                continue;
            const double total = m_work.best(0, end).seconds + after;
            if (total < least) {
                least = total;
                first = end;
            }
        }
        std::vector<SegmentChoice> cut;
        if (first < 0)
            return cut;
        cut.push_back(choice(0, first));
        for (std::size_t r = rest; r > 0; --r) {
            const qint64 start = cut.back().end;
            cut.push_back(choice(start, m_suffixNext[r][static_cast<std::size_t>(start)]));
        }
        return cut;
    }

    std::optional<Optimizer::Candidate> candidateFor(std::vector<SegmentChoice> segments)
    {
        std::vector<PrecedingRemap> kinds;
        const auto assignment = chooseFirst(segments, kinds);
        if (!assignment)
            return std::nullopt;
        return makeCandidate(segments, kinds, *assignment);
    }

private:
    [[nodiscard]] bool firstIsCurrent(qint64 end)
    {
        const int mapping = m_work.best(0, end).mapping;
        return mapping >= 0 && mappingAt(mapping) == m_current;
    }

    // A first segment always starts at 0, so its time at the current mapping is kept
    // per end.
    double currentSeconds(qint64 start, qint64 end)
    {
        if (start != 0)
            return m_work.seconds(start, end, m_current + m_bonus);
        if (m_currentFromStart.empty())
            m_currentFromStart.assign(static_cast<std::size_t>(m_work.size() + 1), std::nan(""));
        double &slot = m_currentFromStart[static_cast<std::size_t>(end)];
        if (std::isnan(slot))
            slot = m_work.seconds(0, end, m_current + m_bonus);
        return slot;
    }

    // The starts a branch may take: the first segment under its best mapping (with no
    // remap when that is the current one) or kept at the current mapping.
    static constexpr int AtBest = 1;
    static constexpr int AtCurrent = 2;

    // The starts with which the remaps of the segments placed so far, and of one
    // starting after them, can still be assigned, with the newest segment (ending at
    // `next`) at `newest` seconds. Remaps go in a fixed order and every rule asks for
    // enough elapsed time, so what fails with a time fails with any time below it,
    // and `newest` may be an upper bound. Whether the whole saves 30 days cannot be
    // known before the leaf: `bigSaving` says what to assume.
    [[nodiscard]] int startsThatFit(qint64 next, double newest, bool bigSaving)
    {
        if (!m_rulesBind)
            return AtBest | AtCurrent;
        const std::size_t placed = m_boundaries.size();
        const qint64 firstEnd = placed > 1 ? m_boundaries[1] : next;
        const bool firstAtCurrent = firstIsCurrent(firstEnd);
        int starts = 0;
        for (const int start : {AtBest, AtCurrent}) {
            const bool keepCurrent = start == AtCurrent;
            if (keepCurrent && firstAtCurrent)
                continue;
            RemapRules rules{m_bonusRemaps, m_annualRemaps, m_firstAt};
            bool fits = true;
            bool newestStartsYearly = false; // the segment starting at `next`
            for (std::size_t i = 0; i <= placed && fits; ++i) {
                double seconds = 0;
                if (i == 0 && keepCurrent)
                    seconds = currentSeconds(0, firstEnd);
                else if (i + 1 == placed)
                    seconds = newest;
                else if (i < placed)
                    seconds = m_times[i];
                const bool longEnough = i == placed || seconds >= Optimizer::MinSegmentAfterYearly || bigSaving;
                const auto kind = rules.take(i == 0, keepCurrent || firstAtCurrent, longEnough);
                fits = kind.has_value();
                newestStartsYearly = i == placed && kind == PrecedingRemap::Annual;
                rules.elapsed += seconds;
            }
            // The segments from `next` on share at most the best time of the rest (the
            // best of parts never exceeds the best of the whole), and must leave room
            // for every yearly remap still to come among them.
            if (fits) {
                const double room = m_suffix[1][static_cast<std::size_t>(next)] * (1 + 1e-9) + 1.0;
                const double least = bigSaving ? 0.0 : Optimizer::MinSegmentAfterYearly;
                double end = rules.elapsed + (newestStartsYearly ? least : 0.0); // the earliest end so far
                for (qint64 i = static_cast<qint64>(placed) + 1; i < m_k && fits; ++i) {
                    if (rules.bonusLeft > 0) {
                        --rules.bonusLeft;
                        continue;
                    }
                    fits = rules.annualLeft > 0;
                    const double at = std::max(end, rules.annualTaken
                                                        ? rules.lastAnnual + Optimizer::YearlyRemapInterval
                                                        : m_firstAt);
                    --rules.annualLeft;
                    rules.annualTaken = true;
                    rules.lastAnnual = at;
                    end = at + least;
                }
                fits = fits && end - rules.elapsed <= room;
            }
            if (fits)
                starts |= start;
        }
        return starts;
    }

    // Whether the second segment is known (placed, or the newest one ending at `next`
    // once its best mapping is known) and has a mapping other than the current one.
    [[nodiscard]] bool secondLeavesCurrent(qint64 next, bool newestKnown)
    {
        const std::size_t placed = m_boundaries.size();
        if (placed < 2 || (placed == 2 && !newestKnown))
            return false;
        const int mapping = m_work.best(m_boundaries[1], placed > 2 ? m_boundaries[2] : next).mapping;
        return mapping >= 0 && mappingAt(mapping) != m_current;
    }

    // The starts under which the newest segment, last..<next at its best mapping, is
    // at a mapping other than the segment before it: a remap to the mapping in force
    // changes nothing and is never proposed.
    [[nodiscard]] int startsThatChange(qint64 last, qint64 next)
    {
        const std::size_t placed = m_boundaries.size();
        if (placed < 2)
            return AtBest | AtCurrent;
        const AttributeSet newest = mappingAt(m_work.best(last, next).mapping);
        if (placed > 2)
            return newest == mappingAt(m_work.best(m_boundaries[placed - 2], last).mapping) ? 0 : AtBest | AtCurrent;
        // The first segment is at its best mapping or kept at the current one.
        return (newest == mappingAt(m_work.best(0, last).mapping) ? 0 : AtBest) | (newest == m_current ? 0 : AtCurrent);
    }

    // The least cost of the placed segments and the newest one, summed in the order a
    // candidate sums them, over the starts given.
    [[nodiscard]] double placedCost(int starts, double costSoFar, qint64 next, double newest)
    {
        double least = Infinity;
        if (starts & AtBest)
            least = costSoFar + newest;
        if (starts & AtCurrent) {
            const std::size_t placed = m_boundaries.size();
            double total = currentSeconds(0, placed > 1 ? m_boundaries[1] : next);
            for (std::size_t i = 1; i < placed; ++i)
                total += i + 1 == placed ? newest : m_times[i];
            least = std::min(least, total);
        }
        return least;
    }

    void search(double costSoFar)
    {
        m_work.stopIfAsked();
        const qint64 n = m_work.size();
        const qint64 placed = static_cast<qint64>(m_boundaries.size());
        const qint64 last = m_boundaries.back();
        // Never below a candidate's cost, yet above any sum that rounding of the
        // differently summed bounds could make of it.
        const auto atMost = [](double cost) { return cost * (1 + 1e-12) + 1e-9; };
        if (placed < m_k) {
            // Segments still to cover next..<n once `next` is placed.
            const qint64 segmentsFromNext = m_k - placed;
            for (qint64 next = last + 1; next <= n - (m_k - placed); ++next) {
                if (m_best && !m_work.mayBeat(costSoFar, last, next, m_best->cost))
                    continue;
                const double rest =
                    m_suffix[static_cast<std::size_t>(segmentsFromNext)][static_cast<std::size_t>(next)];
                // A branch can be left when no leaf below can cost less than the best
                // found, or than a known candidate: a leaf's cost is the cost of its
                // placed segments under the start its remaps allow, plus at least the
                // least sum of the rest. A leaf whose remaps fit only thanks to the
                // 30-day saving must moreover save those 30 days.
                const double limit = std::min(m_best ? atMost(m_best->cost) : Infinity, atMost(m_known));
                const double savingLimit = std::min(limit, atMost(m_reference - Optimizer::BigSaving) + 1.0);
                // `newest` is the newest segment's best time, or 0 where only its lower
                // bound is known (then `exact` is false).
                const auto mayPay = [&](int strict, int saving, double newest, bool exact) {
                    // Where the remaps after a first segment kept at the current mapping are
                    // all bonus ones, a first remap saving less than the threshold is never
                    // taken, unless the second segment is at the current mapping: kept at
                    // it, the first would leave that remap changing nothing.
                    const qint64 firstEnd = placed > 1 ? m_boundaries[1] : next;
                    if (m_k - 1 <= m_bonusRemaps && !firstIsCurrent(firstEnd) && secondLeavesCurrent(next, exact)
                        && currentSeconds(0, firstEnd) - m_work.best(0, firstEnd).seconds < m_threshold - 1.0) {
                        strict &= AtCurrent;
                        saving &= AtCurrent;
                    }
                    const std::pair<int, double> groups[] = {{strict, limit}, {saving & ~strict, savingLimit}};
                    for (const auto &[starts, most] : groups) {
                        if (starts == 0)
                            continue;
                        if (most == Infinity)
                            return true;
                        const double before = placedCost(starts, costSoFar, next, newest) + rest;
                        if (exact ? before <= most : m_work.mayBeat(before, last, next, most, true))
                            return true;
                    }
                    return false;
                };
                const auto fitting = [&](double newest) {
                    if (!m_rulesBind)
                        return std::pair{AtBest | AtCurrent, AtBest | AtCurrent};
                    return std::pair{startsThatFit(next, newest, false), startsThatFit(next, newest, true)};
                };
                if (placed > 1) {
                    // A later segment too short for its remap, or too long for the
                    // limit, settles the branch before its best mapping is searched.
                    const auto [strict, saving] = fitting(m_rulesBind ? m_work.ceiling(last, next) : 0.0);
                    if (!mayPay(strict, saving, 0.0, false))
                        continue;
                }
                const double seconds = m_work.best(last, next).seconds;
                const double total = costSoFar + seconds;
                if (m_best && total >= m_best->cost)
                    continue;
                const int changing = startsThatChange(last, next);
                if (changing == 0)
                    continue;
                auto [strict, saving] = fitting(seconds);
                strict &= changing;
                saving &= changing;
                if (!mayPay(strict, saving, seconds, true))
                    continue;
                m_boundaries.push_back(next);
                m_times.push_back(seconds);
                search(total);
                m_times.pop_back();
                m_boundaries.pop_back();
            }
            return;
        }
        if (m_best && !m_work.mayBeat(costSoFar, last, n, m_best->cost))
            return;
        const double lastSeconds = m_work.best(last, n).seconds;
        if (m_best && costSoFar + lastSeconds >= m_best->cost)
            return;
        m_leaf.clear();
        for (std::size_t i = 0; i < m_boundaries.size(); ++i) {
            const qint64 end = i + 1 < m_boundaries.size() ? m_boundaries[i + 1] : n;
            m_leaf.push_back(choice(m_boundaries[i], end));
        }
        const auto assignment = chooseFirst(m_leaf, m_kinds);
        if (assignment && (!m_best || m_best->cost > assignment->cost))
            m_best = makeCandidate(m_leaf, m_kinds, *assignment);
    }

    Workspace &m_work;
    AttributeSet m_bonus;
    AttributeSet m_current;
    qint64 m_bonusRemaps;
    qint64 m_annualRemaps;
    double m_firstAt;
    double m_threshold;
    double m_reference = 0;

    qint64 m_k = 0;
    std::vector<qint64> m_boundaries;
    std::optional<Optimizer::Candidate> m_best;
    std::vector<SegmentChoice> m_leaf;
    std::vector<PrecedingRemap> m_kinds;
    std::vector<PrecedingRemap> m_otherKinds;
    std::vector<std::vector<double>> m_suffix;
    std::vector<double> m_currentFromStart; // NaN: not yet computed
    std::vector<std::vector<qint64>> m_suffixNext; // the second boundary of each least sum
    std::vector<double> m_times;            // each placed segment's best time
    bool m_rulesBind = false;
    double m_known = Infinity;
};

std::vector<AttrPair> pairsOf(const std::vector<SkillPlanEntry> &entries, const SkillAttributeTable &skillAttributes)
{
    std::vector<AttrPair> pairs;
    pairs.reserve(entries.size());
    for (const auto &entry : entries) {
        const staticdata::SkillAttributes pair = skillAttributes.value(entry.typeID);
        pairs.push_back({pair.primary, pair.secondary});
    }
    return pairs;
}

} // namespace

const std::vector<AttributeSet> &MultiSegmentRemapOptimizer::allMappings()
{
    return mappingTable().mappings;
}

std::vector<qint64> MultiSegmentRemapOptimizer::stepSkillPoints(const std::vector<SkillPlanEntry> &entries,
                                                                const LevelTable &trainedLevels,
                                                                const SkillPointTable &skillSP,
                                                                const RankTable &skillRanks)
{
    const auto rows = evaluatePlanEntries(entries, trainedLevels, skillSP, {}, skillRanks, {});
    std::vector<qint64> points;
    points.reserve(rows.size());
    for (const auto &row : rows)
        points.push_back(row.spDelta);
    return points;
}

double MultiSegmentRemapOptimizer::segmentSeconds(qint64 start, qint64 end, const std::vector<qint64> &spDeltas,
                                                  const std::vector<AttrPair> &pairs, const AttributeSet &mapping)
{
    return secondsOf(groupRange(start, end, spDeltas, pairs), mapping);
}

std::pair<AttributeSet, double> MultiSegmentRemapOptimizer::bestMapping(qint64 start, qint64 end,
                                                                        const std::vector<qint64> &spDeltas,
                                                                        const std::vector<AttrPair> &pairs,
                                                                        const AttributeSet &bonus)
{
    const RangeBest best = searchMappings(groupRange(start, end, spDeltas, pairs), bonus, -1);
    return {mappingAt(best.mapping), best.seconds};
}

qint64 MultiSegmentRemapOptimizer::annualRemapCount(double horizon, double firstAvailableIn)
{
    if (std::isnan(horizon) || std::isnan(firstAvailableIn) || firstAvailableIn > horizon)
        return 0;
    // Beyond a million years of training the count no longer matters.
    constexpr double Cap = 1e6;
    const double count = std::floor((horizon - firstAvailableIn) / YearlyRemapInterval) + 1;
    return truncatedToInt64(std::min(count, Cap));
}

std::optional<MultiSegmentRemapOptimizer::Candidate>
MultiSegmentRemapOptimizer::assignRemaps(const std::vector<SegmentChoice> &segments, qint64 bonusAvailable,
                                         qint64 annualAvailable, const AttributeSet &currentMapping,
                                         double referenceSeconds, double annualAvailableIn)
{
    std::vector<PrecedingRemap> kinds(segments.size());
    const auto assignment =
        assign(segments, kinds, bonusAvailable, annualAvailable, currentMapping, referenceSeconds, annualAvailableIn);
    if (!assignment)
        return std::nullopt;
    return makeCandidate(segments, kinds, *assignment);
}

std::optional<MultiSegmentResult> MultiSegmentRemapOptimizer::optimize(
    const std::vector<SkillPlanEntry> &entries, const LevelTable &trainedLevels, const SkillPointTable &skillSP,
    const AttributeSet &bonus, const SkillAttributeTable &skillAttributes, const RankTable &skillRanks,
    const PrerequisiteTable &prerequisites, const AttributeSet &currentMapping, qint64 bonusRemapsAvailable,
    double bonusThresholdSeconds, double secondsUntilAnnualRemap, std::stop_token stop)
// The whole call, so that a stop asked for anywhere in the search ends it here.
try {
    if (entries.empty())
        return std::nullopt;

    MultiSegmentResult result;
    result.reorderedEntries = orderEntries(entries, trainedLevels, skillAttributes, skillRanks, prerequisites, stop);
    if (stop.stop_requested())
        return std::nullopt; // the order may be cut short
    const qint64 steps = static_cast<qint64>(result.reorderedEntries.size());
    const std::vector<qint64> stepPoints = stepSkillPoints(result.reorderedEntries, trainedLevels, skillSP, skillRanks);
    const std::vector<AttrPair> stepPairs = pairsOf(result.reorderedEntries, skillAttributes);

    // Steps that add nothing take no time under any mapping, so the search runs over
    // the others alone: a plan mostly trained already is as quick as its few open
    // steps, and no segment is made of steps that train nothing. `kept` maps the
    // search's positions back to the plan's.
    std::vector<qint64> kept;
    std::vector<qint64> spDeltas;
    std::vector<AttrPair> pairs;
    for (qint64 i = 0; i < steps; ++i) {
        if (stepPoints[static_cast<std::size_t>(i)] <= 0)
            continue;
        kept.push_back(i);
        spDeltas.push_back(stepPoints[static_cast<std::size_t>(i)]);
        pairs.push_back(stepPairs[static_cast<std::size_t>(i)]);
    }
    if (kept.empty()) {
        result.segments = {{0, steps, currentMapping, 0.0, PrecedingRemap::None}};
        result.firstSegmentMatchesCurrentMapping = true;
        return result;
    }
    const qint64 n = static_cast<qint64>(kept.size());
    // A segment's steps in the plan: from the step after the previous segment's last
    // kept step, so the steps that add nothing between two segments open the later
    // one, as the earliest of equally good cuts would place them.
    const auto planSegments = [&](std::vector<PlanSegment> segments) {
        for (PlanSegment &segment : segments) {
            segment.startIndex = segment.startIndex == 0 ? 0 : kept[static_cast<std::size_t>(segment.startIndex - 1)] + 1;
            segment.endIndex = segment.endIndex == n ? steps : kept[static_cast<std::size_t>(segment.endIndex - 1)] + 1;
        }
        return segments;
    };

    Workspace work(spDeltas, pairs, bonus, std::move(stop));
    const double baseline = work.best(0, n).seconds;
    // Nothing trains under any mapping (skills without attributes): there is no
    // schedule to propose, and the yearly remaps cannot be counted over no end.
    if (!std::isfinite(baseline))
        return std::nullopt;
    result.baselineSingleMappingSeconds = baseline;

    const double firstAt = secondsUntilAnnualRemap >= 0 ? secondsUntilAnnualRemap : 0; // NaN gives 0 too
    const qint64 annual = annualRemapCount(baseline, firstAt);
    const qint64 bonusRemaps = std::max<qint64>(0, bonusRemapsAvailable);
    const qint64 maxSegments = std::min(saturatingAdd(saturatingAdd(annual, 1), bonusRemaps), n);
    const double currentSeconds = work.seconds(0, n, currentMapping + bonus);

    Optimisation run(work, bonus, currentMapping, bonusRemaps, annual, firstAt, bonusThresholdSeconds);

    // Least sums of exactly k segments, without regard to remap rules.
    struct Cell
    {
        double cost = Infinity;
        qint64 previous = -1;
    };
    // Only segment counts beyond the exhaustive search read the table.
    std::vector<std::vector<Cell>> table;
    if (maxSegments > MaxExhaustiveSegments) {
        table.assign(static_cast<std::size_t>(maxSegments + 1), std::vector<Cell>(static_cast<std::size_t>(n + 1)));
        table[0][0] = {0.0, -1};
    }
    for (qint64 k = 1; maxSegments > MaxExhaustiveSegments && k <= maxSegments; ++k) {
        // The last row is read only at the plan's end.
        for (qint64 j = k < maxSegments ? k : n; j <= n; ++j) {
            work.stopIfAsked();
            // The cut that wins for one end mostly wins for the next end too, and tried
            // first it lets the bounds settle most others. Among equal sums the first
            // cut still wins.
            Cell cell;
            const auto tryCut = [&](qint64 i) {
                const double before = table[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(i)].cost;
                const bool tieWins = cell.previous >= 0 && i < cell.previous;
                if (before == Infinity || !work.mayBeat(before, i, j, cell.cost, tieWins))
                    return;
                const double cost = before + work.best(i, j).seconds;
                if (cost < cell.cost || (tieWins && cost == cell.cost))
                    cell = {cost, i};
            };
            const qint64 seed = j > k ? table[static_cast<std::size_t>(k)][static_cast<std::size_t>(j - 1)].previous : -1;
            if (seed >= 0)
                tryCut(seed);
            for (qint64 i = k - 1; i <= j - 1; ++i) {
                if (i != seed)
                    tryCut(i);
            }
            table[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] = cell;
        }
    }
    // The least-sum cut of exactly k segments, read back from the table.
    const auto tableCut = [&](qint64 k) {
        std::vector<qint64> bounds(static_cast<std::size_t>(k + 1));
        bounds[static_cast<std::size_t>(k)] = n;
        for (qint64 t = k; t >= 1; --t) {
            bounds[static_cast<std::size_t>(t - 1)] =
                table[static_cast<std::size_t>(t)][static_cast<std::size_t>(bounds[static_cast<std::size_t>(t)])]
                    .previous;
        }
        std::vector<SegmentChoice> segments;
        for (qint64 t = 0; t < k; ++t)
            segments.push_back(run.choice(bounds[static_cast<std::size_t>(t)], bounds[static_cast<std::size_t>(t + 1)]));
        return segments;
    };
    // When the current mapping never trains a prefix faster than its best mapping (as
    // a legal current mapping never does), no candidate costs less than its ranges'
    // best times summed, which bounding a search by a known cost relies on.
    const bool currentNeverFaster = maxSegments > 1 && [&] {
        for (qint64 end = 1; end < n; ++end) {
            if (run.firstAtCurrentSeconds(end) < work.best(0, end).seconds)
                return false;
        }
        return true;
    }();
    const qint64 exhaustive = std::min(maxSegments, MaxExhaustiveSegments);
    run.fillSuffixBounds(exhaustive - 1);

    std::optional<Candidate> accepted;
    for (qint64 k = 1; k <= maxSegments; ++k) {
        run.setReference(accepted ? accepted->cost : currentSeconds);
        std::optional<Candidate> candidate;
        if (k <= MaxExhaustiveSegments) {
            // The search keeps the first of the cheapest candidates, so a cost known
            // beforehand lets it leave every branch that cannot come below it: that
            // of the least-sum cut when its remaps can be assigned, and the accepted
            // cost, since nothing above it could be accepted anyway.
            if (currentNeverFaster && k > 1) {
                double known = accepted ? accepted->cost : Infinity;
                if (auto cut = run.leastCut(k); !cut.empty()) {
                    if (const auto candidate = run.candidateFor(std::move(cut)))
                        known = std::min(known, candidate->cost);
                }
                run.setKnownCost(known);
            }
            candidate = run.searchExhaustive(k);
        } else if (table[static_cast<std::size_t>(k)][static_cast<std::size_t>(n)].cost != Infinity) {
            candidate = run.candidateFor(tableCut(k));
        }
        if (!candidate)
            continue;

        // Each bonus remap beyond the incumbent's must save at least the threshold.
        const qint64 incumbentBonus = accepted ? accepted->bonusUsed : 0;
        const double incumbentCost = accepted ? accepted->cost : currentSeconds;
        const qint64 extra = candidate->bonusUsed - incumbentBonus;
        if (extra > 0 && (incumbentCost - candidate->cost) / static_cast<double>(extra) < bonusThresholdSeconds)
            continue;
        if (!accepted || candidate->cost < accepted->cost)
            accepted = std::move(candidate);
    }

    if (!accepted) {
        result.segments = {{0, steps, currentMapping, currentSeconds, PrecedingRemap::None}};
        result.totalSeconds = currentSeconds;
        result.firstSegmentMatchesCurrentMapping = true;
        return result;
    }
    result.segments = planSegments(std::move(accepted->segments));
    result.totalSeconds = accepted->cost;
    result.firstSegmentMatchesCurrentMapping = result.segments.front().precedingRemap == PrecedingRemap::None;
    result.bonusRemapsConsumed = accepted->bonusUsed;
    result.annualRemapsConsumed = accepted->annualUsed;
    return result;
} catch (const Stopped &) {
    return std::nullopt;
}

qint64 MultiSegmentRemapOptimizer::rangeCellsPrepared()
{
    return preparedCells;
}

} // namespace planning
