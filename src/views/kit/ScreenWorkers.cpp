/*
 * Gives the screens a pool of their own and frees large held structures on its threads.
 */
#include "views/kit/ScreenWorkers.h"

#include <QThreadPool>

#include "common/BackgroundWorkers.h"

namespace views {

QThreadPool &screenWorkers()
{
    static QPointer<QThreadPool> pool;
    return common::applicationThreadPool(pool, "screenWorkers");
}

namespace screenworkers {

void startFreeing(void (*free)(void *), void *held)
{
    screenWorkers().start([free, held] { free(held); });
}

} // namespace screenworkers

} // namespace views
