/*
 * Exercises TokenStore, which keeps one keyring item per character under a service name, keyed by
 * the character ID in decimal, and holds a copy of each token in memory. The in-memory keychain
 * counts all its calls with calls() and only its writes with writes(), so the tests can prove when
 * the store answers from memory. Saving an equal token, loading a token already seen, and loading
 * after loadAll must cost no keyring call. An absent item is asked for again on each load. Refused
 * writes still update the memory copy and are reported once through the storage error handler.
 */
#include "esi/TokenStore.h"

#include <gtest/gtest.h>

#include "platform/MemoryKeychain.h"

namespace {

const QString Service = QStringLiteral("org.quillmere.test");

esi::EVEToken tokenFor(qint64 id, const QString &access = QStringLiteral("access"))
{
    esi::EVEToken token;
    token.characterID = id;
    token.characterName = QStringLiteral("Pilot %1").arg(id);
    token.accessToken = access;
    token.refreshToken = QStringLiteral("refresh");
    token.expiresAt = QDateTime::fromSecsSinceEpoch(1765500000, Qt::UTC);
    token.scopes = {QStringLiteral("publicData")};
    return token;
}

// keychain is declared before store, so it is constructed first and already exists when store is
// built over it.
class TokenStoreTest : public ::testing::Test
{
protected:
    platform::MemoryKeychain keychain;
    esi::TokenStore store{keychain, Service};
};


TEST_F(TokenStoreTest, SavesOnlyWhatChanged)
{
    auto token = tokenFor(90000001);
    store.save(token);
    EXPECT_EQ(keychain.writes(), 1) << "the first save adds the item";
    ASSERT_TRUE(keychain.peek(Service, QStringLiteral("90000001")));
    EXPECT_EQ(esi::decodeToken(*keychain.peek(Service, QStringLiteral("90000001"))), token);

    // Snapshot of every keyring call so far; saving the same token again must leave the count
    // unchanged.
    const int calls = keychain.calls();
    store.save(token);
    EXPECT_EQ(keychain.calls(), calls) << "an equal token costs no keyring call";

    // A one-second shift is the smallest change here, and it shows that equality covers the
    // expiry, not just the access token.
    token.expiresAt = token.expiresAt.addSecs(1);
    store.save(token);
    EXPECT_EQ(keychain.writes(), 2) << "a change of expiry alone is written";
    EXPECT_EQ(esi::decodeToken(*keychain.peek(Service, QStringLiteral("90000001"))), token);
}

TEST_F(TokenStoreTest, LoadAnswersFromMemoryAndDoesNotRememberAbsence)
{
    // Stored by an earlier run: the first load reads the keyring, the second memory.
    keychain.put(Service, QStringLiteral("5"), *esi::encodeToken(tokenFor(5)));
    EXPECT_EQ(store.load(5), tokenFor(5));
    const int calls = keychain.calls();
    EXPECT_EQ(store.load(5), tokenFor(5));
    EXPECT_EQ(keychain.calls(), calls);

    // The miss is not remembered: once the item appears in the keyring, the next load finds it.
    EXPECT_FALSE(store.load(6));
    keychain.put(Service, QStringLiteral("6"), *esi::encodeToken(tokenFor(6)));
    EXPECT_EQ(store.load(6), tokenFor(6)) << "a missing item is asked for again";

    // Text that does not decode counts as absent for load, yet the store does not delete the item.
    keychain.put(Service, QStringLiteral("7"), "junk");
    EXPECT_FALSE(store.load(7));
    EXPECT_TRUE(keychain.peek(Service, QStringLiteral("7"))) << "an unreadable item is left alone";

    store.remove(5);
    EXPECT_FALSE(keychain.peek(Service, QStringLiteral("5")));
    EXPECT_FALSE(store.load(5));
}

TEST_F(TokenStoreTest, LoadAllSkipsJunkKeepsOrderAndOtherServices)
{
    EXPECT_TRUE(store.loadAll().empty());
    keychain.put(Service, QStringLiteral("3"), *esi::encodeToken(tokenFor(3)));
    EXPECT_EQ(store.loadAll(), std::vector{tokenFor(3)});

    // An object that lacks most members decodes to nothing, so loadAll skips item 1. The item
    // under other.service is never listed. The result keeps 3 before 2, the order in which they
    // were put.
    keychain.put(Service, QStringLiteral("1"), "{\"characterID\":1}");
    keychain.put(QStringLiteral("other.service"), QStringLiteral("8"), *esi::encodeToken(tokenFor(8)));
    keychain.put(Service, QStringLiteral("2"), *esi::encodeToken(tokenFor(2)));
    EXPECT_EQ(store.loadAll(), (std::vector{tokenFor(3), tokenFor(2)}));

    // loadAll also fills the memory copy, so the later load of 2 makes no keyring call.
    const int calls = keychain.calls();
    EXPECT_EQ(store.load(2), tokenFor(2)) << "loadAll fills the memory copy";
    EXPECT_EQ(keychain.calls(), calls);
}

TEST_F(TokenStoreTest, LoadAllListsCharactersInTheOrderTheyWereAddedThenByID)
{
    for (const qint64 id : {30, 10, 20})
        store.save(tokenFor(id));
    store.save(tokenFor(10, QStringLiteral("refreshed"))); // a later write keeps the place
    // Two items the keyring stamped with one creation time, before all the others.
    keychain.put(Service, QStringLiteral("7"), *esi::encodeToken(tokenFor(7)), 5);
    // The last argument sets the keyring's creation time. 5 is earlier than the stamps of the
    // saved items, so 6 and 7 lead; because they share a time, they fall back to ID order, 6 then
    // 7.
    keychain.put(Service, QStringLiteral("6"), *esi::encodeToken(tokenFor(6)), 5);
    // The keychain now lists newest first, so the expected order only holds if the store sorts by
    // creation time itself instead of trusting the listing order.
    keychain.listNewestFirst(true);

    // A second store over the same keychain starts with no memory copy, so the order must come
    // from the keyring alone.
    esi::TokenStore nextRun(keychain, Service);
    std::vector<qint64> ids;
    for (const auto &token : nextRun.loadAll())
        ids.push_back(token.characterID);
    EXPECT_EQ(ids, (std::vector<qint64>{6, 7, 30, 10, 20}));
}

TEST_F(TokenStoreTest, RefusedWritesStillServeThisRunAndAreReportedOnce)
{
    QStringList reports;
    store.setStorageErrorHandler([&](const QString &text) { reports.append(text); });
    keychain.put(Service, QStringLiteral("4"), *esi::encodeToken(tokenFor(4, QStringLiteral("old"))));
    keychain.refuseWrites(QStringLiteral("the collection is locked"));

    // Two saves are refused, yet the report list at the end holds a single entry carrying the
    // keyring's own text.
    store.save(tokenFor(4, QStringLiteral("new")));
    store.save(tokenFor(9));
    EXPECT_EQ(store.load(4), tokenFor(4, QStringLiteral("new")));
    EXPECT_EQ(store.load(9), tokenFor(9));
    EXPECT_EQ(esi::decodeToken(*keychain.peek(Service, QStringLiteral("4"))), tokenFor(4, QStringLiteral("old")))
        << "the keyring keeps its earlier item";
    EXPECT_EQ(reports, QStringList{QStringLiteral("the collection is locked")}) << "the keyring's own reason";

    // A token that cannot be written at all is neither cached nor written.
    auto broken = tokenFor(10);
    // A null QDateTime makes a token that cannot be encoded. Writes are allowed again first, so
    // its absence below comes from the encoding failure and not from refusal.
    broken.expiresAt = QDateTime();
    keychain.refuseWrites(std::nullopt);
    store.save(broken);
    EXPECT_FALSE(keychain.peek(Service, QStringLiteral("10")));
    EXPECT_FALSE(store.load(10));
}

} // namespace
