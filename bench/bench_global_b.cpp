// The merged lists of the global training, orders, wallet, contracts and mining tabs,
// recomputed as a data change makes them: gathered from every character (and included
// corporation), sorted and filtered. Targets: 16 ms at 20 characters, 100 ms at 100.

#include <random>

#include <benchmark/benchmark.h>

#include <QLocale>
#include <QTimeZone>

#include "views/global/GlobalContractsData.h"
#include "views/global/GlobalMiningData.h"
#include "views/global/GlobalOrdersData.h"
#include "views/global/GlobalTrainingData.h"
#include "views/global/GlobalWalletRows.h"
#include "views/orders/MarketOrderRow.h"

namespace {

// The fixed moment every generated date is counted back from, so each run sees the same data.
const QDateTime Now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);
// Thirteen names, picked by index both for order types and, in turn, for ledger lines.
const char *const Types[] = {"Veldspar", "Scordite", "Pyroxeres", "Plagioclase", "Omber", "Kernite", "Jaspet",
                             "Hemorphite", "Hedbergite", "Spodumain", "Tritanium", "Pyerite", "Mexallon"};
const char *const States[] = {"active", "expired", "cancelled"};
const char *const ContractTypes[] = {"item_exchange", "courier", "auction"};
const char *const ContractStatuses[] = {"outstanding", "finished", "expired", "in_progress", "deleted"};

// Per character, as a busy player's stored data: 305 market orders (the most a
// character can hold), four loaded pages of 50 journal lines and of transactions,
// 300 contracts, and a mining ledger of 1,000 lines over 90 days. Two included
// corporations hold 3,000 orders and 3,000 contracts each.
constexpr int OrdersPerCharacter = 305;
// Four pages of 50 gives 200 journal lines and 200 transactions per character. Each transaction
// shares its journal line's date.
constexpr int WalletLinesPerCharacter = 4 * 50;
constexpr int ContractsPerCharacter = 300;
constexpr int LedgerLinesPerCharacter = 1000;
constexpr int CorporationCount = 2;
constexpr int OrdersPerCorporation = 3000;
constexpr int ContractsPerCorporation = 3000;

// All stored data for one character count, each map keyed by the owning character's or
// corporation's id.
struct Universe
{
    std::vector<records::EVECharacter> characters;
    std::vector<records::EVECorporation> corporations;
    QHash<qint64, std::vector<records::EVESkillQueueItem>> queues;
    QHash<qint64, records::EVESkillsData> skills;
    global::OrdersByOwner orders;
    global::OrdersByOwner corpOrders;
    QHash<qint64, std::vector<records::EVEWalletJournalEntry>> journal;
    QHash<qint64, std::vector<records::EVEWalletTransaction>> transactions;
    global::ContractsByOwner contracts;
    global::ContractsByOwner corpContracts;
    global::LedgersByCharacter ledgers;
};

// Each `random() % size` call picks one entry, so the number and order of calls fixes every later
// draw. The issue time falls between 0 and 90 × 86,400 − 1 seconds before `Now`.
records::EVEMarketOrder makeOrder(qint64 id, std::mt19937_64 &random)
{
    records::EVEMarketOrder order;
    order.id = id;
    order.typeName = QString::fromLatin1(Types[random() % std::size(Types)]);
    order.locationName = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
    order.regionName = QStringLiteral("The Forge");
    order.state = QString::fromLatin1(States[random() % std::size(States)]);
    order.isBuyOrder = random() % 2 == 0;
    order.issued = Now.addSecs(-static_cast<qint64>(random() % (90 * 86400)));
    return order;
}

// For example, id 200 gives the title "Lot 6". The assignee takes a second draw only when the
// first is not a multiple of 3, so a contract uses five or six draws.
records::EVEContract makeContract(qint64 id, std::mt19937_64 &random)
{
    records::EVEContract contract;
    contract.id = id;
    contract.type = QString::fromLatin1(ContractTypes[random() % std::size(ContractTypes)]);
    contract.status = QString::fromLatin1(ContractStatuses[random() % std::size(ContractStatuses)]);
    contract.title = QStringLiteral("Lot %1").arg(id % 97);
    contract.issuerName = QStringLiteral("Issuer %1").arg(random() % 40);
    contract.assigneeName = random() % 3 == 0 ? QString() : QStringLiteral("Assignee %1").arg(random() % 40);
    contract.dateIssued = Now.addSecs(-static_cast<qint64>(random() % (365 * 86400)));
    return contract;
}

