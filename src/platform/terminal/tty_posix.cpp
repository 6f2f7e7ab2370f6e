#include "tty.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Read by the signal handlers, so plain data of fixed size.
termios original_modes;
termios own_modes;
volatile std::sig_atomic_t taken = 0;
int output = -1; // the terminal opened anew, so that O_NONBLOCK is ours alone

// CAN and ST first, which end whatever sequence a frame cut short was in, so
// that what follows is read as it is meant.
constexpr char entering[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0;40m\x1b[2J";
constexpr char sequence_end[] = "\x18\x1b\\";
constexpr char leaving_screen[] = "\x1b[0m\x1b[2J\x1b[?7h\x1b[?25h\x1b[?1049l";
char leaving[256];
volatile std::size_t leaving_size = 0;

volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t resumed = 0;

// Every byte, to standard output, which blocks: on the way out the text must
// arrive whole, however slow the terminal.
void write_all(const char* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void enter()
{
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &own_modes);
    write_all(entering, sizeof entering - 1);
}

void leave()
{
    write_all(leaving, leaving_size);
    // Keys typed meanwhile are the intro's, not the shell's.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &original_modes);
}

// The signals that end the program, a crash's among them: the terminal put
// back, then the signal's own default action, so that the status says which.
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void on_ending_signal(int signal)
{
    if (taken)
        leave();
    taken = 0;
    raise(signal); // SA_RESETHAND has put the default back
}

void catch_signal(int signal, void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// Ctrl-Z: the terminal put back, stopped until fg, then taken again.
void on_stop(int)
{
    const int saved = errno;
    if (taken)
        leave();
    catch_signal(SIGTSTP, SIG_DFL, 0);
    raise(SIGTSTP); // SA_NODEFER: the stop comes here, at once
    catch_signal(SIGTSTP, on_stop, SA_NODEFER | SA_RESTART);
    if (taken)
        enter();
    resumed = 1;
    errno = saved;
}

void on_resize(int) { resized = 1; }

} // namespace

bool tty_present() { return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0; }

void tty_set_leaving_text(const char* text)
{
    leaving_size = 0; // a signal meanwhile sends nothing rather than half
    std::size_t size = 0;
    for (const char* part : {sequence_end, text, leaving_screen}) {
        const std::size_t part_size = std::strlen(part);
        if (size + part_size <= sizeof leaving) {
            std::memcpy(leaving + size, part, part_size);
            size += part_size;
        }
    }
    leaving_size = size;
}

bool tty_take()
{
    const char* name = ttyname(STDOUT_FILENO);
    if (name == nullptr || tcgetattr(STDIN_FILENO, &original_modes) != 0)
        return false;
    output = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (output < 0)
        return false;

    tty_set_leaving_text("");
    // Keys one by one as they come, unechoed; Ctrl-C and Ctrl-Z keep their
    // signals (ISIG), and output its newline handling (OPOST).
    own_modes = original_modes;
    own_modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    own_modes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | ISTRIP));
    own_modes.c_cc[VMIN] = 0;
    own_modes.c_cc[VTIME] = 0;

    std::signal(SIGPIPE, SIG_IGN);
    for (const int signal : ending_signals)
        catch_signal(signal, on_ending_signal, SA_RESETHAND | SA_NODEFER);
    catch_signal(SIGTSTP, on_stop, SA_NODEFER | SA_RESTART);
    catch_signal(SIGWINCH, on_resize, SA_RESTART);
    taken = 1;
    enter();
    return true;
}

void tty_give_back()
{
    if (!taken)
        return;
    taken = 0;
    leave();
    for (const int signal : ending_signals)
        catch_signal(signal, SIG_DFL, 0);
    catch_signal(SIGTSTP, SIG_DFL, 0);
    catch_signal(SIGWINCH, SIG_DFL, 0);
    close(output);
    output = -1;
}

cell_grid tty_size()
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return {};
    cell_grid grid{size.ws_col, size.ws_row, 0, 0};
    if (size.ws_col > 0 && size.ws_row > 0) {
        grid.cell_width = size.ws_xpixel / size.ws_col;
        grid.cell_height = size.ws_ypixel / size.ws_row;
    }
    return grid;
}

bool tty_resized()
{
    const bool was = resized != 0;
    resized = 0;
    return was;
}

bool tty_resumed()
{
    const bool was = resumed != 0;
    resumed = 0;
    return was;
}

long tty_write(const char* bytes, std::size_t count)
{
    const ssize_t written = write(output, bytes, count);
    if (written >= 0)
        return written;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

void tty_wait(std::uint64_t nanoseconds, bool output_pending)
{
    pollfd files[2] = {{STDIN_FILENO, POLLIN, 0}, {output, POLLOUT, 0}};
    timespec timeout{static_cast<time_t>(nanoseconds / 1'000'000'000), static_cast<long>(nanoseconds % 1'000'000'000)};
    ppoll(files, output_pending ? 2 : 1, &timeout, nullptr);
}

long tty_read(char* bytes, std::size_t capacity)
{
    const ssize_t count = read(STDIN_FILENO, bytes, capacity);
    if (count > 0)
        return count;
    if (count == 0) // VMIN 0: nothing there; a hung-up terminal says so by poll
        return 0;
    return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

long tty_unsent()
{
    int count = 0;
    return ioctl(output, TIOCOUTQ, &count) == 0 ? count : 0;
}

std::uint64_t tty_now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000 + static_cast<std::uint64_t>(now.tv_nsec);
}
