#include "views/global/WealthData.h"

#include <algorithm>

#include "app/AppState.h"
#include "app/WealthHistory.h"
#include "records/AssetValuation.h"
#include "views/global/GlobalOwners.h"

namespace global {

std::vector<CharacterWealth> wealthRows(const app::AppState &state)
{
    const auto &prices = state.assetMarketPrices.get();
    std::vector<CharacterWealth> rows;
    for (const records::EVECharacter &character : state.characters.get()) {
        const auto *info = state.charInfo.find(character.id);
        const auto *assets = state.assets.find(character.id);
        rows.push_back({character, 0, 0, info ? info->walletBalance : 0.0,
                        assets ? records::assetValue(*assets, prices) : 0.0});
    }
    for (const records::EVECorporation &corporation : state.includedGlobalCorporations()) {
        const auto *assets = state.corpAssets.find(corporation.id);
        rows.push_back({corporationOwnerEntry(corporation), 0, 0,
                        app::corporationWalletTotal(state.corpWalletDivisions.of(corporation.id)),
                        assets ? records::assetValue(*assets, prices) : 0.0});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.total() > b.total(); });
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
        if (!state.charInfo.contains(character.id))
            loads.info.push_back(character);
        if (!state.assets.contains(character.id))
            loads.assets.push_back(character);
    }
    loads.corporations = state.includedGlobalCorporations();
    return loads;
}

} // namespace global
