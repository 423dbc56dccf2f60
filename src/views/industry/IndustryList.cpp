/*
 * Derives the industry screen's menu options, filtered job list and filter title from the loaded
 * jobs. The view calls activityOptions first and passes its result to activityTitle, while
 * filterJobs runs on the same jobs with the search text and the chosen activity.
 */
#include "views/industry/IndustryList.h"

#include <algorithm>

#include "views/industry/ListScreen.h"

namespace views {

std::vector<ActivityOption> activityOptions(const std::vector<records::EVEIndustryJob> &jobs)
{
    std::vector<ActivityOption> options;
    for (const auto &job : jobs) {
        const bool known = std::any_of(options.begin(), options.end(),
                                       [&job](const ActivityOption &o) { return o.id == job.activityID; });
        if (!known)
            options.push_back({job.activityID, job.activityName()});
    }
    std::stable_sort(options.begin(), options.end(),
                     [](const ActivityOption &a, const ActivityOption &b) { return a.id < b.id; });
    return options;
}

std::vector<records::EVEIndustryJob> filterJobs(const std::vector<records::EVEIndustryJob> &jobs, const QString &search,
                                                qint64 activity)
{
    // Lower-cased once here, because searchMatches lower-cases only the field it is given.
    const QString query = search.toLower();
    std::vector<records::EVEIndustryJob> kept;
    for (const auto &job : jobs) {
        // Activity 0 turns the activity test off; any other ID keeps only jobs of exactly that
        // activity.
        if (activity != 0 && activity != job.activityID)
            continue;
        // An empty query keeps every job; a job without a product name is searched on its
        // blueprint and location only.
        const bool found = query.isEmpty() || searchMatches(query, job.blueprintTypeName)
            || (job.productTypeName && searchMatches(query, *job.productTypeName))
            || searchMatches(query, job.locationName);
        if (found)
            kept.push_back(job);
    }
    return kept;
}

QString activityTitle(const std::vector<ActivityOption> &options, qint64 activity)
{
    // An ID missing from the options falls through to the same default title as 0.
    if (activity != 0) {
        for (const auto &option : options) {
            if (option.id == activity)
                return option.label;
        }
    }
    return QStringLiteral("All Activities");
}

} // namespace views
