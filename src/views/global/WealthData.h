#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include <QColor>
#include <QHash>
#include <QString>

#include "common/Observation.h"
#include "records/CharacterRecords.h"

namespace app {
class AppState;
}

// The figures of the global wealth tab, worked out from the application state alone.
namespace global {

struct CharacterWealth
{
    records::EVECharacter character; // a character, or a corporation's owner entry
    std::size_t colorIndex = 0; // place in the sorted rows
    std::size_t colorTotal = 0;
    double walletBalance = 0;
    double assetValue = 0;

    [[nodiscard]] double total() const { return walletBalance + assetValue; }
};

// Each owner's asset value at the current prices, kept until that owner's items or the
// prices change, so a load of one character does not value every other owner's items
// again. Reading a value registers the owner's entry with the current observation scope
// as a direct read would.
class OwnerAssetValues final
{
public:
    explicit OwnerAssetValues(const app::AppState &state);
    ~OwnerAssetValues();
    OwnerAssetValues(const OwnerAssetValues &) = delete;
    OwnerAssetValues &operator=(const OwnerAssetValues &) = delete;

    [[nodiscard]] double character(qint64 id);
    [[nodiscard]] double corporation(qint64 id);
    // How often each owner's items were valued.
    [[nodiscard]] const QHash<qint64, int> &valuations() const { return m_valuations; }

private:
    struct Held
    {
        QHash<qint64, double> values;
        // One per owner ever valued: drops that owner's value when its items change.
        std::map<qint64, common::ChangeListener> listeners;
    };
    double valueOf(Held &held, qint64 id, bool corporation);

    const app::AppState &m_state;
    Held m_characters;
    Held m_corporations;
    common::ChangeListener m_prices;
    QHash<qint64, int> m_valuations;
};

// The characters, then the included corporations, richest first; equal totals keep
// that order. Whatever is not loaded counts as 0. Given `values`, asset values come
// from it.
[[nodiscard]] std::vector<CharacterWealth> wealthRows(const app::AppState &state, OwnerAssetValues *values = nullptr);

struct WealthTotals
{
    double wallets = 0;
    double assets = 0;
    [[nodiscard]] double total() const { return wallets + assets; }
};
[[nodiscard]] WealthTotals wealthTotals(const std::vector<CharacterWealth> &rows);

struct WealthSlice
{
    QString label;
    double value = 0;
    QColor color;
};
// The slices a donut draws: those above zero, in order (zero, negative and NaN drop out).
[[nodiscard]] std::vector<WealthSlice> visibleSlices(const std::vector<WealthSlice> &slices);
[[nodiscard]] std::vector<WealthSlice> ownerSlices(const std::vector<CharacterWealth> &rows);

// Below the cards: the donuts once there is wealth, the empty panel when there is none
// and nothing loads, and nothing at all while a character's data still load.
enum class WealthContent { Donuts, Empty, Nothing };
[[nodiscard]] WealthContent wealthContent(double totalWealth, bool loading);

// Only the characters' own information and asset loads count: a corporation's load
// neither spins nor hides the empty panel.
[[nodiscard]] bool isWealthLoading(const app::AppState &state);

// The loads a showing of the tab starts: per character whatever of its information and
// assets has no entry yet, and for every included corporation its wallet and assets
// again each time.
struct WealthLoads
{
    std::vector<records::EVECharacter> info;
    std::vector<records::EVECharacter> assets;
    std::vector<records::EVECorporation> corporations;
};
[[nodiscard]] WealthLoads missingWealthLoads(const app::AppState &state);

} // namespace global
