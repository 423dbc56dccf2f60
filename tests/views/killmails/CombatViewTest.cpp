/*
 * Drives CombatView and its killmail sheet against the fixture's shared state and fake server. The
 * view's page, count and banner follow the per-character maps in the state. Activating a row opens
 * a sheet for a full killmail. For a stub, it fetches the stub's detail path and puts the full row
 * in its place once it resolves, one stub at a time. Other tests cover re-showing the tab during a
 * killboard scan, destroying the view while a stub resolves, and the sheet's link export and
 * scroll bars. Every killmail and stub here shares one hash, so detailPath(id) names the request
 * made for any stub.
 */
#include "views/killmails/CombatView.h"

#include <future>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/Hosts.h"
#include "storage/ReadBehindWrites.h"
#include "sync/SyncFixture.h"
#include "views/kit/FilterControls.h"
#include "views/killmails/KillmailDetailView.h"
#include "views/killmails/KillmailRows.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace combat_view_test {

using namespace views::killmails;
using testsupport::FakeResponse;
constexpr qint64 Me = synctest::CharacterID;


// The number 20 in hex, zero-padded to 40 characters: 38 zeros followed by 14.
const QString Hash = QString::number(20, 16).rightJustified(40, QLatin1Char('0'));

records::EVEKillmail killmail(qint64 id, bool isLoss)
{
    records::EVEKillmail k;
    k.id = id;
    k.hash = Hash;
    k.isLoss = isLoss;
    k.killTime = QDateTime(QDate(2026, 4, 30), QTime(12, 0), Qt::UTC);
    k.victim.shipTypeName = QStringLiteral("Rifter");
    k.victim.characterName = QStringLiteral("<b>Vic</b>");
    k.solarSystemName = QStringLiteral("Jita");
    k.regionName = QStringLiteral("The Forge");
    k.totalDamage = 300;
    return k;
}

records::EVEKillmailStub stub(qint64 id)
{
    // A stub kill with a value, under the shared hash.
    return records::EVEKillmailStub{id, Hash, false, 1.5e6};
}

QString detailPath(qint64 id)
{
    return QStringLiteral("/latest/killmails/%1/%2/").arg(id).arg(Hash);
}

class CombatViewTest : public synctest::StartedSyncTest
{
protected:
    void SetUp() override
    {
        StartedSyncTest::SetUp();
        // A price for type 587, which is the victim ship in the served body.
        state->assetMarketPrices.set({{587, 1000.0}});
        // Name lookups are answered with an empty list.
        server.post(QStringLiteral("/latest/universe/names/"), FakeResponse::json("[]"));
    }

    // The API's body of killmail `id`, a kill of the character, answered once `hold`
    // is released when one is given.
    void serveKillmail(qint64 id, std::optional<testsupport::AnswerHold> hold = std::nullopt)
    {
        // The character deals the final blow, so the resolved killmail is a kill of the character.
        // The ID in the body matches the ID in the path it is served on.
        FakeResponse response = FakeResponse::json(
            QStringLiteral(R"({"killmail_id":%1,"killmail_time":"2026-04-01T00:00:00Z","solar_system_id":30000142,
                "victim":{"character_id":7,"damage_taken":10,"ship_type_id":587,"items":[]},
                "attackers":[{"character_id":%2,"damage_done":10,"final_blow":true,"security_status":0}]})")
                .arg(id)
                .arg(synctest::CharacterID)
                .toUtf8());
        // With no hold, the answer goes out at once.
        response.hold = std::move(hold);
        server.get(detailPath(id), response);
    }

    // A linear search over the model's rows. An invalid index means the ID is not listed, and the
    // tests use that to check whether a row is present.
    QModelIndex rowOf(CombatView &view, qint64 id)
    {
        for (int i = 0; i < view.model()->rowCount(); ++i)
            if (view.model()->row(i).id == id)
                return view.model()->index(i);
        return {};
    }
};


