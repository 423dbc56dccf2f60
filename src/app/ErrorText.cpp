/*
 * Turns a captured exception into the several texts the application reads. describeError rethrows
 * it and matches it against each known error type in turn. It passes that type's full diagnostic,
 * user message and optional shorter shown form to fromDiagnostic, which fills the shared fields.
 * Each branch then sets the flag or the plain text that its own type carries.
 */
#include "app/ErrorText.h"

#include <optional>

#include "common/CancelToken.h"
#include "common/StrictJson.h"
#include "esi/ESIError.h"
#include "esi/SSOError.h"

namespace app {

namespace {

// Any diagnostic that contains this text anywhere sets revoked.
const QString RevocationMarker = QStringLiteral("invalid_grant");

// "ESIError.http(status: 404, ...)" -> "http(status: 404, ...)"
QString withoutTypeName(const QString &diagnostic)
{
    const int dot = diagnostic.indexOf(QLatin1Char('.'));
    const int paren = diagnostic.indexOf(QLatin1Char('('));
    // Only a dot before the first parenthesis marks a type name. In "http(a.b)" the dot lies
    // inside the values, so the text is kept whole; "Cancelled" has no dot and is also kept.
    if (dot > 0 && (paren < 0 || dot < paren))
        return diagnostic.mid(dot + 1);
    return diagnostic;
}

ErrorText fromDiagnostic(QString diagnostic, QString userMessage, std::optional<QString> shown = std::nullopt)
{
    ErrorText text;
    // Without a shorter shown form, the full diagnostic is shown.
    text.shown = shown ? std::move(*shown) : diagnostic;
    text.plain = withoutTypeName(text.shown);
    text.diagnostic = std::move(diagnostic);
    text.userMessage = std::move(userMessage);
    text.revoked = text.diagnostic.contains(RevocationMarker);
    return text;
}

} // namespace

ErrorText describeError(const std::exception_ptr &error)
{
    try {
        // std::exception is caught after the specific types, so they are matched first; anything
        // that is not a std::exception falls to the catch-all.
        std::rethrow_exception(error);
    } catch (const esi::ESIError &e) {
        ErrorText text = fromDiagnostic(e.diagnostic(), e.description(), e.shownDiagnostic());
        text.rateLimited = e.kind() == esi::ESIError::Kind::RateLimited;
        return text;
    } catch (const esi::SSOError &e) {
        ErrorText text = fromDiagnostic(e.diagnostic(), e.errorDescription(), e.shownDiagnostic());
        if (!e.remedy().isEmpty())
            text.plain = e.remedy();
        text.userCancelled = e.kind() == esi::SSOError::Kind::UserCancelled;
        return text;
    } catch (const esi::SSOPlatformError &e) {
        return fromDiagnostic(e.diagnostic(), e.errorDescription());
    } catch (const esi::TransportError &e) {
        // A network failure reads as the platform describes it.
        ErrorText text = fromDiagnostic(e.diagnostic(), e.text());
        text.plain = e.text();
        return text;
    } catch (const common::json::JsonError &e) {
        const QString what = QString::fromUtf8(e.what());
        return fromDiagnostic(QStringLiteral("DecodingError(\"%1\")").arg(what), what);
    } catch (const common::Cancelled &) {
        return fromDiagnostic(QStringLiteral("Cancelled"), QStringLiteral("Cancelled."));
    } catch (const std::exception &e) {
        const QString what = QString::fromUtf8(e.what());
        return fromDiagnostic(what, what);
    } catch (...) {
        return fromDiagnostic(QStringLiteral("unknown error"), QStringLiteral("An unknown error occurred."));
    }
}

} // namespace app
