/*
 * Converts the skill records to and from JSON and derives the training-queue figures the screens
 * show. Each fromJson reads its keys through an ObjectReader, which throws on the first missing or
 * mistyped one; the local date helpers here always use reference seconds. The queue item's figures
 * start from isTraining, then work in double arithmetic on the points and the date span. Each
 * overload without `now` forwards to its twin with the current UTC time.
 */
#include "records/SkillRecords.h"

#include <algorithm>

#include <QHashFunctions>
#include <QLocale>

#include "common/Dates.h"
#include "records/SkillTexts.h"

namespace records {

using common::json::Json;
using common::json::JsonError;
using common::json::ObjectReader;

namespace {

Json text(const QString &value)
{
    return value.toStdString();
}

void putOptionalDate(Json &object, const char *key, const std::optional<QDateTime> &value)
{
    if (value)
        object[key] = common::toReferenceSeconds(*value);
}

// Absence follows optionalDouble's rule; a number outside fromReferenceSeconds's range throws
// instead of reading as no date.
std::optional<QDateTime> optionalDate(const ObjectReader &reader, std::string_view key)
{
    const auto seconds = reader.optionalDouble(key);
    if (!seconds)
        return std::nullopt;
    const auto date = common::fromReferenceSeconds(*seconds);
    if (!date)
        throw JsonError(reader.pathOf(key) + ": not a date");
    return date;
}

// Millisecond difference scaled to seconds, negative when `to` is earlier: 1500 ms gives 1.5.
double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

// In double arithmetic: snapshot files are outside input, and a signed overflow of
// corrupt figures must not be undefined behaviour.
double pointsBetween(qint64 from, qint64 to)
{
    return double(to) - double(from);
}

} // namespace

// Hashes the same six fields the defaulted operator== compares, so equal skills hash alike.
size_t qHash(const EVESkill &skill, size_t seed) noexcept
{
    return qHashMulti(seed, skill.id, skill.name, skill.groupName, skill.skillpoints, skill.trainedLevel,
                      skill.activeLevel);
}

Json toJson(const EVESkill &skill)
{
    return Json{
        {"id", skill.id},
        {"name", text(skill.name)},
        {"groupName", text(skill.groupName)},
        {"skillpoints", skill.skillpoints},
        {"trainedLevel", skill.trainedLevel},
        {"activeLevel", skill.activeLevel},
    };
}

EVESkill EVESkill::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    EVESkill skill;
    skill.id = r.requiredInt("id");
    skill.name = r.requiredString("name");
    skill.groupName = r.requiredString("groupName");
    skill.skillpoints = r.requiredInt("skillpoints");
    skill.trainedLevel = r.requiredInt("trainedLevel");
    skill.activeLevel = r.requiredInt("activeLevel");
    return skill;
}

Json toJson(const EVESkillsData &data)
{
    Json skills = Json::array();
    for (const auto &skill : data.skills)
        skills.push_back(toJson(skill));
    return Json{{"skills", std::move(skills)}, {"totalSP", data.totalSP}, {"unallocatedSP", data.unallocatedSP}};
}

EVESkillsData EVESkillsData::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    EVESkillsData data;
    // Every element is decoded by EVESkill::fromJson with the array's path as base, so one bad
    // element fails the whole read.
    data.skills = common::json::decodeArray<EVESkill>(r.requiredArray("skills"), &EVESkill::fromJson,
                                                      r.pathOf("skills"));
    data.totalSP = r.requiredInt("totalSP");
    data.unallocatedSP = r.requiredInt("unallocatedSP");
    return data;
}

Json toJson(const EVESkillQueueItem &item)
{
    Json json{
        {"id", item.id},
        {"skillID", item.skillID},
        {"skillName", text(item.skillName)},
        {"finishedLevel", item.finishedLevel},
        {"trainingStartSP", item.trainingStartSP},
        {"levelEndSP", item.levelEndSP},
        {"levelStartSP", item.levelStartSP},
        {"primaryAttr", item.primaryAttr},
        {"secondaryAttr", item.secondaryAttr},
    };
    // Dates follow the fixed keys and are left out when absent, so a paused entry has no
    // finishDate key.
    putOptionalDate(json, "startDate", item.startDate);
    putOptionalDate(json, "finishDate", item.finishDate);
    return json;
}

