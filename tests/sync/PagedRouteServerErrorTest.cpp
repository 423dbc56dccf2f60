#include <atomic>
#include <set>

#include <QAbstractNetworkCache>
#include <QSettings>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "esi/ESIService.h"
#include "storage/PersistentStore.h"
#include "support/FakeUniverse.h"
#include "sync/SyncFixture.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace paged_route_server_error_test {

using nlohmann::json;
using testsupport::FakeResponse;
using testsupport::FakeUniverse;
using testsupport::RecordedRequest;

// One character of a small generated universe, refreshed through the application
// against the fake services, whose asset pages are served here: page 1 may be kept
// in memory by the client, the later pages may not.
class PagedRouteServerError : public synctest::SyncTest
{
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
        for (const char *key : {"imageHost", "staticDataHost"})
            settings.setValue(QLatin1String(key), server.baseUrl().toString());
        settings.sync();
        clock->set(universe.reference());
        universe.install(server);
        server.route("GET", assetsPath(), [this](const RecordedRequest &request) { return assetPage(request); });
        storeToken(universe.token(0, universe.reference().addDays(1)));
    }

    [[nodiscard]] QString assetsPath() const { return route(QStringLiteral("assets/"), universe.characterID(0)); }

    // Runs on the server thread.
    FakeResponse assetPage(const RecordedRequest &request)
    {
        // A client that kept asking would otherwise never end its walk: after ten
        // errors the pages come back, so such a walk ends and the test fails.
        if (failing && ++failures <= 10)
            return FakeResponse::error(503);
        const json all = universe.assets(0);
        const int perPage = universe.size().assetsPerPage;
        const int pages = int((all.size() + std::size_t(perPage) - 1) / std::size_t(perPage));
        const int page = request.page();
        if (page < 1 || page > pages)
            return FakeResponse::json(R"({"error":"Requested page does not exist!"})", 404);
        json slice = json::array();
        for (std::size_t at = std::size_t(page - 1) * std::size_t(perPage); at < all.size() && at < std::size_t(page * perPage); ++at)
            slice.push_back(all[at]);
        auto answer = FakeResponse::json(QByteArray::fromStdString(slice.dump())).withHeader("X-Pages", QByteArray::number(pages));
        if (page == 1 && !failing)
            answer.withHeader("Cache-Control", "public, max-age=300");
        return answer;
    }

    [[nodiscard]] std::set<qint64> shownAssets() const
    {
        std::set<qint64> ids;
        for (const auto &asset : state->assets.get().value(universe.characterID(0)))
            ids.insert(asset.id);
        return ids;
    }

    [[nodiscard]] std::set<qint64> storedAssets() const
    {
        std::set<qint64> ids;
        for (const auto &asset : state->persistentStore().assets(universe.characterID(0)).value_or(std::vector<records::EVEAsset>{}))
            ids.insert(asset.id);
        return ids;
    }

    void refresh()
    {
        records::EVECharacter character = synctest::SyncTest::character(universe.characterID(0));
        character.name = universe.characterName(0);
        run(state->refreshCharacter(character));
    }

    FakeUniverse universe{1, testsupport::UniverseSize::tiny()};
    std::atomic<bool> failing = false;
    std::atomic<int> failures = 0;
};

// The first refresh leaves asset page 1 in the client's memory cache. When the server
// then fails every asset page with a 503 (without a body, so nothing could be mistaken
// for a page), the refresh asks for the route at most twice and the assets shown and
// stored stay those of the first refresh.
TEST_F(PagedRouteServerError, AServerErrorOnAPagedRouteCostsTwoRequestsAtMostAndKeepsWhatWasStored)
{
    start(false);
    refresh();
    const std::set<qint64> before = shownAssets();
    ASSERT_EQ(before.size(), std::size_t(universe.size().assets));
    ASSERT_EQ(storedAssets(), before);
    ASSERT_TRUE(state->esi().network().cache()->metaData(server.url(assetsPath() + QStringLiteral("?page=1"))).isValid())
        << "page 1 is kept in memory";

    failing = true;
    server.clearLog();
    refresh();
    EXPECT_LE(server.requestsTo(assetsPath()).size(), std::size_t(2));
    EXPECT_EQ(shownAssets(), before);
    EXPECT_EQ(storedAssets(), before);
}

} // namespace paged_route_server_error_test
