// How a process ends when it is told to or when it breaks: SIGTERM, SIGINT, SIGHUP and SIGPIPE from any thread,
// a time limit, and a crash all run the cleanups that are registered (the run's folder, a hidden output file,
// worker processes), then end the process with a status of its own.
#pragma once
#include <functional>
#include <mutex>
#include <string>

namespace platform {

// Installs the handlers and starts the thread that ends the process. Called once, first thing in main: a
// signal then exits with 128 + its number after the cleanups ran; a crash (SIGSEGV, SIGBUS, SIGABRT, SIGTRAP,
// SIGFPE, SIGILL) with the status and line set by set_crash_report. Without it, cleanups are only kept.
void start_termination_watch();

// What a crash reports: the exit status and the line printed on `fd` (without its newline). Set as the run moves
// from stage to stage; empty line: nothing is printed.
void set_crash_report(int status, const std::string& line, int fd);

// After `seconds` (0: never) the cleanups run, `line` is printed on `fd` and the process exits with `status`.
void set_time_limit(double seconds, int status, const std::string& line, int fd);

// Held while a cleanup runs, and by whoever changes what a cleanup would remove, so that both never overlap.
std::unique_lock<std::recursive_mutex> termination_lock();

// A cleanup for the time the object lives. The function runs at most once, on the thread that ends the process,
// under termination_lock().
class TerminationCleanup {
public:
    TerminationCleanup() = default;
    explicit TerminationCleanup(std::function<void()> f) { set(std::move(f)); }
    ~TerminationCleanup() { clear(); }
    TerminationCleanup(const TerminationCleanup&) = delete;
    TerminationCleanup& operator=(const TerminationCleanup&) = delete;

    void set(std::function<void()> f);
    void clear();

private:
    unsigned long id_ = 0;
};

} // namespace platform
