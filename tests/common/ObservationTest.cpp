/*
 * Tests for the Observed property wrappers and what watches them: ChangeListener, ObservationScope
 * and Observer. Table-driven cases write through set, mutate or the keyed setters and count the
 * notifications a listener gets at once, per change test: default equality, Ids, or None. Observer
 * cases check three things: the render function runs at construction, the properties it reads
 * become its only dependencies, and a re-render waits for the event loop and happens at most once
 * per turn. finishTurn shows that a re-render did not happen, and waitUntil waits for one that
 * must. Keyed cases check that a read of one key is notified only by writes that change that key.
 */
#include "common/Observed.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include "support/WaitUntil.h"

using common::ChangeTest;
using common::Observed;

namespace {

// Element of the Ids-tested list: a write with the same ids in the same order is expected to be
// stored silently, even when a name differs.
struct Character
{
    qint64 id = 0;
    QString name;
};

// Deliberately without operator==, like the loaded records that always notify.
struct Skills
{
    qint64 totalSp = 0;
};

struct Service
{
};

// A small stand-in for the application state: one property per change test.
struct SampleState
{
    // Only the service pointer is set here; every Observed member starts from its default value,
    // which FreshPropertiesHoldEmptyValues checks.
    explicit SampleState(Service *service) : esi(service) {}

    // With ChangeTest::Ids, the tests expect a notification only when the ids or their order
    // change, not when other fields do.
    Observed<std::vector<Character>, ChangeTest::Ids> characters;
    // Default change test: a map with equal entries, even built in another order, is expected to
    // notify nobody.
    Observed<std::unordered_map<qint64, double>> rawMarketPrices;
    // ChangeTest::None: every write notifies, even a write of the held value, since Skills cannot
    // be compared.
    Observed<std::unordered_map<qint64, Skills>, ChangeTest::None> skillsData;
    Observed<std::unordered_map<qint64, bool>> isLoadingAssets;
    Observed<QSet<qint64>> revokedCharacterIDs;
    Observed<QHash<qint64, QList<qint64>>> charImplants;
    Observed<std::optional<QString>> errorMessage;
    Observed<bool> showError;
    Observed<double> walletTotal;
    // This member and the two constants after it are plain members, not Observed, so reading them
    // registers nothing in an ObservationScope and never makes an Observer re-render.
    Service *const esi;
    const double manualCooldown = 60;
    const qint64 esiFailureThreshold = 4;
};

// Ids 1 and 2 in that order: the baseline list that the characters cases compare against.
std::vector<Character> twoCharacters()
{
    return {{1, QStringLiteral("Alpha")}, {2, QStringLiteral("Bravo")}};
}

// Gives the container properties a non-empty start, so cases can write an equal or a differing
// value against it; errorMessage, showError and walletTotal keep their defaults.
void seed(SampleState &s)
{
    s.characters.set(twoCharacters());
    s.rawMarketPrices.set({{34, 5.5}, {35, 12.0}});
    s.skillsData.set({{1, Skills{5'000'000}}});
    s.isLoadingAssets.set({{1, true}});
    s.revokedCharacterIDs.set({7});
    s.charImplants.set({{1, {9941, 9942}}});
}

class Observation : public ::testing::Test
{
protected:
    // Seeds the fixture's own state for the Observer tests; the table test builds a fresh state
    // per case instead.
    void SetUp() override { seed(state); }