TEST_F(CombatViewTest, ContentFollowsTheHeldKillmails)
{
    CombatView view(*state);
    view.setCharacter(me);
    // With nothing loading and nothing held, the view shows the Empty page.
    EXPECT_EQ(view.page(), CombatView::Page::Empty);

    // Loading with nothing held switches the page to Loading. The wait allows for the view
    // reacting on a later turn.
    state->isLoadingKillmails.set({{Me, true}});
    synctest::waitUntil([&] { return view.page() == CombatView::Page::Loading; });
    EXPECT_EQ(view.page(), CombatView::Page::Loading);

    // Only losses under the first filter, Kills: the bar stays with no match.
    state->killmails.set({{Me, {killmail(5, true), killmail(4, true)}}});
    state->killmailStubs.set({{Me, {}}});
    ASSERT_TRUE(synctest::waitUntil([&] { return view.page() == CombatView::Page::List; }));
    EXPECT_TRUE(view.noMatchLabel()->isVisibleTo(&view));
    // Zero rows shown out of two held.
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("0 of 2"));
    // Kills is the filter the view selects first.
    EXPECT_EQ(view.typeControl()->selected(), static_cast<int>(TypeFilter::Kills));

    view.typeControl()->setSelected(static_cast<int>(TypeFilter::All));
    // The selection signal is emitted by hand. The row count checked next shows the filter has
    // already been applied.
    emit view.typeControl()->selectedChanged(static_cast<int>(TypeFilter::All));
    EXPECT_EQ(view.model()->rowCount(), 2);
    EXPECT_FALSE(view.noMatchLabel()->isVisibleTo(&view));

    state->killmailStubs.set({{Me, {stub(9)}}});
    // Scanning brings up the backfill banner, which wins over any progress.
    state->isZKillScanning.set({{Me, true}});
    ASSERT_TRUE(synctest::waitUntil([&] { return view.model()->rowCount() == 3; }));
    EXPECT_EQ(view.model()->row(0).id, 9) << "the stub's larger ID comes first";
    // Three of three: both losses and the stub.
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("3 of 3"));
    EXPECT_TRUE(view.bannerLabel()->isVisibleTo(&view));
    EXPECT_EQ(view.bannerLabel()->text(), QStringLiteral("Backfilling historical killmails from zKillboard…"));

    view.searchRow()->field()->setText(QStringLiteral("rifter"));
    // The search matches the ship of the two full rows, and the stub drops out.
    EXPECT_EQ(view.model()->rowCount(), 2) << "a search hides stubs";
}

// Hiding and showing the tab while the killboard is scanned starts no second scan:
// every page is asked once, and the scanning mark stays up until the one scan ends.
TEST_F(CombatViewTest, ShowingTheTabAgainDuringAScanStartsNoSecondOne)
{
    // Image requests go to the fake server.
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"))
        .setValue(platform::hostSettingKey(platform::Host::Images), server.baseUrl().toString());
    state->killmails.set({{Me, {killmail(5, false)}}});
    const QString losses = QStringLiteral("/api/losses/characterID/%1/page/1/").arg(Me);
    const QString finals = QStringLiteral("/api/characterID/%1/finalblow-only/page/1/").arg(Me);
    // The losses page is held until release is set, so the scan keeps running across the hide and
    // the show.
    std::promise<void> release;
    const std::shared_future<void> answerNow = release.get_future().share();
    server.route("GET", losses, [answerNow](const testsupport::RecordedRequest &) {
        answerNow.wait();
        return FakeResponse::json("[]");
    });
    server.get(finals, FakeResponse::json("[]"));

    CombatView view(*state);
    view.setCharacter(me);
    view.show();
    // The first scan is under way before the tab is hidden.
    ASSERT_TRUE(server.waitForRequests(1, losses));
    view.hide();
    view.show();
    // The second showing's look at the stored scan state is answered before a read
    // queued after it.
    auto settled = storage::readBehindWrites(*state, state->persistentStore(),
                                             [](const storage::PersistentStore &) { return true; });
    ASSERT_EQ(QCoro::waitFor(std::move(settled)), std::optional<bool>(true));
    // After the second showing has read the stored scan state, the scan is still marked as
    // running.
    EXPECT_TRUE(state->isZKillScanning.flag(Me));

    release.set_value();
    // Once the held page answers, the one scan ends, and each page was asked for exactly once.
    ASSERT_TRUE(synctest::waitUntil([&] { return !state->isZKillScanning.flag(Me); }));
    EXPECT_EQ(server.requestsTo(losses).size(), 1u);
    EXPECT_EQ(server.requestsTo(finals).size(), 1u);
}

TEST_F(CombatViewTest, DoubleClickOpensTheSheetAndClosingClearsIt)
{
    state->killmails.set({{Me, {killmail(5, false)}}});
    CombatView view(*state);
    view.setCharacter(me);
    // activate is the path that a double-click on the row takes.
    view.activate(rowOf(view, 5));
    ASSERT_NE(view.sheet(), nullptr);
    EXPECT_EQ(view.detailKillID(), 5);
    EXPECT_GE(view.sheet()->minimumWidth(), 880);
    view.sheet()->closeButton()->click();
    ASSERT_TRUE(synctest::waitUntil([&] { return view.sheet() == nullptr; }));
    // Closing clears both the sheet and the ID it showed.
    EXPECT_EQ(view.detailKillID(), std::nullopt);
}

