#pragma once

#include <optional>

#include <QString>

namespace testsupport {

class FakeServer;

// A folder of fixture files described by the manifest "routes.json" at its top:
//
//   { "routes": [
//       { "method": "GET", "path": "/latest/status/", "query": { "datasource": "tranquility" },
//         "status": 200, "headers": { "X-ESI-Error-Limit-Remain": "100" },
//         "body": "status.json", "delayMs": 0 },
//       { "path": "/latest/markets/10000002/orders/", "pages": [ "orders-1.json", "orders-2.json" ] }
//   ] }
//
// Only "path" is required: "method" defaults to GET, "status" to 200, and a route
// without "body" answers with an empty body. "pages" makes a paged GET route (one
// file per page, "X-Pages" set to their count); "status" and "body" do not apply to it.
// Query and header values are strings. Content-Type follows the file's extension
// unless "headers" sets it. Later routes override earlier ones, as on FakeServer.
//
// File names are relative to the folder; absolute names, backslashes, ".." and links
// leading out of the folder are refused.
//
// Returns the number of routes added. Throws std::runtime_error naming the route on
// any fault, having added none.
int loadRouteFolder(FakeServer &server, const QString &root);

// The file `relative` inside `root`, or nothing when the name is unsafe, names no
// regular file, or resolves (through links) to a place outside `root`.
[[nodiscard]] std::optional<QString> fixtureFilePath(const QString &root, const QString &relative);

} // namespace testsupport
