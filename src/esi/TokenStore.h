#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "esi/EVEToken.h"

namespace platform {
class KeychainBackend;
}

namespace esi {

// The sign-in tokens, one keyring item per character (account = the character ID in
// decimal, secret = the token's JSON), with an in-memory copy of every token read or
// written in this run. Never throws and never writes anywhere but the keyring: when
// the keyring refuses a write, the token lives on in memory for this run and the
// storage-error handler hears about it once.
class TokenStore final
{
public:
    // The sentence the application shows when the keyring refuses a write; the
    // keyring's own reason, often a raw D-Bus message, goes with it as the detail.
    [[nodiscard]] static QString storageErrorText();

    TokenStore(platform::KeychainBackend &keychain, QString keychainService);

    // Called at most once per run, with the keyring's reason for the first refusal.
    void setStorageErrorHandler(std::function<void(const QString &)> handler);

    void save(const EVEToken &token);
    // A new sign-in is kept only when the keyring takes it: a character whose token
    // cannot be stored would vanish at the next start and leave its files behind. On
    // a refusal nothing changes, in memory or in the keyring, and the keyring's reason
    // comes back; the storage-error handler is not called.
    [[nodiscard]] std::optional<QString> saveSignIn(const EVEToken &token);
    [[nodiscard]] std::optional<EVEToken> load(qint64 characterID);
    // Every readable token of the service, in the order the characters were added
    // (then by ID); always asks the keyring.
    [[nodiscard]] std::vector<EVEToken> loadAll();
    void remove(qint64 characterID);

    [[nodiscard]] const QString &keychainService() const { return m_keychainService; }

private:
    void reportStorageError(const QString &reason);

    platform::KeychainBackend &m_keychain;
    const QString m_keychainService;
    QHash<qint64, EVEToken> m_cache;
    std::function<void(const QString &)> m_onStorageError;
    bool m_storageErrorReported = false;
};

} // namespace esi
