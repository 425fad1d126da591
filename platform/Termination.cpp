// Signals end the process on a thread of its own: a handler may only write a byte into a pipe, and the thread
// that reads it runs the cleanups with everything the rest of the program uses.
#include "platform/Termination.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVANE_SANITIZED 1
#endif
#endif

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct Registry {
    std::recursive_mutex lock;
    std::vector<std::pair<unsigned long, std::function<void()>>> cleanups;
    unsigned long next = 1;
};

Registry& registry()
{
    static Registry* r = new Registry; // never destroyed: a signal may come while static objects go
    return *r;
}

// A report kept in plain storage, so that a handler that must give up on the watching thread can still print it.
struct Report {
    std::atomic<int> status { 0 };
    std::atomic<int> fd { -1 };
    char line[1024] = {};
    std::atomic<size_t> length { 0 };

    void set(int s, const std::string& l, int f)
    {
        length = 0;
        const size_t n = std::min(l.size(), sizeof line - 1);
        std::memcpy(line, l.data(), n);
        line[n] = '\n';
        status = s;
        fd = f;
        length = l.empty() ? 0 : n + 1;
    }
    void print() const
    {
        const size_t n = length;
        if (n > 0 && fd >= 0)
            (void)!::write(fd, line, n);
    }
};

Report g_crash;
Report g_timeout;
std::atomic<int64_t> g_deadline_ms { 0 }; // steady clock; 0: none
int g_pipe[2] = { -1, -1 };
std::atomic<bool> g_started { false };

constexpr int kAsync[] = { SIGTERM, SIGINT, SIGHUP, SIGPIPE };
constexpr int kCrash[] = { SIGSEGV, SIGBUS, SIGABRT, SIGTRAP, SIGFPE, SIGILL };

bool is_crash(int sig)
{
    for (int s : kCrash)
        if (s == sig)
            return true;
    return false;
}

int64_t now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The thread that ended a write with SIGPIPE, or that crashed, waits here for the watcher to end the process;
// when it does not (a lock held by the broken thread), the process ends from here without the cleanups.
[[noreturn]] void park(int sig)
{
    for (int i = 0; i < 100; ++i) {
        timespec ts { 0, 50'000'000 };
        ::nanosleep(&ts, nullptr);
    }
    if (sig == SIGPIPE)
        ::_exit(128 + SIGPIPE);
    g_crash.print();
    ::_exit(g_crash.status.load() ? g_crash.status.load() : 128 + sig);
}

void on_signal(int sig)
{
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    (void)!::write(g_pipe[1], &b, 1);
    if (sig == SIGPIPE || is_crash(sig))
        park(sig);
    errno = saved;
}

[[noreturn]] void end(int status, const Report* report, bool crashed)
{
    Registry& r = registry();
    bool held = false;
    if (crashed) {
        // The thread that broke may hold the lock: try for a while, then end without the cleanups.
        for (int i = 0; i < 40 && !held; ++i) {
            held = r.lock.try_lock();
            if (!held) {
                timespec ts { 0, 50'000'000 };
                ::nanosleep(&ts, nullptr);
            }
        }
    } else {
        r.lock.lock();
        held = true;
    }
    if (held) {
        // Taken out first: a cleanup may unregister others while it runs.
        auto cleanups = std::move(r.cleanups);
        r.cleanups.clear();
        for (auto it = cleanups.rbegin(); it != cleanups.rend(); ++it) {
            try {
                it->second();
            } catch (...) {
            }
        }
    }
    if (report)
        report->print();
    ::_exit(status);
}

void* watch(void*)
{
    for (;;) {
        const int64_t deadline = g_deadline_ms;
        int timeout = -1;
        if (deadline > 0)
            timeout = int(std::clamp<int64_t>(deadline - now_ms(), 0, 60'000));
        pollfd p { g_pipe[0], POLLIN, 0 };
        const int rc = ::poll(&p, 1, timeout);
        if (rc == 0) {
            if (g_deadline_ms > 0 && now_ms() >= g_deadline_ms)
                end(g_timeout.status, &g_timeout, false);
            continue;
        }
        if (rc < 0)
            continue;
        unsigned char b = 0;
        if (::read(g_pipe[0], &b, 1) != 1 || b == 0)
            continue;
        const int sig = b;
        if (is_crash(sig)) {
            Report r;
            const std::string line(g_crash.line, g_crash.length ? g_crash.length - 1 : 0);
            r.set(g_crash.status ? g_crash.status.load() : 128 + sig,
                line.empty() ? std::string() : line + " (signal " + std::to_string(sig) + ")", g_crash.fd);
            end(r.status, &r, true);
        }
        end(128 + sig, nullptr, false);
    }
}

void install(int sig)
{
    struct sigaction sa { };
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_ONSTACK;
    if (is_crash(sig))
        sa.sa_flags |= SA_RESETHAND;
    ::sigaction(sig, &sa, nullptr);
}

} // namespace

void start_termination_watch()
{
    if (g_started.exchange(true))
        return;
    if (::pipe2(g_pipe, O_CLOEXEC) != 0)
        return;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    // The watcher takes no signal itself: one sent to the process goes to a thread that can report it.
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &saved);
    pthread_t t;
    const int rc = pthread_create(&t, &attr, watch, nullptr);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return;
    pthread_detach(t);
    for (int s : kAsync)
        install(s);
#if !defined(TORVANE_SANITIZED)
    // A crash runs its handler on a stack of its own: the one it broke may be the one that overflowed.
    static char alt[64 * 1024];
    stack_t ss {};
    ss.ss_sp = alt;
    ss.ss_size = sizeof alt;
    ::sigaltstack(&ss, nullptr);
    for (int s : kCrash)
        install(s);
#endif
}

void set_crash_report(int status, const std::string& line, int fd) { g_crash.set(status, line, fd); }

void set_time_limit(double seconds, int status, const std::string& line, int fd)
{
    g_timeout.set(status, line, fd);
    g_deadline_ms = seconds > 0 ? now_ms() + int64_t(seconds * 1000) : 0;
    if (g_pipe[1] >= 0) {
        const unsigned char wake = 0;
        (void)!::write(g_pipe[1], &wake, 1);
    }
}

std::unique_lock<std::recursive_mutex> termination_lock() { return std::unique_lock(registry().lock); }

void TerminationCleanup::set(std::function<void()> f)
{
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    clear();
    id_ = r.next++;
    r.cleanups.emplace_back(id_, std::move(f));
}

void TerminationCleanup::clear()
{
    if (id_ == 0)
        return;
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    for (auto it = r.cleanups.begin(); it != r.cleanups.end(); ++it) {
        if (it->first == id_) {
            r.cleanups.erase(it);
            break;
        }
    }
    id_ = 0;
}

} // namespace platform