// The counter `next` is shared by orders, journal lines, transactions and contracts across
// characters and then corporations. Every id in one universe is therefore distinct, and
// corporation items get ids above those of every character. The generator is seeded with 7 for
// repeatable data.
Universe makeUniverse(int characterCount)
{
    std::mt19937_64 random(7);
    Universe u;
    qint64 next = 1;
    for (int c = 0; c < characterCount; ++c) {
        records::EVECharacter character;
        character.id = 2112000000 + c;
        character.name = QStringLiteral("Pilot %1").arg(c);
        u.characters.push_back(character);
        records::EVESkillQueueItem item;
        item.skillName = QStringLiteral("Gunnery");
        item.finishedLevel = 1 + c % 5;
        item.startDate = Now.addSecs(-3600);
        item.finishDate = Now.addSecs(3600 * (c + 1));
        // Ten copies of the same queue item. The level cycles 1 to 5 with the character index, and
        // the finish time is c + 1 hours after `Now`.
        u.queues.insert(character.id, std::vector<records::EVESkillQueueItem>(10, item));
        records::EVESkillsData sp;
        sp.totalSP = static_cast<qint64>(random() % 100000000);
        u.skills.insert(character.id, sp);
        auto &orders = u.orders[character.id];
        for (int i = 0; i < OrdersPerCharacter; ++i)
            orders.push_back(makeOrder(next++, random));
        auto &journal = u.journal[character.id];
        auto &transactions = u.transactions[character.id];
        for (int i = 0; i < WalletLinesPerCharacter; ++i) {
            records::EVEWalletJournalEntry entry;
            entry.id = next++;
            entry.date = Now.addSecs(-static_cast<qint64>(random() % (30 * 86400)));
            journal.push_back(entry);
            records::EVEWalletTransaction transaction;
            transaction.id = next++;
            transaction.date = entry.date;
            transactions.push_back(transaction);
        }
        auto &contracts = u.contracts[character.id];
        for (int i = 0; i < ContractsPerCharacter; ++i)
            contracts.push_back(makeContract(next++, random));
        auto &ledger = u.ledgers[character.id];
        for (int i = 0; i < LedgerLinesPerCharacter; ++i) {
            records::EVEMiningEntry entry;
            // `i / 11` puts eleven lines on each day. The 1,000 lines cover day offsets 0 to 90,
            // with the last day holding the remaining 10 lines.
            entry.date = QDateTime(Now.date().addDays(-static_cast<qint64>(i / 11)), QTime(0, 0), Qt::UTC);
            // The type cycles through all 13 names and the system through 7, so every day mixes
            // types and systems.
            entry.typeID = static_cast<qint64>(i % std::size(Types));
            entry.typeName = QString::fromLatin1(Types[i % std::size(Types)]);
            entry.solarSystemID = 30000142 + i % 7;
            entry.solarSystemName = QStringLiteral("System %1").arg(i % 7);
            entry.quantity = static_cast<qint64>(random() % 20000);
            ledger.push_back(entry);
        }
    }
    for (int c = 0; c < CorporationCount; ++c) {
        records::EVECorporation corporation;
        corporation.id = 98000000 + c;
        corporation.name = QStringLiteral("Corporation %1").arg(c);
        u.corporations.push_back(corporation);
        for (int i = 0; i < OrdersPerCorporation; ++i)
            u.corpOrders[corporation.id].push_back(makeOrder(next++, random));
        for (int i = 0; i < ContractsPerCorporation; ++i)
            u.corpContracts[corporation.id].push_back(makeContract(next++, random));
    }
    return u;
}

// Each character count is built once and kept in a static map, and the lookup happens before the
// timed loop. Entries of a `std::map` do not move when another is added, so a reference returned
// for 20 stays valid after 100 is built.
const Universe &universe(int characterCount)
{
    static std::map<int, Universe> made;
    auto found = made.find(characterCount);
    if (found == made.end())
        found = made.emplace(characterCount, makeUniverse(characterCount)).first;
    return found->second;
}

void TrainingRows(benchmark::State &run)
{
    // A fixed English (United States) default locale makes any text the rows format the same on
    // every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Universe &u = universe(static_cast<int>(run.range(0)));
    for (auto _ : run) {
        auto rows = global::trainingRows(u.characters, u.queues, u.skills, Now);
        global::sortTrainingRows(rows, global::initialTrainingSort());
        benchmark::DoNotOptimize(rows);
    }
}

