/*
 * Loads a character's planetary colonies. It fetches the colony summaries, then every planet's
 * layout at once, and builds colony records against tables from the static data. It returns a
 * LoadResult whose store and snapshot closures write the result later. AppState::loadPlanets hands
 * the body to runLoader. The body holds AppState through a QPointer and checks it after each
 * suspension, before reading state again. A colony whose layout failed keeps its earlier colony
 * and layout.
 */
#include "app/AppState.h"

#include <algorithm>
#include <map>

#include <QPointer>

#include "common/AwaitAll.h"
#include "common/Dates.h"
#include "common/StrictJson.h"
#include "esi/ESIService.h"
#include "staticdata/SDEService.h"
#include "storage/SnapshotStore.h"
#include "sync/ColonyLayout.h"
#include "sync/LoaderFrame.h"

namespace app {

namespace {

// A failed layout is not reported: its colony keeps the layout it had.
QCoro::Task<std::optional<esi::ESIPlanetLayoutRaw>> fetchLayout(QPointer<AppState> state, ID characterID,
                                                                qint64 planetID, QString token)
{
    // A vanished state gives the same empty result as a failed request.
    if (!state)
        co_return std::nullopt;
    std::optional<esi::ESIPlanetLayoutRaw> layout;
    // Every exception is swallowed here, so one planet's failure never fails the whole gather.
    try {
        auto fetching = state->esi().fetchPlanetLayout(characterID, planetID, std::move(token));
        layout = co_await std::move(fetching);
    } catch (...) {
    }
    co_return layout;
}

QCoro::Task<LoadResult> loadPlanetsBody(QPointer<AppState> state, LoadContext context)
{
    const ID id = context.characterID;
    // Unlike the layouts, a failed summary request is not caught and fails the load.
    auto fetching = state->esi().fetchPlanets(id, context.accessToken);
    const std::vector<esi::ESIPlanetSummaryRaw> summaries = co_await std::move(fetching);
    if (!state)
        co_return LoadResult{};
    const QHash<qint64, QString> planetNames = state->sde().tables().planetNames();

    std::vector<QCoro::Task<std::optional<esi::ESIPlanetLayoutRaw>>> children;
    children.reserve(summaries.size());
    for (const auto &summary : summaries)
        children.push_back(fetchLayout(state, id, summary.planet_id, context.accessToken));
    // Pairing layouts[i] with summaries[i] below relies on awaitAll returning results in the order
    // the tasks were given.
    auto gathering = common::awaitAll(std::move(children));
    std::vector<std::optional<esi::ESIPlanetLayoutRaw>> layouts = co_await std::move(gathering);
    if (!state)
        co_return LoadResult{};
    // Only layouts that arrived are keyed by planet; a missing key marks a failed request.
    QHash<qint64, esi::ESIPlanetLayoutRaw> fetched;
    for (std::size_t i = 0; i < summaries.size(); ++i)
        if (layouts[i])
            fetched.insert(summaries[i].planet_id, std::move(*layouts[i]));

    const staticdata::SDETables &sde = state->sde().tables();
    const QHash<qint64, staticdata::TypeInfo> typeInfo = sde.typeInfo();
    const QHash<qint64, double> typeVolumes = sde.typeVolumes();
    const QHash<qint64, staticdata::PlanetSchematic> schematics = sde.planetSchematics();
    const QHash<qint64, staticdata::PinAttributes> pinAttributes = sde.piPinAttributes();
    const QHash<qint64, staticdata::SolarSystem> systemMap = sde.systemMap();
    const syncing::ColonyTables tables{typeInfo, typeVolumes, pinAttributes, schematics, planetNames, systemMap};

    // A colony list whose dates cannot be read fails the load, as every other kind's
    // does: leaving such colonies out would store an empty list over good data.
    for (const auto &summary : summaries)
        if (!common::parseESIDate(summary.last_update))
            throw common::json::JsonError("Cannot parse date: " + summary.last_update.left(80).toStdString());

    // A colony whose layout request failed keeps what the previous load built for it
    // (extractors, storage, routes), rather than a summary without any of them.
    const std::vector<records::EVEPlanetaryColony> before = state->planets.of(id);
    // Both the earlier colonies and their layouts are read for this character alone.
    const PerID<records::EVEPlanetLayout> layoutsBefore = state->planetLayouts.of(id);
    std::vector<records::EVEPlanetaryColony> colonies;
    PerID<records::EVEPlanetLayout> newLayouts;
    for (const auto &summary : summaries) {
        const qint64 planetID = summary.planet_id;
        // A linear search of the earlier colonies for each summary.
        const auto kept = std::find_if(before.cbegin(), before.cend(), [planetID](const auto &c) { return c.id == planetID; });
        // A planet absent from the summaries is dropped, even if earlier loads held it. A planet
        // new this load whose layout failed has no earlier colony, so it goes to makeColony
        // without a layout, and is left out if that returns nothing.
        if (!fetched.contains(planetID) && kept != before.cend()) {
            colonies.push_back(*kept);
            if (const auto layout = layoutsBefore.constFind(planetID); layout != layoutsBefore.cend())
                newLayouts.insert(planetID, *layout);
        } else if (auto colony = syncing::makeColony(summary, fetched, tables, newLayouts)) {
            colonies.push_back(std::move(*colony));
        }
    }
    // No expiry sorts last, as if it lay in the distant future.
    std::stable_sort(colonies.begin(), colonies.end(), [](const records::EVEPlanetaryColony &a, const records::EVEPlanetaryColony &b) {
        // When either colony lacks an expiry, a sorts first only if it has one and b does not. Two
        // colonies without one compare equal, so the stable sort keeps their summary order; for
        // example, expiries {none, 5, none, 3} sort to {3, 5, none, none}.
        if (!a.nextExtractorExpiry || !b.nextExtractorExpiry)
            return a.nextExtractorExpiry.has_value() && !b.nextExtractorExpiry.has_value();
        return *a.nextExtractorExpiry < *b.nextExtractorExpiry;
    });

    // Both closures capture copies of the colonies and layouts together with the raw pointer, so
    // they run without reading the QPointer again.
    AppState *target = state.data();
    LoadResult result;
    result.store = [target, id, colonies, newLayouts] {
        target->planets.setAt(id, colonies);
        target->planetLayouts.setAt(id, newLayouts);
    };
    result.snapshot = [target, id, colonies, newLayouts] {
        records::PlanetsSnapshot snapshot;
        snapshot.colonies = colonies;
        for (auto it = newLayouts.cbegin(); it != newLayouts.cend(); ++it)
            snapshot.layouts.emplace(it.key(), it.value());
        // The snapshot is saved under "planets" for this character.
        target->snapshots().save(toJson(snapshot), QStringLiteral("planets"), id);
    };
    co_return result;
}

} // namespace

QCoro::Task<> AppState::loadPlanets(records::EVECharacter character)
{
    // The body gets a QPointer, so it can tell whether this object still exists after each await.
    const QPointer<AppState> self(this);
    auto loading = runLoader(*this, isLoadingPlanets, character.id,
                             [self](LoadContext context) { return loadPlanetsBody(self, std::move(context)); });
    co_await std::move(loading);
}

} // namespace app
