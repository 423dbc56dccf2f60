#pragma once

#include <optional>

#include <QDateTime>
#include <QImage>

#include "records/CharacterRecords.h"
#include "records/IndustryRecords.h"
#include "views/industry/TimedRows.h"
#include "views/kit/PaintedRow.h"

class QListView;

namespace app {
class AppState;
}

namespace views {

// One industry job as a list shows it, with its owner in lists that mix owners.
struct JobItem
{
    records::EVEIndustryJob job;
    std::optional<records::EVECharacter> owner;
};

// The row of one industry job: the blueprint's picture, product and activity over the
// location, runs and an invention's chance (led by the owner's badge when there is
// one), then the time left over the status (or the status alone) and, while it runs, a
// progress bar. `now` is the list's clock.
[[nodiscard]] PaintedRow industryJobRow(const JobItem &item, const QDateTime &now, const QImage &picture);

// Running or not, with or without an owner: what the row's height follows.
[[nodiscard]] int rowShape(const JobItem &item, const QDateTime &now);
// Whether a job's row shows the same for `a` as for `b`: a change to a field the row
// does not show keeps the row.
[[nodiscard]] bool sameRowShown(const JobItem &a, const JobItem &b);
// The product's name, or the blueprint's.
[[nodiscard]] QString rowText(const JobItem &item);

using JobRowsModel = TimedRowsModel<JobItem>;

// A list of job rows whose model starts at `now`; blueprint pictures and owners'
// portraits repaint the rows in view as they arrive.
[[nodiscard]] QListView *industryJobList(app::AppState &state, const QString &objectName, QWidget *parent);
[[nodiscard]] JobRowsModel *jobRows(const QListView *list);

} // namespace views
