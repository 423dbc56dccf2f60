#pragma once

#include "platform/KeychainBackend.h"

namespace platform {

// The desktop keyring through libsecret (GNOME Keyring, KWallet): one item per
// (service, account) under a schema of our own with exactly those two attributes,
// the secret being the data as text. The calls block until the keyring answers;
// a locked keyring is asked to unlock, which may show the desktop's prompt.
class SecretServiceKeychain final : public KeychainBackend
{
public:
    KeychainStatus save(const QString &service, const QString &account, const QByteArray &data) override;
    KeychainStatus load(const QString &service, const QString &account, QByteArray &data) override;
    KeychainStatus loadAll(const QString &service, std::vector<KeychainItem> &items) override;
    KeychainStatus remove(const QString &service, const QString &account) override;
};

} // namespace platform
