/*
 * Checks the date helpers against fixed texts and instants. There are three strict ISO 8601
 * readers, for fractional seconds, whole seconds and date only, each taking UTF-16 or byte text. A
 * lenient reader is built from the first two and has a throwing form. The file also covers
 * whole-second UTC formatting, conversion to and from seconds counted from 2001-01-01 UTC, and
 * HTTP dates in their three forms. Every reader gives an instant in UTC or nothing, and both text
 * types must agree.
 */
#include "common/Dates.h"

#include <cmath>
#include <limits>
#include <string>

#include "common/StrictJson.h"

#include <gtest/gtest.h>

namespace {

// Builds a UTC instant; omitted time parts are zero.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// What each of the three readers makes of one text; nullopt where it must refuse it.
struct Case {
    const char *text;
    std::optional<QDateTime> fractional;
    std::optional<QDateTime> standard;
    std::optional<QDateTime> fullDate;
};

} // namespace

TEST(Dates, StrictReadersAcceptExactlyTheirForm)
{
    const std::nullopt_t no = std::nullopt;
    // Offsets are subtracted to reach UTC: 22:15 at -05:30 becomes 03:45 of the next day and year,
    // and 12:00 at +23:59 becomes 12:01 of the day before. A fraction of any length is kept to
    // milliseconds, so .5 gives 500 ms and .123456789 gives 123 ms. A text with a fraction, even
    // .0, is refused by the standard reader, and one without is refused by the fractional reader.
    const Case cases[] = {
        {"2024-05-01T12:34:56Z", no, utc(2024, 5, 1, 12, 34, 56), no},
        {"2024-05-01T12:34:56.789Z", utc(2024, 5, 1, 12, 34, 56, 789), no, no},
        {"2024-05-01T12:34:56.5Z", utc(2024, 5, 1, 12, 34, 56, 500), no, no},
        {"2024-05-01T12:34:56.123456789Z", utc(2024, 5, 1, 12, 34, 56, 123), no, no},
        {"2024-05-01T12:34:56.0Z", utc(2024, 5, 1, 12, 34, 56), no, no},
        {"2024-05-01", no, no, utc(2024, 5, 1)},
        // Zones are converted to UTC, across the day and year boundaries.
        {"2024-05-01T01:30:00+02:00", no, utc(2024, 4, 30, 23, 30), no},
        {"2024-12-31T22:15:00-05:30", no, utc(2025, 1, 1, 3, 45), no},
        {"2024-05-01T12:00:00.250-00:00", utc(2024, 5, 1, 12, 0, 0, 250), no, no},
        {"2024-05-01T12:00:00+23:59", no, utc(2024, 4, 30, 12, 1), no},
        // Leap days.
        {"2024-02-29T00:00:00Z", no, utc(2024, 2, 29), no},
        {"2000-02-29", no, no, utc(2000, 2, 29)},
        {"2023-02-29T00:00:00Z", no, no, no},
        {"1900-02-29", no, no, no},
        {"2023-02-28T23:59:59Z", no, utc(2023, 2, 28, 23, 59, 59), no},
        // Ranges.
        {"2024-04-31", no, no, no},
        {"2024-13-01", no, no, no},
        {"2024-00-10", no, no, no},
        {"2024-05-00", no, no, no},
        {"0000-01-01", no, no, no},
        {"0001-01-01", no, no, utc(1, 1, 1)},
        {"9999-12-31T23:59:59.999Z", utc(9999, 12, 31, 23, 59, 59, 999), no, no},
        {"2024-05-01T24:00:00Z", no, no, no},
        {"2024-05-01T12:60:00Z", no, no, no},
        {"2024-05-01T23:59:60Z", no, no, no},
        {"2024-05-01T12:00:00+24:00", no, no, no},
        // An offset that carries the instant out of years 1 to 9999 could never be read back.
        {"9999-12-31T23:59:59-02:30", no, no, no},
        {"9999-12-31T21:29:59-02:30", no, utc(9999, 12, 31, 23, 59, 59), no},
        {"0001-01-01T00:00:00+00:01", no, no, no},
        {"0001-01-01T00:01:00.000+00:01", utc(1, 1, 1), no, no},
        {"2024-05-01T12:00:00+01:60", no, no, no},
        // Form.
        {"2024-05-01T12:34:56", no, no, no},
        {"2024-05-01T12:34:56.5", no, no, no},
        {"2024-05-01T12:34:56.Z", no, no, no},
        {"2024-05-01T12:34:56+0200", no, no, no},
        {"2024-05-01T12:34:56+02", no, no, no},
        {"2024-05-01T12:34Z", no, no, no},
        {"2024-05-01 12:34:56Z", no, no, no},
        {"2024-05-01t12:34:56Z", no, no, no},
        {"2024-05-01T12:34:56z", no, no, no},
        {"2024-05-01T12:34:56,5Z", no, no, no},
        {"2024-5-01T12:34:56Z", no, no, no},
        {"24-05-01", no, no, no},
        {"20240501", no, no, no},
        {"2024-05-01T12:34:56Z ", no, no, no},
        {" 2024-05-01T12:34:56Z", no, no, no},
        {"2024-05-01Z", no, no, no},
        {"2024-05-01T00:00:00Z", no, utc(2024, 5, 1), no},
        {"+2024-05-01", no, no, no},
        {"", no, no, no},
    };
    // In the range cases, 23:59:59 at -02:30 would be 02:29:59 in the year 10000 and is refused,
    // while 21:29:59 at -02:30 lands on 23:59:59 of 9999-12-31. Likewise, midnight at +00:01 falls
    // back into year 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // fromLatin1 turns each byte of the table text into one character, so the QString calls
        // see the same text as the QByteArrayView calls below.
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(common::iso8601WithFractionalSeconds(text), c.fractional);
        EXPECT_EQ(common::iso8601Standard(text), c.standard);
        EXPECT_EQ(common::iso8601FullDate(text), c.fullDate);
        EXPECT_EQ(common::iso8601WithFractionalSeconds(QByteArrayView(c.text)), c.fractional);
        EXPECT_EQ(common::iso8601Standard(QByteArrayView(c.text)), c.standard);
        EXPECT_EQ(common::iso8601FullDate(QByteArrayView(c.text)), c.fullDate);

        // The lenient reader is the fractional one, else the standard one.
        const auto lenient = c.fractional ? c.fractional : c.standard;
        EXPECT_EQ(common::parseLenientDate(text), lenient);
        EXPECT_EQ(common::parseLenientDate(QByteArrayView(c.text)), lenient);
        // parseESIDate is expected to agree with the lenient reader for every text.
        EXPECT_EQ(common::parseESIDate(text), lenient);
        // Every accepted instant is in UTC, whatever offset the text carried.
        for (const auto &parsed : {c.fractional, c.standard, c.fullDate}) {
            if (parsed) {
                EXPECT_EQ(parsed->timeSpec(), Qt::UTC);
            }
        }
    }
}