    // Runs the queued work of this turn, and of nothing later: enough to show that a
    // re-render did not happen, without waiting for anything.
    static void finishTurn()
    {
        // Posted events are delivered first, then anything else pending in this turn is processed.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Declared before state, because state stores its address and members are constructed in
    // declaration order.
    Service service;
    SampleState state{&service};
};

TEST_F(Observation, WritesNotifyPerChangeTest)
{
    using Step = std::function<void(SampleState &)>;
    const struct {
        const char *why;
        // Runs before the listener attaches, so its own notifications are not counted.
        Step prepare;
        Step write;
        // Picks which property the case's listener attaches to.
        std::function<const common::ObservedBase &(SampleState &)> property;
        // Expected count, read right after the write with no event loop in between, so
        // notifications are expected to be synchronous.
        int notifications;
        // Optional check of the stored value after the write, e.g. that a silent write still
        // stored the new name.
        Step check;
    } cases[] = {
        {"same ids in the same order with a renamed character are stored silently", nullptr,
         [](SampleState &s) { s.characters.set({{1, QStringLiteral("Alpha Prime")}, {2, QStringLiteral("Bravo")}}); },
         [](SampleState &s) -> const common::ObservedBase & { return s.characters; }, 0,
         [](SampleState &s) { EXPECT_EQ(s.characters.get().front().name, QStringLiteral("Alpha Prime")); }},
        {"the same characters in another order notify", nullptr,
         [](SampleState &s) { s.characters.set({{2, QStringLiteral("Bravo")}, {1, QStringLiteral("Alpha")}}); },
         [](SampleState &s) -> const common::ObservedBase & { return s.characters; }, 1, nullptr},
        {"an added character notifies", nullptr,
         [](SampleState &s) {
             // Copies the baseline and appends id 3, so the list grows from two to three elements.
             auto more = twoCharacters();
             more.push_back({3, QStringLiteral("Charlie")});
             s.characters.set(std::move(more));
         },
         [](SampleState &s) -> const common::ObservedBase & { return s.characters; }, 1, nullptr},
        {"a removed character notifies", nullptr,
         [](SampleState &s) { s.characters.set({{1, QStringLiteral("Alpha")}}); },
         [](SampleState &s) -> const common::ObservedBase & { return s.characters; }, 1, nullptr},
        {"replacing a character in place with itself notifies", nullptr,
         [](SampleState &s) { s.characters.mutate([](auto &list) { list[0] = Character(list[0]); }); },
         [](SampleState &s) -> const common::ObservedBase & { return s.characters; }, 1, nullptr},
        {"an equal price map notifies nobody", nullptr,
         [](SampleState &s) { s.rawMarketPrices.set({{35, 12.0}, {34, 5.5}}); },
         [](SampleState &s) -> const common::ObservedBase & { return s.rawMarketPrices; }, 0, nullptr},
        {"a price map differing in one price notifies once", nullptr,
         [](SampleState &s) { s.rawMarketPrices.set({{34, 5.5}, {35, 12.5}}); },
         [](SampleState &s) -> const common::ObservedBase & { return s.rawMarketPrices; }, 1, nullptr},
        {"a price map with the same prices under another key notifies", nullptr,
         [](SampleState &s) { s.rawMarketPrices.set({{34, 5.5}, {36, 12.0}}); },
         [](SampleState &s) -> const common::ObservedBase & { return s.rawMarketPrices; }, 1, nullptr},
        {"records without equality notify on every write, even of the held value", nullptr,
         [](SampleState &s) { s.skillsData.set(s.skillsData.get()); },
         [](SampleState &s) -> const common::ObservedBase & { return s.skillsData; }, 1, nullptr},
        {"raising a loading flag that is already raised notifies", nullptr,
         [](SampleState &s) { s.isLoadingAssets.mutate([](auto &flags) { flags[1] = true; }); },
         [](SampleState &s) -> const common::ObservedBase & { return s.isLoadingAssets; }, 1, nullptr},
        {"removing a flag that is not there notifies", nullptr,
         [](SampleState &s) { s.isLoadingAssets.mutate([](auto &flags) { flags.erase(99); }); },
         [](SampleState &s) -> const common::ObservedBase & { return s.isLoadingAssets; }, 1, nullptr},
        {"assigning the same flags whole notifies nobody", nullptr,
         [](SampleState &s) { s.isLoadingAssets.set({{1, true}}); },
         [](SampleState &s) -> const common::ObservedBase & { return s.isLoadingAssets; }, 0, nullptr},
        {"an equal ID set notifies nobody", nullptr,
         [](SampleState &s) { s.revokedCharacterIDs.set({7}); },
         [](SampleState &s) -> const common::ObservedBase & { return s.revokedCharacterIDs; }, 0, nullptr},
        {"inserting an ID already in the set notifies", nullptr,
         [](SampleState &s) { s.revokedCharacterIDs.mutate([](auto &ids) { ids.insert(7); }); },
         [](SampleState &s) -> const common::ObservedBase & { return s.revokedCharacterIDs; }, 1, nullptr},
        {"an equal map of lists notifies nobody", nullptr,
         [](SampleState &s) { s.charImplants.set({{1, {9941, 9942}}}); },
         [](SampleState &s) -> const common::ObservedBase & { return s.charImplants; }, 0, nullptr},
        {"a map whose list changed order notifies", nullptr,
         [](SampleState &s) { s.charImplants.set({{1, {9942, 9941}}}); },
         [](SampleState &s) -> const common::ObservedBase & { return s.charImplants; }, 1, nullptr},
        {"the same error text notifies nobody",
         [](SampleState &s) { s.errorMessage.set(QStringLiteral("Boom")); },
         [](SampleState &s) { s.errorMessage.set(QStringLiteral("Boom")); },
         [](SampleState &s) -> const common::ObservedBase & { return s.errorMessage; }, 0, nullptr},
        {"no text when there is none notifies nobody", nullptr,
         [](SampleState &s) { s.errorMessage.set(std::nullopt); },
         [](SampleState &s) -> const common::ObservedBase & { return s.errorMessage; }, 0, nullptr},
        {"removing the text notifies",
         [](SampleState &s) { s.errorMessage.set(QStringLiteral("Boom")); },
         [](SampleState &s) { s.errorMessage.set(std::nullopt); },
         [](SampleState &s) -> const common::ObservedBase & { return s.errorMessage; }, 1,
         [](SampleState &s) { EXPECT_FALSE(s.errorMessage.get().has_value()); }},
        {"hiding an alert that is hidden notifies nobody", nullptr,
         [](SampleState &s) { s.showError.set(false); },
         [](SampleState &s) -> const common::ObservedBase & { return s.showError; }, 0, nullptr},
        {"showing the alert notifies", nullptr,
         [](SampleState &s) { s.showError.set(true); },
         [](SampleState &s) -> const common::ObservedBase & { return s.showError; }, 1, nullptr},
    };
    // Each case gets its own service and state, so a write from one case never leaks into the
    // next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Service service;
        SampleState s(&service);
        seed(s);
        if (c.prepare)
            c.prepare(s);

        int notifications = 0;
        // Attached only after seeding and prepare, so it counts just the notifications of c.write.
        const common::ChangeListener listener(c.property(s), [&] { ++notifications; });
        c.write(s);
        EXPECT_EQ(notifications, c.notifications);
        if (c.check)
            c.check(s);
    }
}

TEST_F(Observation, FreshPropertiesHoldEmptyValues)
{
    // Not seeded, so it shows the default values.
    const SampleState fresh(&service);
    EXPECT_TRUE(fresh.characters().empty());
    EXPECT_TRUE(fresh.isLoadingAssets().empty());
    EXPECT_FALSE(fresh.errorMessage().has_value());
    EXPECT_FALSE(fresh.showError());
    EXPECT_EQ(fresh.walletTotal(), 0.0);
    EXPECT_EQ(fresh.manualCooldown, 60);
    EXPECT_EQ(fresh.esiFailureThreshold, 4);
}

// Calling a property as a function and calling get() both count as reads.
TEST_F(Observation, ScopesRecordObservedReadsOfTheInnermostScopeOnly)
{
    common::ObservationScope outer;
    (void)state.esi;
    (void)state.manualCooldown;
    (void)state.esiFailureThreshold;
    // Reads the scope while only service pointers and constants have been touched.
    EXPECT_TRUE(outer.reads().empty()) << "constants and services register nothing";

    (void)state.showError();
    {
        // While this scope lives, reads go to it and not to outer; showError, read before it
        // began, stays in outer only.
        common::ObservationScope inner;
        (void)state.errorMessage();
        (void)state.errorMessage.get();
        // errorMessage was read twice, through () and get(), and is recorded once.
        EXPECT_EQ(inner.reads(), std::vector{state.errorMessage.propertyId()});
    }
    (void)state.characters();
    auto expected = std::vector{state.showError.propertyId(), state.characters.propertyId()};
    // reads() is compared with sorted ids, so it is expected in id order rather than read order.
    std::ranges::sort(expected);
    EXPECT_EQ(outer.reads(), expected) << "the outer scope is current again after the inner one ends";
}

TEST_F(Observation, ObserverReRendersOncePerTurn)
{
    int renders = 0;
    // The render runs at once, and what it reads becomes what this observer follows.
    common::Observer observer([&] {
        ++renders;
        (void)state.showError();
        (void)state.errorMessage();
    });
    ASSERT_EQ(renders, 1) << "the first render runs at construction";

    state.errorMessage.set(QStringLiteral("Boom"));
    state.showError.set(true);
    EXPECT_EQ(renders, 1) << "re-renders wait for the event loop";
    // After the second render, finishTurn drains the rest of that turn, so a second queued
    // re-render would show up as 3.
    ASSERT_TRUE(testsupport::waitUntil([&] { return renders >= 2; }));
    finishTurn();
    EXPECT_EQ(renders, 2) << "two writes in one turn give one re-render";

    state.showError.set(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return renders >= 3; }));
    EXPECT_EQ(renders, 3) << "a write in a later turn re-renders again";
}

