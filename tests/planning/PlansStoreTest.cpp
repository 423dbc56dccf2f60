/*
 * Tests PlansStore, which keeps each character's skill plans in memory and mirrors each plan to a
 * JSON file named by its ID in one folder. A fixture gives every test a fresh temporary folder and
 * a manual clock set to t0, so the time stamps a save writes are exact. open() builds a new store
 * over that folder, and opening a second store is how the tests check what reached the disk. The
 * tests cover stamping and order on save, removal, which files load, a memory-only mode driven by
 * an observed flag, notification of observers, renaming against the stored copy, and whole-file
 * replacement.
 */
#include "planning/PlansStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/Observation.h"
#include "platform/Clock.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace plans_store_test {

using planning::PlansStore;
using records::SkillPlan;


// The instant every new plan is created and modified at and that the clock starts from, so each
// expected stamp is an offset from it.
const QDateTime t0(QDate(2030, 6, 15), QTime(12, 0), Qt::UTC);

// Each call draws a fresh random ID, so two calls are always two distinct plans to the store; the
// single entry gives the plan some content to compare.
SkillPlan newPlan(qint64 characterID, const QString &name)
{
    SkillPlan plan;
    plan.id = QUuid::createUuid();
    plan.name = name;
    plan.characterID = characterID;
    plan.createdAt = t0;
    plan.modifiedAt = t0;
    plan.entries = {{QUuid::createUuid(), 3300, 1}};
    return plan;
}

// Keeps list order, so order assertions read as short string lists.
QStringList names(const QList<SkillPlan> &plans)
{
    QStringList out;
    for (const auto &p : plans)
        out << p.name;
    return out;
}

// True only if the file opens and every byte is written; an existing file is truncated first.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

class PlansStoreTest : public testing::Test
{
protected:
    // The folder and everything in it is removed when the test ends; the store works in a "plans"
    // subfolder of it.
    QTemporaryDir dir;
    // Shared with every store the fixture opens, so advancing it moves the time that every later
    // save stamps.
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>(t0);
    QString folder() const { return dir.filePath(QStringLiteral("plans")); }
    // Each call gives an independent store over the same folder, loading whatever files are there
    // at that moment.
    std::unique_ptr<PlansStore> open() { return std::make_unique<PlansStore>(folder(), clock); }
};


TEST_F(PlansStoreTest, SavesStampAndReplaceByID)
{
    auto store = open();
    SkillPlan a = newPlan(7, QStringLiteral("A"));
    clock->advance(1000);
    store->save(a);
    clock->advance(1000);
    // The second save of the same ID replaces the first instead of adding a plan, and the stored
    // copy carries the clock at the latest save (t0 + 2000 ms).
    store->save(a);
    ASSERT_EQ(store->plans(7).size(), 1);
    EXPECT_EQ(store->plans(7).front().modifiedAt, t0.addMSecs(2000)) << "every save stamps the time";
    // The store stamps its own copy; the value passed in is left at t0.
    EXPECT_EQ(a.modifiedAt, t0) << "the caller's value keeps its time";
    // One plan, one file, named by the ID's UUID text plus ".json".
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{records::uuidText(a.id) + QStringLiteral(".json")});

    SkillPlan b = newPlan(7, QStringLiteral("B"));
    clock->advance(1000);
    store->save(b);
    // plans() lists the latest modified first: B at t0 + 3000 ms ahead of A at t0 + 2000 ms.
    EXPECT_EQ(names(store->plans(7)), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    clock->advance(1000);
    // Resaving A stamps it t0 + 4000 ms, which puts it ahead of B again.
    store->save(a);
    EXPECT_EQ(names(store->plans(7)), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // The stored list does not move a plan when it is resaved, so A stays ahead of B there.
    EXPECT_EQ(names(store->plansByCharacter().value(7)), (QStringList{QStringLiteral("A"), QStringLiteral("B")}))
        << "stored in first-save order";

    SkillPlan c = newPlan(7, QStringLiteral("C"));
    // C is stamped t0 + 4000 ms like A and lands behind A, which was stored first, but ahead of
    // the older B.
    store->save(c); // same time as A: the stored order decides
    EXPECT_EQ(names(store->plans(7)), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}));

    // A new store reads every file back.
    auto reopened = open();
    EXPECT_EQ(reopened->plansByCharacter().value(7).size(), 3);
    // Equality of the read-back plan with the in-memory one shows the file round-trips every
    // compared field.
    EXPECT_EQ(*reopened->plan(7, a.id), *store->plan(7, a.id));
}

