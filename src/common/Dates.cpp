/*
 * Parses and formats the program's dates: strict ISO 8601 date-times and dates, the three HTTP
 * date forms, and seconds counted from the reference date. A Cursor walks text of either character
 * width, taking literal characters and fixed-width numbers checked against ranges; readDate and
 * readTimeOfDay build on it, and each reader requires the cursor to reach the end. Dates become
 * day counts through daysFromCivil and then UTC milliseconds, so no QDate or time-zone conversion
 * happens until the final QDateTime. FirstMSecs and LastMSecs, or the year checks, keep results
 * within the years 0001 to 9999.
 */
#include "common/Dates.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

#include "common/StrictJson.h"

namespace common {

namespace {

// How dateTime treats a '.' fraction: Required fails without one, Forbidden fails with one,
// Optional takes either.
enum class Fraction { Required, Forbidden, Optional };

// 86 400 000 needs qint64 arithmetic once multiplied by a day count.
constexpr qint64 MSecsPerDay = 86400 * 1000;
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59.999Z in milliseconds since 1970.
constexpr qint64 FirstMSecs = -62135596800000;
constexpr qint64 LastMSecs = 253402300799999;

// Gregorian rule: 1900 is not a leap year (divisible by 100), 2000 is (divisible by 400).
constexpr bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Month must be 1-12, since it indexes days[month - 1]; number() has checked that range before any
// caller gets here.
constexpr int daysInMonth(int year, int month)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's days_from_civil).
constexpr qint64 daysFromCivil(int year, int month, int day)
{
    // Shifts the year to begin in March, so a leap day falls at the end of it: for 2024-02-29, y
    // is 2023.
    const int y = month <= 2 ? year - 1 : year;
    // Floor division into 400-year eras of 146097 days each; for y = -1, subtracting 399 gives era
    // -1 rather than 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    // Day within the March-based year: (153 * m + 2) / 5 counts the days of the months before;
    // March 1 is day 0 and February 29 is day 365.
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    // Adds 365 days per whole year in the era plus the leap days among those years.
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the offset that makes 1970-01-01 come out as 0, as the first assertion below
    // checks.
    return qint64(era) * 146097 + dayOfEra - 719468;
}

// Compile-time checks tie the algorithm to the epoch, the reference date and both range ends.
static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(2001, 1, 1) * 86400 == ReferenceDateUnixSeconds);
static_assert(daysFromCivil(1, 1, 1) * MSecsPerDay == FirstMSecs);
static_assert(daysFromCivil(10000, 1, 1) * MSecsPerDay - 1 == LastMSecs);

// Reads characters of either width; anything outside ASCII simply never matches.
template<typename Char>
class Cursor
{
public:
    Cursor(const Char *begin, const Char *end)
        : m_p(begin)
        , m_end(end)
    {
    }

    [[nodiscard]] bool atEnd() const { return m_p == m_end; }

    [[nodiscard]] bool peek(char c) const { return m_p != m_end && unit(*m_p) == char16_t(c); }

    bool take(char c)
    {
        if (!peek(c))
            return false;
        ++m_p;
        return true;
    }

    // All of `text`, or nothing taken.
    bool takeText(const char *text)
    {
        // Works on a copy, so a partial match leaves the cursor where it was: "Mon" against "Mo"
        // takes nothing.
        Cursor rest = *this;
        for (; *text != '\0'; ++text) {
            if (!rest.take(*text))
                return false;
        }
        *this = rest;
        return true;
    }

    [[nodiscard]] bool peekDigit() const { return m_p != m_end && unit(*m_p) >= u'0' && unit(*m_p) <= u'9'; }

    // Exactly `count` digits, as a number in [min, max].
    bool number(int count, int min, int max, int &out)
    {
        // Digits are consumed even when the value turns out out of range; every caller then fails
        // the whole parse, so the moved cursor never matters.
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!peekDigit())
                return false;
            value = value * 10 + (unit(*m_p++) - u'0');
        }
        out = value;
        // The value is stored before the range check; "07" with count 2 gives 7, while "7:" fails
        // at ':' as a non-digit.
        return value >= min && value <= max;
    }

    // One or more digits after the point; milliseconds from the first three.
    bool fraction(int &msecs)
    {
        // A '.' followed by no digit fails.
        if (!peekDigit())
            return false;
        int value = 0;
        int digits = 0;
        while (peekDigit()) {
            const int d = unit(*m_p++) - u'0';
            // Digits past the third are consumed but dropped, truncating: ".9876" gives 987.
            if (digits < 3) {
                value = value * 10 + d;
                ++digits;
            }
        }
        // Pads short fractions to milliseconds: ".5" gives 500, ".05" gives 50.
        for (; digits < 3; ++digits)
            value *= 10;
        msecs = value;
        return true;
    }

