/*
 * Implements the keychain backend over libsecret's synchronous calls, keeping each secret under
 * one schema whose string attributes, service and account, identify the item. Each method converts
 * its arguments to UTF-8 buffers that live through the call, passes a GError out-parameter, and
 * turns a reported error into a Failed status through failure(), which frees it.
 */
#include "platform/SecretServiceKeychain.h"

// glib names struct members "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace platform {

namespace {

const SecretSchema *tokenSchema()
{
    // The attribute list ends with a null name; the trailing zero and null pointers fill the
    // schema's reserved fields.
    static const SecretSchema schema = {
        "org.quillmere.SignIn",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

// Takes ownership of the error.
KeychainStatus failure(GError *error)
{
    // A missing error or message still yields Failed with a fixed reason, so a false return
    // without a GError is not lost.
    const QString reason = error && error->message ? QString::fromUtf8(error->message)
                                                    : QStringLiteral("the keyring gave no reason");
    if (error)
        g_error_free(error);
    return KeychainStatus::failed(reason);
}

} // namespace

KeychainStatus SecretServiceKeychain::save(const QString &service, const QString &account, const QByteArray &data)
{
    const QByteArray serviceUtf8 = service.toUtf8();
    const QByteArray accountUtf8 = account.toUtf8();
    const QByteArray label = QStringLiteral("Quillmere sign-in (%1)").arg(account).toUtf8();
    GError *error = nullptr;
    // Stores into the default collection, with the attribute pairs ended by nullptr; the secret is
    // passed as a nul-terminated string, so it ends at its first zero byte.
    const gboolean stored = secret_password_store_sync(tokenSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                       data.constData(), nullptr, &error, "service",
                                                       serviceUtf8.constData(), "account", accountUtf8.constData(),
                                                       nullptr);
    if (!stored || error)
        return failure(error);
    return KeychainStatus::success();
}

KeychainStatus SecretServiceKeychain::load(const QString &service, const QString &account, QByteArray &data)
{
    const QByteArray serviceUtf8 = service.toUtf8();
    const QByteArray accountUtf8 = account.toUtf8();
    GError *error = nullptr;
    gchar *secret = secret_password_lookup_sync(tokenSchema(), nullptr, &error, "service", serviceUtf8.constData(),
                                                "account", accountUtf8.constData(), nullptr);
    if (error)
        return failure(error);
    // No error and no secret means no item matched.
    if (!secret)
        return KeychainStatus::notFound();
    // Copies up to the terminating nul, then frees the secret with libsecret's own function.
    data = QByteArray(secret);
    secret_password_free(secret);
    return KeychainStatus::success();
}

KeychainStatus SecretServiceKeychain::loadAll(const QString &service, std::vector<KeychainItem> &items)
{
    items.clear();
    const QByteArray serviceUtf8 = service.toUtf8();
    GError *error = nullptr;
    // ALL returns every match rather than only the first, UNLOCK asks to unlock locked
    // collections, and LOAD_SECRETS fetches the secrets in the same search.
    GList *found = secret_password_search_sync(
        tokenSchema(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        &error, "service", serviceUtf8.constData(), nullptr);
    if (error)
        return failure(error);

    for (GList *node = found; node; node = node->next) {
        auto *item = static_cast<SecretRetrievable *>(node->data);
        KeychainItem entry;
        entry.created = static_cast<qint64>(secret_retrievable_get_created(item));
        // The attribute table is a new reference, released once the account is copied; an item
        // without an account attribute gets an empty account.
        if (GHashTable *attributes = secret_retrievable_get_attributes(item)) {
            const auto *account = static_cast<const char *>(g_hash_table_lookup(attributes, "account"));
            entry.account = QString::fromUtf8(account ? account : "");
            g_hash_table_unref(attributes);
        }
        GError *itemError = nullptr;
        SecretValue *value = secret_retrievable_retrieve_secret_sync(item, nullptr, &itemError);
        // A per-item error is discarded instead of failing the whole listing.
        if (itemError)
            g_error_free(itemError);
        if (!value)
            continue; // an item we cannot read is left out, like one that does not decode
        gsize length = 0;
        const gchar *bytes = secret_value_get(value, &length);
        // Uses the returned length, so the copy is not cut at a zero byte.
        entry.data = QByteArray(bytes, static_cast<qsizetype>(length));
        secret_value_unref(value);
        items.push_back(std::move(entry));
    }
    // Frees the list and drops the reference held by each node.
    g_list_free_full(found, g_object_unref);
    return KeychainStatus::success();
}

KeychainStatus SecretServiceKeychain::remove(const QString &service, const QString &account)
{
    const QByteArray serviceUtf8 = service.toUtf8();
    const QByteArray accountUtf8 = account.toUtf8();
    GError *error = nullptr;
    // The returned flag for whether anything was removed is ignored, so a missing item succeeds;
    // only a set error fails.
    secret_password_clear_sync(tokenSchema(), nullptr, &error, "service", serviceUtf8.constData(), "account",
                               accountUtf8.constData(), nullptr);
    if (error)
        return failure(error);
    return KeychainStatus::success();
}

} // namespace platform
