/*
 * Makes each named pool lazily, parented to the application; the QPointer slot clears when that
 * application deletes it, so the next call makes another.
 */
#include "common/BackgroundWorkers.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace common {

QThreadPool &applicationThreadPool(QPointer<QThreadPool> &slot, const char *name)
{
    if (!slot) {
        slot = new QThreadPool(QCoreApplication::instance());
        slot->setObjectName(QString::fromLatin1(name));
    }
    return *slot;
}

QThreadPool &backgroundWorkers()
{
    static QPointer<QThreadPool> pool;
    return applicationThreadPool(pool, "backgroundWorkers");
}

} // namespace common
