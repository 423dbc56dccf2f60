/*
 * Declares the static-data error type, created only through its named factories since the
 * constructor is private; callers tell failures apart by kind().
 */
#pragma once

#include "staticdata/ServiceError.h"

namespace staticdata {

// A failure of the static-data service or its import.
class SDEError final : public ServiceError
{
public:
    // One value per factory, set by it and not changed afterwards.
    enum class Kind { DownloadFailed, ImportFailed, OpenFailed, NoBuildNumber };

    [[nodiscard]] static SDEError downloadFailed(int httpStatus);
    [[nodiscard]] static SDEError importFailed(const QString &detail);
    [[nodiscard]] static SDEError openFailed();
    [[nodiscard]] static SDEError noBuildNumber();

    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    SDEError(Kind kind, const char *kindName, std::optional<int> httpStatus, std::optional<QString> detail,
           QString userText);

    Kind m_kind;
};

} // namespace staticdata
