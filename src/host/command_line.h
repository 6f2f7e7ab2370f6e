// What the command lines of intro and intro-capture share: options read from
// a table of rules, each under each of its names, with messages of one line,
// and -h, --help and --version, which every program takes alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// -h, --help and --version: what a program's options hold of them.
struct standard_options {
    bool help = false;
    bool version = false;
};

// What --help prints: the usage line, the program's body (its description
// and options, their descriptions from column on) and the lines of -h,
// --help and --version, which end it.
std::string help_text(std::string_view usage, std::string_view body, std::size_t column);

// "PROGRAM 1.0" and a newline.
std::string version_text(std::string_view program);

// What reading a command line gives: the options, or the one-line message
// (without the program's name) and exit status of the first mistake.
template <typename Options>
struct parse_result {
    Options options;
    std::string error; // empty when the command line is good
    int status = 0;    // the exit status that goes with error
};

// A mistake on the command line: exit status 2.
template <typename Options>
parse_result<Options> parse_failure(std::string message)
{
    parse_result<Options> result;
    result.error = std::move(message);
    result.status = 2;
    return result;
}

// The entry of table called name, or nullptr.
template <typename Entry, std::size_t count>
const Entry* find_named(const Entry (&table)[count], std::string_view name)
{
    for (const Entry& entry : table)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// Whether an option takes a value: never, always (as the next argument or
// after '='), or only after '=' (--window and --window=WxH).
enum class option_value { none, required, inline_only };

// An option, with its value if it takes one, read into the options: "" when
// it is good, else the message without the program's name.
template <typename Options>
using read_option = std::string (*)(Options& options, std::string_view name, std::string_view value);

template <typename Options>
struct option_rule {
    std::string_view name;
    option_value value;
    read_option<Options> read;
};

// The argument in quotes, control characters escaped, so that a message
// stays one line and a terminal is never sent what an argument smuggled in.
std::string quoted(std::string_view text);

// Digits only, no sign, no spaces; false when out of range.
bool parse_whole_number(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& number);

// What the generic part of reading one argument found; see read_options.
struct split_argument {
    std::string_view name;
    std::string_view value;
    bool value_given; // after '='
};
split_argument split_option(std::string_view argument);
std::string unknown_argument(std::string_view argument, std::string_view name);

// -h, --help or --version, read into standard: false when name is none of them.
bool read_standard_option(std::string_view name, standard_options& standard);

// Reads argv[1] on into options by the rules, and -h, --help and --version
// into standard: "" when every argument is good, else the message for the
// first that is not.
template <typename Options, std::size_t count>
std::string read_options(int argc, const char* const* argv, const option_rule<Options> (&rules)[count],
                         Options& options, standard_options& standard)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] == nullptr ? std::string_view() : std::string_view(argv[i]);
        const split_argument split = split_option(argument);
        const option_rule<Options>* rule = find_named(rules, split.name);
        if (rule == nullptr) {
            if (read_standard_option(split.name, standard)) {
                if (split.value_given)
                    return "option " + quoted(split.name) + " takes no value";
                continue;
            }
            return unknown_argument(argument, split.name);
        }
        std::string_view value = split.value;
        if (rule->value == option_value::none) {
            if (split.value_given)
                return "option " + quoted(split.name) + " takes no value";
        } else if (rule->value == option_value::required && !split.value_given) {
            if (i + 1 >= argc || argv[i + 1] == nullptr)
                return "option " + quoted(split.name) + " needs a value";
            value = argv[++i];
        }
        if (std::string error = rule->read(options, split.name, value); !error.empty())
            return error;
    }
    return {};
}
