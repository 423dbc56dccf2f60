#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "records/IndustryRecords.h"

// What a job row shows besides the record's own status rules, against the row's `now`.
namespace records {

// Runs while its effective status is "active": an active job past its end is ready.
[[nodiscard]] bool jobIsRunning(const EVEIndustryJob &job, const QDateTime &now);
// The elapsed part of the job, 0 to 1; 1 when it has no length.
[[nodiscard]] double jobProgress(const EVEIndustryJob &job, const QDateTime &now);
// "1 run", "0 runs", "1,500 runs".
[[nodiscard]] QString jobRunsText(qint64 runs);
// "42% success" for an invention with a chance, the percentage cut toward zero;
// nothing for other jobs or for a chance that is not a finite number in range.
[[nodiscard]] std::optional<QString> jobSuccessText(const EVEIndustryJob &job);

} // namespace records
