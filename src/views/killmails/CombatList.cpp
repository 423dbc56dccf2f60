/*
 * Derives the combat screen's list from full killmails and stubs. The type filter and the search
 * pick entries, which are then merged in descending ID order, with helpers for the filter titles,
 * counts, banner and content state. Entries refer back to their source vectors by index, so they
 * hold only while those vectors stay unchanged. PromotionGate lets one killmail promotion be held
 * at a time.
 */
#include "views/killmails/CombatList.h"

#include <algorithm>

#include "common/NumberText.h"

namespace views::killmails {

namespace {

bool passes(TypeFilter filter, bool isLoss)
{
    switch (filter) {
    case TypeFilter::All:
        return true;
    case TypeFilter::Kills:
        return !isLoss;
    case TypeFilter::Losses:
        return isLoss;
    }
    // Reached only for a value outside the enum, which passes.
    return true;
}

bool contains(const std::optional<QString> &field, const QString &query)
{
    // An absent name never matches; matches tests for an empty query before this is reached.
    return field && field->toLower().contains(query);
}

bool matches(const records::EVEKillmail &k, const QString &query)
{
    return query.isEmpty() || k.victim.shipTypeName.toLower().contains(query)
        || contains(k.victim.characterName, query) || contains(k.victim.corporationName, query)
        || k.solarSystemName.toLower().contains(query);
}

} // namespace

QString typeFilterTitle(TypeFilter filter)
{
    switch (filter) {
    case TypeFilter::All:
        return QStringLiteral("All");
    case TypeFilter::Kills:
        return QStringLiteral("Kills");
    case TypeFilter::Losses:
        return QStringLiteral("Losses");
    }
    return {};
}

std::optional<TypeFilter> typeFilterFromText(const QString &text)
{
    // Matches the exact title, case and all; any other text gives nullopt.
    for (const TypeFilter filter : AllTypeFilters)
        if (typeFilterTitle(filter) == text)
            return filter;
    return std::nullopt;
}

std::vector<CombatEntry> filterEntries(const std::vector<records::EVEKillmail> &full,
                                       const std::vector<records::EVEKillmailStub> &stubs, TypeFilter filter,
                                       const QString &search)
{
    const QString query = search.toLower();
    std::vector<CombatEntry> entries;
    for (std::size_t i = 0; i < full.size(); ++i)
        if (passes(filter, full[i].isLoss) && matches(full[i], query))
            entries.push_back({CombatEntry::Kind::Full, full[i].id, i});
    // A stub carries no names, so any search hides it.
    if (query.isEmpty()) {
        for (std::size_t i = 0; i < stubs.size(); ++i)
            if (passes(filter, stubs[i].isLoss))
                entries.push_back({CombatEntry::Kind::Stub, stubs[i].killmailID, i});
    }
    // Descending ID; the sort is stable and full entries are appended first, so a full entry stays
    // ahead of a stub with the same ID.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CombatEntry &a, const CombatEntry &b) { return a.id > b.id; });
    return entries;
}

QString countText(std::size_t listed, std::size_t fullCount, std::size_t stubCount)
{
    // The total counts every stub, even those a search hides: 3 listed of 10 full and 5 stubs
    // reads "3 of 15".
    return common::formatNumber(static_cast<qint64>(listed)) + QStringLiteral(" of ")
        + common::formatNumber(static_cast<qint64>(fullCount + stubCount));
}

std::optional<QString> bannerText(bool scanning, const std::optional<app::PromotionProgress> &progress)
{
    // A running scan takes precedence over any promotion progress.
    if (scanning)
        return QStringLiteral("Backfilling historical killmails from zKillboard…");
    // Shown only while done is below total: 4 of 10 reads "Resolving 4 / 10 …", and 10 of 10 hides
    // the banner.
    if (progress && progress->done < progress->total)
        return QStringLiteral("Resolving %1 / %2 historical killmails…")
            .arg(common::formatNumber(progress->done), common::formatNumber(progress->total));
    return std::nullopt;
}

CombatContent contentState(bool loading, std::size_t fullCount, std::size_t stubCount)
{
    // Stubs alone are enough to show the list.
    if (fullCount > 0 || stubCount > 0)
        return CombatContent::List;
    return loading ? CombatContent::Loading : CombatContent::Empty;
}

bool PromotionGate::tryBegin(qint64 killmailID)
{
    // A second call before the first promotion is released returns false and keeps the first ID.
    if (m_promotingID)
        return false;
    m_promotingID = killmailID;
    return true;
}

} // namespace views::killmails
