/*
 * Checks that eleven character screens queue no work when only another character's entries and
 * loading flags change. Each case pairs a factory with a writer. The factory comes from
 * screen<>(), which builds the view on the shared AppState and binds it to the fixture's pilot.
 * The writer fills data and flags under Other alone. The loop shows and settles each screen before
 * counting starts, so only the writes that follow are measured.
 */
#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QWidget>

#include "views/assets/AssetsView.h"
#include "views/contracts/ContractsView.h"
#include "views/industry/IndustryView.h"
#include "views/killmails/CombatView.h"
#include "views/mining/MiningLedgerView.h"
#include "views/orders/MarketOrdersView.h"
#include "views/overview/OverviewTab.h"
#include "views/planets/PlanetaryIndustryView.h"
#include "views/skills/SkillQueueView.h"
#include "views/skills/SkillsView.h"
#include "views/wallet/DataScreenFixture.h"
#include "views/wallet/WalletView.h"

using screentest::DataScreenTest;

namespace {

// Key under which every case writes; the test means something only while the fixture's pilot has a
// different id.
constexpr qint64 Other = 2112000002;

// Wraps each view type in a factory of one common signature, so screens of unrelated types can
// share the cases array.
template<typename Screen>
std::function<std::unique_ptr<QWidget>(app::AppState &, const records::EVECharacter &)> screen()
{
    return [](app::AppState &state, const records::EVECharacter &character) {
        // Built on the same AppState the writers change later, so any reaction of the view to
        // their writes is seen.
        auto view = std::make_unique<Screen>(state);
        // Bound before the caller shows the view, so its first render is already of the pilot's
        // entries.
        view->setCharacter(character);
        // The lambda returns unique_ptr<Screen>, which converts to the unique_ptr<QWidget> that
        // the std::function declares.
        return view;
    };
}

} // namespace

TEST_F(DataScreenTest, AnotherCharactersDataAndFlagsCostTheShownScreenNothing)
{
    using Write = std::function<void(app::AppState &)>;
    // One row per screen: the trace label, how to build the view, and what to write for Other.
    const struct {
        const char *screen;
        std::function<std::unique_ptr<QWidget>(app::AppState &, const records::EVECharacter &)> make;
        Write write;
    } cases[] = {
        {"assets", screen<views::AssetsView>(),
         [](app::AppState &s) {
             records::EVEAsset raven;
             raven.id = 1;
             raven.typeName = QStringLiteral("Raven");
             s.assets.setAt(Other, std::vector{raven});
             // The loading flag is set as well as the data, because a flag change alone must also
             // cost the shown screen nothing.
             s.isLoadingAssets.setAt(Other, true);
         }},
        {"contracts", screen<views::ContractsView>(),
         [](app::AppState &s) {
             records::EVEContract contract;
             contract.id = 7;
             s.contracts.setAt(Other, std::vector{contract});
             s.isLoadingContracts.setAt(Other, true);
         }},
        {"orders", screen<views::orders::MarketOrdersView>(),
         [](app::AppState &s) {
             records::EVEMarketOrder order;
             order.id = 9;
             s.marketOrders.setAt(Other, std::vector{order});
             s.isLoadingMarketOrders.setAt(Other, true);
         }},
        {"industry", screen<views::IndustryView>(),
         [](app::AppState &s) {
             // One default-constructed job: only the presence of an entry for Other matters, not
             // its content.
             s.industryJobs.setAt(Other, std::vector<records::EVEIndustryJob>(1));
             s.isLoadingIndustry.setAt(Other, true);
         }},
        {"planets", screen<views::PlanetaryIndustryView>(),
         [](app::AppState &s) {
             s.planets.setAt(Other, std::vector<records::EVEPlanetaryColony>(1));
             s.isLoadingPlanets.setAt(Other, true);
         }},
        {"wallet", screen<views::WalletView>(),
         [](app::AppState &s) {
             s.walletJournal.setAt(Other, std::vector<records::EVEWalletJournalEntry>(1));
             s.walletTransactions.setAt(Other, std::vector<records::EVEWalletTransaction>(1));
             // The wallet case also writes Other's character info and the journal's has-more flag,
             // which this screen also reads per character.
             s.charInfo.setAt(Other, records::EVECharacterInfo{});
             s.isLoadingWallet.setAt(Other, true);
             s.walletJournalHasMore.setAt(Other, true);
         }},
        {"combat", screen<views::killmails::CombatView>(),
         [](app::AppState &s) {
             s.killmails.setAt(Other, std::vector<records::EVEKillmail>(1));
             s.killmailStubs.setAt(Other, std::vector<records::EVEKillmailStub>(1));
             s.isLoadingKillmails.setAt(Other, true);
             // Combat writes both the loading flag and the scanning flag, so neither may trigger
             // work for the shown pilot.
             s.isZKillScanning.setAt(Other, true);
         }},
        {"mining", screen<views::MiningLedgerView>(),
         [](app::AppState &s) {
             s.miningLedger.setAt(Other, std::vector<records::EVEMiningEntry>(1));
             s.isLoadingMining.setAt(Other, true);
         }},
        {"skills", screen<views::skills::SkillsView>(),
         [](app::AppState &s) {
             s.skillsData.setAt(Other, records::EVESkillsData{});
             s.isLoadingSkills.setAt(Other, true);
         }},
        {"queue", screen<views::skills::SkillQueueView>(),
         [](app::AppState &s) {
             s.skillQueue.setAt(Other, std::vector<records::EVESkillQueueItem>(1));
             s.charAttrs.setAt(Other, records::EVECharacterAttributes{});
             // The queue screen shares isLoadingSkills with the skills screen, so both cases set
             // the same flag.
             s.isLoadingSkills.setAt(Other, true);
         }},
        {"overview", screen<views::OverviewTab>(),
         [](app::AppState &s) {
             s.charInfo.setAt(Other, records::EVECharacterInfo{});
             s.charFatigue.setAt(Other, records::EVECharacterFatigue{});
             s.skillsData.setAt(Other, records::EVESkillsData{});
             // The explicit qint64 gives setAt the stored value type rather than an int literal.
             s.evermarks.setAt(Other, qint64{5});
             s.isLoadingInfo.setAt(Other, true);
             s.isLoadingEvermarks.setAt(Other, true);
         }},
    };
    for (const auto &c : cases) {
        // Labels any failure in this iteration with the screen's name.
        SCOPED_TRACE(c.screen);
        // A fresh view for each case, destroyed at the end of the iteration, so no screen sees
        // another case's writes.
        const std::unique_ptr<QWidget> view = c.make(*state, pilot);
        view->resize(1000, 700);
        view->show();
        // Lets the show's own queued updates run, then finishShowing completes the display, before
        // anything is counted.
        settle();
        finishShowing();

        // Started only after the screen is fully shown, so the first render's work is never
        // counted against the writes.
        const screentest::QueuedWork work;
        c.write(*state);
        settle();
        // Any nonzero count means the writes for Other made the pilot's screen do work.
        EXPECT_EQ(work.count, 0) << "another character's entries changed";
    }
}
