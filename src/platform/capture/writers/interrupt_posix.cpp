// The interrupting signals' handler on POSIX systems.
#include "interrupt.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the signal handler removes. Only one temporary file is open at a time.
constexpr std::size_t max_path = 4096;
char pending_temp_path[max_path + 1];
volatile std::sig_atomic_t pending_temp = 0;
volatile std::sig_atomic_t pending_child = -1; // a process id

void remove_pending_and_reraise(int signal_number)
{
    if (const pid_t child = pending_child; child > 0) {
        kill(child, SIGKILL);
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (pending_temp)
        unlink(pending_temp_path);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

char* remove_on_signal(const std::string& name)
{
    if (name.size() > max_path)
        return nullptr;
    // The handler may see the name from here on: at worst it removes a name
    // that was never created.
    std::memcpy(pending_temp_path, name.c_str(), name.size() + 1);
    pending_temp = 1;
    return pending_temp_path;
}

void keep_on_signal() { pending_temp = 0; }

void end_process_on_signal(long long id) { pending_child = static_cast<std::sig_atomic_t>(id); }

void remove_temporary_file_on_signal()
{
    constexpr int signals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction action {};
    action.sa_handler = remove_pending_and_reraise;
    sigemptyset(&action.sa_mask);
    for (int signal_number : signals)
        sigaddset(&action.sa_mask, signal_number);
    action.sa_flags = SA_RESTART;
    for (int signal_number : signals) {
        // A signal the caller chose to ignore (nohup, a background job) stays ignored.
        struct sigaction before {};
        if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal_number, &action, nullptr);
    }
}
