/*
 * Reads a fixture folder's routes.json, turns each entry into one response or a list of pages
 * built from files checked to lie inside the folder, and registers them on a FakeServer. Every
 * route is parsed and validated before any is registered, so a throw leaves the server unchanged.
 * Faults throw std::runtime_error through fail, with the route's one-based position in the
 * message.
 */
#include "support/RouteFolder.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include "support/FakeServer.h"

namespace testsupport {

namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string &where, const std::string &what)
{
    // For example, a bad second route reads: routes.json: route 2: "status" must be an HTTP status
    // code.
    throw std::runtime_error("routes.json: " + where + ": " + what);
}

bool isSafeRelativeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)))
        return false;
    // Only whole segments are compared, so "a/../b" is refused while "a..b" or "..x" passes.
    const auto parts = name.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString &p) { return p == QLatin1String(".."); });
}

QByteArray contentTypeFor(const QString &file)
{
    // Lower-cased, so "Status.JSON" maps like "status.json"; an unknown or missing extension falls
    // back to octet-stream.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("json"))
        return "application/json; charset=utf-8";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("zip"))
        return "application/zip";
    if (suffix == QLatin1String("html"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("csv"))
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

QString stringMember(const json &object, const char *key, const std::string &where, const QString &fallback)
{
    const auto found = object.find(key);
    // An absent key gives the fallback, but a present non-string value throws rather than
    // defaulting.
    if (found == object.end())
        return fallback;
    if (!found->is_string())
        fail(where, std::string("\"") + key + "\" must be a string");
    return QString::fromStdString(found->get<std::string>());
}

// A JSON object whose values are all strings, as (name, value) pairs.
QList<std::pair<QString, QString>> stringPairs(const json &object, const char *key, const std::string &where)
{
    QList<std::pair<QString, QString>> pairs;
    const auto found = object.find(key);
    // Absent yields an empty list; with nlohmann's default map-backed objects the pairs come out
    // sorted by key, not in file order.
    if (found == object.end())
        return pairs;
    if (!found->is_object())
        fail(where, std::string("\"") + key + "\" must be an object");
    for (const auto &[name, value] : found->items()) {
        if (!value.is_string())
            fail(where, std::string("\"") + key + "\" value of " + name + " must be a string");
        pairs.emplaceBack(QString::fromStdString(name), QString::fromStdString(value.get<std::string>()));
    }
    return pairs;
}

FakeResponse fileResponse(const QString &root, const QString &file, const std::string &where)
{
    // Refused and missing names end in the same error; the Content-Type comes from the name as
    // written, not from where a link resolves.
    const auto path = fixtureFilePath(root, file);
    if (!path)
        fail(where, "refused or missing body file " + file.toStdString());
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly))
        fail(where, "cannot read " + file.toStdString());
    FakeResponse response;
    response.body = f.readAll();
    response.headers.emplaceBack("Content-Type", contentTypeFor(file));
    return response;
}

void applyHeaders(FakeResponse &response, const QList<std::pair<QString, QString>> &headers)
{
    for (const auto &[name, value] : headers)
        response.withHeader(name.toUtf8(), value.toUtf8());
}

struct LoadedRoute
{
    QByteArray method;
    QString path;
    QueryItems query;
    QList<FakeResponse> pages; // one entry unless paged
    bool paged = false;
};

