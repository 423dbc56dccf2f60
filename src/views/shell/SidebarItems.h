#pragma once

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>

#include "records/CharacterRecords.h"
#include "records/CharacterSortOrder.h"
#include "records/SkillRecords.h"

#include <QUrl>

class QCollator;
class QLocale;

namespace app {
class AppState;
}

// What the main window's sidebar shows, as plain functions a test calls without a
// screen: the selection value, the order of the character rows, the texts and badges
// of the rows, and when the cooldown of the "Refresh All" button next runs out.
namespace views {

// What the detail column shows: one character, one corporation or the global
// statistics. Nothing selected is an empty optional, not a case. The record is a copy
// taken at selection time; equality and hashing look only at the case and the id, so a
// refreshed record with the same id is still the same selection.
class SidebarSelection final
{
public:
    struct GlobalStats
    {
    };
    // The case index is the variant's index: 0 character, 1 corporation, 2 global stats.
    using Value = std::variant<records::EVECharacter, records::EVECorporation, GlobalStats>;

    [[nodiscard]] static SidebarSelection character(records::EVECharacter record) { return SidebarSelection(std::move(record)); }
    [[nodiscard]] static SidebarSelection corporation(records::EVECorporation record) { return SidebarSelection(std::move(record)); }
    [[nodiscard]] static SidebarSelection globalStats() { return SidebarSelection(GlobalStats{}); }

    [[nodiscard]] std::size_t caseIndex() const { return m_value.index(); }
    [[nodiscard]] const records::EVECharacter *characterRecord() const { return std::get_if<records::EVECharacter>(&m_value); }
    [[nodiscard]] const records::EVECorporation *corporationRecord() const { return std::get_if<records::EVECorporation>(&m_value); }
    [[nodiscard]] bool isGlobalStats() const { return std::holds_alternative<GlobalStats>(m_value); }
    // The record's id; 0 for the global statistics.
    [[nodiscard]] qint64 id() const;

    friend bool operator==(const SidebarSelection &a, const SidebarSelection &b)
    {
        return a.caseIndex() == b.caseIndex() && a.id() == b.id();
    }

private:
    explicit SidebarSelection(Value value) : m_value(std::move(value)) {}

    Value m_value;
};

[[nodiscard]] size_t qHash(const SidebarSelection &selection, size_t seed = 0) noexcept;

// The display order of the character rows: a stable sort of the stored list, so
// records the order treats as equal keep their stored order.
//  - alphabetical: names compared by the collator (the user's locale, ignoring case,
//    digits as characters);
//  - highest SP: total skill points, most first, no skills data counting as 0;
//  - highest wallet: wallet balance, richest first, no information counting as 0.
//    A balance that is not a number counts as 0 too: left in, it would make the
//    comparison inconsistent and the sort's result undefined.
[[nodiscard]] std::vector<records::EVECharacter> sortedCharacters(
    const std::vector<records::EVECharacter> &characters, records::CharacterSortOrder order,
    const QHash<qint64, records::EVESkillsData> &skillsData, const QHash<qint64, records::EVECharacterInfo> &charInfo,
    const QCollator &collator);

// The collator the list sorts names with: the current locale, case ignored, digits
// compared as characters.
[[nodiscard]] QCollator nameCollator();

// The stored record with the same id (the first one), else the record given.
[[nodiscard]] records::EVECharacter liveCharacter(const std::vector<records::EVECharacter> &characters,
                                              const records::EVECharacter &record);
[[nodiscard]] records::EVECorporation liveCorporation(const std::vector<records::EVECorporation> &corporations,
                                                  const records::EVECorporation &record);

// "[TICKER]", followed by " · registered via NAME" when the director of the record
// the list passed is among the signed-in characters.
[[nodiscard]] QString corporationSubtitle(const QString &ticker, qint64 directorCharacterID,
                                          const std::vector<records::EVECharacter> &characters);

// What the sidebar says when a "Refresh All" that already waited once for the game's
// API met its wait again and stopped: until when (as a held refresh says it), and
// that the refresh did not finish.
[[nodiscard]] QString unfinishedRefreshText(const QDateTime &until, const QLocale &locale);

enum class RowBadge { None, Error, Busy };
// The error wins over the busy spinner; an error entry counts even when its text is empty.
[[nodiscard]] RowBadge characterRowBadge(bool hasErrorEntry, bool busy);

inline constexpr const char *SyncErrorFallback = "An error occurred while syncing this character.";
// The "Sync Error" message: the current entry, or the fallback when there is none.
[[nodiscard]] QString syncErrorMessage(const std::optional<QString> &entry);

// Milliseconds until the earliest running manual-refresh cooldown ends, so the
// "Refresh All" button can be looked at again then; nothing when no cooldown runs.
// A stamp in the future (the clock was set back) is looked at again after one
// cooldown at most.
[[nodiscard]] std::optional<qint64> nextCooldownEndMs(const std::vector<records::EVECharacter> &characters,
                                                      const QHash<qint64, QDateTime> &lastManualRefresh,
                                                      const QDateTime &now, qint64 cooldownMs = 60000);

// One row of the sidebar list, as the delegate draws it.
struct SidebarRow
{
    enum class Kind { Character, CorporationsHeader, Corporation, GlobalStats };

    Kind kind = Kind::Character;
    std::optional<SidebarSelection> selection; // none for the section header
    QString title;
    QString subtitle; // empty: no second line
    QUrl image;       // portrait or logo; empty for the other kinds
    std::optional<QUrl> allianceLogo;
    QString allianceName;
    RowBadge badge = RowBadge::None;
    // The character's error entry; the row's tooltip.
    std::optional<QString> error;

    friend bool operator==(const SidebarRow &, const SidebarRow &) = default;
};

// What a row shows of its owner's loads: the badge and, for a character, the error
// entry (its tooltip).
struct SidebarRowStatus
{
    RowBadge badge = RowBadge::None;
    std::optional<QString> error;

    friend bool operator==(const SidebarRowStatus &, const SidebarRowStatus &) = default;
};

// The status of the row that selects `owner`. Reads only that owner's keys of the
// state, so one character's load starting or ending is followed by that row alone;
// the global statistics entry has none.
[[nodiscard]] SidebarRowStatus sidebarRowStatus(const app::AppState &state, const SidebarSelection &owner);

// The rows in list order: characters in the chosen order, then (when any are
// registered) the "Corporations" header and the corporations in stored order, then
// the global statistics entry when there is at least one character. Reads the state's
// observed properties, so a render that calls it follows their changes. The rows'
// status is left at none: it changes far more often than the list, and comes from
// sidebarRowStatus() row by row.
[[nodiscard]] std::vector<SidebarRow> sidebarRows(const app::AppState &state, records::CharacterSortOrder order,
                                                  const QCollator &collator);

} // namespace views
