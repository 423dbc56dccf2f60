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

    // Direct access that is not counted as a call.
    void put(const QString &service, const QString &account, const QByteArray &data);
    [[nodiscard]] std::optional<QByteArray> peek(const QString &service, const QString &account) const;

    [[nodiscard]] int calls() const { return m_calls; }
    [[nodiscard]] int writes() const { return m_writes; }

private:
    struct Entry
    {
        QString service;
        QString account;
        QByteArray data;
    };

    std::vector<Entry>::iterator find(const QString &service, const QString &account);

    std::vector<Entry> m_entries; // in insertion order, like a keyring's listing
    std::optional<QString> m_refusal;
    int m_calls = 0;
    int m_writes = 0;
};

} // namespace platform