void Orders(benchmark::State &run)
{
    const Universe &u = universe(static_cast<int>(run.range(0)));
    // The corporations join the owner list flagged as corporations, so the lookup below reads
    // their orders from `corpOrders`.
    std::vector<records::EVECharacter> owners = u.characters;
    for (const auto &corporation : u.corporations) {
        records::EVECharacter owner;
        owner.id = corporation.id;
        owner.name = corporation.name;
        owner.isCorporation = true;
        owners.push_back(owner);
    }
    // As the tab does: each owner's list, then the merge, the states and the filter.
    for (auto _ : run) {
        std::vector<global::OwnerOrdersRef> lists;
        for (const auto &owner : owners) {
            const global::OrdersByOwner &stored = owner.isCorporation.value_or(false) ? u.corpOrders : u.orders;
            // An owner with no stored list is skipped rather than given an empty one.
            if (const auto found = stored.constFind(owner.id); found != stored.cend())
                lists.push_back(global::ownerOrders(owner, *found));
        }
        const global::OrderRefs all = global::mergedOrders(lists);
        const auto states = global::availableStates(lists, 0);
        const auto shown = global::filteredOrders(all, 0, {});
        benchmark::DoNotOptimize(states);
        benchmark::DoNotOptimize(shown);
    }
    // The pair count is taken after the loop, so it is outside the timed part and only labels the
    // result.
    run.counters["pairs"] = static_cast<double>(global::allOrders(owners, u.orders, u.corporations, u.corpOrders).size());
}

// The orders list taking one more character's orders, as during a refresh: the new
// rows land among the shown ones, everywhere in the list.
void OrdersArrive(benchmark::State &run)
{
    const Universe &u = universe(static_cast<int>(run.range(0)));
    std::vector<records::EVECharacter> owners = u.characters;
    // Turns every order that `allOrders` finds for the given characters into a list row, along
    // with that order's character.
    const auto rowsOf = [&u](const std::vector<records::EVECharacter> &characters) {
        std::vector<views::orders::MarketOrderListRow> rows;
        for (const auto &pair : global::allOrders(characters, u.orders, u.corporations, u.corpOrders))
            rows.push_back({*pair.order, pair.character});
        return rows;
    };
    // `before` drops the last character, so `after` differs from it by that character's orders.
    const auto before = rowsOf({owners.begin(), owners.end() - 1});
    const auto after = rowsOf(owners);
    for (auto _ : run) {
        // Making the model, filling it with `before` and copying `after` are all untimed. Only the
        // second `setRows`, which brings in the extra character's rows, is measured.
        run.PauseTiming();
        views::orders::MarketOrderListModel model;
        model.setRows(before);
        auto next = after;
        run.ResumeTiming();
        model.setRows(std::move(next));
        benchmark::DoNotOptimize(model.rowCount());
    }
    run.counters["rows"] = static_cast<double>(after.size());
}

void Wallet(benchmark::State &run)
{
    const Universe &u = universe(static_cast<int>(run.range(0)));
    for (auto _ : run) {
        const auto journal = global::allJournal(u.characters, u.journal);
        const auto transactions = global::allTransactions(u.characters, u.transactions);
        benchmark::DoNotOptimize(journal);
        benchmark::DoNotOptimize(transactions);
    }
}

void Contracts(benchmark::State &run)
{
    const Universe &u = universe(static_cast<int>(run.range(0)));
    for (auto _ : run) {
        // The merge of character and corporation contracts is timed together with the character
        // filter, the filter and the four option lists.
        const auto all = global::allContracts(u.characters, u.contracts, u.corporations, u.corpContracts);
        const auto characterFiltered = global::characterContracts(all, 0);
        const auto shown = global::filteredContracts(characterFiltered, {});
        // One option list per filter kind, as the tab's menus need them after each change.
        for (const auto kind : {global::ContractFilterKind::Type, global::ContractFilterKind::Status,
                                global::ContractFilterKind::Issuer, global::ContractFilterKind::Assignee})
            benchmark::DoNotOptimize(global::contractOptions(characterFiltered, kind));
        benchmark::DoNotOptimize(shown);
    }
    run.counters["pairs"] =
        static_cast<double>(global::allContracts(u.characters, u.contracts, u.corporations, u.corpContracts).size());
}

void MiningLedger(benchmark::State &run)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Universe &u = universe(static_cast<int>(run.range(0)));
    // The zone is made once outside the loop. Only the merge, the range filter, the contributors
    // and the day grouping in that zone are timed.
    const QTimeZone zone("Europe/Berlin");
    for (auto _ : run) {
        const auto all = global::allEntries(u.characters, u.ledgers);
        // The last-30-days range is measured from the fixed `Now`. At eleven lines per day, each
        // character contributes only a part of its 1,000 lines.
        const auto filtered = global::filteredEntries(all, records::MiningTimeRange::Kind::Last30Days, Now);
        const auto active = global::contributors(u.characters, filtered);
        const auto days = global::dayGroups(filtered, zone, QLocale());
        benchmark::DoNotOptimize(active);
        benchmark::DoNotOptimize(days);
    }
}

} // namespace

// Each benchmark runs at 20 and then 100 characters. The cached universe for each count is built
// on the first benchmark that asks for it, before its timed loop.
BENCHMARK(TrainingRows)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(Orders)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(OrdersArrive)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(Wallet)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(Contracts)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(MiningLedger)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

// The library's own `main` parses the command line and runs the selected benchmarks. No Qt
// application object or private home is made here.
BENCHMARK_MAIN();
