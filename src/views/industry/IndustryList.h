#pragma once

#include <vector>

#include <QString>

#include "records/IndustryRecords.h"

// The industry screen's derived lists: which activities its menu offers, which jobs
// pass the filter and search, and the filter's title. The screen only shows them.
namespace views {

struct ActivityOption
{
    qint64 id = 0;
    QString label;
};

// One per activity among the jobs, ascending by ID.
[[nodiscard]] std::vector<ActivityOption> activityOptions(const std::vector<records::EVEIndustryJob> &jobs);

// The jobs of `activity` (0: any) whose blueprint, product or location name holds the
// search, in list order.
[[nodiscard]] std::vector<records::EVEIndustryJob> filterJobs(const std::vector<records::EVEIndustryJob> &jobs,
                                                             const QString &search, qint64 activity);

// "All Activities" for 0 and for an activity no job has any more (the filter stays).
[[nodiscard]] QString activityTitle(const std::vector<ActivityOption> &options, qint64 activity);

} // namespace views
