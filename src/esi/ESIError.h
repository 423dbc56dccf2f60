#pragma once

#include <exception>

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

namespace esi {

// A server's text as an error message shows it: on one line, and cut after its first
// 300 characters with an ellipsis, so a proxy's HTML page of several kilobytes makes
// no message box taller than the screen. Diagnostics keep the whole text.
[[nodiscard]] QString bodyExcerpt(const QString &body);

// The API client's error, thrown through its coroutines. `description()` is the short
// text for people; `diagnostic()` names the kind and every value it carries (the
// error policy matches and shows that one, so an HTTP body reaches it).
class ESIError final : public std::exception
{
public:
    enum class Kind {
        Http,        // a status outside 200..299 other than 420 and 429
        RateLimited, // refused by the throttle, or a 420/429 answer
        BadResponse, // the answer was not an HTTP response at all
    };

    // Longest wait any block or error text carries: the longest window of the API's
    // rate-limit groups. A server's "retry in a year" (or an infinite one) must not
    // lock the application out for longer than any real limit lasts.
    static constexpr double MaxWaitSeconds = 900;

    [[nodiscard]] static ESIError http(int status, QString body);
    // The wait is kept as given, except that a non-number reads as 60 seconds and
    // the value is held within 0..MaxWaitSeconds.
    [[nodiscard]] static ESIError rateLimited(double retryAfter);
    [[nodiscard]] static ESIError badResponse();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_status; }             // Http only
    [[nodiscard]] const QString &body() const { return m_body; }      // Http only
    [[nodiscard]] double retryAfter() const { return m_retryAfter; } // RateLimited only

    // "ESI HTTP 404: Not found", "ESI error limit reached; retry in 3s.", "Invalid response from ESI."
    // The body as bodyExcerpt() shortens it.
    [[nodiscard]] QString description() const;
    // For example: ESIError.http(status: 404, body: "Not found")
    [[nodiscard]] QString diagnostic() const;
    // The diagnostic as people see it: the body shortened by bodyExcerpt().
    [[nodiscard]] QString shownDiagnostic() const;

    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    ESIError(Kind kind, int status, QString body, double retryAfter);
    [[nodiscard]] QString diagnosticWith(const QString &body) const;

    Kind m_kind;
    int m_status = 0;
    QString m_body;
    double m_retryAfter = 0;
    QByteArray m_what;
};

// A request that never got an HTTP answer: no connection, the 60-second timeout, a
// TLS failure or an abort. Carries Qt's own error and text as they are.
class TransportError final : public std::exception
{
public:
    TransportError(QNetworkReply::NetworkError code, QString text);
    // An answer that came cut short (see common::wholeBody): the connection failed it
    // although Qt may call it finished.
    [[nodiscard]] static TransportError cutShort();

    [[nodiscard]] QNetworkReply::NetworkError code() const { return m_code; }
    [[nodiscard]] const QString &text() const { return m_text; }
    // For example: TransportError(code: 99, text: "Connection refused")
    [[nodiscard]] QString diagnostic() const;

    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    QNetworkReply::NetworkError m_code;
    QString m_text;
    QByteArray m_what;
};

} // namespace esi
