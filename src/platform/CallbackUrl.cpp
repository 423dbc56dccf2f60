/*
 * Turns outside text into a callback address: the byte overload bounds the size before decoding,
 * and the text overload trims, checks the size again and parses strictly.
 */
#include "platform/CallbackUrl.h"

namespace platform {

std::optional<QUrl> parseCallbackUrl(const QByteArray &utf8)
{
    if (utf8.size() > MaxCallbackUrlBytes)
        return std::nullopt;
    return parseCallbackUrl(QString::fromUtf8(utf8));
}

std::optional<QUrl> parseCallbackUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Checked again after trimming, because pasted text reaches this overload directly.
    if (trimmed.isEmpty() || trimmed.toUtf8().size() > MaxCallbackUrlBytes)
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(CallbackScheme, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return url;
}

} // namespace platform
