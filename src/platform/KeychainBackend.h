#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

namespace platform {

// The outcome of one keyring call. Backends never throw: every failure is a status.
struct KeychainStatus
{
    enum class Code { Success, ItemNotFound, Failed };

    Code code = Code::Success;
    QString reason; // the keyring's own words, for Failed

    [[nodiscard]] bool ok() const { return code == Code::Success; }
    [[nodiscard]] static KeychainStatus success() { return {}; }
    [[nodiscard]] static KeychainStatus notFound() { return {Code::ItemNotFound, {}}; }
    [[nodiscard]] static KeychainStatus failed(QString why) { return {Code::Failed, std::move(why)}; }
};

struct KeychainItem
{
    QString account;
    QByteArray data;
    // When the keyring created the item, in seconds since 1970 (0 when unknown).
    // Replacing an item's data keeps it, so it orders items by when they were added.
    qint64 created = 0;
};

// A store of secrets, one item per (service, account), such as the desktop's Secret
// Service. Calls are synchronous.
class KeychainBackend
{
public:
    virtual ~KeychainBackend() = default;

    // Replaces the item's data, or adds the item when there is none.
    virtual KeychainStatus save(const QString &service, const QString &account, const QByteArray &data) = 0;
    // ItemNotFound when there is no such item.
    virtual KeychainStatus load(const QString &service, const QString &account, QByteArray &data) = 0;
    // Every item of the service, in whatever order the keyring lists them.
    virtual KeychainStatus loadAll(const QString &service, std::vector<KeychainItem> &items) = 0;
    // Deleting a missing item succeeds.
    virtual KeychainStatus remove(const QString &service, const QString &account) = 0;
};

} // namespace platform
