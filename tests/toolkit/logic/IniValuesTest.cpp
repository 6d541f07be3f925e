/*
 * Checks how settings text becomes integers, booleans and raw bytes, and how these are written
 * back as text. Decoding a number or boolean never reports an error: malformed text gives the
 * default the caller passed. Unescaping has no default and returns an empty optional instead.
 */
#include "toolkit/logic/IniValues.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

constexpr int Default = 777; // not a value any case below decodes to

} // namespace

TEST(IniValues, DecodesDecimalAndHexadecimal)
{
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"0", 0},
        {"12", 12},
        {"+12", 12},
        {"-12", -12},
        {"-0", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"$FF", 255},
        {"$ff", 255},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$0", 0},
        {"0x7FFFFFFF", INT_MAX},
        // Hexadecimal is a bit pattern: the top bit makes it negative.
        {"$FFFFFFFF", -1},
        {"0x80000000", INT_MIN},
        {"0x80000005", INT_MIN + 5},
        // Leading zeros are not significant digits.
        {"$000000000FFFFFFFF", -1},
        {"0x000000010", 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeIniInteger(c.text, Default), c.expected) << '"' << c.text << '"';
    }
}

TEST(IniValues, MalformedIntegersGiveTheDefault)
{
    // The whole text must be a number: blanks are not trimmed and a valid start such as "12" in
    // "12abc" is not used. Signs go with decimal digits only, and a value out of range, such as
    // 2147483648, gives the default and is not clamped.
    const char* const cases[] = {
        "",
        " 12",
        "12 ",
        "\t12",
        "+",
        "-",
        "- 1",
        "++1",
        "0x",
        "0X",
        "$",
        "red",
        "12abc",
        "1.5",
        "1e3",
        "2147483648",
        "-2147483649",
        "99999999999999999999",
        "$100000000", // nine significant hexadecimal digits
        "0xFFFFFFFFF",
        "0xFG",
        "$-1",
        "0x+1",
        "-$10",
        "-0x10",
        "x10",
        "0b1",
    };
    for (const char* text : cases) {
        EXPECT_EQ(DecodeIniInteger(text, Default), Default) << '"' << text << '"';
        // A second default shows that the caller's own value comes back and not a fixed one.
        EXPECT_EQ(DecodeIniInteger(text, -3), -3) << '"' << text << '"';
    }
}

TEST(IniValues, DecodesBooleansAsIntegers)
{
    struct Case {
        const char* text;
        bool defaultValue;
        bool expected;
    };
    // Any nonzero integer is true. Words are not understood, so "true" with a default of false
    // stays false.
    const Case cases[] = {
        {"1", false, true},   {"0", true, false},     {"2", false, true}, {"-1", false, true},
        {"$10", false, true}, {"$0", true, false},    {"", true, true},   {"", false, false},
        {"yes", true, true},  {"true", false, false}, {"0x", true, true}, {"00", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeIniBool(c.text, c.defaultValue), c.expected)
            << '"' << c.text << "\" default " << c.defaultValue;
    }
}

TEST(IniValues, EncodedValuesReadBack)
{
    EXPECT_EQ(EncodeIniInteger(0), "0");
    EXPECT_EQ(EncodeIniInteger(-42), "-42");
    EXPECT_EQ(EncodeIniInteger(INT_MIN), "-2147483648");
    EXPECT_EQ(EncodeIniBool(true), "1");
    EXPECT_EQ(EncodeIniBool(false), "0");
    for (int value : {0, 1, -1, 255, 1000000, INT_MAX, INT_MIN}) {
        EXPECT_EQ(DecodeIniInteger(EncodeIniInteger(value), Default), value) << value;
    }
    for (bool value : {false, true}) {
        // The default is the opposite of the value, so a failed decode cannot pass for a correct
        // one.
        EXPECT_EQ(DecodeIniBool(EncodeIniBool(value), !value), value);
    }
}

// Any bytes survive the escape, which is printable ASCII that neither blanks nor quotes can spoil
// in a settings file; anything else is not an escape.
TEST(IniValues, EscapedBytesComeBackExactly)
{
    // Holds all 256 byte values, the zero byte included. The counter is an int because an unsigned
    // char would never reach 256.
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    for (const std::string& bytes :
         {every, std::string("\xEB\xA7\x91\xEC\x9D\x80 \xEA\xB3\xA0\xEB\x94\x95"),
          std::string("Caf\xC3\xA9 Sans"), std::string("100% \"x\" 'y'"), std::string()}) {
        const std::string escaped = EscapeIniBytes(bytes);
        for (const char c : escaped)
            EXPECT_TRUE(c > ' ' && c < 0x7F && c != '"' && c != '\'') << escaped;
        EXPECT_EQ(UnescapeIniBytes(escaped), bytes) << escaped;
    }
    // The two bytes of the accented letter and the blank each become a percent sign and two
    // digits, while plain letters stay readable.
    EXPECT_EQ(EscapeIniBytes("Caf\xC3\xA9 Sans"), "Caf%C3%A9%20Sans");
    EXPECT_EQ(UnescapeIniBytes("caf%c3%a9"), "caf\xC3\xA9") << "either case of digits";
    // The first three lack two valid hexadecimal digits after the percent sign; the others contain
    // bytes that the escape would have encoded.
    for (const char* broken : {"%", "%4", "%G0", "a b", "\"x\"", "x\x81"})
        EXPECT_EQ(UnescapeIniBytes(broken), std::nullopt) << broken;
}
