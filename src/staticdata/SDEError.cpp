#include "staticdata/SDEError.h"

namespace staticdata {

namespace {

QString userTextOf(SDEError::Kind kind, int httpStatus, const QString &detail)
{
    switch (kind) {
    case SDEError::Kind::DownloadFailed:
        return QStringLiteral("SDE download returned HTTP %1.").arg(httpStatus);
    case SDEError::Kind::ImportFailed:
        return QStringLiteral("SDE import failed: ") + detail;
    case SDEError::Kind::OpenFailed:
        return QStringLiteral("Could not open the SDE database.");
    case SDEError::Kind::NoBuildNumber:
        return QStringLiteral("Could not determine latest SDE build number.");
    }
    return {};
}

const char *kindName(SDEError::Kind kind)
{
    switch (kind) {
    case SDEError::Kind::DownloadFailed:
        return "downloadFailed";
    case SDEError::Kind::ImportFailed:
        return "importFailed";
    case SDEError::Kind::OpenFailed:
        return "openFailed";
    case SDEError::Kind::NoBuildNumber:
        return "noBuildNumber";
    }
    return "unknown";
}

QString diagnosticOf(SDEError::Kind kind, int httpStatus, const QString &detail)
{
    QString text = QStringLiteral("SDEError.") + QLatin1String(kindName(kind));
    if (kind == SDEError::Kind::DownloadFailed)
        text += QStringLiteral("(status=%1)").arg(httpStatus);
    else if (kind == SDEError::Kind::ImportFailed)
        text += QStringLiteral("(detail=\"%1\")").arg(detail);
    return text + QStringLiteral(": ") + userTextOf(kind, httpStatus, detail);
}

} // namespace

SDEError::SDEError(Kind kind, int httpStatus, QString detail)
    : std::runtime_error(diagnosticOf(kind, httpStatus, detail).toStdString())
    , m_kind(kind)
    , m_httpStatus(httpStatus)
    , m_detail(std::move(detail))
{
}

SDEError SDEError::downloadFailed(int httpStatus)
{
    return SDEError(Kind::DownloadFailed, httpStatus, {});
}

SDEError SDEError::importFailed(const QString &detail)
{
    return SDEError(Kind::ImportFailed, 0, detail);
}

SDEError SDEError::openFailed()
{
    return SDEError(Kind::OpenFailed, 0, {});
}

SDEError SDEError::noBuildNumber()
{
    return SDEError(Kind::NoBuildNumber, 0, {});
}

QString SDEError::userText() const
{
    return userTextOf(m_kind, m_httpStatus, m_detail);
}

QString SDEError::diagnosticText() const
{
    return diagnosticOf(m_kind, m_httpStatus, m_detail);
}

} // namespace staticdata
