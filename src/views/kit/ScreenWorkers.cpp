#include "views/kit/ScreenWorkers.h"

#include <QThreadPool>

#include "common/BackgroundWorkers.h"

namespace views {

QThreadPool &screenWorkers()
{
    static QPointer<QThreadPool> pool;
    return common::applicationThreadPool(pool, "screenWorkers");
}

void releaseOnScreenWorker(std::shared_ptr<const void> data)
{
    if (data)
        screenWorkers().start([data = std::move(data)]() mutable { data.reset(); });
}

} // namespace views