TEST(Dates, NonAsciiNeverMatches)
{
    // U+0662 ARABIC-INDIC DIGIT TWO and a full-width Z must not pass for '2' and 'Z'.
    EXPECT_EQ(common::iso8601Standard(QStringView(u"\u0662024-05-01T12:34:56Z")), std::nullopt);
    EXPECT_EQ(common::iso8601Standard(QStringView(u"2024-05-01T12:34:56\uFF3A")), std::nullopt);
    // A byte above 0x7F in place of the last digit must be refused by the byte reader too.
    EXPECT_EQ(common::iso8601FullDate(QByteArrayView("2024-05-0\xb1")), std::nullopt);
}

TEST(Dates, LenientDecodingFailsWithTheText)
{
    EXPECT_EQ(common::parseLenientDateOrThrow(QStringView(u"2025-03-01T10:20:30.5Z")), utc(2025, 3, 1, 10, 20, 30, 500));
    EXPECT_EQ(common::parseLenientDateOrThrow(QByteArrayView("2025-03-01T10:20:30Z")), utc(2025, 3, 1, 10, 20, 30));
    // The lenient reader refuses each text, and both overloads throw an error that names the text
    // as given, non-ASCII letters included.
    for (const char *text : {"2025-03-01", "", "Zoë"}) {
        SCOPED_TRACE(text);
        const std::string expected = std::string("Cannot parse date: ") + text;
        try {
            (void)common::parseLenientDateOrThrow(QString::fromUtf8(text));
            FAIL();
        } catch (const common::json::JsonError &e) {
            EXPECT_EQ(e.what(), expected);
        }
        try {
            (void)common::parseLenientDateOrThrow(QByteArrayView(text));
            FAIL();
        } catch (const common::json::JsonError &e) {
            EXPECT_EQ(e.what(), expected);
        }
    }
}