TEST_F(PlansStoreTest, RemoveKeepsAnEmptyListAndDeletesTheFile)
{
    auto store = open();
    const SkillPlan a = newPlan(7, QStringLiteral("A"));
    store->save(a);
    // The character keeps its entry with an empty list instead of losing it.
    store->remove(a);
    EXPECT_TRUE(store->plansByCharacter().contains(7));
    EXPECT_TRUE(store->plansByCharacter().value(7).isEmpty());
    EXPECT_FALSE(QFile::exists(store->filePath(a.id)));

    // A plan of a character without a list: memory stays, the file still goes.
    const SkillPlan stray = newPlan(8, QStringLiteral("Stray"));
    // Written behind the store's back, so memory holds no list for character 8 while the file
    // exists.
    ASSERT_TRUE(writeFile(store->filePath(stray.id), *records::encodePlanFile(stray)));
    store->remove(stray);
    // Removing does not create a list for a character that had none.
    EXPECT_FALSE(store->plansByCharacter().contains(8));
    EXPECT_FALSE(QFile::exists(store->filePath(stray.id)));
}

TEST_F(PlansStoreTest, LoadSkipsWhatIsNotAPlan)
{
    QDir().mkpath(folder());
    const SkillPlan good = newPlan(7, QStringLiteral("Good"));
    const QByteArray text = *records::encodePlanFile(good);
    // A file loads although its name differs from the plan's ID.
    ASSERT_TRUE(writeFile(folder() + QStringLiteral("/copy-under-another-name.json"), text));
    ASSERT_TRUE(writeFile(folder() + QStringLiteral("/") + records::uuidText(good.id) + QStringLiteral(".json"), text));
    // The count of 2 below shows that an upper-case ".JSON" suffix does not load, and neither does
    // ".txt".
    ASSERT_TRUE(writeFile(folder() + QStringLiteral("/upper.JSON"), text));
    ASSERT_TRUE(writeFile(folder() + QStringLiteral("/plan.txt"), text));
    ASSERT_TRUE(writeFile(folder() + QStringLiteral("/broken.json"), "{\"id\":"));
    QByteArray fractional = text;
    // Fractional seconds in the time stamps; the count of 2 below shows that this file is not
    // loaded either.
    fractional.replace("12:00:00Z", "12:00:00.250Z");
    ASSERT_TRUE(writeFile(folder() + QStringLiteral("/fractional.json"), fractional));

    auto store = open();
    EXPECT_EQ(store->plansByCharacter().value(7).size(), 2) << "the same plan under two names loads twice";
    // A file that fails to load is skipped, not deleted.
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/broken.json"))) << "unreadable files stay on disk";
}

TEST_F(PlansStoreTest, LoadReadsRegularFilesByTheBytesOfTheirNames)
{
    // A name that is not UTF-8 (Latin-1 "café"), a FIFO that would block a plain open
    // until someone writes to it, and a link to a device, all named *.json.
    QDir().mkpath(folder());
    // Byte form of the folder path, so raw name bytes can be appended for the POSIX calls below.
    const QByteArray base = QFile::encodeName(folder());
    const SkillPlan plan = newPlan(7, QStringLiteral("Kept"));
    const QByteArray text = *records::encodePlanFile(plan);
    const QByteArray latin1 = base + "/caf\xe9.json";
    // Created through POSIX with the raw bytes, so the name reaches the file system exactly as
    // written.
    const int file = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, text.constData(), static_cast<std::size_t>(text.size())), text.size());
    ::close(file);
    ASSERT_EQ(::mkfifo((base + "/pipe.json").constData(), 0600), 0);
    // Reading this link would yield zeros without end, so a loader that followed it would never
    // finish.
    ASSERT_EQ(::symlink("/dev/zero", (base + "/device.json").constData()), 0);

    auto store = open(); // returns: nothing waits on the FIFO
    const auto loaded = store->plansByCharacter().value(7);
    // Only the regular file loads; the FIFO and the device link are passed over.
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].name, QStringLiteral("Kept"));
}

