#pragma once

#include <optional>

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "common/Observed.h"
#include "common/SingleFlight.h"
#include "staticdata/PriceDatabase.h"

namespace staticdata {

// The HTTP answer of the update check: the headers a later import records.
struct HeadResponse
{
    std::optional<QString> etag;
    std::optional<QString> lastModified;
};

// Keeps fuzzwork.sqlite current with the daily market-price aggregate: a HEAD
// request compares the published ETag with the stored one, and a change streams the
// gzip file to disk, imports it off the main thread and reopens the database.
// Failures end in `error`; nothing is thrown to callers. Main thread only.
class FuzzworkService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FuzzworkService)

public:
    static constexpr int TimeoutMs = 60000;
    static constexpr const char *CsvPath = "/aggregatecsv.csv.gz";

    // `dir` holds fuzzwork.sqlite; `csvUrl` is the aggregate's address.
    FuzzworkService(QString dir, QUrl csvUrl, QObject *parent = nullptr);
    // The application folder and the configured price host.
    explicit FuzzworkService(QObject *parent = nullptr);
    ~FuzzworkService() override;

    // For the owner's teardown: ends the requests in flight, so what awaits them
    // resumes before this returns, while the owner still lives; later checks and
    // updates do nothing.
    void close();

    // The update check; starts an update when the published file has changed. A
    // call while a check or an update runs waits for that one instead.
    QCoro::Task<> refreshIfNeeded();
    // "Update now" passes no HEAD response. A call while an update runs joins it.
    QCoro::Task<> downloadAndImport(std::optional<HeadResponse> headResponse = std::nullopt);

    [[nodiscard]] bool isUpdating() const { return m_isUpdating.get(); }
    [[nodiscard]] double progress() const { return m_progress.get(); }
    [[nodiscard]] QString statusMessage() const { return m_statusMessage.get(); }
    [[nodiscard]] std::optional<QString> error() const { return m_error.get(); }
    [[nodiscard]] std::optional<QString> lastImportedDate() const { return m_lastImportedDate.get(); }

    // Type ID -> price of the main trade region at its latest date.
    [[nodiscard]] QHash<qint64, double> latestForgeSplitPrices() const { return m_db.latestForgeSplitPrices(); }
    [[nodiscard]] const QString &dir() const { return m_dir; }
    [[nodiscard]] QString databasePath() const;

private:
    QCoro::Task<> runCheck();
    QCoro::Task<> runUpdate(std::optional<HeadResponse> headResponse);
    [[nodiscard]] QNetworkRequest request() const;

    QString m_dir;
    QUrl m_csvUrl;
    QNetworkAccessManager m_network;
    PriceDatabase m_db;
    common::SingleFlight<int, void> m_check;
    common::SingleFlight<int, void> m_update;
    bool m_closed = false;

    common::Observed<bool> m_isUpdating{false};
    common::Observed<double> m_progress{0.0};
    common::Observed<QString> m_statusMessage;
    common::Observed<std::optional<QString>> m_error;
    common::Observed<std::optional<QString>> m_lastImportedDate;
};

} // namespace staticdata
