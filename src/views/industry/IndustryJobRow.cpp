/*
 * Turns industry jobs into painted list rows and builds the list view that shows them.
 * industryJobRow fills a timed row frame's title and detail lines, then its status and, for a
 * running job, its progress, all judged at a given time. rowShape and sameRowShown sum up a row
 * for comparison: one by running state and owner, the other by the fields the row draws.
 * industryJobList wires a JobRowsModel to a paint function that takes the blueprint's picture from
 * the type icon cache, plus an observer that repaints the viewport when the cache changes.
 */
#include "views/industry/IndustryJobRow.h"

#include <tuple>

#include <QListView>

#include "app/AppState.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "records/IndustryRules.h"
#include "staticdata/SDEService.h"
#include "storage/TypeIconCache.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/ScreenObserver.h"
#include "views/kit/TypeIconView.h"

namespace views {

namespace {

using records::EVEIndustryJob;

Tone statusTone(EVEIndustryJob::StatusColor colour)
{
    switch (colour) {
    case EVEIndustryJob::StatusColor::Green:
        return Tone::Green;
    case EVEIndustryJob::StatusColor::Blue:
        return Tone::Blue;
    case EVEIndustryJob::StatusColor::Orange:
        return Tone::Orange;
    case EVEIndustryJob::StatusColor::Red:
        return Tone::Red;
    case EVEIndustryJob::StatusColor::Secondary:
        // Secondary breaks out to the shared return, which also catches any value outside the
        // enum.
        break;
    }
    return Tone::Secondary;
}

} // namespace

PaintedRow industryJobRow(const JobItem &item, const QDateTime &now, const QImage &picture)
{
    const EVEIndustryJob &job = item.job;
    PaintedRow row = timedRowFrame(item.owner);
    row.picture = picture;
    row.pictureSize = 32;

    std::vector<TextPart> &title = row.lines[0].parts;
    // The product names the row; a job without one falls back to the blueprint's name, as rowText
    // does.
    title.push_back({job.productTypeName.value_or(job.blueprintTypeName), Tone::Primary});
    title.back().weight = QFont::Medium;
    title.push_back({QStringLiteral("\u00B7"), Tone::Tertiary});
    title.back().textStyle = style::TextStyle::Caption;
    // The activity goes in twice: first the part that carries its icon, in Caption2, then its
    // name, in Caption.
    title.push_back({job.activityName(), Tone::Secondary, false, job.activityIcon()});
    title.back().textStyle = style::TextStyle::Caption2;
    title.push_back({job.activityName(), Tone::Secondary});
    title.back().textStyle = style::TextStyle::Caption;

    std::vector<TextPart> &detail = row.lines[1].parts;
    detail.push_back({job.locationName, Tone::Secondary});
    detail.push_back(dotPart());
    detail.push_back(wholePart(records::jobRunsText(job.runs), Tone::Secondary));
    // The success part and its dot appear only when jobSuccessText returns a value.
    if (const auto success = records::jobSuccessText(job)) {
        detail.push_back(dotPart());
        detail.push_back(wholePart(*success, Tone::Secondary));
    }

    // Only a running job gets status text and a progress value; the others pass nullopt and show
    // no progress.
    const bool running = records::jobIsRunning(job, now);
    setTimedStatus(row, running ? std::optional(job.statusText(now)) : std::nullopt, job.statusDisplayName(now),
                   statusTone(job.statusColor(now)));
    if (running)
        row.progress = records::jobProgress(job, now);
    return row;
}

int rowShape(const JobItem &item, const QDateTime &now)
{
    // Bit 0 marks a running job and bit 1 an owner: a running job with an owner gives 3, and a
    // finished one without an owner gives 0.
    return (records::jobIsRunning(item.job, now) ? 1 : 0) | (item.owner ? 2 : 0);
}

bool sameRowShown(const JobItem &a, const JobItem &b)
{
    const auto shown = [](const JobItem &item) {
        const EVEIndustryJob &job = item.job;
        // std::tie builds tuples of references, which are compared field by field.
        return std::tie(job.blueprintTypeID, job.blueprintTypeName, job.productTypeName, job.activityID,
                        job.locationName, job.runs, job.probability, job.status, job.startDate, job.endDate);
    };
    const auto owner = [](const JobItem &item) {
        // A job without an owner matches only another job without one.
        return item.owner ? std::optional(std::tie(item.owner->id, item.owner->name, item.owner->isCorporation))
                          : std::nullopt;
    };
    return shown(a) == shown(b) && owner(a) == owner(b);
}

QString rowText(const JobItem &item)
{
    return item.job.productTypeName.value_or(item.job.blueprintTypeName);
}

QListView *industryJobList(app::AppState &state, const QString &objectName, QWidget *parent)
{
    auto *model = new JobRowsModel(state.clock().now());
    const auto paint = [&state](const JobItem &item, const QDateTime &now) {
        // A look, not a subscription, even when a layout inside a screen's render
        // measures a row: arriving pictures repaint through the observer below.
        common::ObservationScope unobserved;
        const auto &blueprints = state.sde().tables().blueprintTypeIDs();
        // The icon variant depends on whether the blueprint's type ID is in the blueprint table.
        const auto variant = typeIconVariant(item.job.blueprintTypeID, false,
                                             [&blueprints](qint64 typeID) { return blueprints.contains(typeID); });
        return industryJobRow(item, now, state.typeIconCache().image(item.job.blueprintTypeID, variant));
    };
    QListView *list = timedRowList(objectName, model, paint, ImageLoader::of(state), parent);
    // Pictures arrive later; a change of the cache's pictures repaints the rows in view.
    new ScreenObserver(list, [&state, list] {
        (void)state.typeIconCache().memory();
        (void)state.typeIconCache().negative();
        // The two reads above only subscribe this observer to the cache's memory and negative
        // sets; any change to either repaints the whole viewport.
        list->viewport()->update();
    });
    return list;
}

JobRowsModel *jobRows(const QListView *list)
{
    // Returns null when the list's model is not a JobRowsModel.
    return dynamic_cast<JobRowsModel *>(list->model());
}

} // namespace views
