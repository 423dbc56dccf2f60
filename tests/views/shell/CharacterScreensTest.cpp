#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>
#include <QWidget>

#include "common/BackgroundWorkers.h"
#include "views/assets/AssetsView.h"
#include "views/contracts/ContractsView.h"
#include "storage/PersistentStore.h"
#include "storage/TypeIconCache.h"
#include "views/industry/IndustryView.h"
#include "views/killmails/CombatView.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/ScreenWorkers.h"
#include "views/mining/MiningLedgerView.h"
#include "views/orders/MarketOrdersView.h"
#include "views/overview/OverviewTab.h"
#include "views/planets/PlanetaryIndustryView.h"
#include "views/skills/SkillQueueView.h"
#include "views/skills/SkillsView.h"
#include "views/wallet/DataScreenFixture.h"
#include "views/wallet/WalletView.h"
#include "support/WaitUntil.h"

using screentest::DataScreenTest;

namespace {

constexpr qint64 Other = 2112000002;

// Counts the work queued on the event loop: every re-render of an observer and every
// coalesced rebuild of a screen goes through one.
class QueuedWork final : public QObject
{
public:
    QueuedWork() { QCoreApplication::instance()->installEventFilter(this); }
    ~QueuedWork() override { QCoreApplication::instance()->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(QueuedWork)

    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++count;
        return false;
    }
};

// Lets the work a screen's showing started elsewhere (icons read from disk or asked of
// the network, derivations, the database's writer, the killboard scan the combat
// screen starts for the character shown) finish and land, so that only what the write
// under test queues is counted, however slow the machine. Each piece of work that lands
// may start another, so it ends only after a round in which nothing landed.
void finishShowing(app::AppState &state, qint64 shown)
{
    views::ImageLoader &images = views::ImageLoader::of(state);
    for (;;) {
        QThreadPool::globalInstance()->waitForDone();
        common::backgroundWorkers().waitForDone();
        views::screenWorkers().waitForDone();
        state.persistentStore().flush();
        const auto quiet = [&] {
            return images.isIdle() && state.typeIconCache().inFlight().isEmpty()
                && !state.isZKillScanning.flag(shown);
        };
        testsupport::waitUntil(quiet);
        const QueuedWork landed;
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (landed.count == 0 && quiet())
            return;
    }
}

template<typename Screen>
std::function<std::unique_ptr<QWidget>(app::AppState &, const records::EVECharacter &)> screen()
{
    return [](app::AppState &state, const records::EVECharacter &character) {
        auto view = std::make_unique<Screen>(state);
        view->setCharacter(character);
        return view;
    };
}

} // namespace

TEST_F(DataScreenTest, AnotherCharactersDataAndFlagsCostTheShownScreenNothing)
{
    using Write = std::function<void(app::AppState &)>;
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
             s.charInfo.setAt(Other, records::EVECharacterInfo{});
             s.isLoadingWallet.setAt(Other, true);
             s.walletJournalHasMore.setAt(Other, true);
         }},
        {"combat", screen<views::killmails::CombatView>(),
         [](app::AppState &s) {
             s.killmails.setAt(Other, std::vector<records::EVEKillmail>(1));
             s.killmailStubs.setAt(Other, std::vector<records::EVEKillmailStub>(1));
             s.isLoadingKillmails.setAt(Other, true);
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
             s.isLoadingSkills.setAt(Other, true);
         }},
        {"overview", screen<views::OverviewTab>(),
         [](app::AppState &s) {
             s.charInfo.setAt(Other, records::EVECharacterInfo{});
             s.charFatigue.setAt(Other, records::EVECharacterFatigue{});
             s.skillsData.setAt(Other, records::EVESkillsData{});
             s.evermarks.setAt(Other, qint64{5});
             s.isLoadingInfo.setAt(Other, true);
             s.isLoadingEvermarks.setAt(Other, true);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen);
        const std::unique_ptr<QWidget> view = c.make(*state, pilot);
        view->resize(1000, 700);
        view->show();
        settle();
        finishShowing(*state, pilot.id);

        const QueuedWork work;
        c.write(*state);
        settle();
        EXPECT_EQ(work.count, 0) << "another character's entries changed";
    }
}
