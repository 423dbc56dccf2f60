/*
 * Builds the four kinds of static-data failure, each pairing its Kind with the kind's text name
 * and a user-facing message; only a download failure carries an HTTP status and only an import
 * failure a detail.
 */
#include "staticdata/SDEError.h"

namespace staticdata {

SDEError::SDEError(Kind kind, const char *kindName, std::optional<int> httpStatus,
                   std::optional<QString> detail, QString userText)
    : ServiceError("SDEError", kindName, httpStatus, std::move(detail), std::move(userText))
    , m_kind(kind)
{
}

SDEError SDEError::downloadFailed(int httpStatus)
{
    return SDEError(Kind::DownloadFailed, "downloadFailed", httpStatus, std::nullopt,
                    QStringLiteral("SDE download returned HTTP %1.").arg(httpStatus));
}

SDEError SDEError::importFailed(const QString &detail)
{
    // The detail appears twice, alone and after the prefix in the user text: "Cannot open
    // types.jsonl" becomes "SDE import failed: Cannot open types.jsonl".
    return SDEError(Kind::ImportFailed, "importFailed", std::nullopt, detail,
                    QStringLiteral("SDE import failed: ") + detail);
}

SDEError SDEError::openFailed()
{
    return SDEError(Kind::OpenFailed, "openFailed", std::nullopt, std::nullopt,
                    QStringLiteral("Could not open the SDE database."));
}

SDEError SDEError::noBuildNumber()
{
    return SDEError(Kind::NoBuildNumber, "noBuildNumber", std::nullopt, std::nullopt,
                    QStringLiteral("Could not determine latest SDE build number."));
}

} // namespace staticdata
