/*
 * Holds the parts of command-line reading that do not depend on a program's own options type. The
 * read_options template passes an argument through split_option, tries the program's rules first,
 * then read_standard_option, and ends in unknown_argument when neither knows the name. The value
 * readers use parse_whole_number, and messages show what the user typed through quoted.
 */
#include "host/command_line.h"

std::string quoted(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "'";
    for (const char c : text) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, pass unchanged instead of
        // comparing below 0x20 as negative chars.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "'";
}

bool parse_whole_number(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& number)
{
    // At most 18 digits, leading zeros included: 999,999,999,999,999,999 fits in 64 bits, so the
    // sum below cannot overflow.
    if (text.empty() || text.size() > 18)
        return false;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        return false;
    number = value;
    return true;
}

split_argument split_option(std::string_view argument)
{
    // Only long options carry a value after '='.
    const std::size_t equals = argument.find('=');
    if (argument.starts_with("--") && equals != std::string_view::npos)
        return {argument.substr(0, equals), argument.substr(equals + 1), true};
    return {argument, {}, false};
}

std::string unknown_argument(std::string_view argument, std::string_view name)
{
    if (argument.size() > 1 && argument[0] == '-')
        return "unknown option " + quoted(name);
    return "unexpected argument " + quoted(argument);
}

bool read_standard_option(std::string_view name, standard_options& standard)
{
    if (name == "-h" || name == "--help")
        standard.help = true;
    else if (name == "--version")
        standard.version = true;
    else
        return false;
    return true;
}

std::string help_text(std::string_view usage, std::string_view body, std::size_t column)
{
    std::string text = std::string(usage) + "\n" + std::string(body);
    const auto option_line = [&](std::string_view names, std::string_view what) {
        text += "  ";
        text += names;
        // With column 17, the 10 characters of "-h, --help" get 5 spaces. The comparison keeps the
        // unsigned subtraction from wrapping; a name too long for the column still gets one space.
        text.append(column > names.size() + 2 ? column - names.size() - 2 : 1, ' ');
        text += what;
        text += '\n';
    };
    option_line("-h, --help", "show this and stop");
    option_line("--version", "show the version and stop");
    return text;
}

std::string version_text(std::string_view program) { return std::string(program) + " " INTRO_VERSION "\n"; }
