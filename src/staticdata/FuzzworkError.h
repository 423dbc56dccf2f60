/*
 * Declares the error for price-aggregate failures in four kinds, which only the static factories
 * can create because the constructor is private; kind() tells a catcher which one occurred.
 */
#pragma once

#include "staticdata/ServiceError.h"

namespace staticdata {

// A failure of the price-aggregate service or its import.
class FuzzworkError final : public ServiceError
{
public:
    enum class Kind { DownloadFailed, ImportFailed, OpenFailed, BadGzip };

    [[nodiscard]] static FuzzworkError downloadFailed(int httpStatus);
    [[nodiscard]] static FuzzworkError importFailed(const QString &detail);
    [[nodiscard]] static FuzzworkError openFailed();
    [[nodiscard]] static FuzzworkError badGzip();

    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    FuzzworkError(Kind kind, const char *kindName, std::optional<int> httpStatus, std::optional<QString> detail,
           QString userText);

    Kind m_kind;
};

} // namespace staticdata
