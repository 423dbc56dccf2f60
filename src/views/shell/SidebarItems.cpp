/*
 * Turns the application state into the sidebar's rows and the per-row status the delegate shows.
 * sidebarRows lists characters in the chosen order, then a corporations header and the
 * corporations, then the global statistics entry, reading the current records for names and
 * images. The sorting, subtitle, badge, error and cooldown helpers are pure functions over the
 * records, so each gives the same result for the same input. sidebarRowStatus and
 * nextCooldownEndMs read the error map, busy flags and manual refresh times.
 */
#include "views/shell/SidebarItems.h"

#include <algorithm>
#include <cmath>

#include <QCollator>
#include <QHashFunctions>
#include <QLocale>

#include "app/AppState.h"

namespace views {

qint64 SidebarSelection::id() const
{
    if (const auto *c = characterRecord())
        return c->id;
    if (const auto *x = corporationRecord())
        return x->id;
    // The global statistics selection has no record and so has id 0.
    return 0;
}

size_t qHash(const SidebarSelection &selection, size_t seed) noexcept
{
    const auto caseIndex = static_cast<quint64>(selection.caseIndex());
    // The global statistics entry hashes its case alone; record selections also hash the id, so a
    // character and a corporation with the same id still differ.
    if (selection.isGlobalStats())
        return qHashMulti(seed, caseIndex);
    return qHashMulti(seed, caseIndex, static_cast<quint64>(selection.id()));
}

QCollator nameCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // With numeric mode off, digits compare one by one, so "Pilot 10" sorts before "Pilot 2".
    collator.setNumericMode(false);
    return collator;
}

std::vector<records::EVECharacter> sortedCharacters(const std::vector<records::EVECharacter> &characters,
                                                records::CharacterSortOrder order,
                                                const QHash<qint64, records::EVESkillsData> &skillsData,
                                                const QHash<qint64, records::EVECharacterInfo> &charInfo,
                                                const QCollator &collator)
{
    // The caller's vector is copied and left untouched; stable sorts keep the input order among
    // ties.
    std::vector<records::EVECharacter> sorted = characters;
    switch (order) {
    case records::CharacterSortOrder::Alphabetical:
        std::stable_sort(sorted.begin(), sorted.end(), [&](const records::EVECharacter &a, const records::EVECharacter &b) {
            return collator.compare(a.name, b.name) < 0;
        });
        break;
    case records::CharacterSortOrder::HighestSP: {
        auto key = [&](const records::EVECharacter &c) {
            const auto found = skillsData.constFind(c.id);
            // A character without skills data counts as 0 SP and sinks among the lowest.
            return found == skillsData.cend() ? qint64{0} : found->totalSP;
        };
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const records::EVECharacter &a, const records::EVECharacter &b) { return key(a) > key(b); });
        break;
    }
    case records::CharacterSortOrder::HighestWallet: {
        auto key = [&](const records::EVECharacter &c) {
            const auto found = charInfo.constFind(c.id);
            // A NaN balance counts as 0, because NaN would break the strict ordering that
            // std::stable_sort needs.
            if (found == charInfo.cend() || std::isnan(found->walletBalance))
                return 0.0;
            return found->walletBalance;
        };
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const records::EVECharacter &a, const records::EVECharacter &b) { return key(a) > key(b); });
        break;
    }
    }
    return sorted;
}

records::EVECharacter liveCharacter(const std::vector<records::EVECharacter> &characters, const records::EVECharacter &record)
{
    const auto found = std::find_if(characters.cbegin(), characters.cend(),
                                    [&](const records::EVECharacter &c) { return c.id == record.id; });
    // When no character with that id exists, the passed record itself is returned.
    return found == characters.cend() ? record : *found;
}

records::EVECorporation liveCorporation(const std::vector<records::EVECorporation> &corporations,
                                    const records::EVECorporation &record)
{
    const auto found = std::find_if(corporations.cbegin(), corporations.cend(),
                                    [&](const records::EVECorporation &c) { return c.id == record.id; });
    return found == corporations.cend() ? record : *found;
}

QString corporationSubtitle(const QString &ticker, qint64 directorCharacterID,
                            const std::vector<records::EVECharacter> &characters)
{
    // Example: ticker "ABC" with its director among the characters gives "[ABC] · registered via"
    // and the director's name; without the director, only "[ABC]".
    QString text = QLatin1Char('[') + ticker + QLatin1Char(']');
    const auto director = std::find_if(characters.cbegin(), characters.cend(),
                                       [&](const records::EVECharacter &c) { return c.id == directorCharacterID; });
    if (director != characters.cend())
        text += QStringLiteral(" \u00B7 registered via ") + director->name;
    return text;
}

QString unfinishedRefreshText(const QDateTime &until, const QLocale &locale)
{
    return QStringLiteral("The game's API asked to wait again, until %1. Refresh All stopped before it finished.")
        .arg(locale.toString(until.toLocalTime().time(), QLocale::LongFormat));
}

