#include "storage/SnapshotStore.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QHash>
#include <QRegularExpression>

#include "common/StrictJson.h"
#include "platform/AppPaths.h"
#include "storage/WriteQueue.h"

namespace storage {

namespace {

const char *const CharacterKinds[] = {"character", "skills", "info", "marketOrders", "industry", "planets", "evermarks"};
const char *const CorporationKinds[] = {"corpWallet", "corpAssets", "corpContracts", "corpOrders", "corpIndustry"};

// Encodes the whole envelope first and then replaces the file in one step, so a
// refused payload or a failed write leaves the old file as it was.
void writeEnvelope(const nlohmann::json &payload, const QString &path)
{
    QByteArray bytes;
    try {
        // The envelope is written around the encoded payload: building it as a JSON
        // value would copy the whole payload tree first.
        const std::string encoded = common::json::encode(payload);
        bytes.reserve(static_cast<qsizetype>(encoded.size()) + 32);
        bytes.append("{\"payload\":");
        bytes.append(encoded.data(), static_cast<qsizetype>(encoded.size()));
        bytes.append(",\"version\":1}");
    } catch (const std::exception &) {
        return;
    }
    platform::writeFileAtomically(path, bytes);
}

// The store's own file names: a kind, and an owner's ID after a dash.
const QRegularExpression SnapshotFileName(QStringLiteral("^[A-Za-z]+(-[0-9]+)?\\.json$"));

} // namespace

struct SnapshotStore::Writes
{
    WriteQueue queue;
    // The last write queued for each file, until it is known to be done.
    QHash<QString, QFuture<void>> pending;
};

SnapshotStore::SnapshotStore()
    : SnapshotStore(platform::appDataPath(QStringLiteral("Snapshots")))
{
}

SnapshotStore::SnapshotStore(QString folder)
    : m_folder(std::move(folder))
    , m_writes(std::make_unique<Writes>())
{
    if (m_folder.isEmpty())
        return;
    QDir().mkpath(m_folder);
    // No write of this store has started yet, so any temporary here is a dead one.
    platform::removeInterruptedWrites(m_folder, SnapshotFileName);
}

SnapshotStore::~SnapshotStore() = default;

void SnapshotStore::waitForWrites(const QString &path) const
{
    // A read on the writer's own thread comes after every write handed over before it.
    if (m_writes->queue.runsOnThisThread())
        return;
    const auto pending = m_writes->pending.constFind(path);
    if (pending == m_writes->pending.cend())
        return;
    if (pending->isFinished()) {
        m_writes->pending.erase(pending);
        return;
    }
    m_writes->queue.waitForDone();
    m_writes->pending.clear();
}

void SnapshotStore::flush() const
{
    m_writes->queue.waitForDone();
    m_writes->pending.clear();
}

bool SnapshotStore::writing() const
{
    return m_writes->queue.busy();
}

void SnapshotStore::finishWrites() const
{
    m_writes->queue.finishWrites();
}

void SnapshotStore::queueRead(std::function<void()> read, std::function<void()> skipped) const
{
    m_writes->queue.pushRead(std::move(read), std::move(skipped));
}

void SnapshotStore::queueWrite(std::function<void(const QString &path)> write, const QString &kind,
                               std::optional<qint64> id) const
{
    for (auto it = m_writes->pending.begin(); it != m_writes->pending.end();)
        it = it->isFinished() ? m_writes->pending.erase(it) : std::next(it);
    const QString path = fileName(kind, id);
    m_writes->pending.insert(path, m_writes->queue.push([write = std::move(write), path] { write(path); }));
}

void SnapshotStore::saveLater(std::function<nlohmann::json()> build, const QString &kind, std::optional<qint64> id) const
{
    if (m_folder.isEmpty())
        return;
    queueWrite(
        [build = std::move(build)](const QString &path) {
            nlohmann::json payload;
            try {
                payload = build();
            } catch (const std::exception &) {
                return; // not representable: the old file stays
            }
            writeEnvelope(payload, path);
        },
        kind, id);
}

QString SnapshotStore::fileName(const QString &kind, std::optional<qint64> id) const
{
    if (m_folder.isEmpty())
        return {}; // never fall back to the working directory
    const QString name = id ? QStringLiteral("%1-%2.json").arg(kind).arg(*id) : kind + QStringLiteral(".json");
    return QDir(m_folder).filePath(name);
}

void SnapshotStore::save(const nlohmann::json &payload, const QString &kind, std::optional<qint64> id) const
{
    save(nlohmann::json(payload), kind, id);
}

void SnapshotStore::save(nlohmann::json &&payload, const QString &kind, std::optional<qint64> id) const
{
    if (m_folder.isEmpty())
        return;
    queueWrite([moved = std::make_shared<const nlohmann::json>(std::move(payload))](
                   const QString &path) { writeEnvelope(*moved, path); },
               kind, id);
}

std::optional<nlohmann::json> SnapshotStore::load(const QString &kind, std::optional<qint64> id) const
{
    if (m_folder.isEmpty())
        return std::nullopt;
    waitForWrites(fileName(kind, id));
    QFile file(fileName(kind, id));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        nlohmann::json envelope = common::json::parse(file.readAll());
        const common::json::ObjectReader reader(envelope);
        if (reader.requiredInt("version") != 1 || !envelope.contains("payload"))
            return std::nullopt;
        return std::move(envelope["payload"]);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void SnapshotStore::removeLater(const QString &kind, qint64 id) const
{
    if (m_folder.isEmpty())
        return;
    // Behind the writes in flight, which would otherwise bring the file back; the
    // caller does not wait for them (a corporation's assets take seconds to encode).
    queueWrite([](const QString &path) { QFile::remove(path); }, kind, id);
}

void SnapshotStore::removeAllForCharacter(qint64 characterID) const
{
    for (const char *kind : CharacterKinds)
        removeLater(QString::fromLatin1(kind), characterID);
}

void SnapshotStore::removeAllForCorporation(qint64 corporationID) const
{
    for (const char *kind : CorporationKinds)
        removeLater(QString::fromLatin1(kind), corporationID);
}

} // namespace storage