TEST_F(Observation, ObserverReRendersOnlyForWhatItRead)
{
    int renders = 0;
    common::Observer observer([&] {
        ++renders;
        (void)state.showError();
        (void)state.esi;
        (void)state.manualCooldown;
    });
    // Neither property was read by the render, so finishTurn finds no re-render queued.
    state.rawMarketPrices.set({{34, 1.0}});
    state.isLoadingAssets.mutate([](auto &flags) { flags[2] = true; });
    finishTurn();
    EXPECT_EQ(renders, 1);

    // showError was read, so this write must bring the second render.
    state.showError.set(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return renders >= 2; }));
}

TEST_F(Observation, ObserverStopsListeningToWhatItNoLongerReads)
{
    bool readPrices = true;
    int renders = 0;
    common::Observer observer([&] {
        ++renders;
        (void)state.showError();
        // The flag lets the next render drop a dependency that the first render had.
        if (readPrices)
            (void)state.rawMarketPrices();
    });

    // Flipped before the write, so the re-render caused by the prices no longer reads them.
    readPrices = false;
    state.rawMarketPrices.set({{34, 1.0}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return renders >= 2; }));

    // After that render only showError is followed, so this price write must not re-render.
    state.rawMarketPrices.set({{34, 2.0}});
    finishTurn();
    EXPECT_EQ(renders, 2) << "the last render did not read the prices";

    state.showError.set(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return renders >= 3; })) << "what it still reads is kept";
}

