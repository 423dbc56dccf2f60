#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include <QString>

#include "app/AppState.h"
#include "records/KillmailRecords.h"

// What the combat tab derives from the character's killmails and stubs: the listed
// entries, the count, the banner and which of its three contents it shows. No widgets.
namespace views::killmails {

enum class TypeFilter { All, Kills, Losses };
inline constexpr std::array<TypeFilter, 3> AllTypeFilters{TypeFilter::All, TypeFilter::Kills, TypeFilter::Losses};
// "All", "Kills", "Losses": the segment titles.
[[nodiscard]] QString typeFilterTitle(TypeFilter filter);
// Exact and case-sensitive.
[[nodiscard]] std::optional<TypeFilter> typeFilterFromText(const QString &text);

// One listed line: a full killmail or a stub, by its index in the list it came from.
struct CombatEntry
{
    enum class Kind { Full, Stub };
    Kind kind = Kind::Full;
    qint64 id = 0;
    std::size_t index = 0;

    friend bool operator==(const CombatEntry &, const CombatEntry &) = default;
};

// Full killmails that pass the type filter and the search (lower-cased, not trimmed:
// victim ship, pilot, corporation or system), and, only while the search is empty,
// the stubs that pass the type filter; all by ID, largest first.
[[nodiscard]] std::vector<CombatEntry> filterEntries(const std::vector<records::EVEKillmail> &full,
                                                     const std::vector<records::EVEKillmailStub> &stubs,
                                                     TypeFilter filter, const QString &search);

// "<listed> of <held>", the held count taking stubs as well as full killmails, so the
// first number never exceeds the second.
[[nodiscard]] QString countText(std::size_t listed, std::size_t fullCount, std::size_t stubCount);

// The backfill banner while the killboard is scanned, else the resolution banner
// while stubs are being resolved; none otherwise.
[[nodiscard]] std::optional<QString> bannerText(bool scanning, const std::optional<app::PromotionProgress> &progress);

enum class CombatContent { Loading, Empty, List };
[[nodiscard]] CombatContent contentState(bool loading, std::size_t fullCount, std::size_t stubCount);

// One stub resolved at a time per view: a second begin while one runs is refused.
class PromotionGate final
{
public:
    [[nodiscard]] bool tryBegin(qint64 killmailID);
    void end() { m_promotingID.reset(); }
    [[nodiscard]] std::optional<qint64> promotingID() const { return m_promotingID; }

private:
    std::optional<qint64> m_promotingID;
};

} // namespace views::killmails
