/*
 * Works out the global wealth tab's figures from the application state: one row per owner with its
 * wallet balance and asset value, their sums, donut slices, which content to show below the cards,
 * and which loads to start. OwnerAssetValues caches asset values in two Held maps, one for
 * characters and one for corporations. A listener per owner drops that owner's value when its
 * asset entry changes, and the price listener clears both maps. wealthRows reads through that
 * cache when one is passed, then sorts the rows and numbers them so ownerSlices can colour each by
 * its place.
 */
#include "views/global/WealthData.h"

#include <algorithm>

#include "app/AppState.h"
#include "app/WealthHistory.h"
#include "records/AssetValuation.h"
#include "views/global/GlobalOwners.h"

namespace global {

// Every cached value depends on the prices, so a price change empties both value maps; the
// per-owner listeners stay registered.
OwnerAssetValues::OwnerAssetValues(const app::AppState &state)
    : m_state(state)
    , m_prices(state.assetMarketPrices, [this] {
        m_characters.values.clear();
        m_corporations.values.clear();
    })
{
}

OwnerAssetValues::~OwnerAssetValues() = default;

double OwnerAssetValues::character(qint64 id)
{
    return valueOf(m_characters, id, false);
}

double OwnerAssetValues::corporation(qint64 id)
{
    return valueOf(m_corporations, id, true);
}

// Returns the cached value when there is one; otherwise values the owner's items at current
// prices, counts that in m_valuations and caches the result. An owner with no asset list is cached
// as 0. Characters and corporations share m_valuations, keyed by id alone.
double OwnerAssetValues::valueOf(Held &held, qint64 id, bool corporation)
{
    const auto &lists = corporation ? m_state.corpAssets : m_state.assets;
    // The lookup comes before the cache check so the owner's entry is read, and so observed, even
    // when a cached value is returned.
    const auto *assets = lists.find(id);
    const auto known = held.values.constFind(id);
    if (known != held.values.cend())
        return *known;
    // The listener is made once per owner and outlives the dropped value, so revaluing the same
    // owner adds no second listener.
    if (!held.listeners.count(id))
        held.listeners.emplace(id, common::ChangeListener([&lists, id] { (void)lists.contains(id); },
                                                          [&held, id] { held.values.remove(id); }));
    ++m_valuations[id];
    const double value = assets ? records::assetValue(*assets, m_state.assetMarketPrices.get()) : 0.0;
    held.values.insert(id, value);
    return value;
}

// Without `values`, every owner's items are valued again on each call.
std::vector<CharacterWealth> wealthRows(const app::AppState &state, OwnerAssetValues *values)
{
    const auto &prices = state.assetMarketPrices.get();
    const auto valued = [&](qint64 id, bool corporation) {
        if (values)
            return corporation ? values->corporation(id) : values->character(id);
        const auto *assets = corporation ? state.corpAssets.find(id) : state.assets.find(id);
        return assets ? records::assetValue(*assets, prices) : 0.0;
    };
    std::vector<CharacterWealth> rows;
    for (const records::EVECharacter &character : state.characters.get()) {
        const auto *info = state.charInfo.find(character.id);
        // A character whose info is not loaded shows a wallet of 0.
        rows.push_back({character, 0, 0, info ? info->walletBalance : 0.0, valued(character.id, false)});
    }
    for (const records::EVECorporation &corporation : state.includedGlobalCorporations()) {
        // A corporation takes its owner entry in the character slot and the sum of its wallet
        // divisions as its balance.
        rows.push_back({corporationOwnerEntry(corporation), 0, 0,
                        app::corporationWalletTotal(state.corpWalletDivisions.of(corporation.id)),
                        valued(corporation.id, true)});
    }
    // Sorting by descending total with stable_sort keeps equal totals in insertion order, so
    // characters stay ahead of corporations.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.total() > b.total(); });
    // colorIndex is the place after sorting and colorTotal the row count: three rows get indexes
    // 0, 1 and 2, each with total 3.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].colorIndex = i;
        rows[i].colorTotal = rows.size();
    }
    return rows;
}

WealthTotals wealthTotals(const std::vector<CharacterWealth> &rows)
{
    WealthTotals totals;
    for (const CharacterWealth &row : rows) {
        totals.wallets += row.walletBalance;
        totals.assets += row.assetValue;
    }
    return totals;
}

std::vector<WealthSlice> visibleSlices(const std::vector<WealthSlice> &slices)
{
    std::vector<WealthSlice> shown;
    std::copy_if(slices.begin(), slices.end(), std::back_inserter(shown), [](const auto &s) { return s.value > 0; });
    return shown;
}

std::vector<WealthSlice> ownerSlices(const std::vector<CharacterWealth> &rows)
{
    std::vector<WealthSlice> slices;
    slices.reserve(rows.size());
    for (const CharacterWealth &row : rows)
        slices.push_back({row.character.name, row.total(), ownerColor(row.colorIndex)});
    return slices;
}

WealthContent wealthContent(double totalWealth, bool loading)
{
    // A positive total shows the donuts even while loads still run; zero, negative or NaN totals
    // fall to the loading choice below.
    if (totalWealth > 0)
        return WealthContent::Donuts;
    return loading ? WealthContent::Nothing : WealthContent::Empty;
}

bool isWealthLoading(const app::AppState &state)
{
    const auto &characters = state.characters.get();
    return std::any_of(characters.begin(), characters.end(),
                       [&](const auto &c) { return state.isLoadingInfo.flag(c.id) || state.isLoadingAssets.flag(c.id); });
}

WealthLoads missingWealthLoads(const app::AppState &state)
{
    WealthLoads loads;
    for (const records::EVECharacter &character : state.characters.get()) {
        // Info and assets are checked apart, so a character can land in one list, both or neither.
        if (!state.charInfo.contains(character.id))
            loads.info.push_back(character);
        if (!state.assets.contains(character.id))
            loads.assets.push_back(character);
    }
    loads.corporations = state.includedGlobalCorporations();
    return loads;
}

} // namespace global
