#pragma once

#include <stdexcept>

#include <QString>

namespace staticdata {

// A failure of the static-data service or its import. `userText()` is what the
// service shows in its error property; `what()` and `diagnosticText()` add the
// kind and every value the error carries, for logs.
class SDEError final : public std::runtime_error
{
public:
    enum class Kind { DownloadFailed, ImportFailed, OpenFailed, NoBuildNumber };

    [[nodiscard]] static SDEError downloadFailed(int httpStatus);
    [[nodiscard]] static SDEError importFailed(const QString &detail);
    [[nodiscard]] static SDEError openFailed();
    [[nodiscard]] static SDEError noBuildNumber();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int httpStatus() const { return m_httpStatus; }
    [[nodiscard]] const QString &detail() const { return m_detail; }
    [[nodiscard]] QString userText() const;
    [[nodiscard]] QString diagnosticText() const;

private:
    SDEError(Kind kind, int httpStatus, QString detail);

    Kind m_kind;
    int m_httpStatus = 0;
    QString m_detail;
};

} // namespace staticdata
