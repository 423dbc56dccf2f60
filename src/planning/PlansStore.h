#pragma once

#include <memory>

#include <QHash>
#include <QList>
#include <QString>

#include "common/Observed.h"
#include "records/PlanRecords.h"

namespace platform {
class Clock;
}

namespace planning {

using PlansByCharacter = QHash<qint64, QList<records::SkillPlan>>;

// The application's skill plans: all in memory, grouped by character, one JSON file
// per plan in the plans folder, named by the plan's upper-case ID. The folder is read
// once, at construction; from then on memory is the truth and every save or delete
// changes memory first and then the file. Nothing is reported: an unreadable file is
// skipped (and left on disk), a failed write leaves the plan in memory only.
// Main thread only.
class PlansStore final
{
public:
    // The "plans" folder of the application folder, and the system clock.
    PlansStore();
    // A clock of null means the system clock.
    explicit PlansStore(QString folder, std::shared_ptr<const platform::Clock> clock = nullptr);
    // Follows `memoryOnly` (demo mode): while it is true the store holds a set of
    // plans of its own in memory, empty when it turns true, and writes no file;
    // when it turns false the folder's plans are back as they were. The flag must
    // outlive the store.
    PlansStore(QString folder, std::shared_ptr<const platform::Clock> clock, const common::Observed<bool> &memoryOnly);
    ~PlansStore();
    PlansStore(const PlansStore &) = delete;
    PlansStore &operator=(const PlansStore &) = delete;

    [[nodiscard]] const QString &folder() const { return m_folder; }

    // Every plan under its character, in load-then-append order (observed).
    [[nodiscard]] const PlansByCharacter &plansByCharacter() const { return m_plans.get(); }
    // An equal value is stored without notifying.
    void setPlansByCharacter(PlansByCharacter plans) { m_plans.set(std::move(plans)); }

    // The character's plans, the latest modified first; equal times keep the stored
    // order (observed).
    [[nodiscard]] QList<records::SkillPlan> plans(qint64 characterID) const;
    // The stored plan of the character with that ID (observed).
    [[nodiscard]] std::optional<records::SkillPlan> plan(qint64 characterID, const QUuid &id) const;

    // Stores a copy stamped with the current time as `modifiedAt` in place of the
    // first plan of its character with its ID (appended when there is none), then
    // writes its file. The caller's value keeps its old time.
    void save(const records::SkillPlan &plan);
    // Removes every plan with the plan's ID from its character's list (an emptied list
    // stays), then its file. Only `id` and `characterID` are read.
    void remove(const records::SkillPlan &plan);
    // Gives the stored plan with that ID a new name and saves it, so edits saved by an
    // open editor since a list was drawn are kept. False when no such plan is stored.
    bool rename(qint64 characterID, const QUuid &id, const QString &name);

    // Where a plan with that ID is written.
    [[nodiscard]] QString filePath(const QUuid &id) const;

    // Whether saves and deletes stay in memory.
    [[nodiscard]] bool isMemoryOnly() const { return m_memoryOnly; }

    // The property behind plansByCharacter, for a listener that follows every change.
    [[nodiscard]] const common::ObservedBase &plansProperty() const { return m_plans; }

private:
    void loadAll();
    void setMemoryOnly(bool on);

    QString m_folder;
    std::shared_ptr<const platform::Clock> m_clock;
    common::Observed<PlansByCharacter> m_plans;
    bool m_memoryOnly = false;
    PlansByCharacter m_folderPlans; // the folder's plans, set aside while memory only
    common::ChangeListener m_modeListener;
};

} // namespace planning
