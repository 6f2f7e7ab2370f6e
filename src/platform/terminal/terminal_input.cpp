#include "terminal_input.h"

#include <string_view>

namespace {

constexpr char escape = '\x1b';

// The numbers of a CSI sequence's parameters, separated by ';'; false where
// there are more than fit or a parameter is not a number.
bool read_parameters(std::string_view text, int* numbers, int capacity, int& count)
{
    count = 0;
    long value = 0;
    bool digits = false;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ';') {
            if (!digits || count == capacity)
                return false;
            numbers[count++] = static_cast<int>(value);
            value = 0;
            digits = false;
        } else if (text[i] >= '0' && text[i] <= '9') {
            if (value < 100'000)
                value = value * 10 + (text[i] - '0');
            digits = true;
        } else {
            return false;
        }
    }
    return true;
}

// A whole CSI sequence, "ESC [" parameters final: whether it is an answer.
bool take_control_sequence(terminal_answers& answers, std::string_view parameters, char final)
{
    int numbers[32];
    int count = 0;
    if (final == 'c' && !parameters.empty() && parameters[0] == '?') {
        if (!read_parameters(parameters.substr(1), numbers, 32, count))
            return false;
        answers.device_attributes = true;
        for (int i = 1; i < count; ++i) // the first names the terminal's class
            if (numbers[i] == 4)
                answers.sixel = true;
        return true;
    }
    if (final == 'S' && !parameters.empty() && parameters[0] == '?') { // the graphics' settings
        if (!read_parameters(parameters.substr(1), numbers, 32, count))
            return false;
        if (count == 3 && numbers[0] == 1 && numbers[1] == 0)
            answers.colour_registers = numbers[2];
        return true;
    }
    if (!read_parameters(parameters, numbers, 32, count))
        return false;
    if (final == 'R' && count == 2) {
        ++answers.cursor_reports;
        return true;
    }
    if (final == 't' && count == 3 && (numbers[0] == 4 || numbers[0] == 6)) {
        (numbers[0] == 4 ? answers.window_height : answers.cell_height) = numbers[1];
        (numbers[0] == 4 ? answers.window_width : answers.cell_width) = numbers[2];
        return true;
    }
    return false;
}

// The length of the sequence at the start of text, 0 where its end has not
// come yet; is_answer says whether it was one of the terminal's answers.
std::size_t take_sequence(terminal_answers& answers, std::string_view text, bool& is_answer)
{
    is_answer = false;
    if (text.size() < 2)
        return 0;
    if (text[1] == '[') {
        std::size_t end = 2;
        while (end < text.size() && text[end] >= 0x20 && text[end] <= 0x3f)
            ++end;
        if (end == text.size())
            return 0;
        if (text[end] >= 0x40 && text[end] <= 0x7e)
            is_answer = take_control_sequence(answers, text.substr(2, end - 2), text[end]);
        return end + 1;
    }
    if (text[1] == '_' || text[1] == 'P' || text[1] == ']') {
        // A string (APC, DCS, OSC) up to ESC \ or BEL: only terminals send these.
        for (std::size_t end = 2; end < text.size(); ++end) {
            if (text[end] == '\a' || (text[end] == escape && end + 1 < text.size() && text[end + 1] == '\\')) {
                const std::string_view body = text.substr(2, end - 2);
                if (text[1] == '_' && body.size() >= 2 && body[0] == 'G' && body.find(";OK") != std::string_view::npos)
                    answers.kitty_graphics = true;
                is_answer = true;
                return end + (text[end] == '\a' ? 1 : 2);
            }
        }
        return 0;
    }
    return 2; // Alt with a key, or ESC O and a key's letter
}

} // namespace

void take_input(terminal_input& input, const char* bytes, std::size_t count)
{
    input.pending.append(bytes, count);
    std::string_view text = input.pending;
    while (!text.empty()) {
        if (text[0] != escape) {
            input.key = true;
            text.remove_prefix(1);
            continue;
        }
        bool is_answer = false;
        const std::size_t length = take_sequence(input.answers, text, is_answer);
        if (length == 0)
            break;
        if (!is_answer)
            input.key = true;
        text.remove_prefix(length);
    }
    input.pending.erase(0, input.pending.size() - text.size());
}

void input_settled(terminal_input& input)
{
    if (!input.pending.empty()) {
        input.key = true;
        input.pending.clear();
    }
}