private:
    // Widens through the unsigned type, so a byte 0xE9 stays 0x00E9 instead of sign-extending, and
    // never equals an ASCII character.
    static char16_t unit(Char c) { return char16_t(static_cast<std::make_unsigned_t<Char>>(c)); }

    const Char *m_p;
    const Char *m_end;
};

template<typename Char>
bool readDate(Cursor<Char> &in, qint64 &days)
{
    int year = 0;
    int month = 0;
    int day = 0;
    // The day is checked against its month only after both are read: 2023-02-29 passes the 1-31
    // range and fails daysInMonth.
    if (!in.number(4, 1, 9999, year) || !in.take('-') || !in.number(2, 1, 12, month) || !in.take('-')
        || !in.number(2, 1, 31, day) || day > daysInMonth(year, month))
        return false;
    days = daysFromCivil(year, month, day);
    return true;
}

template<typename Char>
std::optional<QDateTime> dateTime(const Char *begin, const Char *end, Fraction fraction)
{
    Cursor<Char> in(begin, end);
    qint64 days = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!readDate(in, days) || !in.take('T') || !in.number(2, 0, 23, hour) || !in.take(':')
        || !in.number(2, 0, 59, minute) || !in.take(':') || !in.number(2, 0, 59, second))
        return std::nullopt;

    int msecs = 0;
    if (in.take('.')) {
        if (fraction == Fraction::Forbidden || !in.fraction(msecs))
            return std::nullopt;
    } else if (fraction == Fraction::Required) {
        return std::nullopt;
    }

    int offsetSeconds = 0;
    // Without 'Z' a sign is required, and only the "+HH:MM" form is read, so "+0530" fails at the
    // missing colon.
    if (!in.take('Z')) {
        int sign = 0;
        if (in.take('+'))
            sign = 1;
        else if (in.take('-'))
            sign = -1;
        else
            return std::nullopt;
        int offsetHours = 0;
        int offsetMinutes = 0;
        if (!in.number(2, 0, 23, offsetHours) || !in.take(':') || !in.number(2, 0, 59, offsetMinutes))
            return std::nullopt;
        // The offset is subtracted below to reach UTC: 12:00+02:00 becomes 10:00Z.
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    }
    // Trailing characters, even a single blank, fail the parse.
    if (!in.atEnd())
        return std::nullopt;

    // The qint64 day count keeps the sum from overflowing int; an offset that crosses midnight or
    // a month end is absorbed by the plain arithmetic.
    const qint64 seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    const qint64 utcMSecs = seconds * 1000 + msecs;
    // The offset can carry a date at either end of the years into year 0 or 10000,
    // which no stored date could be read back as.
    if (utcMSecs < FirstMSecs || utcMSecs > LastMSecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(utcMSecs, Qt::UTC);
}

template<typename Char>
std::optional<QDateTime> fullDate(const Char *begin, const Char *end)
{
    Cursor<Char> in(begin, end);
    qint64 days = 0;
    if (!readDate(in, days) || !in.atEnd())
        return std::nullopt;
    // Midnight UTC of the day; readDate already keeps the year within 0001-9999, so no millisecond
    // bounds check is needed.
    return QDateTime::fromMSecsSinceEpoch(days * MSecsPerDay, Qt::UTC);
}

constexpr std::array<const char *, 7> DayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char *, 7> LongDayNames = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
// takeName returns an index, so callers add 1 to get the month; no name in any of these arrays
// begins another name in the same array.
constexpr std::array<const char *, 12> MonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The first of `names` that the text goes on with, taken: its index, or -1.
template<typename Char, std::size_t N>
int takeName(Cursor<Char> &in, const std::array<const char *, N> &names)
{
    // A failed takeText leaves the cursor unmoved, so each name is tried from the same place.
    for (std::size_t i = 0; i < N; ++i) {
        if (in.takeText(names[i]))
            return int(i);
    }
    return -1;
}

