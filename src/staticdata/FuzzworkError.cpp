/*
 * Builds each kind of FuzzworkError through a named factory that fixes its kind, the kind's name
 * passed to ServiceError, any HTTP status or detail, and the user text. The private constructor
 * only forwards these to ServiceError under the type name "FuzzworkError" and keeps the kind for
 * kind().
 */
#include "staticdata/FuzzworkError.h"

namespace staticdata {

FuzzworkError::FuzzworkError(Kind kind, const char *kindName, std::optional<int> httpStatus,
                             std::optional<QString> detail, QString userText)
    : ServiceError("FuzzworkError", kindName, httpStatus, std::move(detail), std::move(userText))
    , m_kind(kind)
{
}

FuzzworkError FuzzworkError::downloadFailed(int httpStatus)
{
    // For example, downloadFailed(404) carries status 404 and no detail, and its user text reads
    // "Fuzzwork download returned HTTP 404.".
    return FuzzworkError(Kind::DownloadFailed, "downloadFailed", httpStatus, std::nullopt,
                         QStringLiteral("Fuzzwork download returned HTTP %1.").arg(httpStatus));
}

FuzzworkError FuzzworkError::importFailed(const QString &detail)
{
    return FuzzworkError(Kind::ImportFailed, "importFailed", std::nullopt, detail,
                         QStringLiteral("Fuzzwork import failed: ") + detail);
}

FuzzworkError FuzzworkError::openFailed()
{
    return FuzzworkError(Kind::OpenFailed, "openFailed", std::nullopt, std::nullopt,
                         QStringLiteral("Could not open the Fuzzwork price database."));
}

FuzzworkError FuzzworkError::badGzip()
{
    return FuzzworkError(Kind::BadGzip, "badGzip", std::nullopt, std::nullopt,
                         QStringLiteral("Fuzzwork dump was not valid gzip data."));
}

} // namespace staticdata
