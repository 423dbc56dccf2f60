#pragma once

#include <stdexcept>

#include <QString>

namespace staticdata {

// A failure of the price-aggregate service or its import. `userText()` is what the
// service shows in its error property; `what()` and `diagnosticText()` add the
// kind and every value the error carries, for logs.
class FuzzworkError final : public std::runtime_error
{
public:
    enum class Kind { DownloadFailed, ImportFailed, OpenFailed, BadGzip };

    [[nodiscard]] static FuzzworkError downloadFailed(int httpStatus);
    [[nodiscard]] static FuzzworkError importFailed(const QString &detail);
    [[nodiscard]] static FuzzworkError openFailed();
    [[nodiscard]] static FuzzworkError badGzip();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int httpStatus() const { return m_httpStatus; }
    [[nodiscard]] const QString &detail() const { return m_detail; }
    [[nodiscard]] QString userText() const;
    [[nodiscard]] QString diagnosticText() const;

private:
    FuzzworkError(Kind kind, int httpStatus, QString detail);

    Kind m_kind;
    int m_httpStatus = 0;
    QString m_detail;
};

} // namespace staticdata