RowBadge characterRowBadge(bool hasErrorEntry, bool busy)
{
    // An error entry wins over the busy state.
    if (hasErrorEntry)
        return RowBadge::Error;
    return busy ? RowBadge::Busy : RowBadge::None;
}

QString syncErrorMessage(const std::optional<QString> &entry)
{
    // With no entry, the fixed SyncErrorFallback text is shown instead.
    return entry ? *entry : QString::fromLatin1(SyncErrorFallback);
}

// Returns the milliseconds until the earliest running cooldown ends, or nothing when none runs,
// including for an empty list.
std::optional<qint64> nextCooldownEndMs(const std::vector<records::EVECharacter> &characters,
                                        const QHash<qint64, QDateTime> &lastManualRefresh, const QDateTime &now,
                                        qint64 cooldownMs)
{
    std::optional<qint64> earliest;
    for (const records::EVECharacter &character : characters) {
        const auto stamp = lastManualRefresh.constFind(character.id);
        if (stamp == lastManualRefresh.cend() || !stamp->isValid())
            continue;
        // Whole milliseconds from QDateTime: no floating point, nothing to overflow
        // for any date QDateTime can hold.
        const qint64 elapsed = stamp->msecsTo(now);
        if (elapsed >= cooldownMs)
            continue;
        // Example: cooldown 60000 and elapsed 45000 give 15000. A stamp in the future makes
        // elapsed negative, and the clamp caps the wait at one full cooldown.
        const qint64 left = std::clamp(cooldownMs - elapsed, qint64{1}, cooldownMs);
        if (!earliest || left < *earliest)
            earliest = left;
    }
    return earliest;
}

SidebarRowStatus sidebarRowStatus(const app::AppState &state, const SidebarSelection &owner)
{
    SidebarRowStatus status;
    if (owner.characterRecord()) {
        if (const auto *found = state.characterErrors.find(owner.id()))
            status.error = *found;
        // A character with an error never reports busy; corporations only ever get the busy badge,
        // and the global statistics entry keeps the default status.
        status.badge = characterRowBadge(status.error.has_value(), !status.error && state.isCharacterBusy(owner.id()));
    } else if (owner.corporationRecord()) {
        status.badge = state.isCorporationBusy(owner.id()) ? RowBadge::Busy : RowBadge::None;
    }
    return status;
}

std::vector<SidebarRow> sidebarRows(const app::AppState &state, records::CharacterSortOrder order,
                                    const QCollator &collator)
{
    // Empty collections standing in for the ones an order does not read; static, so the references
    // below outlive the call.
    static const QHash<qint64, records::EVESkillsData> noSkills;
    static const QHash<qint64, records::EVECharacterInfo> noInfo;
    const auto &characters = state.characters.get();
    // Only the order that needs a collection reads it, so the list does not follow
    // every skills or wallet load under the alphabetical order.
    const auto &skills = order == records::CharacterSortOrder::HighestSP ? state.skillsData.get() : noSkills;
    const auto &info = order == records::CharacterSortOrder::HighestWallet ? state.charInfo.get() : noInfo;

    std::vector<SidebarRow> rows;
    for (const records::EVECharacter &passed : sortedCharacters(characters, order, skills, info, collator)) {
        const records::EVECharacter current = liveCharacter(characters, passed);
        SidebarRow row;
        row.kind = SidebarRow::Kind::Character;
        // The selection keeps the record from the sorted list, while the shown name, corporation,
        // portrait and alliance come from the entry with that id in the state.
        row.selection = SidebarSelection::character(passed);
        row.title = current.name;
        row.subtitle = current.corporationName.value_or(QString());
        row.image = current.portraitURL();
        row.allianceLogo = current.allianceLogoURL();
        row.allianceName = current.allianceName.value_or(QString());
        rows.push_back(std::move(row));
    }

    const auto &corporations = state.corporations.get();
    // The header appears only when at least one corporation follows it.
    if (!corporations.empty()) {
        SidebarRow header;
        header.kind = SidebarRow::Kind::CorporationsHeader;
        header.title = QStringLiteral("Corporations");
        rows.push_back(std::move(header));
    }
    // Corporations keep the state's order; no sort order applies to them.
    for (const records::EVECorporation &passed : corporations) {
        const records::EVECorporation current = liveCorporation(corporations, passed);
        SidebarRow row;
        row.kind = SidebarRow::Kind::Corporation;
        row.selection = SidebarSelection::corporation(passed);
        row.title = current.name;
        // The director is looked up among the characters, so the subtitle names them only while
        // that character is present.
        row.subtitle = corporationSubtitle(current.ticker, passed.directorCharacterID, characters);
        row.image = current.logoURL();
        row.allianceLogo = current.allianceLogoURL();
        row.allianceName = current.allianceName.value_or(QString());
        rows.push_back(std::move(row));
    }

    // The global statistics entry is listed only while there is at least one character.
    if (!characters.empty()) {
        SidebarRow global;
        global.kind = SidebarRow::Kind::GlobalStats;
        global.selection = SidebarSelection::globalStats();
        global.title = QStringLiteral("Global Stats");
        rows.push_back(std::move(global));
    }
    return rows;
}

} // namespace views