TEST_F(CombatViewTest, OneStubResolvesAtATimeAndAFailureLeavesItListed)
{
    state->killmails.set({{Me, {killmail(5, false)}}});
    state->killmailStubs.set({{Me, {stub(20), stub(21)}}});
    // The first stub's 404 is held, which keeps its promotion running while the second stub is
    // activated.
    const testsupport::AnswerHold first;
    server.get(detailPath(20), FakeResponse::error(404).heldBy(first));
    server.get(detailPath(21), FakeResponse::error(404));

    CombatView view(*state);
    view.setCharacter(me);
    view.activate(rowOf(view, 20));
    EXPECT_EQ(view.promotingID(), 20);
    // The row being promoted is marked through PromotingRole.
    EXPECT_TRUE(rowOf(view, 20).data(KillmailListModel::PromotingRole).toBool());
    view.activate(rowOf(view, 21));
    EXPECT_EQ(view.promotingID(), 20) << "dropped, not queued";

    first.release();
    // A 404 ends the promotion with no sheet, and the stub is not removed.
    ASSERT_TRUE(synctest::waitUntil([&] { return !view.promotingID(); }));
    EXPECT_EQ(view.sheet(), nullptr);
    EXPECT_TRUE(rowOf(view, 20).isValid()) << "the stub stays";
    // The dropped activation never reached the server.
    EXPECT_EQ(server.requestsTo(detailPath(21)).size(), 0U);

    view.activate(rowOf(view, 21));
    EXPECT_EQ(view.promotingID(), 21) << "accepted again afterwards";
    // Stub 21's own 404 ends this promotion too.
    ASSERT_TRUE(synctest::waitUntil([&] { return !view.promotingID(); }));
}

TEST_F(CombatViewTest, AResolvedStubOpensItsSheet)
{
    serveKillmail(20);
    state->killmailStubs.set({{Me, {stub(20)}}});
    CombatView view(*state);
    view.setCharacter(me);
    view.activate(rowOf(view, 20));
    // The stub resolves through the fake server, so the sheet opens on a later turn.
    ASSERT_TRUE(synctest::waitUntil([&] { return view.sheet() != nullptr; }));
    EXPECT_EQ(view.detailKillID(), 20);
    EXPECT_EQ(view.promotingID(), std::nullopt);
    // The stub row gives way to the full row with the same ID.
    EXPECT_TRUE(synctest::waitUntil([&] {
        return rowOf(view, 20).isValid() && !rowOf(view, 20).data(KillmailListModel::IsStubRole).toBool();
    })) << "the full row in the stub's place";
    // The sheet is closed before the view is destroyed.
    view.sheet()->reject();
}

TEST_F(CombatViewTest, AViewClosedDuringAResolutionIsNotWrittenTo)
{
    const testsupport::AnswerHold detail;
    serveKillmail(20, detail);
    state->killmailStubs.set({{Me, {stub(20)}}});
    auto view = std::make_unique<CombatView>(*state);
    view->setCharacter(me);
    view->activate(rowOf(*view, 20));
    // The request is in flight before the view is destroyed.
    ASSERT_TRUE(server.waitForRequests(1, detailPath(20)));
    view.reset();
    // The answer is released only after the reset, so the resolution finishes with no view left.
    detail.release();
    // The resolution itself runs to its end; only the view's part is skipped.
    EXPECT_TRUE(synctest::waitUntil([&] { return !state->killmails.get().value(Me).empty(); }));
}

TEST_F(CombatViewTest, SheetExportsTheLinkAndClearsTheConfirmation)
{
    KillmailDetailView sheet(*state, killmail(123, true));
    // The confirmation starts hidden, and Close is the default button.
    EXPECT_FALSE(sheet.copiedLabel()->isVisibleTo(&sheet));
    EXPECT_TRUE(sheet.closeButton()->isDefault());
    sheet.exportButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), killmail(123, true).esiLink());
    EXPECT_TRUE(sheet.copiedLabel()->isVisibleTo(&sheet));
    // The confirmation hides itself again after a while.
    ASSERT_TRUE(synctest::waitUntil([&] { return !sheet.copiedLabel()->isVisibleTo(&sheet); }));

    auto unsafe = killmail(124, true);
    // A hash made of path segments in place of a plain hash.
    unsafe.hash = QStringLiteral("../../characters/1/wallet");
    KillmailDetailView other(*state, unsafe);
    EXPECT_FALSE(other.exportButton()->isEnabled()) << "only a plain hash goes to the clipboard";
    // Calling the export directly must not copy that link either.
    other.exportKillLink();
    EXPECT_NE(QGuiApplication::clipboard()->text(), unsafe.esiLink());
}

// A short killmail leaves nothing to scroll: no scroll bar stands beside its columns.
TEST_F(CombatViewTest, SheetColumnsShowScrollBarsOnlyWithSomethingToScroll)
{
    KillmailDetailView sheet(*state, killmail(123, true));
    // This killmail has no items and no attacking pilots, so in a sheet this tall every column has
    // room to spare.
    sheet.resize(900, 1400);
    sheet.show();
    QCoreApplication::processEvents();
    const auto areas = sheet.findChildren<QScrollArea *>();
    ASSERT_FALSE(areas.isEmpty());
    for (const QScrollArea *area : areas) {
        const QScrollBar *bar = area->verticalScrollBar();
        // Each column's bar shows exactly when it has a range to scroll.
        EXPECT_EQ(bar->isVisible(), bar->maximum() > 0);
    }
}

} // namespace combat_view_test
