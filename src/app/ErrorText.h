#pragma once

#include <exception>

#include <QString>

namespace app {

// How the application reads a failure. The error policy matches and shows the full
// diagnostic (kind plus every value, e.g. `SSOError.tokenExchangeFailed("...")`),
// the add-character alert shows the plain form without the type name
// (`tokenExchangeFailed("...")`), and people see `userMessage` elsewhere.
struct ErrorText
{
    QString diagnostic;
    QString plain;
    QString userMessage;
    bool rateLimited = false;   // refused by the request throttle: nothing to report
    bool userCancelled = false; // the user closed the sign-in: nothing to report
};

[[nodiscard]] ErrorText describeError(const std::exception_ptr &error);

} // namespace app
