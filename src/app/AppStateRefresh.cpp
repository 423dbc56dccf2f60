#include "app/AppState.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QTimer>

#include "common/AwaitAll.h"
#include "esi/ESIService.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "sync/LoaderFrame.h"

namespace app {

namespace {

const QString LastAutoRefreshKey = QStringLiteral("lastAutoRefreshTime");
constexpr std::size_t BatchSize = 5;
// The held refresh looks a little after the wait's end, so the throttle finds it over.
constexpr qint64 HeldRefreshSlackMs = 50;

// The held "Refresh All" among heldRefreshes; a single refresh is "<character>/<what>".
const QString HeldRefreshAllKey = QStringLiteral("all");

QString heldRefreshKey(qint64 characterID, const QString &what)
{
    return QStringLiteral("%1/%2").arg(characterID).arg(what);
}

double secondsSince(const QDateTime &earlier, const QDateTime &later)
{
    return static_cast<double>(earlier.msecsTo(later)) / 1000.0;
}

} // namespace

double AppState::manualRefreshSecondsElapsed(ID characterID) const
{
    // Read for the observation: the monotonic marks change together with it.
    const auto *stamp = lastManualRefresh.find(characterID);
    if (const auto mark = m_manualRefreshMarks.constFind(characterID); mark != m_manualRefreshMarks.cend())
        return static_cast<double>(m_clock->monotonicMs() - *mark) / 1000.0;
    return stamp ? secondsSince(*stamp, now()) : manualCooldown;
}

bool AppState::canManualRefresh(const records::EVECharacter &character) const
{
    return manualRefreshSecondsRemaining(character) == 0;
}

qint64 AppState::manualRefreshSecondsRemaining(const records::EVECharacter &character) const
{
    const double elapsed = manualRefreshSecondsElapsed(character.id);
    // A stamp in the future means the clock was set back: how long ago the refresh
    // really was is unknown, and waiting for the clock to come round again could
    // block the button for hours, so the cooldown counts as over.
    if (elapsed < 0)
        return 0;
    const double remaining = std::ceil(manualCooldown - elapsed);
    return remaining > 0 ? static_cast<qint64>(std::min(remaining, manualCooldown)) : 0;
}

void AppState::recordManualRefresh(const records::EVECharacter &character)
{
    const QDateTime stamp = now();
    m_manualRefreshMarks.insert(character.id, m_clock->monotonicMs());
    lastManualRefresh.setAt(character.id, stamp);
}

bool AppState::canRefreshAny() const
{
    const auto &list = characters.get();
    return std::any_of(list.cbegin(), list.cend(), [this](const records::EVECharacter &c) { return canManualRefresh(c); });
}

bool AppState::isCharacterBusy(ID characterID) const
{
    if (refreshingCharacterInfo.contains(characterID))
        return true;
    for (const auto *flags : {&isLoadingSkills, &isLoadingInfo, &isLoadingWallet, &isLoadingTransactions,
                              &isLoadingAssets, &isLoadingContracts, &isLoadingMarketOrders, &isLoadingIndustry,
                              &isLoadingPlanets, &isLoadingKillmails, &isLoadingMining, &isLoadingEvermarks}) {
        if (flags->flag(characterID))
            return true;
    }
    return false;
}

bool AppState::shouldAutoRefresh(qint64 intervalMinutes) const
{
    if (intervalMinutes <= 0 || characters.get().empty())
        return false;
    const double last = m_settings->real(LastAutoRefreshKey, 0);
    if (last <= 0)
        return true;
    const double elapsed = static_cast<double>(now().toMSecsSinceEpoch()) / 1000.0 - last;
    // A stored time in the future means the clock was set back; waiting for it to
    // come round again would stop automatic refreshes for that long.
    if (elapsed < 0)
        return true;
    return elapsed >= static_cast<double>(intervalMinutes * 60);
}

QCoro::Task<> AppState::refreshCharacter(records::EVECharacter character)
{
    if (isDemoMode.get())
        co_return;
    std::vector<QCoro::Task<>> loads;
    loads.reserve(12);
    loads.push_back(loadInfo(character));
    loads.push_back(loadSkills(character));
    loads.push_back(loadWalletJournal(character));
    loads.push_back(loadWalletTransactions(character));
    loads.push_back(loadAssets(character));
    loads.push_back(loadContracts(character));
    loads.push_back(loadMarketOrders(character));
    loads.push_back(loadMiningLedger(character));
    loads.push_back(loadEvermarks(character));
    loads.push_back(loadIndustryJobs(character));
    loads.push_back(loadPlanets(character));
    loads.push_back(loadKillmails(character));
    auto loading = common::awaitAll(std::move(loads));
    co_await std::move(loading);
}

QCoro::Task<> AppState::refreshOneOfBatch(records::EVECharacter character)
{
    const OwnerRun run(*this, character.id, ownerGeneration(character.id));
    auto publicInfo = refreshCharacterInfo(character);
    co_await std::move(publicInfo);
    // Removed meanwhile: its loads would only raise flags for a character that is gone.
    // Nor after a switch of the mode: the work of the mode left asks nothing more.
    if (!run.isCurrent())
        co_return;
    auto refreshing = refreshCharacter(std::move(character));
    co_await std::move(refreshing);
}

QCoro::Task<> AppState::refreshInBatches(std::vector<records::EVECharacter> list)
{
    const ModeRun run(*this);
    for (std::size_t start = 0; start < list.size(); start += BatchSize) {
        if (!run.isCurrent())
            co_return;
        std::vector<QCoro::Task<>> batch;
        for (std::size_t i = start; i < std::min(start + BatchSize, list.size()); ++i)
            batch.push_back(refreshOneOfBatch(list[i]));
        auto running = common::awaitAll(std::move(batch));
        co_await std::move(running);
    }
}

QCoro::Task<> AppState::refreshEverything()
{
    if (isDemoMode.get())
        co_return;
    // While the API's wait lasts every request would be refused: stamping the time now
    // would count a refresh that sent nothing, and the next one would come only after a
    // whole interval. Unstamped, the main window's next due check runs it after the wait.
    if (m_esi->throttle().blockInForce())
        co_return;
    m_settings->setValue(LastAutoRefreshKey, static_cast<double>(now().toMSecsSinceEpoch()) / 1000.0);
    const ModeRun run(*this);
    // Joins a price load already running, so the wealth record below waits for prices.
    QCoro::Task<> prices = ensureMarketPrices();
    auto batches = refreshInBatches(characters.get());
    co_await std::move(batches);
    if (!run.isCurrent()) {
        // Demo mode switched meanwhile (or the state is closing): no corporations or
        // wealth from this run.
        co_await std::move(prices);
        co_return;
    }
    auto discovering = discoverCorporations();
    co_await std::move(discovering);
    if (!run.isCurrent()) {
        co_await std::move(prices);
        co_return;
    }
    const std::vector<records::EVECorporation> corps = corporations.get();
    for (const records::EVECorporation &corporation : corps) {
        if (!run.isCurrent())
            break;
        auto refreshing = refreshCorporationData(corporation);
        co_await std::move(refreshing);
    }
    co_await std::move(prices);
    if (!run.isCurrent())
        co_return;
    auto recording = recordWealthSnapshot();
    co_await std::move(recording);
}

QCoro::Task<> AppState::refreshAll()
{
    if (isDemoMode.get())
        co_return;
    std::vector<records::EVECharacter> selected;
    for (const records::EVECharacter &character : characters.get())
        if (canManualRefresh(character))
            selected.push_back(character);
    if (selected.empty())
        co_return;
    auto running = refreshChosen(std::move(selected), false);
    co_await std::move(running);
}

QCoro::Task<> AppState::refreshChosen(std::vector<records::EVECharacter> selected, bool rerun)
{
    if (const auto until = m_esi->throttle().blockInForce()) {
        // Nothing could be sent: neither the cooldown nor the automatic refresh's time
        // may count it as done.
        holdRefresh(selected, *until, rerun);
        co_return;
    }
    for (const records::EVECharacter &character : selected) {
        recordManualRefresh(character);
        m_heldRefresh.remove(character.id);
        m_refusedByWait.remove(character.id);
    }
    // Asked again just as the wait ended: this run is the one that waited.
    settleHeldRefreshes();
    unfinishedRefreshWait.set(std::nullopt);
    m_settings->setValue(LastAutoRefreshKey, static_cast<double>(now().toMSecsSinceEpoch()) / 1000.0);
    const ModeRun run(*this);
    // Joins a price load already running, so the wealth record below waits for prices.
    QCoro::Task<> prices = ensureMarketPrices();
    auto batches = refreshInBatches(selected);
    co_await std::move(batches);
    if (!run.isCurrent()) {
        // Demo mode switched meanwhile (or the state is closing): no corporations or
        // wealth from this run.
        co_await std::move(prices);
        co_return;
    }
    auto discovering = discoverCorporations();
    co_await std::move(discovering);
    if (!run.isCurrent()) {
        co_await std::move(prices);
        co_return;
    }
    IDSet directors;
    for (const records::EVECharacter &character : selected)
        directors.insert(character.id);
    const std::vector<records::EVECorporation> corps = corporations.get();
    for (const records::EVECorporation &corporation : corps)
        if (run.isCurrent() && directors.contains(corporation.directorCharacterID)) {
            auto refreshing = refreshCorporationData(corporation);
            co_await std::move(refreshing);
        }
    co_await std::move(prices);
    if (!run.isCurrent())
        co_return;
    auto recording = recordWealthSnapshot();
    co_await std::move(recording);
    if (!run.state)
        co_return;

    // The API asked to wait while this ran, and loads of these characters were refused:
    // they run again when the wait ends. Once only, so a limit that every run
    // exhausts again cannot keep the application refreshing; the rerun that met a wait
    // again says until when, and that the refresh did not finish.
    std::vector<records::EVECharacter> refused;
    for (const records::EVECharacter &character : selected)
        if (m_refusedByWait.contains(character.id) && isOwnerCurrent(character.id, ownerGeneration(character.id)))
            refused.push_back(character);
    if (refused.empty())
        co_return;
    const QDateTime waitEnd = m_esi->throttle().blockInForce().value_or(now());
    if (rerun)
        unfinishedRefreshWait.set(waitEnd);
    else
        holdRefresh(refused, waitEnd, true);
}

void AppState::holdRefresh(const std::vector<records::EVECharacter> &chosen, const QDateTime &until, bool rerun)
{
    // A rerun stays one only while nobody asked for the refresh again.
    m_heldIsRerun = (m_heldRefresh.isEmpty() || m_heldIsRerun) && rerun;
    for (const records::EVECharacter &character : chosen)
        m_heldRefresh.insert(character.id);
    if (!m_heldRefresh.isEmpty())
        heldRefreshes.insert(HeldRefreshAllKey);
    waitForApi(until);
}

void AppState::waitForApi(const QDateTime &until)
{
    if (!m_heldRefreshTimer) {
        m_heldRefreshTimer = new QTimer(this);
        m_heldRefreshTimer->setObjectName(QStringLiteral("heldRefreshTimer"));
        m_heldRefreshTimer->setSingleShot(true);
        connect(m_heldRefreshTimer, &QTimer::timeout, this, &AppState::runHeldRefresh);
    }
    const qint64 wait = std::max<qint64>(now().msecsTo(until), 0) + HeldRefreshSlackMs;
    m_heldRefreshTimer->start(std::chrono::milliseconds(wait));
    refreshHeldUntil.set(until);
}

void AppState::settleHeldRefreshes()
{
    if (m_heldRefresh.isEmpty())
        heldRefreshes.remove(HeldRefreshAllKey);
    if (!m_heldRefresh.isEmpty() || !m_heldLoads.empty() || !refreshHeldUntil.get())
        return;
    m_heldRefreshTimer->stop();
    refreshHeldUntil.set(std::nullopt);
}

void AppState::runHeldRefresh()
{
    if (isDemoMode.get()) {
        // Entered demo mode meanwhile: sample data is not refreshed, and leaving the
        // mode reloads everything anyway.
        m_heldRefresh.clear();
        m_heldLoads.clear();
        heldRefreshes.set({});
        refreshHeldUntil.set(std::nullopt);
        return;
    }
    if (const auto until = m_esi->throttle().blockInForce()) {
        // Another answer moved the wait's end (or the timer ran early): wait on.
        waitForApi(*until);
        return;
    }
    std::vector<records::EVECharacter> chosen;
    // In list order; a character removed meanwhile is not refreshed. The cooldown is not
    // asked again: the refresh was asked for before the wait.
    for (const records::EVECharacter &character : characters.get())
        if (m_heldRefresh.contains(character.id))
            chosen.push_back(character);
    const bool rerun = m_heldIsRerun;
    const std::vector<HeldLoad> loads = std::exchange(m_heldLoads, {});
    m_heldRefresh.clear();
    heldRefreshes.set({});
    refreshHeldUntil.set(std::nullopt);
    for (const HeldLoad &held : loads) {
        const auto owner = [&held](const records::EVECharacter &c) { return c.id == held.characterID; };
        // A character refreshed whole below needs none of its parts again.
        if (std::any_of(chosen.cbegin(), chosen.cend(), owner))
            continue;
        const auto &list = characters.get();
        const auto listed = std::find_if(list.cbegin(), list.cend(), owner);
        if (listed != list.cend())
            QCoro::connect(sendRefresh(*listed, held.what, held.manual, held.load, held.rerun), this, [] {});
    }
    if (!chosen.empty())
        QCoro::connect(refreshChosen(std::move(chosen), rerun), this, [] {});
}

void AppState::requestRefresh(const records::EVECharacter &character, const QString &what, CharacterLoad load, bool manual)
{
    const auto same = [&](const HeldLoad &held) { return held.characterID == character.id && held.what == what; };
    // Demo mode sends nothing, so it has nothing to wait for.
    if (const auto until = m_esi->throttle().blockInForce(); until && !isDemoMode.get()) {
        // Nothing could be sent: the cooldown may not count it as done.
        holdLoad({character.id, what, manual, std::move(load), false}, *until);
        return;
    }
    // Asked again just as the wait ended: this run is the one that waited.
    if (std::erase_if(m_heldLoads, same) > 0) {
        heldRefreshes.remove(heldRefreshKey(character.id, what));
        settleHeldRefreshes();
    }
    // AppState is the context: the load is not tied to what asked for it.
    QCoro::connect(sendRefresh(character, what, manual, std::move(load), false), this, [] {});
}

void AppState::holdLoad(HeldLoad held, const QDateTime &until)
{
    const auto same = [&held](const HeldLoad &other) {
        return other.characterID == held.characterID && other.what == held.what;
    };
    heldRefreshes.insert(heldRefreshKey(held.characterID, held.what));
    const auto present = std::find_if(m_heldLoads.begin(), m_heldLoads.end(), same);
    if (present == m_heldLoads.end())
        m_heldLoads.push_back(std::move(held));
    else
        present->rerun = present->rerun && held.rerun; // asked for again: no longer only a rerun
    waitForApi(until);
}

QCoro::Task<> AppState::sendRefresh(records::EVECharacter character, QString what, bool manual, CharacterLoad load, bool rerun)
{
    if (manual)
        recordManualRefresh(character);
    const OwnerRun run(*this, character.id, ownerGeneration(character.id));
    const quint64 refusals = m_waitRefusals.value(character.id);
    auto loading = load(*this, character);
    co_await std::move(loading);
    if (rerun || !run.isCurrent())
        co_return;
    // The API asked to wait while this ran and refused a load of the character: the
    // refresh runs again when the wait ends. Once only, so a limit that every run
    // exhausts again cannot keep the application refreshing.
    const auto until = m_esi->throttle().blockInForce();
    if (!until || m_waitRefusals.value(character.id) == refusals)
        co_return;
    holdLoad({character.id, std::move(what), manual, std::move(load), true}, *until);
}

bool AppState::isRefreshHeld(ID characterID, const QString &what) const
{
    return heldRefreshes.contains(heldRefreshKey(characterID, what));
}

bool AppState::isRefreshAllHeld() const
{
    return heldRefreshes.contains(HeldRefreshAllKey);
}

} // namespace app
