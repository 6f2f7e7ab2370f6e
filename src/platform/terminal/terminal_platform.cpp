// The platform of intro-term (terminal_platform.h): the frames drawn in the
// terminal the program runs in, as pixels where it shows them, as coloured
// symbols elsewhere (picture_encoder.h).
//   set_display_mode  0x13 takes the terminal (tty.h), asks what it shows
//                     and how big its cells are, and picks the picture's
//                     form and place; 0x03 puts the terminal back
//   load_palette      the levels become RGB bytes for the encoder
//   present_frame     waits for the frame's time on the 70.086 Hz timeline,
//                     then sends it only if the link is free: the frame
//                     before has left the process and, where the terminal
//                     answers, at most one frame is unanswered (a query
//                     follows each frame), else the device's queue is empty.
//                     Otherwise, or when late, the frame is dropped
//   key_waiting       true once a key is typed, or the terminal is gone
//   read_key          takes nothing: the key ended the run
//   rom_font          the program's font (host/rom_font.cpp)
#include "terminal_platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/platform.h"
#include "host/frame_clock.h"
#include "host/palette.h"
#include "picture_encoder.h"
#include "terminal_input.h"
#include "tty.h"

namespace {

constexpr std::uint64_t nanoseconds_per_second = 1'000'000'000;
// How long a terminal has to answer the first queries; one that answers
// none gets symbols after it.
constexpr std::uint64_t query_timeout = nanoseconds_per_second / 2;
// A frame's answer that has not come in this long is taken as lost, so a
// terminal that stops answering slows the picture to a frame a second
// rather than stopping it.
constexpr std::uint64_t answer_timeout = nanoseconds_per_second;
// An ESC with nothing after it for this long is the Esc key.
constexpr std::uint64_t escape_timeout = nanoseconds_per_second / 20;
// The cell assumed where a pixel form is asked for and the terminal does not
// say how big its cells are.
constexpr int assumed_cell_width = 10;
constexpr int assumed_cell_height = 20;

constexpr char frame_query[] = "\x1b[6n"; // answered by the cursor's position

struct terminal_state {
    terminal_options settings;
    bool started = false;
    bool gone = false; // the terminal hung up
    std::string failure;

    picture_form form = picture_form::symbols_256;
    picture_place place{};
    bool answers_queries = false;
    bool registers_raised = false; // sixel's colour registers set to 256, to be put back
    terminal_input input;
    std::uint64_t pending_since = 0; // when input.pending last began

    std::string output;          // the frame being sent
    std::size_t output_sent = 0; // of it
    int queries_sent = 0;
    int answers_seen = 0;
    std::uint64_t last_answer_at = 0; // or the last query, when none was answered since

    frame_deadline deadline{};
    bool paced = false;

