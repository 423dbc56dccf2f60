#include "storage/StringLiteral.h"

#include <gtest/gtest.h>

namespace {

// Builds the QString from a UTF-16 literal, so non-ASCII expectations hold the exact code units.
QString u(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

TEST(StringLiteral, UnescapesQuotedLiteralsAndLeavesOtherTextAlone)
{
    const struct {
        const char *why;
        QString input;
        QString expected;
    } cases[] = {
        {"empty stays empty", u(u""), u(u"")},
        {"plain text is no literal", u(u"abc"), u(u"abc")},
        {"b is set aside but ob's is no literal", u(u"bob's"), u(u"bob's")},
        {"a single apostrophe", u(u"'"), u(u"'")},
        {"prefix and one apostrophe: under two characters", u(u"u'"), u(u"u'")},
        {"quotes that differ", u(u"'abc\""), u(u"'abc\"")},
        {"an upper-case letter is no prefix", u(u"U'abc'"), u(u"U'abc'")},
        {"two apostrophes", u(u"''"), u(u"")},
        {"prefix and two apostrophes", u(u"u''"), u(u"")},
        {"u prefix", u(u"u'abc'"), u(u"abc")},
        {"double quotes", u(u"\"abc\""), u(u"abc")},
        {"quotes inside stay", u(u"'it's'"), u(u"it's")},
        {"hex bytes outside bytes mode are Latin-1", u(u"'\\x41\\xe9'"), u(u"A\u00e9")},
        {"bytes mode gathers UTF-8", u(u"b'\\xe2\\x82\\xac'"), u(u"\u20ac")},
        {"invalid UTF-8 comes out byte by byte", u(u"b'\\xe9'"), u(u"\u00e9")},
        {"an ordinary character flushes incomplete bytes first", u(u"b'\\xe2\\x82z'"), u(u"\u00e2\u0082z")},
        {"an escape flushes pending bytes first", u(u"b'\\xc3\\xa9\\n'"), u(u"\u00e9\n")},
        {"unicode escape", u(u"'\\u263A'"), u(u"\u263a")},
        {"surrogate escapes are dropped", u(u"'\\ud83d\\ude00'"), u(u"")},
        {"truncated unicode escape", u(u"'\\u12'"), u(u"")},
        {"unicode escape that is not hex", u(u"'\\u12G4'"), u(u"")},
        {"a malformed escape drops only what it consumed", u(u"'\\u12G4ok'"), u(u"ok")},
        {"unicode escape with a plus sign", u(u"'\\u+041'"), u(u"A")},
        {"minus is accepted only for zero", u(u"'a\\u-001b'"), u(u"ab")},
        {"minus zero is zero", u(u"'\\x-0'"), QString(QChar(u'\0'))},
        {"hex escape with a plus sign", u(u"'\\x+9'"), u(u"\t")},
        {"truncated hex escape", u(u"'a\\x4'"), u(u"a")},
        {"hex escape that is not hex", u(u"'a\\xzzb'"), u(u"ab")},
        {"non-ASCII digits are no hex", u(u"'\\x\uff11\uff11'"), u(u"")},
        {"unknown escapes keep their backslash", u(u"'a\\qb'"), u(u"a\\qb")},
        {"listed letters only", u(u"'\\a\\b\\f\\v\\0\\U'"), u(u"\\a\\b\\f\\v\\0\\U")},
        {"a trailing backslash stays", u(u"'abc\\'"), u(u"abc\\")},
        {"escaped backslash", u(u"'a\\\\b'"), u(u"a\\b")},
        {"line feed", u(u"'a\\nb'"), u(u"a\nb")},
        {"carriage return, tab and quotes", u(u"'\\r\\t\\'\\\"'"), u(u"\r\t'\"")},
        {"a quote with a combining mark is a different character", u(u"'abc'\u0301"), u(u"'abc'\u0301")},
        {"a prefix with a combining mark is no prefix", u(u"u\u0301'x'"), u(u"u\u0301'x'")},
        {"combining marks inside are kept", u(u"'e\u0301'"), u(u"e\u0301")},
        {"characters outside the basic plane", u(u"'\U0001F600'"), u(u"\U0001F600")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // SCOPED_TRACE tags any mismatch with the case's description.
        EXPECT_EQ(storage::unescapeStringLiteral(c.input), c.expected);
    }
}