TEST_F(Observation, DestroyedObserverDropsItsQueuedReRender)
{
    // Shared, so the counter stays valid inside the lambda however long the observer keeps it.
    auto renders = std::make_shared<int>(0);
    auto observer = std::make_unique<common::Observer>([this, renders] {
        ++*renders;
        (void)state.showError();
    });
    // Queues a re-render; destroying the observer before the event loop runs must drop it.
    state.showError.set(true);
    observer.reset();
    finishTurn();
    EXPECT_EQ(*renders, 1);

    // With the observer gone, a later write must reach nothing.
    state.showError.set(false);
    finishTurn();
    EXPECT_EQ(*renders, 1);
}

TEST_F(Observation, DestroyedStateLeavesObserversSafe)
{
    auto first = std::make_unique<SampleState>(&service);
    SampleState *current = first.get();
    int renders = 0;
    common::Observer observer([&] {
        ++renders;
        // Lets a render skip its read once the state is destroyed.
        if (current)
            (void)current->showError();
    });

    // Cleared before the state is freed, so no render can read freed memory.
    current = nullptr;
    first.reset();
    // A new object may take the old one's memory; it must not inherit its observers.
    SampleState second(&service);
    // Even if second took first's memory, this write must not reach the observer that read first.
    second.showError.set(true);
    finishTurn();
    EXPECT_EQ(renders, 1);

    // Renders synchronously; with current null it reads nothing, and the count goes from 1 to 2.
    observer.renderNow();
    EXPECT_EQ(renders, 2);
}

