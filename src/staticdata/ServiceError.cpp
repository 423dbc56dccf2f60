/*
 * Composes the diagnostic text every service error carries and stores the values its accessors
 * return; a status or detail that was not given reads back as 0 or an empty string.
 */
#include "staticdata/ServiceError.h"

namespace staticdata {

namespace {

std::string diagnosticOf(const char *typeName, const char *kindName, const std::optional<int> &httpStatus,
                         const std::optional<QString> &detail, const QString &userText)
{
    // Built as "<type>.<kind>", then each optional part in a fixed order, status before detail, so
    // that log lines read alike.
    QString text = QLatin1String(typeName) + QLatin1Char('.') + QLatin1String(kindName);
    if (httpStatus)
        text += QStringLiteral("(status=%1)").arg(*httpStatus);
    if (detail)
        text += QStringLiteral("(detail=\"%1\")").arg(*detail);
    return (text + QStringLiteral(": ") + userText).toStdString();
}

} // namespace

// The diagnostic text is built before userText is moved into its member, since both arguments are
// evaluated from the same parameter.
ServiceError::ServiceError(const char *typeName, const char *kindName, std::optional<int> httpStatus,
                           std::optional<QString> detail, QString userText)
    : std::runtime_error(diagnosticOf(typeName, kindName, httpStatus, detail, userText))
    , m_httpStatus(httpStatus.value_or(0))
    , m_detail(detail.value_or(QString()))
    , m_userText(std::move(userText))
{
}

} // namespace staticdata
