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
    const auto &info = state.charInfo.get();
    const auto &assets = state.assets.get();
    std::vector<CharacterWealth> rows;
    for (const records::EVECharacter &character : state.characters.get()) {
        const auto infoEntry = info.constFind(character.id);
        const auto assetEntry = assets.constFind(character.id);
        rows.push_back({character, 0, 0, infoEntry == info.cend() ? 0.0 : infoEntry->walletBalance,
                        assetEntry == assets.cend() ? 0.0 : records::assetValue(*assetEntry, prices)});
    }
    const auto &divisions = state.corpWalletDivisions.get();
    const auto &corpAssets = state.corpAssets.get();
    for (const records::EVECorporation &corporation : state.includedGlobalCorporations()) {
        const auto assetEntry = corpAssets.constFind(corporation.id);
        rows.push_back({corporationOwnerEntry(corporation), 0, 0,
                        app::corporationWalletTotal(divisions.value(corporation.id)),
                        assetEntry == corpAssets.cend() ? 0.0 : records::assetValue(*assetEntry, prices)});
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
    const auto &info = state.isLoadingInfo.get();
    const auto &assets = state.isLoadingAssets.get();
    return std::any_of(state.characters.get().begin(), state.characters.get().end(), [&](const auto &c) {
        return info.value(c.id, false) || assets.value(c.id, false);
    });
}

WealthLoads missingWealthLoads(const app::AppState &state)
{
    WealthLoads loads;
    const auto &info = state.charInfo.get();
    const auto &assets = state.assets.get();
    for (const records::EVECharacter &character : state.characters.get()) {
        if (!info.contains(character.id))
            loads.info.push_back(character);
        if (!assets.contains(character.id))
            loads.assets.push_back(character);
    }
    loads.corporations = state.includedGlobalCorporations();
    return loads;
}

} // namespace global
