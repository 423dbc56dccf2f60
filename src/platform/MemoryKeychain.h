#pragma once

#include <optional>
#include <vector>

#include "platform/KeychainBackend.h"

namespace platform {

// A keyring in memory for tests: counts its calls and can be told to refuse writes.
class MemoryKeychain final : public KeychainBackend
{
public:
    KeychainStatus save(const QString &service, const QString &account, const QByteArray &data) override;
    KeychainStatus load(const QString &service, const QString &account, QByteArray &data) override;
    KeychainStatus loadAll(const QString &service, std::vector<KeychainItem> &items) override;
    KeychainStatus remove(const QString &service, const QString &account) override;

    // While set, save() and remove() fail with this reason and change nothing.
    void refuseWrites(std::optional<QString> reason) { m_refusal = std::move(reason); }

    // Lists items newest first, as a real keyring is free to list them in any order.
    void listNewestFirst(bool on) { m_newestFirst = on; }

    // Direct access that is not counted as a call. A new item is created now (one
    // tick after the previous one) unless `created` says when.
    void put(const QString &service, const QString &account, const QByteArray &data,
             std::optional<qint64> created = std::nullopt);
    [[nodiscard]] std::optional<QByteArray> peek(const QString &service, const QString &account) const;

    [[nodiscard]] int calls() const { return m_calls; }
    [[nodiscard]] int writes() const { return m_writes; }

private:
    struct Entry
    {
        QString service;
        QString account;
        QByteArray data;
        qint64 created = 0;
    };

    std::vector<Entry>::iterator find(const QString &service, const QString &account);

    std::vector<Entry> m_entries; // in insertion order, like a keyring's listing
    std::optional<QString> m_refusal;
    qint64 m_clock = 1'700'000'000;
    bool m_newestFirst = false;
    int m_calls = 0;
    int m_writes = 0;
};

} // namespace platform
