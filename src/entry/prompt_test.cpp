// The three ways of typing and the rules of their keys: a menu key, a
// number, and the keys of a name that are not its bytes (Esc, Enter,
// extended keys, other controls), and Ctrl-C or the end of input in each.
#include "entry/prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "prompt_outcome.h"
#include "scripted_console.h"

namespace {

Outcome run_number(const std::string& keys, int16_t default_value) {
    Outcome o{};
    o.status = scripted_console_call(
        keys, [&] { o.result = read_number(default_value); }, &o.output);
    return o;
}

Outcome run_prompt(const std::string& keys, const char* allowed) {
    Outcome o{};
    o.status = scripted_console_call(
        keys, [&] { o.result = prompt_key("\n?", allowed); }, &o.output);
    return o;
}

struct NumberCase {
    std::string keys;
    int16_t default_value;
    int expected;
    std::string echo;
};

TEST(ReadNumber, Rules) {
    const NumberCase cases[] = {
        {"\r", -1, -1, ""},
        {"-\r", -1, -1, "-"},
        {"-5\r", -1, -5, "-5"},
        {"12\b", -1, 12, "12"},
        {"0\r", 7, 0, "0"},
        {"12-", -1, 12, "12"},
        {"65537\r", -1, 1, "65537"},
        {"40000\r", -1, -25536, "40000"},
        {"-32768\r", 0, -32768, "-32768"},
        {"\x1b", 9, 9, ""},
        {"x", 9, 9, ""},
        {std::string("3\0H", 3), 9, 3, "3"},  // an extended key's 00h ends the field
    };
    for (const NumberCase& c : cases) {
        Outcome o = run_number(c.keys, c.default_value);
        EXPECT_EQ(o.status, -1) << c.keys;
        EXPECT_EQ(o.result, c.expected) << c.keys;
        EXPECT_EQ(o.output, c.echo) << c.keys;
    }
}

TEST(ReadNumber, BeyondLimitRingsAndKeepsValue) {
    // 127 digits are kept; the 128th rings the bell and is dropped.
    std::string digits(126, '0');
    digits += "7";
    Outcome o = run_number(digits + "9\r", 0);
    EXPECT_EQ(o.result, 7);
    EXPECT_EQ(o.output, digits + "\a");
}

TEST(ReadLine, EscAndEmptyCancel) {
    EXPECT_EQ(run_line("abc\x1b").result, 0);
    EXPECT_EQ(run_line("\r").result, 0);
}

TEST(ReadLine, ExtendedKeysAddTheirScanCode) {
    // Left arrow 4Bh, Delete 53h, F1 3Bh.
    Outcome o = run_line(std::string("a\0K\0S\0;\r", 8));
    EXPECT_EQ(o.line, "aKS;");
    EXPECT_EQ(o.output, "aKS;");
}

TEST(ReadLine, ControlCodesOtherThanTheRulesAreIgnored) {
    Outcome o = run_line(
        "a\t\x01\x7f"
        "b\r");
    EXPECT_EQ(o.line, "ab");
}

TEST(PromptKey, WrongKeyRepeatsPromptAndCaseIsKeptInEcho) {
    Outcome o = run_prompt("xy", "YN");
    EXPECT_EQ(o.result, 'Y');
    EXPECT_EQ(o.output, "\n?\n?y");
}

TEST(PromptKey, LowerCaseInAllowedNeverMatches) {
    // Only the upper-cased key is looked up.
    Outcome o = run_prompt("yY", "yN");
    EXPECT_EQ(o.status, 255);  // input runs dry: no key was accepted
    EXPECT_EQ(o.output, "\n?\n?\n?");
}

TEST(PromptKey, EnterAndEscAreNotEchoed) {
    Outcome o = run_prompt("\r", "\r\x1b");
    EXPECT_EQ(o.result, '\r');
    EXPECT_EQ(o.output, "\n?");
    o = run_prompt("\x1b", "\r\x1b");
    EXPECT_EQ(o.result, 0x1b);
    EXPECT_EQ(o.output, "\n?");
}

TEST(PromptKey, ExtendedKeyRepromptsThenScanCodeCounts) {
    // Delete is 00h 53h: the 00h writes the prompt again, then 53h reads as S.
    Outcome o = run_prompt(std::string("\0S", 2), "DES");
    EXPECT_EQ(o.result, 'S');
    EXPECT_EQ(o.output, "\n?\n?S");
}

// Ctrl-C in any of the three ends the program with 255 after "^C"; the
// end of input ends it the same way, without the caret.
TEST(PromptRoutines, CtrlCAndEndOfInputEndWith255) {
    struct EndCase {
        const char* routine;
        Outcome (*run)(const std::string& keys);
        std::string keys;
        std::string output;
    };
    auto number = [](const std::string& keys) { return run_number(keys, 0); };
    auto line = [](const std::string& keys) { return run_line(keys); };
    auto prompt = [](const std::string& keys) { return run_prompt(keys, "YN"); };
    const EndCase cases[] = {
        {"read_number", number, "12\x03", "12^C\n"}, {"read_number", number, "12", "12"},
        {"read_line", line, "ab\x03", "ab^C\n"},     {"read_line", line, "ab", "ab"},
        {"prompt_key", prompt, "\x03", "\n?^C\n"},   {"prompt_key", prompt, "", "\n?"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(std::string(c.routine) + " after '" + c.keys + "'");
        Outcome o = c.run(c.keys);
        EXPECT_EQ(o.status, 255);
        EXPECT_EQ(o.output, c.output);
    }
}

}  // namespace