// "08:49:37" as seconds into the day.
template<typename Char>
bool readTimeOfDay(Cursor<Char> &in, int &seconds)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!in.number(2, 0, 23, hour) || !in.take(':') || !in.number(2, 0, 59, minute) || !in.take(':') || !in.number(2, 0, 59, second))
        return false;
    seconds = hour * 3600 + minute * 60 + second;
    return true;
}

template<typename View>
auto bounds(View text)
{
    // QStringView yields UTF-16 units and QByteArrayView yields bytes, so Cursor and the readers
    // are instantiated for both widths.
    if constexpr (std::is_same_v<View, QStringView>)
        return std::pair(text.utf16(), text.utf16() + text.size());
    else
        return std::pair(text.data(), text.data() + text.size());
}

[[noreturn]] void cannotParse(std::string text)
{
    // Reported as json::JsonError, with the rejected text after the prefix.
    throw json::JsonError("Cannot parse date: " + text);
}

} // namespace

// Each public reader passes the view's pointer range to the shared template, so both widths follow
// identical rules.
std::optional<QDateTime> iso8601WithFractionalSeconds(QStringView text)
{
    const auto [b, e] = bounds(text);
    return dateTime(b, e, Fraction::Required);
}

std::optional<QDateTime> iso8601WithFractionalSeconds(QByteArrayView text)
{
    const auto [b, e] = bounds(text);
    return dateTime(b, e, Fraction::Required);
}

std::optional<QDateTime> iso8601Standard(QStringView text)
{
    const auto [b, e] = bounds(text);
    return dateTime(b, e, Fraction::Forbidden);
}

std::optional<QDateTime> iso8601Standard(QByteArrayView text)
{
    const auto [b, e] = bounds(text);
    return dateTime(b, e, Fraction::Forbidden);
}

std::optional<QDateTime> iso8601FullDate(QStringView text)
{
    const auto [b, e] = bounds(text);
    return fullDate(b, e);
}

std::optional<QDateTime> iso8601FullDate(QByteArrayView text)
{
    const auto [b, e] = bounds(text);
    return fullDate(b, e);
}

// Trying the fractional form and then the whole-second form accepts exactly the
// texts whose fraction is optional, so one pass does both.
std::optional<QDateTime> parseLenientDate(QStringView text)
{
    const auto [b, e] = bounds(text);
    return dateTime(b, e, Fraction::Optional);
}

std::optional<QDateTime> parseLenientDate(QByteArrayView text)
{
    const auto [b, e] = bounds(text);
    return dateTime(b, e, Fraction::Optional);
}

QDateTime parseLenientDateOrThrow(QStringView text)
{
    if (auto parsed = parseLenientDate(text))
        return *parsed;
    // The QStringView text reaches the message as UTF-8 through QString; the byte overload copies
    // its bytes as they are.
    cannotParse(text.toString().toStdString());
}

QDateTime parseLenientDateOrThrow(QByteArrayView text)
{
    if (auto parsed = parseLenientDate(text))
        return *parsed;
    cannotParse(std::string(text.data(), std::size_t(text.size())));
}

std::optional<QDateTime> parseESIDate(QStringView text)
{
    return parseLenientDate(text);
}

std::optional<QDateTime> parseESIDate(const std::optional<QString> &text)
{
    // An absent text gives nothing without parsing; an empty text reaches the parser and fails
    // there.
    if (!text)
        return std::nullopt;
    return parseLenientDate(QStringView(*text));
}

