#include "staticdata/FuzzworkError.h"

namespace staticdata {

namespace {

QString userTextOf(FuzzworkError::Kind kind, int httpStatus, const QString &detail)
{
    switch (kind) {
    case FuzzworkError::Kind::DownloadFailed:
        return QStringLiteral("Fuzzwork download returned HTTP %1.").arg(httpStatus);
    case FuzzworkError::Kind::ImportFailed:
        return QStringLiteral("Fuzzwork import failed: ") + detail;
    case FuzzworkError::Kind::OpenFailed:
        return QStringLiteral("Could not open the Fuzzwork price database.");
    case FuzzworkError::Kind::BadGzip:
        return QStringLiteral("Fuzzwork dump was not valid gzip data.");
    }
    return {};
}

const char *kindName(FuzzworkError::Kind kind)
{
    switch (kind) {
    case FuzzworkError::Kind::DownloadFailed:
        return "downloadFailed";
    case FuzzworkError::Kind::ImportFailed:
        return "importFailed";
    case FuzzworkError::Kind::OpenFailed:
        return "openFailed";
    case FuzzworkError::Kind::BadGzip:
        return "badGzip";
    }
    return "unknown";
}

QString diagnosticOf(FuzzworkError::Kind kind, int httpStatus, const QString &detail)
{
    QString text = QStringLiteral("FuzzworkError.") + QLatin1String(kindName(kind));
    if (kind == FuzzworkError::Kind::DownloadFailed)
        text += QStringLiteral("(status=%1)").arg(httpStatus);
    else if (kind == FuzzworkError::Kind::ImportFailed)
        text += QStringLiteral("(detail=\"%1\")").arg(detail);
    return text + QStringLiteral(": ") + userTextOf(kind, httpStatus, detail);
}

} // namespace

FuzzworkError::FuzzworkError(Kind kind, int httpStatus, QString detail)
    : std::runtime_error(diagnosticOf(kind, httpStatus, detail).toStdString())
    , m_kind(kind)
    , m_httpStatus(httpStatus)
    , m_detail(std::move(detail))
{
}

FuzzworkError FuzzworkError::downloadFailed(int httpStatus)
{
    return FuzzworkError(Kind::DownloadFailed, httpStatus, {});
}

FuzzworkError FuzzworkError::importFailed(const QString &detail)
{
    return FuzzworkError(Kind::ImportFailed, 0, detail);
}

FuzzworkError FuzzworkError::openFailed()
{
    return FuzzworkError(Kind::OpenFailed, 0, {});
}

FuzzworkError FuzzworkError::badGzip()
{
    return FuzzworkError(Kind::BadGzip, 0, {});
}

QString FuzzworkError::userText() const
{
    return userTextOf(m_kind, m_httpStatus, m_detail);
}

QString FuzzworkError::diagnosticText() const
{
    return diagnosticOf(m_kind, m_httpStatus, m_detail);
}

} // namespace staticdata