TEST(Dates, ApiDateOfAnAbsentTextIsAbsent)
{
    // An absent text gives nothing, and so does a date-only text, which the lenient reader
    // refuses.
    EXPECT_EQ(common::parseESIDate(std::optional<QString>()), std::nullopt);
    EXPECT_EQ(common::parseESIDate(std::optional<QString>(QStringLiteral("2024-05-01T12:34:56.5Z"))),
              utc(2024, 5, 1, 12, 34, 56, 500));
    EXPECT_EQ(common::parseESIDate(std::optional<QString>(QStringLiteral("2024-05-01"))), std::nullopt);
}

TEST(Dates, FormatsWholeSecondsInUtc)
{
    // Milliseconds are dropped, not rounded: 56.789 still prints as 56.
    EXPECT_EQ(common::formatIso8601Utc(utc(2024, 5, 1, 12, 34, 56, 789)), QStringLiteral("2024-05-01T12:34:56Z"));
    // 01:02:03 at +03:00 moves back across the year boundary to 2023-12-31T22:02:03.
    EXPECT_EQ(common::formatIso8601Utc(QDateTime(QDate(2024, 1, 1), QTime(1, 2, 3), Qt::OffsetFromUTC, 3 * 3600)),
              QStringLiteral("2023-12-31T22:02:03Z"));
    EXPECT_EQ(common::formatIso8601Utc(utc(1, 1, 1)), QStringLiteral("0001-01-01T00:00:00Z"));
    // An invalid instant formats as an empty string.
    EXPECT_EQ(common::formatIso8601Utc(QDateTime()), QString());

    const QString text = common::formatIso8601Utc(utc(2024, 2, 29, 23, 59, 59));
    // The formatted text reads back through the standard reader as the same instant.
    EXPECT_EQ(common::iso8601Standard(text), utc(2024, 2, 29, 23, 59, 59));
}

TEST(Dates, ReferenceSecondsCountFrom2001)
{
    EXPECT_EQ(common::toReferenceSeconds(utc(2001, 1, 1)), 0.0);
    // From 1970 to 2001 is 31 years with 8 leap days, so 11323 days of 86400 seconds, hence
    // -978307200.
    EXPECT_EQ(common::toReferenceSeconds(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)), -978307200.0);
    EXPECT_EQ(common::toReferenceSeconds(utc(2024, 5, 1, 12, 34, 56, 789)), 736259696.789);
    // An invalid instant maps to NaN rather than to a number.
    EXPECT_TRUE(std::isnan(common::toReferenceSeconds(QDateTime())));

    const struct {
        const char *why;
        double seconds;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"the origin", 0.0, utc(2001, 1, 1)},
        {"fraction kept", 736259696.789, utc(2024, 5, 1, 12, 34, 56, 789)},
        {"before the origin", -0.25, utc(2000, 12, 31, 23, 59, 59, 750)},
        {"rounded to the nearest millisecond", 1.2346, utc(2001, 1, 1, 0, 0, 1, 235)},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {"infinity", std::numeric_limits<double>::infinity(), std::nullopt},
        {"after the year 9999", 1e13, std::nullopt},
        {"far beyond qint64 milliseconds", 1e300, std::nullopt},
        {"before the year 1", -1e12, std::nullopt},
    };
    // 1.2346 s rounds to 1235 ms, and -0.25 lands 250 ms before midnight at the start of 2001.
    // Values beyond the years 1 to 9999, NaN and infinity all give nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(common::fromReferenceSeconds(c.seconds), c.expected);
    }

    // Round trips through the double hold to the millisecond, even at the extremes of the years 1
    // and 9999 and with a single millisecond.
    for (const QDateTime &when : {utc(2024, 5, 1, 12, 34, 56, 789), utc(1999, 12, 31, 23, 59, 59, 1), utc(9999, 12, 31, 23, 59, 59, 999),
                                  utc(1, 1, 1)}) {
        SCOPED_TRACE(when.toString(Qt::ISODateWithMs).toStdString());
        const auto back = common::fromReferenceSeconds(common::toReferenceSeconds(when));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, when);
        EXPECT_EQ(back->timeSpec(), Qt::UTC);
    }
}

