#include "app/AppState.h"

#include <QVariantList>

#include "common/StrictNumber.h"
#include "esi/ESIService.h"
#include "esi/EVESSOService.h"
#include "esi/TokenStore.h"
#include "planning/PlansStore.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Hosts.h"
#include "platform/KeychainBackend.h"
#include "platform/Settings.h"
#include "staticdata/FuzzworkService.h"
#include "staticdata/SDEService.h"
#include "storage/NameResolver.h"
#include "storage/PersistentStore.h"
#include "storage/SnapshotStore.h"
#include "storage/TypeIconCache.h"
#include "sync/ZKillService.h"

namespace app {

namespace {

const QString IncludeCorpsKey = QStringLiteral("includeCorpsInGlobalStats");
const QString IncludedCorpIDsKey = QStringLiteral("includedGlobalCorpIDs");

// The stored list is taken whole or not at all: one element that is not an integer
// discards it. The settings file keeps numbers as text, so whole-number text counts.
IDSet readIncludedCorpIDs(const platform::Settings &settings)
{
    const QVariant stored = settings.raw(IncludedCorpIDsKey);
    if (!stored.isValid())
        return {};
    QVariantList list;
    if (stored.typeId() == QMetaType::QVariantList)
        list = stored.toList();
    else if (stored.typeId() == QMetaType::QStringList)
        for (const QString &text : stored.toStringList())
            list.append(text);
    else
        return {};
    IDSet ids;
    for (const QVariant &element : list) {
        std::optional<qint64> id;
        switch (element.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
            id = element.toLongLong();
            break;
        case QMetaType::QString:
            id = common::parseStrictInt64(element.toString());
            break;
        default:
            break;
        }
        if (!id)
            return {};
        ids.insert(*id);
    }
    return ids;
}

} // namespace

AppState::AppState(AppEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_clock(environment.clock ? std::move(environment.clock) : std::make_shared<platform::SystemClock>())
    , m_settings(std::make_unique<platform::Settings>())
    , m_keychain(std::move(environment.keychain))
{
    m_sde = std::make_unique<staticdata::SDEService>(platform::appDataDir(),
                                                     platform::hostBaseUrl(platform::Host::StaticData));
    m_typeIconCache = std::make_unique<storage::TypeIconCache>();
    m_plansStore = std::make_unique<planning::PlansStore>(platform::appDataPath(QStringLiteral("plans")), m_clock, isDemoMode);

    isDemoMode.set(m_settings->boolean(QStringLiteral("demoMode"), false));
    m_includeCorpsInGlobalStats.set(m_settings->boolean(IncludeCorpsKey, false));
    m_includedGlobalCorpIDs.set(readIncludedCorpIDs(*m_settings));

    m_browser = std::make_unique<platform::BrowserSignIn>(environment.openUrl ? std::move(environment.openUrl)
                                                                              : platform::desktopUrlOpener());
    m_ssoService = std::make_unique<esi::EVESSOService>(*m_browser, *m_clock);
    m_esi = std::make_unique<esi::ESIService>(*m_clock);
    m_zkill = std::make_unique<syncing::ZKillService>();
    m_fuzzwork = std::make_unique<staticdata::FuzzworkService>();
    m_store = std::make_unique<esi::TokenStore>(*m_keychain, environment.keychainService);
    // A keyring that refuses to store a sign-in must not look like a successful one.
    m_store->setStorageErrorHandler(
        [this](const QString &reason) { showAlert(esi::TokenStore::storageErrorText(), reason); });
    m_persistentStore = std::make_unique<storage::PersistentStore>(*m_settings, m_clock);
    m_snapshots = std::make_unique<storage::SnapshotStore>();
    m_nameResolver = std::make_unique<storage::NameResolver>(*m_esi, m_persistentStore.get());

    pruneTokens();
    rebuildCharacterList();

    // Demo mode prepares no static data (no update check, no download question), but a
    // whole copy already on disk still names the sample skills, items and ships.
    if (isDemoMode.get())
        m_sde->loadLocalCopy();
}

AppState::~AppState()
{
    // A load awaiting a reply resumes when the reply ends, and must find every member
    // alive: so every reply is ended here, before any member goes, and no new request
    // goes out after it. The mode is left first, so what resumes stores, reports and
    // starts nothing. What resumes later, from a worker or the database's writer, finds
    // the state gone.
    ++m_modeEpoch;
    m_browser->cancelAll();
    m_rejoinCancel.cancel();
    for (const common::CancelToken &token : pendingPromotions.get())
        token.cancel();
    for (const common::CancelToken &token : std::as_const(m_zkillScans))
        token.cancel();
    m_esi->close();
    // A lookup shares its answer through an event whose waiters would resume on a
    // later turn, into a state that is gone: ended lookups or not, they end here.
    m_nameResolver->close();
    m_ssoService->close();
    m_fuzzwork->close();
    // Its manifest request or open download question too: the application quits.
    m_sde->cancelDownload();
    common::abortReplies(m_zkill->network());
}

QDateTime AppState::now() const
{
    return m_clock->now();
}

void AppState::pruneTokens()
{
    const QStringList required = esi::EVESSOService::characterScopes().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const esi::EVEToken &token : m_store->loadAll()) {
        const QSet<QString> held(token.scopes.cbegin(), token.scopes.cend());
        const bool complete = std::all_of(required.cbegin(), required.cend(),
                                          [&held](const QString &scope) { return held.contains(scope); });
        if (!complete)
            m_store->remove(token.characterID);
    }
}

void AppState::rebuildCharacterList()
{
    std::vector<records::EVECharacter> list;
    for (const esi::EVEToken &token : m_store->loadAll()) {
        auto stored = m_snapshots->loadAs(QStringLiteral("character"), token.characterID,
                                          [](const nlohmann::json &payload) { return records::EVECharacter::fromJson(payload); });
        records::EVECharacter character;
        if (stored) {
            character = std::move(*stored);
        } else {
            character.id = token.characterID;
        }
        character.name = token.characterName;
        list.push_back(std::move(character));
    }
    characters.set(std::move(list));
}

void AppState::setIncludeCorpsInGlobalStats(bool include)
{
    m_settings->setValue(IncludeCorpsKey, include);
    m_includeCorpsInGlobalStats.set(include);
}

void AppState::storeIncludedGlobalCorpIDs(const IDSet &ids)
{
    QVariantList list;
    for (const ID id : ids)
        list.append(id);
    m_settings->setValue(IncludedCorpIDsKey, list);
}

void AppState::setIncludedGlobalCorpIDs(IDSet ids)
{
    storeIncludedGlobalCorpIDs(ids);
    m_includedGlobalCorpIDs.set(std::move(ids));
}

void AppState::setCorporationIncluded(ID corporationID, bool included)
{
    IDSet ids = m_includedGlobalCorpIDs.get();
    if (included)
        ids.insert(corporationID);
    else
        ids.remove(corporationID);
    storeIncludedGlobalCorpIDs(ids);
    m_includedGlobalCorpIDs.mutate([&ids](IDSet &stored) { stored = std::move(ids); });
}

std::vector<records::EVECorporation> AppState::includedGlobalCorporations() const
{
    if (!includeCorpsInGlobalStats())
        return {};
    std::vector<records::EVECorporation> included;
    for (const records::EVECorporation &corporation : corporations.get())
        if (includedGlobalCorpIDs().contains(corporation.id))
            included.push_back(corporation);
    return included;
}

void AppState::showAlert(const QString &message, const QString &detail)
{
    errorDetail.set(detail.isEmpty() ? std::nullopt : std::optional<QString>(detail));
    errorMessage.set(message);
    showError.set(true);
}

std::function<QCoro::Task<QHash<qint64, QString>>(QList<qint64>)> AppState::nameLookup() const
{
    storage::NameResolver *resolver = m_nameResolver.get();
    // A coroutine of its own, so the IDs live in its frame for as long as it waits.
    return [resolver](QList<qint64> ids) -> QCoro::Task<QHash<qint64, QString>> {
        return [](storage::NameResolver *r, QList<qint64> list) -> QCoro::Task<QHash<qint64, QString>> {
            auto resolving = r->resolveNames(list);
            co_return co_await std::move(resolving);
        }(resolver, std::move(ids));
    };
}

} // namespace app
