#include "records/IndustryRules.h"

#include <algorithm>
#include <cmath>

#include "common/NumberText.h"

namespace records {

bool jobIsRunning(const EVEIndustryJob &job, const QDateTime &now)
{
    return job.effectiveStatus(now) == QLatin1String("active");
}

double jobProgress(const EVEIndustryJob &job, const QDateTime &now)
{
    const double total = static_cast<double>(job.startDate.msecsTo(job.endDate)) / 1000.0;
    if (total <= 0)
        return 1;
    const double elapsed = static_cast<double>(job.startDate.msecsTo(now)) / 1000.0;
    return std::clamp(elapsed / total, 0.0, 1.0);
}

QString jobRunsText(qint64 runs)
{
    return common::formatNumber(runs) + (runs == 1 ? QStringLiteral(" run") : QStringLiteral(" runs"));
}

std::optional<QString> jobSuccessText(const EVEIndustryJob &job)
{
    if (job.activityID != 8 || !job.probability)
        return std::nullopt;
    // Plain double arithmetic, so 0.29 reads 28 as the game's own figure does; a
    // chance from a corrupt source that has no whole percentage shows nothing.
    const double percent = *job.probability * 100;
    if (!std::isfinite(percent) || percent >= 9223372036854775808.0 || percent < -9223372036854775808.0)
        return std::nullopt;
    return QStringLiteral("%1% success").arg(static_cast<qint64>(std::trunc(percent)));
}

} // namespace records
