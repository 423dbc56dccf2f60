#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace platform {

// The scheme the login host redirects to after sign-in; the desktop file registers
// Quillmere as its handler.
inline const QString CallbackScheme = QStringLiteral("eveauth-quillmere");

// Callback addresses are short (a code, a state); anything longer is not ours.
inline constexpr qsizetype MaxCallbackUrlBytes = 4096;

// Reads one callback address from outside (a forwarded message, a pasted link):
// a valid absolute URL of the callback scheme within the size bound, surrounding
// blanks ignored. Nothing otherwise.
[[nodiscard]] std::optional<QUrl> parseCallbackUrl(const QByteArray &utf8);
[[nodiscard]] std::optional<QUrl> parseCallbackUrl(const QString &text);

} // namespace platform
