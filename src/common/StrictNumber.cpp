/*
 * Parses whole texts as numbers and allows no blanks, trailing characters or special words. One
 * template per algorithm serves both byte and UTF-16 input. Integers are built digit by digit with
 * an exact overflow check. Decimals are first checked against a fixed grammar and copied to plain
 * ASCII, then converted with std::from_chars; any error it reports leaves the result empty.
 */
#include "common/StrictNumber.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace common {

namespace {

constexpr bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

template<typename Char>
std::optional<qint64> int64From(const Char *begin, const Char *end)
{
    const Char *p = begin;
    bool negative = false;
    if (p != end && (*p == Char('+') || *p == Char('-'))) {
        negative = *p == Char('-');
        ++p;
    }
    // A lone sign or an empty text has no digits and fails.
    if (p == end)
        return std::nullopt;
    // Accumulate the magnitude unsigned: |INT64_MIN| does not fit a positive qint64.
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<qint64>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<qint64>::max());
    std::uint64_t magnitude = 0;
    for (; p != end; ++p) {
        // Going through the unsigned type keeps a byte such as 0xB0 from turning negative; any
        // unit outside '0'..'9' fails the whole text.
        const char16_t c = char16_t(static_cast<std::make_unsigned_t<Char>>(*p));
        if (!isDigit(c))
            return std::nullopt;
        const auto digit = std::uint64_t(c - u'0');
        // Checking before multiplying means the value never wraps. For "9223372036854775808" the
        // last step has magnitude 922337203685477580 against (limit - 8) / 10 = 922337203685477579
        // and fails; with a leading '-' the limit is one higher, the bound becomes
        // 922337203685477580, and the result is INT64_MIN.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -static_cast<qint64>(magnitude);
    return static_cast<qint64>(magnitude);
}

// Checks the decimal grammar and copies the text without a leading '+', which
// std::from_chars does not take. from_chars itself would also read "inf" and "nan".
template<typename Char>
bool decimalText(const Char *begin, const Char *end, std::string &out)
{
    out.clear();
    out.reserve(std::size_t(end - begin));
    const Char *p = begin;
    auto at = [&](char16_t c) { return p != end && char16_t(static_cast<std::make_unsigned_t<Char>>(*p)) == c; };
    auto digit = [&] { return p != end && isDigit(char16_t(static_cast<std::make_unsigned_t<Char>>(*p))); };
    auto take = [&] { out.push_back(char(*p++)); };

    // A '+' is dropped and a '-' copied, since from_chars takes only the minus sign.
    if (at(u'+'))
        ++p;
    else if (at(u'-'))
        take();
    int mantissaDigits = 0;
    while (digit()) {
        take();
        ++mantissaDigits;
    }
    if (at(u'.')) {
        take();
        while (digit()) {
            take();
            ++mantissaDigits;
        }
    }
    // ".5" and "5." pass with one mantissa digit each; "." alone and "e5" fail here.
    if (mantissaDigits == 0)
        return false;
    if (at(u'e') || at(u'E')) {
        take();
        if (at(u'+') || at(u'-'))
            take();
        // An exponent marker needs at least one digit, so "1e" and "1e+" fail.
        if (!digit())
            return false;
        while (digit())
            take();
    }
    return p == end;
}

template<typename Char>
std::optional<double> doubleFrom(const Char *begin, const Char *end)
{
    std::string ascii;
    if (!decimalText(begin, end, ascii))
        return std::nullopt;
    double value = 0;
    const char *first = ascii.data();
    const char *last = first + ascii.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars reports an error code for a value outside the double range, so such texts give
    // nullopt.
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<qint64> parseStrictInt64(QByteArrayView text)
{
    return int64From(text.data(), text.data() + text.size());
}

std::optional<qint64> parseStrictInt64(QStringView text)
{
    return int64From(text.utf16(), text.utf16() + text.size());
}

std::optional<double> parseStrictDouble(QByteArrayView text)
{
    return doubleFrom(text.data(), text.data() + text.size());
}

std::optional<double> parseStrictDouble(QStringView text)
{
    return doubleFrom(text.utf16(), text.utf16() + text.size());
}

} // namespace common
