/*
 * Builds the ESI and transport error values and their texts. Factories pick the kind and normalise
 * the inputs. The constructor stores description() once as the UTF-8 text returned by what().
 * diagnostic() renders a constructor-like form with the body quoted in full, and shownDiagnostic()
 * does the same with the body cut to an excerpt.
 */
#include "esi/ESIError.h"

#include <algorithm>
#include <cmath>

namespace esi {

namespace {

QString quoted(const QString &text)
{
    QString out = text;
    // Backslashes are doubled before quotes are escaped, so a body containing \" becomes \\\" and
    // stays unambiguous.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

QString bodyExcerpt(const QString &body)
{
    constexpr qsizetype Limit = 300;
    // Every run of blanks, tabs and line breaks becomes one blank.
    const QString line = body.simplified();
    if (line.size() <= Limit)
        return line;
    // If the 300th unit starts a surrogate pair, the cut moves back one unit, so no half pair is
    // left before the ellipsis.
    const qsizetype cut = line.at(Limit - 1).isHighSurrogate() ? Limit - 1 : Limit;
    return line.left(cut) + QChar(0x2026);
}

// description() reads the fields set above, so m_what must stay declared after them, since members
// initialise in declaration order.
ESIError::ESIError(Kind kind, int status, QString body, double retryAfter)
    : m_kind(kind)
    , m_status(status)
    , m_body(std::move(body))
    , m_retryAfter(retryAfter)
    , m_what(description().toUtf8())
{
}

ESIError ESIError::http(int status, QString body)
{
    return ESIError(Kind::Http, status, std::move(body), 0);
}

ESIError ESIError::rateLimited(double retryAfter)
{
    // A NaN wait becomes 60 s; any other value is clamped, so -5 gives 0 and a huge value gives
    // MaxWaitSeconds.
    const double wait = std::isnan(retryAfter) ? 60.0 : std::clamp(retryAfter, 0.0, MaxWaitSeconds);
    return ESIError(Kind::RateLimited, 0, {}, wait);
}

ESIError ESIError::badResponse()
{
    return ESIError(Kind::BadResponse, 0, {}, 0);
}

QString ESIError::description() const
{
    switch (m_kind) {
    case Kind::Http:
        return QStringLiteral("ESI HTTP %1: %2").arg(QString::number(m_status), bodyExcerpt(m_body));
    case Kind::RateLimited:
        // The wait is rounded up, so 2.1 shows as "retry in 3s."
        return QStringLiteral("ESI error limit reached; retry in %1s.").arg(static_cast<qint64>(std::ceil(m_retryAfter)));
    case Kind::BadResponse:
        break;
    }
    return QStringLiteral("Invalid response from ESI.");
}

QString ESIError::diagnostic() const
{
    return diagnosticWith(m_body);
}

QString ESIError::shownDiagnostic() const
{
    return diagnosticWith(bodyExcerpt(m_body));
}

QString ESIError::diagnosticWith(const QString &body) const
{
    switch (m_kind) {
    case Kind::Http:
        return QStringLiteral("ESIError.http(status: %1, body: %2)").arg(QString::number(m_status), quoted(body));
    case Kind::RateLimited:
        return QStringLiteral("ESIError.rateLimited(retryAfter: %1)").arg(m_retryAfter);
    case Kind::BadResponse:
        break;
    }
    return QStringLiteral("ESIError.badResponse");
}

TransportError::TransportError(QNetworkReply::NetworkError code, QString text)
    : m_code(code)
    , m_text(std::move(text))
    , m_what(m_text.toUtf8())
{
}

TransportError TransportError::cutShort()
{
    return TransportError(QNetworkReply::RemoteHostClosedError, QStringLiteral("The answer was cut short."));
}

QString TransportError::diagnostic() const
{
    return QStringLiteral("TransportError(code: %1, text: %2)").arg(QString::number(static_cast<int>(m_code)), quoted(m_text));
}

} // namespace esi