TEST_F(Observation, ListenerRemovedDuringANotificationIsNotCalled)
{
    int firstCalls = 0;
    int secondCalls = 0;
    // Heap-allocated, so first's callback can destroy it in the middle of the notification.
    auto second = std::make_unique<common::ChangeListener>();
    // Registered before second, and the test expects it to be called first; its reset of second
    // must stop second from running in the same notification.
    const common::ChangeListener first(state.showError, [&] {
        ++firstCalls;
        second.reset();
    });
    *second = common::ChangeListener(state.showError, [&] { ++secondCalls; });

    state.showError.set(true);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
}

// The mutation changes the map and then throws; the test expects the change kept and listeners
// told once.
TEST_F(Observation, ThrowingMutationStillNotifies)
{
    int notifications = 0;
    const common::ChangeListener listener(state.rawMarketPrices, [&] { ++notifications; });
    EXPECT_THROW(state.rawMarketPrices.mutate([](auto &prices) {
        // Key 36 is new, so the map has changed before the throw.
        prices[36] = 1.0;
        throw std::runtime_error("interrupted");
    }),
                 std::runtime_error);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(state.rawMarketPrices().count(36), 1u);
}


// Maps and sets read one key at a time, one property per change test and container.
struct KeyedState
{
    // Qt containers with no constructor seeding; the seed overload below fills them.
    Observed<QHash<qint64, QList<qint64>>> implants;
    // ChangeTest::None here too: every write to an entry notifies the readers of that key.
    Observed<QHash<qint64, Skills>, ChangeTest::None> skills;
    Observed<QHash<qint64, bool>> loading;
    Observed<QSet<qint64>> revoked;
};

// Keys 1 and 2 in each map but only 1 in the set, so key 2 of revoked differs from key 1 by
// presence alone.
void seed(KeyedState &s)
{
    s.implants.set({{1, {9941}}, {2, {9942}}});
    s.skills.set({{1, Skills{100}}, {2, Skills{200}}});
    s.loading.set({{1, true}, {2, false}});
    s.revoked.set({1});
}

// Counts the notifications reaching what one read registered, synchronously.
struct Reader
{
    // The listener is built from a read function and follows whatever that read touches; each
    // notification raises the count at once.
    explicit Reader(const std::function<void()> &read) : listener(read, [this] { ++notified; }) {}

    // Declared before listener, so it is initialized before the callback that captures this can
    // exist.
    int notified = 0;
    common::ChangeListener listener;
};

// Reads key through one accessor per property (of, find, flag, contains), so a Reader of key 1
// follows key 1 in all four.
void readKey(const KeyedState &s, qint64 key)
{
    (void)s.implants.of(key);
    (void)s.skills.find(key);
    (void)s.loading.flag(key);
    (void)s.revoked.contains(key);
}