TEST_F(PlansStoreTest, MemoryOnlyKeepsTheFolderAsItWas)
{
    // The flag the store follows; while it is true the store works only in memory.
    common::Observed<bool> demo{false};
    const SkillPlan real = newPlan(7, QStringLiteral("Real"));
    // A throwaway store writes one real plan, and the block below captures that file's bytes for
    // comparison at the end.
    PlansStore(folder(), clock).save(real);
    const QByteArray file = [&] {
        QFile stored(PlansStore(folder(), clock).filePath(real.id));
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
    }();

    PlansStore store(folder(), clock, demo);
    ASSERT_EQ(names(store.plans(7)), QStringList{QStringLiteral("Real")});
    // Turning the flag on hides the stored plans instead of showing them.
    demo.set(true);
    EXPECT_TRUE(store.isMemoryOnly());
    EXPECT_TRUE(store.plans(7).isEmpty()) << "the sample characters start without plans";
    SkillPlan sample = newPlan(7, QStringLiteral("Sample"));
    sample.id = real.id; // even one that shares an ID with a stored plan
    store.save(sample);
    store.save(newPlan(8, QStringLiteral("Other")));
    store.remove(sample);
    EXPECT_EQ(names(store.plans(8)), QStringList{QStringLiteral("Other")});
    // Hidden is included so that any temporary or hidden file left by a write would show up too.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{records::uuidText(real.id) + ".json"});
    QFile stored(store.filePath(real.id));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), file) << "nothing written, nothing removed";

    // Turning the flag off brings back the plans on disk and drops everything saved while it was
    // on.
    demo.set(false);
    EXPECT_FALSE(store.isMemoryOnly());
    EXPECT_EQ(names(store.plans(7)), QStringList{QStringLiteral("Real")});
    EXPECT_TRUE(store.plans(8).isEmpty());
    demo.set(true);
    EXPECT_TRUE(store.plans(8).isEmpty()) << "each visit starts afresh";
}

TEST_F(PlansStoreTest, ObserversFollowChanges)
{
    auto store = open();
    int renders = 0;
    // The function runs once on construction, as renders == 1 shows; it reads the store, so a
    // later change to the store runs it again.
    common::Observer observer([&] {
        ++renders;
        (void)store->plans(7);
    });
    ASSERT_EQ(renders, 1);
    store->save(newPlan(7, QStringLiteral("A")));
    // Checked after processEvents, so any queued notification has been delivered.
    QCoreApplication::processEvents();
    EXPECT_EQ(renders, 2);
    // Writing back the very same map is a change in name only.
    store->setPlansByCharacter(store->plansByCharacter());
    QCoreApplication::processEvents();
    EXPECT_EQ(renders, 2) << "an equal value does not notify";
}

TEST_F(PlansStoreTest, RenameAppliesToTheStoredPlan)
{
    // A list drew plan A; an open editor then saved a step. Renaming from the list
    // must not write the list's stale copy over the editor's step.
    auto store = open();
    SkillPlan listed = newPlan(7, QStringLiteral("Old"));
    store->save(listed);
    // The editor's copy, taken from the store, gains a second entry and is saved, while listed
    // still holds one entry.
    SkillPlan edited = *store->plan(7, listed.id);
    edited.entries.push_back({QUuid::createUuid(), 3301, 1});
    store->save(edited);

    // rename takes a character and an ID rather than a plan value, so it changes the stored copy;
    // the name is kept as given, spaces included.
    EXPECT_TRUE(store->rename(7, listed.id, QStringLiteral(" New ")));
    const SkillPlan stored = *store->plan(7, listed.id);
    EXPECT_EQ(stored.name, QStringLiteral(" New "));
    EXPECT_EQ(stored.entries.size(), 2u) << "the editor's step is kept";
    // A freshly opened store sees the renamed plan with both entries, so the rename reached the
    // file.
    EXPECT_EQ(open()->plan(7, listed.id)->entries.size(), 2u);
    // An ID the store does not hold renames nothing and returns false.
    EXPECT_FALSE(store->rename(7, QUuid::createUuid(), QStringLiteral("X")));
}

TEST_F(PlansStoreTest, AWriteReplacesTheFileWhole)
{
    // The file is written beside the old one and renamed over it: an interrupted
    // write leaves no truncated plan, and no temporary file stays after a save.
    auto store = open();
    SkillPlan plan = newPlan(7, QStringLiteral("A"));
    store->save(plan);
    plan.name = QStringLiteral("B");
    store->save(plan);
    // After two saves of one plan exactly one file remains, hidden files counted.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    QFile file(store->filePath(plan.id));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(records::decodePlanFile(file.readAll())->name, QStringLiteral("B"));
}

} // namespace plans_store_test
