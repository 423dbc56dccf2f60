#include "views/kit/ScreenWorkers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace views {

QThreadPool &screenWorkers()
{
    // Owned by the application, so it ends, waiting for its tasks, before the application does.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setObjectName(QStringLiteral("screenWorkers"));
    }
    return *pool;
}

void releaseOnScreenWorker(std::shared_ptr<const void> data)
{
    if (data)
        screenWorkers().start([data = std::move(data)]() mutable { data.reset(); });
}

} // namespace views
