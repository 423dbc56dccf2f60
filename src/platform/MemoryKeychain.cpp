/*
 * Implements the test keyring over one vector searched linearly by service and account. save() and
 * remove() count as calls and writes and obey a set refusal, while put() and peek() change or read
 * entries without being counted.
 */
#include "platform/MemoryKeychain.h"

#include <algorithm>

namespace platform {

std::vector<MemoryKeychain::Entry>::iterator MemoryKeychain::find(const QString &service, const QString &account)
{
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [&](const Entry &e) { return e.service == service && e.account == account; });
}

KeychainStatus MemoryKeychain::save(const QString &service, const QString &account, const QByteArray &data)
{
    ++m_calls;
    ++m_writes;
    // The write is counted before the refusal check, so a refused save still shows in writes().
    if (m_refusal)
        return KeychainStatus::failed(*m_refusal);
    put(service, account, data);
    return KeychainStatus::success();
}

KeychainStatus MemoryKeychain::load(const QString &service, const QString &account, QByteArray &data)
{
    ++m_calls;
    const auto it = find(service, account);
    if (it == m_entries.end())
        return KeychainStatus::notFound();
    data = it->data;
    return KeychainStatus::success();
}

KeychainStatus MemoryKeychain::loadAll(const QString &service, std::vector<KeychainItem> &items)
{
    ++m_calls;
    items.clear();
    for (const Entry &e : m_entries) {
        if (e.service == service)
            items.push_back({e.account, e.data, e.created});
    }
    // Entries sit in insertion order, so reversing lists the most recently added first, whatever
    // their created values say.
    if (m_newestFirst)
        std::reverse(items.begin(), items.end());
    return KeychainStatus::success();
}

KeychainStatus MemoryKeychain::remove(const QString &service, const QString &account)
{
    ++m_calls;
    ++m_writes;
    if (m_refusal)
        return KeychainStatus::failed(*m_refusal);
    // A missing item leaves the vector unchanged and still reports success.
    const auto it = find(service, account);
    if (it != m_entries.end())
        m_entries.erase(it);
    return KeychainStatus::success();
}

void MemoryKeychain::put(const QString &service, const QString &account, const QByteArray &data,
                         std::optional<qint64> created)
{
    const auto it = find(service, account);
    // Replacing data keeps the item's created time and position, so listings stay ordered by first
    // insertion.
    if (it != m_entries.end()) {
        it->data = data;
        return;
    }
    // Without an explicit time the clock ticks first: the first new item gets 1,700,000,001 and
    // the next 1,700,000,002.
    m_entries.push_back({service, account, data, created.value_or(++m_clock)});
}

std::optional<QByteArray> MemoryKeychain::peek(const QString &service, const QString &account) const
{
    // Repeats the search inline because find() is not const.
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry &e) { return e.service == service && e.account == account; });
    if (it == m_entries.end())
        return std::nullopt;
    return it->data;
}

} // namespace platform
