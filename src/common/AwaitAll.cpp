/*
 * Void-task awaitAll: awaits every child in input order, keeps only the first exception caught,
 * and rethrows it once all have finished.
 */
#include "common/AwaitAll.h"

namespace common {

QCoro::Task<> awaitAll(std::vector<QCoro::Task<>> tasks)
{
    std::exception_ptr firstError;
    for (auto &task : tasks) {
        try {
            co_await task;
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

} // namespace common