    std::uint8_t colours[768];
    std::int64_t presented = 0;
    std::int64_t shown = 0;
    std::uint64_t bytes_shown = 0;
    std::uint64_t encoding_time = 0; // nanoseconds
    std::uint64_t first_shown_at = 0, last_shown_at = 0;
};

terminal_state state;

void read_input()
{
    char bytes[4096];
    for (;;) {
        const long count = tty_read(bytes, sizeof bytes);
        if (count < 0)
            state.gone = true;
        if (count <= 0)
            break;
        take_input(state.input, bytes, static_cast<std::size_t>(count));
    }
    const std::uint64_t now = tty_now();
    if (state.input.answers.cursor_reports != state.answers_seen) {
        state.answers_seen = state.input.answers.cursor_reports;
        state.last_answer_at = now;
    }
    if (state.input.pending.empty())
        state.pending_since = 0;
    else if (state.pending_since == 0)
        state.pending_since = now;
    else if (now - state.pending_since > escape_timeout)
        input_settled(state.input);
}

void send_output()
{
    while (state.output_sent < state.output.size()) {
        const long written =
            tty_write(state.output.data() + state.output_sent, state.output.size() - state.output_sent);
        if (written < 0)
            state.gone = true;
        if (written <= 0)
            return;
        state.output_sent += static_cast<std::size_t>(written);
    }
    state.output.clear();
    state.output_sent = 0;
}

bool output_pending() { return !state.output.empty(); }

// The queries' answers, or the timeout, whichever comes first.
void ask_terminal()
{
    // The text area's pixels, a cell's pixels, whether the kitty protocol is
    // there (a query of a one-pixel image), the sixel colour registers, and
    // last the device's attributes, which every terminal of the VT line
    // answers, after the others.
    state.output = "\x1b[14t\x1b[16t\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?1;1S\x1b[c";
    const std::uint64_t until = tty_now() + query_timeout;
    for (std::uint64_t now = tty_now(); now < until && !state.input.answers.device_attributes; now = tty_now()) {
        send_output();
        tty_wait(until - now, output_pending());
        read_input();
    }
    state.answers_queries = state.input.answers.device_attributes;
    // Whatever came with the answers was the terminal's, not a key.
    state.input.key = false;
    state.input.pending.clear();
}

bool truecolour_symbols()
{
    const char* colorterm = std::getenv("COLORTERM");
    return (colorterm != nullptr &&
            (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) ||
           state.input.answers.kitty_graphics;
}

// The grid with the cell's pixels from the device, else from the answers.
cell_grid measured_grid()
{
    cell_grid grid = tty_size();
    const terminal_answers& answers = state.input.answers;
    if (grid.cell_width <= 0 || grid.cell_height <= 0) {
        if (answers.cell_width > 0 && answers.cell_height > 0) {
            grid.cell_width = answers.cell_width;
            grid.cell_height = answers.cell_height;
        } else if (answers.window_width > 0 && answers.window_height > 0 && grid.columns > 0 && grid.rows > 0) {
            grid.cell_width = answers.window_width / grid.columns;
            grid.cell_height = answers.window_height / grid.rows;
        }
    }
    return grid;
}

// The form and place for the terminal's size now.
void choose_picture()
{
    cell_grid grid = measured_grid();
    const terminal_answers& answers = state.input.answers;
    picture_mode mode = state.settings.mode;
    if (mode == picture_mode::automatic)
        mode = answers.kitty_graphics ? picture_mode::kitty
               : answers.sixel        ? picture_mode::sixel
                                      : picture_mode::symbols;
    if (mode != picture_mode::symbols) {
        if (state.settings.mode != picture_mode::automatic && (grid.cell_width <= 0 || grid.cell_height <= 0)) {
            grid.cell_width = assumed_cell_width;
            grid.cell_height = assumed_cell_height;
        }
        state.place = place_pixels(grid, state.settings.scale);
        if (state.place.columns > 0) {
            state.form = mode == picture_mode::sixel ? picture_form::sixel : picture_form::kitty;
            encoder_prepare(state.form, state.place);
            return;
        }
    }
    state.form = truecolour_symbols() ? picture_form::symbols_truecolor : picture_form::symbols_256;
    state.place = place_symbols(grid);
    if (state.place.columns > 0)
        encoder_prepare(state.form, state.place);
}

// After a resize or a resume: the screen cleared and the picture placed
// anew; the frame in flight, if any, is let go.
void start_afresh()
{
    // CAN and ST end the sequence of a frame cut short, if one was; then the
    // screen around the picture black.
    const bool cut_short = state.output_sent > 0;
    state.output = cut_short ? "\x18\x1b\\" : "";
    state.output += "\x1b[0;40m\x1b[2J";
    state.output.append(encoder_leaving_text(state.form));
    state.output_sent = 0;
    state.answers_seen = state.queries_sent = state.input.answers.cursor_reports = 0;
    choose_picture();
    tty_set_leaving_text(encoder_leaving_text(state.form));
    // A VT340 has 16 colour registers, and xterm as one starts with that
    // many: the sixel images' 256 colours are asked for (XTSMGRAPHICS), only
    // where fewer are there (foot 1.13, with 1024, fails when the number is
    // set and put back).
    const int registers = state.input.answers.colour_registers;
    state.registers_raised = state.form == picture_form::sixel && registers > 0 && registers < 256;
    if (state.registers_raised)
        state.output += "\x1b[?1;3;256S";
}

// Until the frame's time, taking keys, answers and the previous frame's
// bytes as they go; false when the time is long past, the frame late.
bool wait_for_frame_time()
{
    const std::uint64_t period = nanoseconds_per_second * dots_per_frame / dot_clock_hz;
    if (!state.paced) {
        state.paced = true;
        state.deadline = {tty_now(), 0};
    }
    advance_deadline(state.deadline, nanoseconds_per_second);
    for (;;) {
        const std::uint64_t now = tty_now();
        const std::uint64_t wait = ticks_until_due(state.deadline, now, nanoseconds_per_second);
        if (wait == 0)
            return now <= state.deadline.tick + period;
        tty_wait(wait, output_pending());
        send_output();
        read_input();
        if (state.input.key || state.gone)
            return false;
    }
}

bool link_free()
{
    if (output_pending())
        return false;
    if (state.answers_queries) {
        // Two frames in flight at most: the next is on its way while the
        // terminal draws the one before, and nothing piles up behind them.
        const int in_flight = state.queries_sent - state.answers_seen;
        if (in_flight >= 2 && tty_now() - state.last_answer_at > answer_timeout)
            state.queries_sent = state.answers_seen; // lost: the terminal was reset, or stopped answering
        return state.queries_sent - state.answers_seen < 2;
    }
    return tty_unsent() == 0;
}

} // namespace

void configure_terminal_platform(const terminal_options& options) { state.settings = options; }

terminal_outcome terminal_result()
{
    terminal_outcome outcome;
    if (!state.failure.empty()) {
        outcome.status = 1;
        outcome.message = state.failure;
    } else if (!state.started) {
        outcome.status = 1;
        outcome.message = "not enough memory for the frame buffer";
    } else if (state.gone) {
        outcome.status = 1;
    }
    if (state.settings.stats && state.started && state.failure.empty()) {
        const double seconds = static_cast<double>(state.last_shown_at - state.first_shown_at) / 1e9;
        const char* forms[] = {"sixel", "kitty", "symbols (24-bit colour)", "symbols (256 colours)"};
        const std::uint64_t shown = state.shown > 0 ? static_cast<std::uint64_t>(state.shown) : 1;
        char line[256];
        std::snprintf(line, sizeof line,
                      "%s, %dx%d cells: %lld of %lld frames shown, %.1f a second, %llu bytes and %.1f ms of encoding a "
                      "frame",
                      forms[static_cast<int>(state.form)], state.place.columns, state.place.rows,
                      static_cast<long long>(state.shown), static_cast<long long>(state.presented),
                      state.shown > 1 && seconds > 0 ? static_cast<double>(state.shown - 1) / seconds : 0.0,
                      static_cast<unsigned long long>(state.bytes_shown / shown),
                      static_cast<double>(state.encoding_time / shown) / 1e6);
        outcome.stats = line;
    }
    return outcome;
}

void set_display_mode(std::uint8_t mode)
{
    if (mode == graphics_mode) {
        state.started = true;
        if (!tty_take()) {
            state.failure = "cannot set the terminal's modes";
            return;
        }
        ask_terminal();
        start_afresh();
    } else if (mode == text_mode) {
        // The colour registers back to the terminal's own number.
        if (state.registers_raised && state.failure.empty() && !state.gone) {
            state.output += "\x1b[?1;2S";
            state.output += frame_query;
            ++state.queries_sent;
        }
        // The last answers, awaited a moment, so that they do not reach the
        // shell as typed text.
        const std::uint64_t until = tty_now() + answer_timeout / 4;
        for (std::uint64_t now = tty_now(); state.queries_sent != state.answers_seen && !state.gone && now < until;
             now = tty_now()) {
            send_output();
            tty_wait(until - now, output_pending());
            read_input();
        }
        tty_give_back();
    }
}

void load_palette(const std::uint8_t* levels) { palette_to_rgb24(levels, state.colours); }

void present_frame(const std::uint8_t* frame)
{
    const std::int64_t number = state.presented++;
    if (!state.failure.empty() || state.gone)
        return;
    const bool on_time = wait_for_frame_time();
    const bool resized = tty_resized();
    const bool resumed = tty_resumed(); // both asked, so that neither is left for later
    if (resized || resumed)
        start_afresh();
    send_output();
    if (!on_time || !link_free() || state.place.columns == 0)
        return;

    const std::uint64_t encoding_starts = tty_now();
    encode_picture(frame, state.colours, number, state.output);
    state.encoding_time += tty_now() - encoding_starts;
    state.bytes_shown += state.output.size();
    if (state.answers_queries) {
        state.output += frame_query;
        if (state.queries_sent++ == state.answers_seen)
            state.last_answer_at = tty_now();
    }
    const std::uint64_t now = tty_now();
    if (state.shown++ == 0)
        state.first_shown_at = now;
    state.last_shown_at = now;
    send_output();
}

bool key_waiting()
{
    if (!state.failure.empty() || state.gone)
        return true;
    read_input();
    return state.input.key || state.gone;
}

void read_key() {}
