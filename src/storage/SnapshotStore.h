#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QFuture>
#include <QPromise>
#include <QString>

#include <nlohmann/json.hpp>

#include "records/SnapshotRecords.h"
#include "storage/WriteQueue.h"

namespace storage {

// The last loaded picture of each character, corporation and of the two
// application-wide kinds, as small JSON files in <app folder>/Snapshots, so every
// view is filled at start-up before the network answers. Each file is an envelope
// {"version": 1, "payload": ...}; the payload's form belongs to its record type.
// Nothing is cached and nothing is reported: a failed write keeps the old file, a
// failed read is an absent snapshot, and an unreadable file is left in place.
//
// Files are encoded and written on a worker thread, so saving holds up the caller
// neither for the encoding (a corporation's hundred thousand assets) nor for the
// disk; writes and removals still change each file in the order they were made.
// Reading a file first waits for its writes in flight, and the store finishes every
// write before it goes away; flush() waits for them all. Where writes may be in
// flight the main thread reads through queued() instead, so it never waits for them.
class SnapshotStore final
{
public:
    // The default folder lies in the application folder; tests pass their own.
    SnapshotStore();
    explicit SnapshotStore(QString folder);
    ~SnapshotStore();
    SnapshotStore(const SnapshotStore &) = delete;
    SnapshotStore &operator=(const SnapshotStore &) = delete;

    [[nodiscard]] QString fileName(const QString &kind, std::optional<qint64> id = std::nullopt) const;

    // Encodes first and writes only a whole envelope, atomically: a payload holding a
    // non-finite number is refused and the previous file stays byte for byte. A payload
    // handed over as a temporary is moved to the worker without a copy.
    void save(const nlohmann::json &payload, const QString &kind, std::optional<qint64> id = std::nullopt) const;
    void save(nlohmann::json &&payload, const QString &kind, std::optional<qint64> id = std::nullopt) const;

    // A list of records as a JSON array. The caller shares the list and changes it no
    // more: it is turned into JSON on the worker as well, not by the caller.
    template<typename Record>
    void saveRecords(std::shared_ptr<const std::vector<Record>> list, const QString &kind,
                     std::optional<qint64> id = std::nullopt) const
    {
        saveLater([list = std::move(list)] { return records::recordsToJson(*list); }, kind, id);
    }

    // Waits until every write handed over so far is on disk (or refused).
    void flush() const;
    // True while writes handed over are still running or waiting: a read now would
    // wait for them first.
    [[nodiscard]] bool writing() const;
    // The end of the run: waits until every write handed over so far is on disk (or
    // refused), and never runs a read whose turn comes after.
    void finishWrites() const;
    // Runs `read` on the writer's thread after every write and removal handed over
    // before it, so the caller awaits the files as they stand then instead of waiting
    // for those writes; one handed over later neither holds it up nor is seen. `read`
    // may use load() and loadAs(), which wait for nothing there, and nothing the main
    // thread changes. The future comes from a promise, so waiting on it never runs
    // `read` out of turn. After finishWrites() `read` never runs and the future holds T{}.
    template<typename T>
    [[nodiscard]] QFuture<T> queuedRead(std::function<T()> read) const
    {
        return promisedRead<T>(std::move(read), [this](std::function<void()> run, std::function<void()> skipped) {
            queueRead(std::move(run), std::move(skipped));
        });
    }

    // The payload of a version-1 envelope, or nothing (missing, unreadable, not JSON,
    // another version). Decoding the payload into a record is the caller's step: a
    // record that fails to decode counts as absent too.
    [[nodiscard]] std::optional<nlohmann::json> load(const QString &kind, std::optional<qint64> id = std::nullopt) const;

    // Reads and decodes in one step; `decode` throws on a payload of the wrong shape.
    template<typename Decode>
    [[nodiscard]] auto loadAs(const QString &kind, std::optional<qint64> id, Decode &&decode) const
        -> std::optional<decltype(decode(std::declval<const nlohmann::json &>()))>
    {
        const auto payload = load(kind, id);
        if (!payload)
            return std::nullopt;
        try {
            return decode(*payload);
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }

    // Deletes the owner's kinds one by one, after the writes handed over before; a
    // missing file does not stop the rest.
    void removeAllForCharacter(qint64 characterID) const;
    void removeAllForCorporation(qint64 corporationID) const;

    [[nodiscard]] const QString &folder() const { return m_folder; }

private:
    // The one writer thread and what it has yet to write.
    struct Writes;

    // Builds the payload on the worker, then writes it there.
    void saveLater(std::function<nlohmann::json()> build, const QString &kind, std::optional<qint64> id) const;
    void queueWrite(std::function<void(const QString &path)> write, const QString &kind, std::optional<qint64> id) const;
    void removeLater(const QString &kind, qint64 id) const;
    void queueRead(std::function<void()> read, std::function<void()> skipped) const;
    void waitForWrites(const QString &path) const;

    QString m_folder;
    std::unique_ptr<Writes> m_writes;
};

} // namespace storage