TEST(KeyedObservation, WritesReachTheirKeyAndTheWholeValueOnly)
{
    using Step = std::function<void(KeyedState &)>;
    const struct {
        const char *why;
        Step write;
        // Expected notifications to the reader of key 1; secondKey is the same for key 2, and
        // whole counts for the reader of the whole values.
        int firstKey;
        int secondKey;
        int whole;
    } cases[] = {
        {"a changed entry", [](KeyedState &s) { s.implants.setAt(1, QList<qint64>{9943}); }, 1, 0, 1},
        {"an equal entry is stored silently", [](KeyedState &s) { s.implants.setAt(1, QList<qint64>{9941}); }, 0, 0, 0},
        {"an entry without equality always notifies", [](KeyedState &s) { s.skills.setAt(2, Skills{200}); }, 0, 1, 1},
        {"a new key reaches the whole value only", [](KeyedState &s) { s.implants.setAt(3, QList<qint64>{1}); }, 0, 0, 1},
        {"a raised flag", [](KeyedState &s) { s.loading.setAt(2, true); }, 0, 1, 1},
        {"a flag that is already raised", [](KeyedState &s) { s.loading.setAt(1, true); }, 0, 0, 0},
        {"an entry changed in place, even to itself", [](KeyedState &s) { s.loading.mutateAt(2, [](bool &) {}); }, 0, 1, 1},
        {"an entry added in place", [](KeyedState &s) { s.implants.mutateAt(5, [](auto &list) { list.append(1); }); }, 0, 0, 1},
        {"an erased entry", [](KeyedState &s) { s.skills.eraseAt(1); }, 1, 0, 1},
        {"erasing a missing entry changes nothing", [](KeyedState &s) { s.skills.eraseAt(9); }, 0, 0, 0},
        {"a member added to a set", [](KeyedState &s) { s.revoked.insert(2); }, 0, 1, 1},
        {"a member that is there already", [](KeyedState &s) { s.revoked.insert(1); }, 0, 0, 0},
        {"a member removed from a set", [](KeyedState &s) { s.revoked.remove(1); }, 1, 0, 1},
        {"a whole write reaches the keys it changed",
         [](KeyedState &s) { s.implants.set({{1, {9941}}, {2, {9944}}}); }, 0, 1, 1},
        {"a whole write that drops a key reaches it", [](KeyedState &s) { s.loading.set({{2, false}}); }, 1, 0, 1},
        {"an equal whole write notifies nobody", [](KeyedState &s) { s.loading.set({{2, false}, {1, true}}); }, 0, 0, 0},
        {"a whole set reaches the members it changed", [](KeyedState &s) { s.revoked.set({1, 2}); }, 0, 1, 1},
        {"a whole write without equality reaches every key",
         [](KeyedState &s) { s.skills.set({{1, Skills{100}}, {2, Skills{200}}}); }, 1, 1, 1},
        {"a whole mutation reaches every key", [](KeyedState &s) { s.implants.mutate([](auto &) {}); }, 1, 1, 1},
    };
    // Example, the whole-write case: implants gets {1:{9941},2:{9944}}; key 1 equals its seed and
    // key 2 changed, giving 0, 1, 1. A new key 3 reaches only the whole reader, giving 0, 0, 1.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        KeyedState s;
        seed(s);
        const Reader first([&] { readKey(s, 1); });
        const Reader second([&] { readKey(s, 2); });
        // Reads all four through get(), so a change anywhere reaches it; each case writes one
        // property, so it expects at most 1.
        const Reader whole([&] {
            (void)s.implants.get();
            (void)s.skills.get();
            (void)s.loading.get();
            (void)s.revoked.get();
        });
        c.write(s);
        EXPECT_EQ(first.notified, c.firstKey);
        EXPECT_EQ(second.notified, c.secondKey);
        EXPECT_EQ(whole.notified, c.whole);
    }
}

TEST(KeyedObservation, KeyReadsSeeTheStoredEntry)
{
    KeyedState s;
    seed(s);
    EXPECT_EQ(s.implants.of(2), QList<qint64>{9942});
    // of() on a missing key returns an empty entry instead of failing.
    EXPECT_TRUE(s.implants.of(7).isEmpty()) << "a missing key reads as an empty entry";
    ASSERT_NE(s.skills.find(1), nullptr);
    EXPECT_EQ(s.skills.find(1)->totalSp, 100);
    EXPECT_EQ(s.skills.find(7), nullptr);
    EXPECT_TRUE(s.loading.flag(1));
    EXPECT_FALSE(s.loading.flag(2));
    EXPECT_FALSE(s.loading.flag(7)) << "a flag never stored is down";
    // Key 2 is stored with false, so contains() is true while flag() is false: presence and the
    // flag are separate.
    EXPECT_TRUE(s.loading.contains(2));
    EXPECT_FALSE(s.revoked.contains(2));

    s.implants.eraseAt(2);
    s.revoked.insert(2);
    EXPECT_FALSE(s.implants.contains(2));
    EXPECT_TRUE(s.revoked.contains(2));
    // Only key 1 is left after the erase of key 2.
    EXPECT_EQ(s.implants.get().size(), 1);
}

