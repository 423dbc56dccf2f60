#pragma once

#include <memory>
#include <optional>

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "common/CancelToken.h"
#include "common/Observed.h"
#include "common/SingleFlight.h"
#include "staticdata/SDETables.h"

namespace staticdata {

// Keeps the game's static data export current in sde.sqlite and its tables in
// memory. prepare() checks the export's manifest for a newer build, asks through
// `needsDownloadConfirmation` (answered by confirmDownload()/declineDownload())
// before any download, then downloads, extracts, imports and loads; declined, it
// loads the database already there when that one is whole. Files a killed run left
// behind are removed first. Failures end in `error`; nothing is thrown to callers.
//
// One operation runs at a time: a prepare() arriving while another prepare() or a
// redownload() runs (or waits for the answer) waits for that one and shares its
// outcome; redownload() while one runs is refused. Main thread only. The service may
// go while its download, extraction or import runs: it ends the work, and the
// operation then ends without touching it.
class SDEService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SDEService)

public:
    static constexpr int TimeoutMs = 60000;
    static constexpr const char *BuildNumberKey = "sdeBuildNumber";
    static constexpr const char *ManifestPath = "/static-data/tranquility/latest.jsonl";
    static constexpr const char *ArchivePath = "/static-data/eve-online-static-data-latest-jsonl.zip";

    // `dir` holds sde.sqlite and the transient download files; `baseUrl` is the
    // static-data host (scheme and authority).
    SDEService(QString dir, QUrl baseUrl, QObject *parent = nullptr);
    ~SDEService() override;

    QCoro::Task<> prepare();
    void confirmDownload();
    void declineDownload();
    QCoro::Task<> redownload();
    // Ends a running download, extraction or import at its next step (the transfer at
    // once, the others within a chunk of their files) and removes its partial files;
    // the old database stays, or an import that had already put the new one in place
    // leaves it with its build number, and no error is reported. An open download
    // question ends unanswered (the preparation then downloads nothing). For an
    // application that quits while the sheet or the question is up: the service is
    // closed from then on, and a later prepare() or redownload() does nothing.
    void cancelDownload();
    // Whether the application quits (cancelDownload()): the start-up stops at the
    // static data instead of refreshing.
    [[nodiscard]] bool isClosed() const { return m_closed; }

    // The building blocks, public for the settings window and tests.
    [[nodiscard]] QCoro::Task<qint64> latestBuildNumber();
    QCoro::Task<> downloadAndImport(qint64 build);
    QCoro::Task<> downloadAndLoad(qint64 build);
    [[nodiscard]] bool hasValidHeader() const;
    [[nodiscard]] bool hasValidSchema() const;
    bool loadDatabase();
    // The database already on disk, when it passes the header and schema checks: no
    // network and no question. Serves a declined download and demo mode, which
    // prepares nothing; the next prepare() still looks for a newer build. True when
    // the tables are loaded.
    bool loadLocalCopy();

    [[nodiscard]] bool isReady() const { return m_isReady.get(); }
    [[nodiscard]] bool isDownloading() const { return m_isDownloading.get(); }
    [[nodiscard]] double progress() const { return m_progress.get(); }
    [[nodiscard]] QString statusMessage() const { return m_statusMessage.get(); }
    [[nodiscard]] std::optional<QString> error() const { return m_error.get(); }
    [[nodiscard]] bool needsDownloadConfirmation() const { return m_needsDownloadConfirmation.get(); }
    // The main window clears the error when its alert is dismissed.
    void clearError() { m_error.set(std::nullopt); }

    // The tables of the last load; reading them registers one observed property that
    // changes with every load.
    [[nodiscard]] const SDETables &tables() const
    {
        (void)m_tablesGeneration.get();
        return m_tables;
    }

    [[nodiscard]] const QString &dir() const { return m_dir; }
    [[nodiscard]] QString databasePath() const;

private:
    struct Decision;

    QCoro::Task<> runPrepare();
    QCoro::Task<> runRedownload();
    QCoro::Task<bool> askForDownload();
    // cancelDownload() but for the question's flag, which the destructor leaves alone:
    // no observer may hear from a service that is going.
    void endWork();
    void answer(bool yes);
    [[nodiscard]] QString filePath(const char *name) const;
    void removeStaleFiles() const;

    QString m_dir;
    QUrl m_baseUrl;
    QNetworkAccessManager m_network;
    SDETables m_tables;
    std::shared_ptr<Decision> m_decision;
    common::CancelToken m_downloadCancel;
    // Loaded by loadLocalCopy() without a look at the manifest.
    bool m_copyUnchecked = false;
    bool m_closed = false;
    common::SingleFlight<int, void> m_operation;

    common::Observed<bool> m_isReady{false};
    common::Observed<bool> m_isDownloading{false};
    common::Observed<double> m_progress{0.0};
    common::Observed<QString> m_statusMessage;
    common::Observed<std::optional<QString>> m_error;
    common::Observed<bool> m_needsDownloadConfirmation{false};
    common::Observed<quint64> m_tablesGeneration{0};
};

} // namespace staticdata