EVESkillQueueItem EVESkillQueueItem::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    EVESkillQueueItem item;
    item.id = r.requiredInt("id");
    item.skillID = r.requiredInt("skillID");
    item.skillName = r.requiredString("skillName");
    item.finishedLevel = r.requiredInt("finishedLevel");
    item.startDate = optionalDate(r, "startDate");
    item.finishDate = optionalDate(r, "finishDate");
    item.trainingStartSP = r.requiredInt("trainingStartSP");
    item.levelEndSP = r.requiredInt("levelEndSP");
    item.levelStartSP = r.requiredInt("levelStartSP");
    item.primaryAttr = r.requiredInt("primaryAttr");
    item.secondaryAttr = r.requiredInt("secondaryAttr");
    return item;
}

bool EVESkillQueueItem::isTraining(const QDateTime &now) const
{
    // Half-open interval: at exactly finishDate the entry no longer counts as training.
    return startDate && finishDate && *startDate <= now && now < *finishDate;
}

bool EVESkillQueueItem::isTraining() const
{
    return isTraining(QDateTime::currentDateTimeUtc());
}

double EVESkillQueueItem::levelProgress(const QDateTime &now) const
{
    // Returning here first means the dates dereferenced below are known to be present.
    if (!isTraining(now))
        return 0;
    const double span = pointsBetween(levelStartSP, levelEndSP);
    // An empty or inverted level span counts as done, which also keeps the division below off
    // zero.
    if (span <= 0)
        return 1;
    const double duration = secondsBetween(*startDate, *finishDate);
    // A zero or negative scheduled span counts as done for the same reason.
    if (duration <= 0)
        return 1;
    const double elapsed = secondsBetween(*startDate, now);
    // Points trained so far scaled by elapsed time, plus what was done before training began, over
    // the level span. With level 1000 to 2000, trainingStartSP 1400, 900 of 3600 seconds elapsed:
    // (0.25 × 600 + 400) / 1000 = 0.55.
    const double value = ((elapsed / duration) * pointsBetween(trainingStartSP, levelEndSP)
                          + pointsBetween(levelStartSP, trainingStartSP))
                         / span;
    // Clamped so inconsistent point figures cannot give a fraction outside 0 to 1.
    return std::clamp(value, 0.0, 1.0);
}

double EVESkillQueueItem::levelProgress() const
{
    return levelProgress(QDateTime::currentDateTimeUtc());
}

QString EVESkillQueueItem::timeRemainingText(const QDateTime &now) const
{
    // A missing finish date reads as paused even when startDate is set.
    if (!finishDate)
        return QStringLiteral("Paused");
    const double remaining = secondsBetween(now, *finishDate);
    // A finish at or before now reads Complete.
    if (remaining > 0)
        return formatDuration(remaining);
    return QStringLiteral("Complete");
}

QString EVESkillQueueItem::timeRemainingText() const
{
    return timeRemainingText(QDateTime::currentDateTimeUtc());
}

QString EVESkillQueueItem::finishText(const QDateTime &now, const QLocale &locale) const
{
    if (!finishDate)
        return QStringLiteral("-");
    // Only a finish strictly after now is shown as a date.
    if (*finishDate > now)
        return abbreviatedDateTimeText(*finishDate, locale);
    return QStringLiteral("Complete");
}

QString EVESkillQueueItem::finishText() const
{
    return finishText(QDateTime::currentDateTimeUtc(), QLocale());
}

std::optional<double> EVESkillQueueItem::observedSPPerHour(std::optional<qint64> currentSP,
                                                           const QDateTime &now) const
{
    // Both dates are needed even on the live path, which reads only finishDate.
    if (!startDate || !finishDate)
        return std::nullopt;
    if (currentSP && isTraining(now)) {
        // Current points below the level start are raised to it. With levelEndSP 2000, currentSP
        // 1500 and 1800 seconds left: 500 / 1800 × 3600 = 1000 SP per hour.
        const double remainingSP = pointsBetween(std::max(*currentSP, levelStartSP), levelEndSP);
        const double remainingSeconds = secondsBetween(now, *finishDate);
        // No time left or under one point left gives no rate rather than zero or a division by
        // zero.
        if (remainingSeconds <= 0 || remainingSP < 1)
            return std::nullopt;
        return remainingSP / remainingSeconds * 3600;
    }
    // Fallback: points from the later of the two starts to the level end, over the whole scheduled
    // time.
    const double spanSP = pointsBetween(std::max(trainingStartSP, levelStartSP), levelEndSP);
    const double scheduledSeconds = secondsBetween(*startDate, *finishDate);
    if (scheduledSeconds <= 0 || spanSP < 1)
        return std::nullopt;
    return spanSP / scheduledSeconds * 3600;
}

std::optional<double> EVESkillQueueItem::observedSPPerHour(std::optional<qint64> currentSP) const
{
    return observedSPPerHour(currentSP, QDateTime::currentDateTimeUtc());
}

} // namespace records
