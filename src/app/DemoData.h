#pragma once

#include <vector>

#include <QDateTime>
#include <QHash>

#include "records/AssetRecords.h"
#include "records/CharacterRecords.h"
#include "records/ContractDetailRecords.h"
#include "records/ContractRecords.h"
#include "records/IndustryRecords.h"
#include "records/KillmailRecords.h"
#include "records/MarketOrderRecords.h"
#include "records/MiningRecords.h"
#include "records/PlanetaryRecords.h"
#include "records/SkillRecords.h"
#include "records/WealthRecords.h"

// The fixed sample set that demo mode shows in place of signed-in characters: two
// characters, one corporation, prices and a wealth history. Builders take the moment
// they build for; `index` is the character's position among the sample characters.
// The values that are built once per run keep the dates of their first use, so a
// second entry into demo mode shows them aged.

namespace app::demo {

inline constexpr qint64 FirstCharacterID = 90000001;
inline constexpr qint64 SecondCharacterID = 90000002;
inline constexpr qint64 CorporationID = 98000001;
inline constexpr qint64 JitaStationID = 60003760;
inline constexpr qint64 JitaSystemID = 30000142;
inline constexpr qint64 Hour = 3600;
inline constexpr qint64 Day = 86400;

// The station every sample item, order and job sits at.
[[nodiscard]] inline QString jitaStation()
{
    return QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
}

// --- once per run
[[nodiscard]] const std::vector<records::EVECharacter> &demoCharacters(const QDateTime &now);
[[nodiscard]] const std::vector<records::EVEContractBid> &demoContractBids(const QDateTime &now);
[[nodiscard]] const QHash<qint64, double> &demoPrices();
[[nodiscard]] const QHash<qint64, QString> &demoTypeNames();

// --- per character, fresh on every call
[[nodiscard]] records::EVESkillsData demoSkills(int index);
[[nodiscard]] std::vector<records::EVESkillQueueItem> demoSkillQueue(const QDateTime &now);
[[nodiscard]] records::EVECharacterAttributes demoAttributes(const QDateTime &now);
[[nodiscard]] std::vector<qint64> demoImplants();
[[nodiscard]] records::EVECharacterInfo demoCharacterInfo(int index, const QDateTime &now);
[[nodiscard]] std::vector<records::EVEWalletJournalEntry> demoWalletJournal(const QDateTime &now);
[[nodiscard]] std::vector<records::EVEWalletTransaction> demoWalletTransactions(const QDateTime &now);
[[nodiscard]] std::vector<records::EVEAsset> demoAssets(int index);
[[nodiscard]] std::vector<records::EVEContract> demoContracts(int index, const QDateTime &now);
[[nodiscard]] std::vector<records::EVEContractItem> demoContractItems();
[[nodiscard]] std::vector<records::EVEMarketOrder> demoMarketOrders(int index, const QDateTime &now);
[[nodiscard]] std::vector<records::EVEIndustryJob> demoIndustryJobs(int index, const QDateTime &now);
[[nodiscard]] std::vector<records::EVEPlanetaryColony> demoColonies(int index, const QDateTime &now);
[[nodiscard]] records::EVEPlanetLayout demoPlanetLayout(const QDateTime &now);
[[nodiscard]] std::vector<records::EVEMiningEntry> demoMiningLedger(const QDateTime &now);
[[nodiscard]] std::vector<records::EVEKillmail> demoKillmails(int index, const QDateTime &now);

// --- the sample corporation, once per run
struct DemoCorporationData
{
    records::EVECorporation corporation;
    QHash<qint64, QString> hangarDivisionNames;
    std::vector<records::EVECorpWalletDivision> walletDivisions;
    QHash<qint64, std::vector<records::EVEWalletJournalEntry>> walletJournal;
    QHash<qint64, std::vector<records::EVEWalletTransaction>> walletTransactions;
    std::vector<records::EVEAsset> assets;
    std::vector<records::EVEContract> contracts;
    std::vector<records::EVEMarketOrder> marketOrders;
    std::vector<records::EVEIndustryJob> industryJobs;
};
[[nodiscard]] const DemoCorporationData &demoCorporation(const QDateTime &now);

// The list's value at the sample prices: blueprint copies and unpriced types count 0.
[[nodiscard]] double demoAssetValue(const std::vector<records::EVEAsset> &assets);

// 91 daily points per sample owner (the two characters, then the corporation),
// oldest first, from 55 % of today's wealth to 100 % with a walk seeded by the
// owner's ID, so the values repeat on every entry and only the dates move.
[[nodiscard]] std::vector<records::WealthPoint> makeDemoWealthHistory(const QDateTime &now);

} // namespace app::demo