TEST(KeyedObservation, APeekRegistersNothing)
{
    KeyedState s;
    seed(s);
    common::ObservationScope scope;
    // peek() reads the whole value without registering it in the current scope.
    EXPECT_EQ(s.implants.peek().size(), 2);
    EXPECT_TRUE(scope.reads().empty());
}

// Key 5 is written, erased and written again before anyone reads it; the reader that comes after
// must still be notified of the next write.
TEST(KeyedObservation, AKeyFirstReadAfterItsWriteIsFollowed)
{
    KeyedState s;
    s.implants.setAt(5, QList<qint64>{1});
    s.implants.eraseAt(5);
    s.implants.setAt(5, QList<qint64>{2});
    const Reader reader([&] { EXPECT_EQ(s.implants.of(5), QList<qint64>{2}); });
    s.implants.setAt(5, QList<qint64>{3});
    EXPECT_EQ(reader.notified, 1);
}

TEST(KeyedObservation, ThrowingMutationOfAKeyStillNotifies)
{
    KeyedState s;
    seed(s);
    // Follows key 1 only; the throwing mutateAt below has already appended to that entry.
    const Reader reader([&] { (void)s.implants.of(1); });
    EXPECT_THROW(s.implants.mutateAt(1,
                                     [](auto &list) {
                                         list.append(1);
                                         throw std::runtime_error("interrupted");
                                     }),
                 std::runtime_error);
    EXPECT_EQ(reader.notified, 1);
}

TEST_F(Observation, ObserverOfOneKeyIgnoresTheOthers)
{
    KeyedState s;
    seed(s);
    int renders = 0;
    common::Observer observer([&] {
        ++renders;
        (void)s.skills.of(1);
        (void)s.loading.flag(1);
    });
    s.skills.setAt(2, Skills{300});
    s.loading.setAt(2, true);
    s.loading.eraseAt(2);
    finishTurn();
    EXPECT_EQ(renders, 1) << "another key's entry and flag changed";

    // Key 1 was seeded true, so false is a change to a key that was read.
    s.loading.setAt(1, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return renders >= 2; }));
}

TEST_F(Observation, DestroyedKeyedStateLeavesObserversSafe)
{
    auto first = std::make_unique<KeyedState>();
    KeyedState *current = first.get();
    int renders = 0;
    common::Observer observer([&] {
        ++renders;
        if (current)
            (void)current->loading.flag(1);
    });
    current = nullptr;
    first.reset();
    KeyedState second;
    (void)second.loading.flag(1);
    second.loading.setAt(1, true);
    second.loading.mutate([](auto &) {});
    finishTurn();
    EXPECT_EQ(renders, 1);
}

// A loader hands over a list of 100,000 assets by move: a copy on the way in would
// cost the GUI thread as much as the load itself.
TEST(KeyedObservation, AnEntryHandedOverByMoveIsNotCopied)
{
    common::Observed<QHash<qint64, std::vector<int>>> lists;
    std::vector<int> first(1000, 7);
    // The buffer address is kept, so the test can later check that the stored entry still uses
    // this buffer and was not copied.
    const int *firstData = first.data();
    lists.setAt(1, std::move(first));
    EXPECT_EQ(lists.get().value(1).size(), 1000u);
    // Same buffer address after setAt on a new key, so the vector was moved in.
    EXPECT_EQ(lists.get().find(1)->data(), firstData) << "a new key";

    std::vector<int> second(500, 8);
    const int *secondData = second.data();
    lists.setAt(1, std::move(second));
    // Replacing an existing entry must move too, keeping the second buffer.
    EXPECT_EQ(lists.get().find(1)->data(), secondData) << "a key that was there";
}

} // namespace