std::optional<QDateTime> parseHttpDate(QByteArrayView text, const QDateTime &now)
{
    const auto [b, e] = bounds(text);
    Cursor<char> in(b, e);
    int year = 0;
    int month = 0;
    int day = 0;
    int seconds = 0;
    // Tried first: every long day name begins with its short one.
    if (takeName(in, LongDayNames) >= 0) {
        // "Sunday, 06-Nov-94 08:49:37 GMT"
        int shortYear = 0;
        // month is takeName + 1, so an unknown month name (-1) becomes 0 and ends the chain.
        if (!in.takeText(", ") || !in.number(2, 1, 31, day) || !in.take('-') || (month = takeName(in, MonthNames) + 1) == 0
            || !in.take('-') || !in.number(2, 0, 99, shortYear) || !in.take(' ') || !readTimeOfDay(in, seconds) || !in.takeText(" GMT"))
            return std::nullopt;
        // The latest year of those digits that puts the date no more than 50 years
        // ahead, to the second (comparing years alone reads a date later in the 50th
        // year as ahead). Of the next, this and the past century, the past one is
        // always behind.
        const QDateTime utcNow = now.toUTC();
        const qint64 latest = utcNow.addYears(50).toSecsSinceEpoch();
        // The century of now: 2026 gives 2000.
        const int century = utcNow.date().year() / 100 * 100;
        // Tries the next, this, then the past century. For 94 in 2026 the limit is 2076: 2194 and
        // 2094 fail the test, so the loop ends on 1994 without testing it. For 30, 2130 fails and
        // 2030 passes.
        for (year = century + 100 + shortYear; year > century - 100 + shortYear; year -= 100) {
            if (daysFromCivil(year, month, day) * 86400 + seconds <= latest)
                break;
        }
    } else if (takeName(in, DayNames) < 0) {
        return std::nullopt;
    } else if (in.take(',')) {
        // "Sun, 06 Nov 1994 08:49:37 GMT"
        if (!in.take(' ') || !in.number(2, 1, 31, day) || !in.take(' ') || (month = takeName(in, MonthNames) + 1) == 0 || !in.take(' ')
            || !in.number(4, 1, 9999, year) || !in.take(' ') || !readTimeOfDay(in, seconds) || !in.takeText(" GMT"))
            return std::nullopt;
    } else {
        // "Sun Nov  6 08:49:37 1994", the day padded with a blank or a zero
        if (!in.take(' ') || (month = takeName(in, MonthNames) + 1) == 0 || !in.take(' ')
            || !(in.take(' ') ? in.number(1, 1, 9, day) : in.number(2, 1, 31, day)) || !in.take(' ') || !readTimeOfDay(in, seconds)
            || !in.take(' ') || !in.number(4, 1, 9999, year))
            return std::nullopt;
    }
    // Shared by all three forms: "31 Feb" passes the 1-31 reading and fails here, and the year
    // test catches a two-digit year that the century loop carried outside 1-9999.
    if (!in.atEnd() || year < 1 || year > 9999 || day > daysInMonth(year, month))
        return std::nullopt;
    // HTTP dates are all GMT, so no offset applies.
    return QDateTime::fromMSecsSinceEpoch((daysFromCivil(year, month, day) * 86400 + seconds) * 1000, Qt::UTC);
}

QString formatIso8601Utc(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    const QDateTime utc = dateTime.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    // 32 bytes hold the 20-character result, with room to spare for a wider year.
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", date.year(), date.month(),
                                     date.day(), time.hour(), time.minute(), time.second());
    return QString::fromLatin1(buffer, length);
}

double toReferenceSeconds(const QDateTime &dateTime)
{
    // NaN instead of a number, so an invalid date cannot pass for a real time.
    if (!dateTime.isValid())
        return std::nan("");
    // Subtract in whole milliseconds first, so the division is the only rounding.
    return double(dateTime.toMSecsSinceEpoch() - ReferenceDateUnixSeconds * 1000) / 1000.0;
}

std::optional<QDateTime> fromReferenceSeconds(double seconds)
{
    constexpr double Limit = 1e12; // well beyond the years 0001..9999, well within qint64 ms
    // Checked before multiplying, so llround never gets a value that overflows qint64.
    if (!std::isfinite(seconds) || std::fabs(seconds) > Limit)
        return std::nullopt;
    // Rounds to the nearest millisecond (0.0004 s gives 0, 0.0006 s gives 1 ms), then adds the
    // reference date in milliseconds.
    const qint64 msecs = std::llround(seconds * 1000.0) + ReferenceDateUnixSeconds * 1000;
    // The same bounds as the ISO readers, so any date returned can be formatted by
    // formatIso8601Utc and read back by them.
    if (msecs < FirstMSecs || msecs > LastMSecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace common
