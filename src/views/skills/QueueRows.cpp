/*
 * Works out the Queue tab's header and rows from the stored queue, a map from skill id to current
 * skill points, optional attributes and a moment `now`, without any widgets. queueHeader and
 * queueRows look up current skill points the same way and both call queueItemRate, so the header's
 * rate is the one the active entry's row shows. Each entry's level progress, time left and finish
 * text come from the entry's own methods, all evaluated at the same `now`.
 */
#include "views/skills/QueueRows.h"

#include <algorithm>

#include <QLocale>

#include "common/NumberText.h"
#include "records/SkillTexts.h"

namespace views::skills {

std::optional<records::EVESkillQueueItem> activeQueueItem(const std::vector<records::EVESkillQueueItem> &queue,
                                                          const QDateTime &now)
{
    // The first entry training at `now` is returned as a copy.
    const auto active = std::find_if(queue.begin(), queue.end(), [&](const auto &item) { return item.isTraining(now); });
    if (active == queue.end())
        return std::nullopt;
    return *active;
}

std::optional<QString> totalRemainingText(const std::vector<records::EVESkillQueueItem> &queue, const QDateTime &now)
{
    std::optional<QDateTime> latest;
    // The latest finish date is taken over all entries, so the order of the queue does not matter;
    // entries without a finish date are skipped.
    for (const auto &item : queue) {
        if (item.finishDate && (!latest || *item.finishDate > *latest))
            latest = item.finishDate;
    }
    if (!latest)
        return std::nullopt;
    // For example, a latest finish 90,000 ms after `now` gives 90.0 seconds.
    const double seconds = static_cast<double>(now.msecsTo(*latest)) / 1000.0;
    // A finish at `now` or in the past gives nothing rather than a zero or negative duration.
    if (seconds <= 0)
        return std::nullopt;
    return records::formatDuration(seconds);
}

std::optional<double> queueItemRate(const records::EVESkillQueueItem &item, std::optional<qint64> currentSP,
                                    const std::optional<records::EVECharacterAttributes> &attributes,
                                    const QDateTime &now)
{
    // A rate observed from the entry's schedule always wins; the attributes are only a fallback.
    if (const auto observed = item.observedSPPerHour(currentSP, now))
        return observed;
    if (attributes && item.primaryAttr > 0)
        return attributes->spPerHour(item.primaryAttr, item.secondaryAttr);
    return std::nullopt;
}

QString rateText(double spPerHour)
{
    // Zero decimals, so 2044.4 is shown as "2,044".
    return common::formatNumber(spPerHour, 0) + QStringLiteral(" SP/hr");
}

QString levelText(qint64 finishedLevel)
{
    return QStringLiteral("Level ") + records::skillLevelNumeral(finishedLevel);
}

QueueHeader queueHeader(const std::vector<records::EVESkillQueueItem> &queue, const QHash<qint64, qint64> &skillPoints,
                        const std::optional<records::EVECharacterAttributes> &attributes, const QDateTime &now)
{
    QueueHeader header;
    header.totalRemaining = totalRemainingText(queue, now);
    if (const auto active = activeQueueItem(queue, now)) {
        // A skill missing from the map passes no current skill points, and the rate may then still
        // come from the attributes.
        const auto current = skillPoints.constFind(active->skillID);
        const std::optional<qint64> currentSP =
            current == skillPoints.cend() ? std::nullopt : std::optional<qint64>(*current);
        if (const auto rate = queueItemRate(*active, currentSP, attributes, now))
            header.rate = rateText(*rate);
    }
    return header;
}

std::vector<QueueRow> queueRows(const std::vector<records::EVESkillQueueItem> &queue,
                                const QHash<qint64, qint64> &skillPoints,
                                const std::optional<records::EVECharacterAttributes> &attributes,
                                const QDateTime &now)
{
    // One default locale serves every row's finish text.
    const QLocale locale;
    std::vector<QueueRow> rows;
    // Exactly one row per queue entry, in the queue's order.
    rows.reserve(queue.size());
    for (const auto &item : queue) {
        QueueRow row;
        row.id = item.id;
        row.name = item.skillName;
        row.training = item.isTraining(now);
        const auto current = skillPoints.constFind(item.skillID);
        const std::optional<qint64> currentSP =
            current == skillPoints.cend() ? std::nullopt : std::optional<qint64>(*current);
        if (const auto rate = queueItemRate(item, currentSP, attributes, now))
            row.rate = rateText(*rate);
        row.level = levelText(item.finishedLevel);
        // Level progress is expected to run from 0 to 1, as QueueRow documents.
        row.progress = item.levelProgress(now);
        row.timeRemaining = item.timeRemainingText(now);
        row.finish = item.finishText(now, locale);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace views::skills
