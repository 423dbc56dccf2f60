#include "planning/PlansStore.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/AppPaths.h"
#include "platform/Clock.h"

namespace planning {

using records::SkillPlan;

namespace {

// A plan of a few thousand steps is a few hundred kilobytes; anything far larger is
// not a plan of ours and is not read into memory.
constexpr qint64 MaxPlanFileBytes = 16 * 1024 * 1024;

// The names the store writes: a plan's ID in upper case.
const QRegularExpression PlanFileName(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.json$"));

// The content of a regular file (a link to one counts), or nothing. Opened without
// waiting, then checked on the open file itself: a FIFO, a socket or a device
// named *.json must never block or feed the load.
std::optional<QByteArray> readRegularFile(const std::string &path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > MaxPlanFileBytes) {
        ::close(descriptor);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::nullopt;
    }
    return file.read(MaxPlanFileBytes);
}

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
    // Plans are written only after the store is made, so any temporary here is a dead one.
    platform::removeInterruptedWrites(m_folder, PlanFileName);
    loadAll();
}

PlansStore::PlansStore(QString folder, std::shared_ptr<const platform::Clock> clock,
                       const common::Observed<bool> &memoryOnly)
    : PlansStore(std::move(folder), std::move(clock))
{
    setMemoryOnly(memoryOnly.get());
    m_modeListener = common::ChangeListener(memoryOnly, [this, &memoryOnly] { setMemoryOnly(memoryOnly.get()); });
}

PlansStore::~PlansStore() = default;

void PlansStore::setMemoryOnly(bool on)
{
    if (on == m_memoryOnly)
        return;
    m_memoryOnly = on;
    if (on) {
        m_folderPlans = m_plans.get();
        m_plans.set({});
    } else {
        m_plans.set(std::exchange(m_folderPlans, {}));
    }
}

void PlansStore::loadAll()
{
    // Listed by the bytes of their names: a name that is not valid UTF-8 still opens,
    // and its content decides whether it is a plan.
    const std::string folder = QFile::encodeName(m_folder).toStdString();
    std::error_code error;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().native();
        if (name.ends_with(".json"))
            names.push_back(std::move(name));
    }
    if (error)
        return; // a listing that failed keeps what the store holds
    std::sort(names.begin(), names.end());
    PlansByCharacter loaded;
    for (const std::string &name : names) {
        auto data = readRegularFile(folder + '/' + name);
        if (!data)
            continue;
        auto plan = records::decodePlanFile(*data);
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

    if (m_memoryOnly || m_folder.isEmpty())
        return;
    const auto data = records::encodePlanFile(copy);
    if (!data)
        return;
    // Written beside the old file and renamed over it, so a crash mid-write leaves
    // either version whole rather than a truncated plan that the next start skips.
    platform::writeFileAtomically(filePath(copy.id), *data);
}

void PlansStore::remove(const SkillPlan &plan)
{
    if (m_plans.get().contains(plan.characterID)) {
        m_plans.mutate([&plan](PlansByCharacter &all) {
            QList<SkillPlan> &list = all[plan.characterID];
            list.removeIf([&](const SkillPlan &p) { return p.id == plan.id; });
        });
    }
    if (!m_memoryOnly && !m_folder.isEmpty())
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
