#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QWidget>

#include "records/IndustryRecords.h"
#include "records/PlanetaryRecords.h"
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

// Three colonies: a gas planet extracting for two more days with storage at 87 %,
// a barren one whose extractor ran out ten minutes ago (storage 96 %) and an idle lava
// one (storage 91 %), in that order.
struct ShotColonies
{
    records::EVEPlanetaryColony gas;
    records::EVEPlanetaryColony barren;
    records::EVEPlanetaryColony lava;
};

inline ShotColonies colonies(const QDateTime &now)
{
    ShotColonies c;
    c.gas.id = 40000001;
    c.gas.planetName = QStringLiteral("Jita IV");
    c.gas.planetType = QStringLiteral("gas");
    c.gas.systemName = QStringLiteral("Jita");
    c.gas.upgradeLevel = 4;
    c.gas.pinCount = 12;
    c.gas.nextExtractorExpiry = now.addSecs(2 * 86400 + 3 * 3600 + 15 * 60);
    c.gas.extractorInstallDate = now.addSecs(-86400);
    c.gas.extractorProductName = QStringLiteral("Reactive Gas");
    c.gas.maxStorageFillFraction = 0.87;
    c.gas.cpuUsed = 1200;
    c.gas.cpuTotal = 1500;
    c.gas.powerUsed = 5800;
    c.gas.powerTotal = 6000;
    c.barren = c.gas;
    c.barren.id = 40000002;
    c.barren.planetName = QStringLiteral("Perimeter I");
    c.barren.planetType = QStringLiteral("barren");
    c.barren.systemName = QStringLiteral("Perimeter");
    c.barren.nextExtractorExpiry = now.addSecs(-600);
    c.barren.maxStorageFillFraction = 0.96;
    c.lava = c.gas;
    c.lava.id = 40000003;
    c.lava.planetName = QStringLiteral("Amarr II");
    c.lava.planetType = QStringLiteral("lava");
    c.lava.systemName = QStringLiteral("Amarr");
    c.lava.nextExtractorExpiry.reset();
    c.lava.extractorProductName.reset();
    c.lava.maxStorageFillFraction = 0.91;
    return c;
}

} // namespace shots
