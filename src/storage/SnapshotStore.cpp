#include "storage/SnapshotStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "common/StrictJson.h"
#include "platform/AppPaths.h"

namespace storage {

namespace {

const char *const CharacterKinds[] = {"character", "skills", "info", "marketOrders", "industry", "planets", "evermarks"};
const char *const CorporationKinds[] = {"corpWallet", "corpAssets", "corpContracts", "corpOrders", "corpIndustry"};

} // namespace

SnapshotStore::SnapshotStore()
    : SnapshotStore(platform::appDataPath(QStringLiteral("Snapshots")))
{
}

SnapshotStore::SnapshotStore(QString folder)
    : m_folder(std::move(folder))
{
    if (!m_folder.isEmpty())
        QDir().mkpath(m_folder);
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
    if (m_folder.isEmpty())
        return;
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
    QSaveFile file(fileName(kind, id));
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

std::optional<nlohmann::json> SnapshotStore::load(const QString &kind, std::optional<qint64> id) const
{
    if (m_folder.isEmpty())
        return std::nullopt;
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

void SnapshotStore::removeAllForCharacter(qint64 characterID) const
{
    for (const char *kind : CharacterKinds)
        QFile::remove(fileName(QString::fromLatin1(kind), characterID));
}

void SnapshotStore::removeAllForCorporation(qint64 corporationID) const
{
    for (const char *kind : CorporationKinds)
        QFile::remove(fileName(QString::fromLatin1(kind), corporationID));
}

} // namespace storage
