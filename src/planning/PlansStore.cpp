#include "planning/PlansStore.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/AppPaths.h"
#include "platform/Clock.h"

namespace planning {

using records::SkillPlan;

namespace {

// A plan of a few thousand steps is a few hundred kilobytes; anything far larger is
// not a plan of ours and is not read into memory.
constexpr qint64 MaxPlanFileBytes = 16 * 1024 * 1024;

} // namespace

PlansStore::PlansStore()
    : PlansStore(platform::appDataPath(QStringLiteral("plans")))
{
}

PlansStore::PlansStore(QString folder, std::shared_ptr<const platform::Clock> clock)
    : m_folder(std::move(folder))
    , m_clock(clock ? std::move(clock) : std::make_shared<platform::SystemClock>())
{
    if (m_folder.isEmpty())
        return;
    QDir().mkpath(m_folder);
    loadAll();
}

PlansStore::~PlansStore() = default;

void PlansStore::loadAll()
{
    const QDir dir(m_folder);
    if (!dir.exists())
        return;
    PlansByCharacter loaded;
    const auto files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &info : files) {
        if (info.suffix() != u"json" || info.size() > MaxPlanFileBytes)
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        auto plan = records::decodePlanFile(file.read(MaxPlanFileBytes));
        if (!plan)
            continue;
        const qint64 characterID = plan->characterID;
        loaded[characterID].append(std::move(*plan));
    }
    m_plans.set(std::move(loaded));
}

QList<SkillPlan> PlansStore::plans(qint64 characterID) const
{
    QList<SkillPlan> list = m_plans.get().value(characterID);
    std::stable_sort(list.begin(), list.end(),
                     [](const SkillPlan &a, const SkillPlan &b) { return a.modifiedAt > b.modifiedAt; });
    return list;
}

std::optional<SkillPlan> PlansStore::plan(qint64 characterID, const QUuid &id) const
{
    for (const auto &stored : m_plans.get().value(characterID)) {
        if (stored.id == id)
            return stored;
    }
    return std::nullopt;
}

QString PlansStore::filePath(const QUuid &id) const
{
    // Only the canonical text of a parsed UUID names a file: no text from a file or a
    // user ever becomes part of a path.
    return QDir(m_folder).filePath(records::uuidText(id) + QStringLiteral(".json"));
}

void PlansStore::save(const SkillPlan &plan)
{
    SkillPlan copy = plan;
    copy.modifiedAt = m_clock->now();
    m_plans.mutate([&copy](PlansByCharacter &all) {
        QList<SkillPlan> &list = all[copy.characterID];
        const auto same = std::find_if(list.begin(), list.end(), [&](const SkillPlan &p) { return p.id == copy.id; });
        if (same != list.end())
            *same = copy;
        else
            list.append(copy);
    });

    const auto data = records::encodePlanFile(copy);
    if (!data || m_folder.isEmpty())
        return;
    // Written beside the old file and renamed over it, so a crash mid-write leaves
    // either version whole rather than a truncated plan that the next start skips.
    QSaveFile file(filePath(copy.id));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(*data);
    file.commit();
}

void PlansStore::remove(const SkillPlan &plan)
{
    if (m_plans.get().contains(plan.characterID)) {
        m_plans.mutate([&plan](PlansByCharacter &all) {
            QList<SkillPlan> &list = all[plan.characterID];
            list.removeIf([&](const SkillPlan &p) { return p.id == plan.id; });
        });
    }
    if (!m_folder.isEmpty())
        QFile::remove(filePath(plan.id));
}

bool PlansStore::rename(qint64 characterID, const QUuid &id, const QString &name)
{
    auto stored = plan(characterID, id);
    if (!stored)
        return false;
    stored->name = name;
    save(*stored);
    return true;
}

} // namespace planning
