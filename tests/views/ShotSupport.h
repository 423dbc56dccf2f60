#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QWidget>

#include "records/IndustryRecords.h"
#include "views/kit/Icons.h"

// What the screenshot programs share. They run by hand, with QUILLMERE_SHOTS_DIR
// naming the folder the pictures go to.
namespace shots {

// Lets the event loop run for `ms`, so that pictures, timers and deferred layouts land.
inline void pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The widget as it looks after `settleMs`, saved as <folder>/<name>.
inline void save(QWidget &widget, const char *name, int settleMs = 300)
{
    pump(settleMs);
    widget.grab().save(QDir(qEnvironmentVariable("QUILLMERE_SHOTS_DIR")).filePath(QString::fromLatin1(name)));
}

// A job in the Jita factory, started and ending `start` and `end` seconds from `now`.
inline records::EVEIndustryJob industryJob(const QDateTime &now, qint64 id, qint64 activity, const char *blueprint,
                                           const char *product, const char *status, qint64 start, qint64 end)
{
    records::EVEIndustryJob job;
    job.id = id;
    job.activityID = activity;
    job.blueprintTypeID = 600 + id;
    job.blueprintTypeName = QString::fromLatin1(blueprint);
    if (product)
        job.productTypeName = QString::fromLatin1(product);
    job.locationName = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
    job.runs = id * 3;
    job.status = QString::fromLatin1(status);
    job.startDate = now.addSecs(start);
    job.endDate = now.addSecs(end);
    return job;
}

} // namespace shots
