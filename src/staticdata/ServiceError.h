#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

namespace staticdata {

// The shape the static-data and price services' failures share. `userText()` is
// what a service shows in its error property; `what()` and `diagnosticText()` add
// the error's type, its kind and every value it carries, for logs.
class ServiceError : public std::runtime_error
{
public:
    [[nodiscard]] int httpStatus() const { return m_httpStatus; }
    [[nodiscard]] const QString &detail() const { return m_detail; }
    [[nodiscard]] const QString &userText() const { return m_userText; }
    [[nodiscard]] QString diagnosticText() const { return QString::fromUtf8(what()); }

protected:
    // "<type>.<kind>(status=…)(detail="…"): <user text>", each value only when given.
    ServiceError(const char *typeName, const char *kindName, std::optional<int> httpStatus,
                 std::optional<QString> detail, QString userText);

private:
    int m_httpStatus = 0;
    QString m_detail;
    QString m_userText;
};

} // namespace staticdata