TEST(Dates, HttpDatesInTheirThreeForms)
{
    const std::nullopt_t no = std::nullopt;
    // now is fixed, so the two-digit-year window in the cases below gives the same answer on any
    // day.
    const QDateTime sunday = utc(1994, 11, 6, 8, 49, 37);
    const QDateTime now = utc(2026, 6, 15, 12, 30, 45, 500);
    // A two-digit year is placed in the century that puts the instant no more than 50 years after
    // now, else a century earlier. With now at 2026-06-15 12:30:45.500, 15-Jun-76 12:30:45 is
    // 2076, while 12:30:46 lies beyond and becomes 1976. The two-digit form needs the full weekday
    // and dashes, and the asctime form takes a day padded with a space or a zero. GMT is the only
    // zone accepted.
    const struct {
        const char *text;
        std::optional<QDateTime> date;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", sunday},
        {"Sunday, 06-Nov-94 08:49:37 GMT", sunday},
        {"Sun Nov  6 08:49:37 1994", sunday},
        {"Sun Nov 06 08:49:37 1994", sunday},
        {"Thu, 29 Feb 2024 23:59:59 GMT", utc(2024, 2, 29, 23, 59, 59)},
        {"Tuesday, 15-Jan-30 00:00:00 GMT", utc(2030, 1, 15)},    // within 50 years ahead of now
        {"Wednesday, 01-Jan-76 00:00:00 GMT", utc(2076, 1, 1)},
        {"Monday, 15-Jun-76 12:30:45 GMT", utc(2076, 6, 15, 12, 30, 45)},  // 50 years ahead to the second, the last such
        {"Monday, 15-Jun-76 12:30:46 GMT", utc(1976, 6, 15, 12, 30, 46)},  // a second more: the past one
        {"Tuesday, 16-Jun-76 00:00:00 GMT", utc(1976, 6, 16)},
        {"Thursday, 31-Dec-76 23:59:59 GMT", utc(1976, 12, 31, 23, 59, 59)},
        {"Saturday, 01-Jan-77 00:00:00 GMT", utc(1977, 1, 1)},     // more than 50 ahead: the past one
        {"Sunday, 15-Jun-25 12:30:46 GMT", utc(2025, 6, 15, 12, 30, 46)},  // the past, within this century
        {"Saturday, 29-Feb-76 00:00:00 GMT", utc(2076, 2, 29)},
        {"Mon Dec 31 23:59:59 2029", utc(2029, 12, 31, 23, 59, 59)},
        {"Mon, 06 Nov 1994 08:49:37 GMT", sunday},               // the weekday is not checked
        {"Sun, 6 Nov 1994 08:49:37 GMT", no},
        {"Sun, 06 Nov 94 08:49:37 GMT", no},
        {"Sun, 06 Nov 1994 08:49:37 UTC", no},
        {"Sun, 06 Nov 1994 08:49:37 +0000", no},
        {"Sun, 06 Nov 1994 08:49:37", no},
        {"Sun, 06 Nov 1994 08:49:37 GMT ", no},
        {" Sun, 06 Nov 1994 08:49:37 GMT", no},
        {"sun, 06 nov 1994 08:49:37 GMT", no},
        {"Sun, 31 Nov 1994 08:49:37 GMT", no},
        {"Thu, 29 Feb 2023 08:49:37 GMT", no},
        {"Sun, 06 Nov 1994 24:00:00 GMT", no},
        {"Sun, 06 Nov 1994 08:60:37 GMT", no},
        {"Sun, 06 Nov 1994 8:49:37 GMT", no},
        {"Sun, 06-Nov-94 08:49:37 GMT", no},
        {"Sunday, 06 Nov 1994 08:49:37 GMT", no},
        {"Sunday, 06-Nov-1994 08:49:37 GMT", no},
        {"Sun Nov 6 08:49:37 1994", no},
        {"Sun Nov  6 08:49:37 1994 GMT", no},
        {"Sun Nov  6 08:49:37 94", no},
        {"Sun Nov 106 08:49:37 1994", no},
        {"Sunday Nov  6 08:49:37 1994", no},
        {"1994-11-06T08:49:37Z", no},
        {"", no},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(common::parseHttpDate(QByteArrayView(c.text), now), c.date);
    }
}
