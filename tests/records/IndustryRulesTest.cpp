/*
 * Tests the rules on industry jobs: whether a job is still running at a given time, how far it has
 * progressed, and the texts for runs and for invention success. Jobs are built relative to a fixed
 * time, so the cases do not depend on the clock.
 */
#include "records/IndustryRules.h"

#include <limits>

#include <QLocale>

#include <gtest/gtest.h>

using namespace records;

namespace {

const QDateTime Now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);

// Offsets are seconds from Now, so a negative start lies in the past.
EVEIndustryJob job(const char *status, qint64 startOffset, qint64 endOffset)
{
    EVEIndustryJob j;
    j.status = QString::fromLatin1(status);
    j.startDate = Now.addSecs(startOffset);
    j.endDate = Now.addSecs(endOffset);
    j.activityID = 1;
    return j;
}

} // namespace

TEST(IndustryRules, RunningAndProgress)
{
    // Progress is elapsed time over length, held between 0 and 1. One second short of an hour
    // gives 3599/3600, a job not yet started gives 0, and a zero-length job gives 1. Only a
    // lowercase "active" before its end counts as running, yet progress is still worked out by
    // time for the other rows.
    const struct {
        const char *why;
        const char *status;
        qint64 start;
        qint64 end;
        bool running;
        double progress;
    } cases[] = {
        {"a second before the end", "active", -3599, 1, true, 3599.0 / 3600.0},
        {"at the end it is ready", "active", -3600, 0, false, 1},
        {"before its start", "active", 60, 3600, true, 0},
        {"no length", "active", 60, 60, true, 1},
        {"paused", "paused", -60, 60, false, 0.5},
        {"a capitalised status is not active", "Active", -60, 60, false, 0.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const EVEIndustryJob subject = job(c.status, c.start, c.end);
        EXPECT_EQ(jobIsRunning(subject, Now), c.running);
        EXPECT_DOUBLE_EQ(jobProgress(subject, Now), c.progress);
    }
}

TEST(IndustryRules, RunsAndSuccessTexts)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Only a count of one takes the singular.
    EXPECT_EQ(jobRunsText(0), QStringLiteral("0 runs"));
    EXPECT_EQ(jobRunsText(1), QStringLiteral("1 run"));
    EXPECT_EQ(jobRunsText(12), QStringLiteral("12 runs"));
    EXPECT_EQ(jobRunsText(1500), QStringLiteral("1,500 runs"));

    // The percentage is cut down, not rounded: 0.425 gives 42, and 0.29 gives 28 because 0.29
    // times 100 falls just under 29 in a double. Only activity 8 gets a text, and a missing
    // probability gives none.
    const struct {
        qint64 activity;
        std::optional<double> probability;
        std::optional<QString> text;
    } cases[] = {
        {8, 0.425, QStringLiteral("42% success")},
        {8, 0.29, QStringLiteral("28% success")},
        {8, 0.57, QStringLiteral("56% success")},
        {8, 1.0, QStringLiteral("100% success")},
        {8, std::nullopt, std::nullopt},
        {1, 0.5, std::nullopt},
        // Out of the 64-bit range or not a number: no text, and no undefined cast.
        {8, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {8, std::numeric_limits<double>::infinity(), std::nullopt},
        {8, 1e300, std::nullopt},
    };
    for (const auto &c : cases) {
        EVEIndustryJob subject = job("active", 0, 60);
        subject.activityID = c.activity;
        subject.probability = c.probability;
        EXPECT_EQ(jobSuccessText(subject), c.text) << c.activity << " " << c.probability.value_or(-1);
    }
}
