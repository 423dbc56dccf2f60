#include "esi/TokenStore.h"

#include <algorithm>
#include <utility>

#include "platform/KeychainBackend.h"

namespace esi {

namespace {

QString accountOf(qint64 characterID)
{
    return QString::number(characterID);
}

} // namespace

QString TokenStore::storageErrorText()
{
    return QStringLiteral("The system keyring refused to store your sign-in.");
}

TokenStore::TokenStore(platform::KeychainBackend &keychain, QString keychainService)
    : m_keychain(keychain)
    , m_keychainService(std::move(keychainService))
{
}

void TokenStore::setStorageErrorHandler(std::function<void(const QString &)> handler)
{
    m_onStorageError = std::move(handler);
}

void TokenStore::save(const EVEToken &token)
{
    if (const auto it = m_cache.constFind(token.characterID); it != m_cache.constEnd() && *it == token)
        return;
    const auto json = encodeToken(token);
    if (!json)
        return;
    // Cached before the keyring is asked, so a refused write still serves this run.
    m_cache.insert(token.characterID, token);
    const auto status = m_keychain.save(m_keychainService, accountOf(token.characterID), *json);
    if (!status.ok())
        reportStorageError(status.reason);
}

std::optional<QString> TokenStore::saveSignIn(const EVEToken &token)
{
    const auto json = encodeToken(token);
    if (!json)
        return QStringLiteral("The sign-in could not be encoded.");
    const auto status = m_keychain.save(m_keychainService, accountOf(token.characterID), *json);
    if (!status.ok())
        return status.reason;
    m_cache.insert(token.characterID, token);
    return std::nullopt;
}

std::optional<EVEToken> TokenStore::load(qint64 characterID)
{
    if (const auto it = m_cache.constFind(characterID); it != m_cache.constEnd())
        return *it;
    QByteArray data;
    if (!m_keychain.load(m_keychainService, accountOf(characterID), data).ok())
        return std::nullopt; // absence is not remembered: the next load asks again
    auto token = decodeToken(data);
    if (token)
        m_cache.insert(characterID, *token);
    return token;
}

std::vector<EVEToken> TokenStore::loadAll()
{
    std::vector<platform::KeychainItem> items;
    if (!m_keychain.loadAll(m_keychainService, items).ok())
        return {};
    // The keyring lists in an order of its own, which can change between runs: the
    // order the characters were added in stays put (the keyring keeps an item's
    // creation time when its token is replaced), and the ID settles ties.
    std::vector<std::pair<qint64, EVEToken>> found;
    found.reserve(items.size());
    for (const auto &item : items) {
        auto token = decodeToken(item.data);
        if (!token)
            continue;
        m_cache.insert(token->characterID, *token);
        found.emplace_back(item.created, std::move(*token));
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return std::pair(a.first, a.second.characterID) < std::pair(b.first, b.second.characterID);
    });
    std::vector<EVEToken> tokens;
    tokens.reserve(found.size());
    for (auto &[created, token] : found)
        tokens.push_back(std::move(token));
    return tokens;
}

void TokenStore::remove(qint64 characterID)
{
    m_cache.remove(characterID);
    (void)m_keychain.remove(m_keychainService, accountOf(characterID));
}

void TokenStore::reportStorageError(const QString &reason)
{
    if (m_storageErrorReported)
        return;
    m_storageErrorReported = true;
    if (m_onStorageError)
        m_onStorageError(reason);
}

} // namespace esi