LoadedRoute readRoute(const QString &root, const json &entry, const std::string &where)
{
    if (!entry.is_object())
        fail(where, "must be an object");
    LoadedRoute route;
    // Upper-cased, so "post" becomes "POST" and meets the GET check for pages below.
    route.method = stringMember(entry, "method", where, QStringLiteral("GET")).toUpper().toLatin1();
    route.path = stringMember(entry, "path", where, {});
    // A missing path reads as empty and fails here, so this check also enforces that path is
    // given.
    if (!route.path.startsWith(QLatin1Char('/')))
        fail(where, "\"path\" must be given and start with /");
    route.query = stringPairs(entry, "query", where);
    const auto headers = stringPairs(entry, "headers", where);

    std::chrono::milliseconds delay{0};
    if (const auto found = entry.find("delayMs"); found != entry.end()) {
        // get<qint64> is read only after the integer check, so 1.5 or "10" are refused before
        // conversion.
        if (!found->is_number_integer() || found->get<qint64>() < 0)
            fail(where, "\"delayMs\" must be a whole number of milliseconds, not negative");
        delay = std::chrono::milliseconds(found->get<qint64>());
    }

    // A paged route returns from this branch, so any status or body in the entry is ignored.
    if (const auto pages = entry.find("pages"); pages != entry.end()) {
        if (route.method != "GET")
            fail(where, "\"pages\" needs the GET method");
        if (!pages->is_array() || pages->empty())
            fail(where, "\"pages\" must be a list of file names");
        route.paged = true;
        for (const auto &page : *pages) {
            if (!page.is_string())
                fail(where, "\"pages\" must be a list of file names");
            FakeResponse response = fileResponse(root, QString::fromStdString(page.get<std::string>()), where);
            // Headers and delay are copied onto every page, not only the first.
            applyHeaders(response, headers);
            response.delay = delay;
            route.pages.append(std::move(response));
        }
        return route;
    }

    FakeResponse response;
    // An absent or empty body leaves a default response with no body and no Content-Type header.
    const QString body = stringMember(entry, "body", where, {});
    if (!body.isEmpty())
        response = fileResponse(root, body, where);
    if (const auto status = entry.find("status"); status != entry.end()) {
        // Accepts 100 to 599 inclusive: 404 passes, 99 and 600 throw.
        if (!status->is_number_integer() || status->get<qint64>() < 100 || status->get<qint64>() > 599)
            fail(where, "\"status\" must be an HTTP status code");
        response.status = status->get<int>();
    }
    applyHeaders(response, headers);
    response.delay = delay;
    route.pages.append(std::move(response));
    return route;
}

} // namespace

std::optional<QString> fixtureFilePath(const QString &root, const QString &relative)
{
    if (!isSafeRelativeName(relative))
        return std::nullopt;
    // canonicalFilePath is empty for a path that does not exist, which rejects missing files
    // below; it also resolves links, so a link pointing out of root fails the prefix test.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QFileInfo file(QDir(root).filePath(relative));
    const QString canonicalFile = file.canonicalFilePath();
    if (canonicalRoot.isEmpty() || canonicalFile.isEmpty() || !file.isFile())
        return std::nullopt;
    // The trailing slash stops root /fx from accepting /fx2/a.json, and keeps root itself from
    // matching.
    if (!canonicalFile.startsWith(canonicalRoot + QLatin1Char('/')))
        return std::nullopt;
    return canonicalFile;
}

int loadRouteFolder(FakeServer &server, const QString &root)
{
    QFile manifest(QDir(root).filePath(QStringLiteral("routes.json")));
    if (!manifest.open(QIODevice::ReadOnly))
        fail("folder", "cannot read " + manifest.fileName().toStdString());
    // With exceptions off, a parse error yields a discarded value instead of throwing.
    const json document = json::parse(manifest.readAll().toStdString(), nullptr, false);
    if (document.is_discarded())
        fail("folder", "not valid JSON");
    // A top-level array or scalar is treated like a missing routes key.
    const auto routes = document.is_object() ? document.find("routes") : document.end();
    if (routes == document.end() || !routes->is_array())
        fail("folder", "needs a \"routes\" list");

    // Collected in full first; registration starts only after every route has parsed.
    std::vector<LoadedRoute> loaded;
    for (std::size_t i = 0; i < routes->size(); ++i)
        loaded.push_back(readRoute(root, routes->at(i), "route " + std::to_string(i + 1)));

    for (auto &route : loaded) {
        // A non-paged route always holds exactly one entry in pages, which front() takes.
        if (route.paged)
            server.pagedGet(route.path, std::move(route.pages), std::move(route.query));
        else
            server.route(route.method, route.path, std::move(route.pages.front()), std::move(route.query));
    }
    // Counts manifest entries, so entries repeating the same method and path are each counted.
    return int(loaded.size());
}

} // namespace testsupport
