#pragma once

#include <exception>

#include <QString>

namespace app {

// How the application reads a failure. The error policy matches on the full
// diagnostic (kind plus every value, e.g. `SSOError.tokenExchangeFailed("...")`) and
// shows `shown`, the same with any server body cut to one line of 300 characters;
// the add-character alert shows the plain form of that without the type name
// (`tokenExchangeFailed("...")`), or the remedy where the error names one; people see
// `userMessage` elsewhere.
struct ErrorText
{
    QString diagnostic;
    QString shown;
    QString plain;
    QString userMessage;
    bool rateLimited = false;   // refused by the request throttle: nothing to report
    bool userCancelled = false; // the user closed the sign-in: nothing to report
    // The login host refused the sign-in for good ("invalid_grant"): only signing in
    // again mends it.
    bool revoked = false;
};

[[nodiscard]] ErrorText describeError(const std::exception_ptr &error);

} // namespace app
