// Worker processes started from our own executable, their stderr gathered, and the progress line.
#include "cli/Batch.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "app/Unit1.h"
#include "platform/Termination.h"

extern char** environ;

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

// How long a worker told to end has to remove its files before it is killed.
constexpr auto kGrace = std::chrono::seconds(3);

struct Worker {
    pid_t pid = -1;
    int err = -1; // read end of the worker's stderr
    size_t job = 0;
    std::string text; // what the worker wrote on stderr
    Clock::time_point deadline = Clock::time_point::max();
};

// Workers that were started and not yet reaped, so that the cleanup of an ending batch finds them all.
// Changed only under platform::termination_lock(): a pid stays in it until it is reaped, so no signal is sent
// to a pid that another process may have taken meanwhile.
struct LiveWorkers {
    std::vector<pid_t> pids;

    void remove(pid_t pid) { pids.erase(std::remove(pids.begin(), pids.end(), pid), pids.end()); }
};

void pause_briefly()
{
    timespec ts { 0, 10'000'000 };
    ::nanosleep(&ts, nullptr);
}

// Tells the workers to end, and kills those that have not within kGrace. Each is reaped; its wait status comes
// back in the same order. A worker stopped (SIGSTOP) is continued, or it could not end by itself.
std::vector<int> stop(const std::vector<pid_t>& pids)
{
    for (const pid_t pid : pids) {
        ::kill(pid, SIGTERM);
        ::kill(pid, SIGCONT);
    }
    std::vector<int> status(pids.size(), 0);
    std::vector<bool> reaped(pids.size(), false);
    size_t left = pids.size();
    const auto until = Clock::now() + kGrace;
    while (left > 0) {
        for (size_t i = 0; i < pids.size(); ++i) {
            if (reaped[i])
                continue;
            const pid_t r = ::waitpid(pids[i], &status[i], WNOHANG);
            if (r == pids[i] || (r < 0 && errno == ECHILD)) {
                reaped[i] = true;
                --left;
            }
        }
        if (left == 0 || Clock::now() >= until)
            break;
        pause_briefly();
    }
    for (size_t i = 0; i < pids.size(); ++i) {
        if (reaped[i])
            continue;
        ::kill(pids[i], SIGKILL);
        while (::waitpid(pids[i], &status[i], 0) < 0 && errno == EINTR) { }
    }
    return status;
}

std::string self_executable()
{
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("/proc/self/exe") : p.native();
}

// Starts a worker for one job; false with `error` set when no process could be made.
bool start(
    Worker& w, const std::string& exe, const Job& job, const BatchOptions& o, LiveWorkers& live, std::string& error)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // The batch keeps the time limit itself: a worker that hangs could not be trusted to end on its own time.
    std::vector<std::string> args { exe, std::string(kWorkerOption) + "=" + std::to_string(::getpid()), "--timeout=0",
        "--quiet" };
    args.insert(args.end(), o.worker_options.begin(), o.worker_options.end());
    args.push_back("--output=" + job.output);
    args.push_back("--");
    args.push_back(job.source);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDERR_FILENO);
    int rc = 0;
    {
        const auto hold = platform::termination_lock();
        rc = ::posix_spawn(&w.pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
        if (rc == 0)
            live.pids.push_back(w.pid);
    }
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        error = std::strerror(rc);
        return false;
    }
    w.err = fds[0];
    w.text.clear();
    if (o.timeout > 0)
        w.deadline = Clock::now()
            + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.timeout));
    return true;
}

std::string clock_text(double seconds)
{
    const long s = long(seconds + 0.5);
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

class Progress {
public:
    Progress(const BatchOptions& o, size_t total)
        : o_(o)
        , total_(total)
        , start_(Clock::now())
    {
    }

    // A line printed through the progress display (a failure).
    void print(const std::string& text)
    {
        clear();
        ::write(STDERR_FILENO, text.data(), text.size());
        drawn_ = false;
    }

    void update(size_t done, const std::string& current, bool force)
    {
        if (!o_.progress || (o_.progress_lines && !force))
            return;
        const auto now = Clock::now();
        if (!force && drawn_ && now - last_ < std::chrono::milliseconds(100))
            return;
        last_ = now;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        std::string line = "[" + std::to_string(done) + "/" + std::to_string(total_) + "] ";
        line += done > 0 ? clock_text(elapsed / double(done) * double(total_ - done)) + " left" : "--:-- left";
        line += "  " + std::filesystem::path(current).filename().native();
        if (o_.progress_lines) {
            line += "\n";
        } else {
            // A line that wraps could not be redrawn in place.
            if (line.size() > 78)
                line.resize(78);
            line = "\r\033[K" + line;
        }
        ::write(STDERR_FILENO, line.data(), line.size());
        drawn_ = !o_.progress_lines;
    }

    // The line taken off the terminal, when the batch is ended by a signal.
    void abandon() { clear(); }

    void finish(size_t done, size_t failed)
    {
        clear();
        if (!o_.summary)
            return;
        const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
        const std::string line = std::to_string(done - failed) + " converted, " + std::to_string(failed)
            + " failed, in " + clock_text(elapsed) + "\n";
        ::write(STDERR_FILENO, line.data(), line.size());
    }

private:
    void clear()
    {
        if (drawn_)
            ::write(STDERR_FILENO, "\r\033[K", 4);
        drawn_ = false;
    }

    const BatchOptions& o_;
    size_t total_;
    Clock::time_point start_;
    Clock::time_point last_ {};
    bool drawn_ = false;
};

// The exit code of a worker that closed its stderr, with the line to print for a crash.
int finish(Worker& w, const Job& job, LiveWorkers& live)
{
    int status = 0;
    {
        const auto hold = platform::termination_lock();
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) { }
        live.remove(w.pid);
    }
    ::close(w.err);
    w.err = -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    w.text += "drawconv: " + job.source + ": the conversion crashed (signal " + std::to_string(WTERMSIG(status))
        + ")\n";
    return kCrashed;
}

// Stops a worker that passed its deadline, or that can no longer be followed.
void end_early(Worker& w, LiveWorkers& live)
{
    {
        const auto hold = platform::termination_lock();
        stop({ w.pid });
        live.remove(w.pid);
    }
    ::close(w.err);
    w.err = -1;
}

// Milliseconds until the nearest deadline, at most `most`.
int poll_timeout(const std::vector<Worker>& running, int most)
{
    const auto now = Clock::now();
    auto nearest = Clock::time_point::max();
    for (const Worker& w : running)
        nearest = std::min(nearest, w.deadline);
    if (nearest == Clock::time_point::max())
        return most;
    if (nearest <= now)
        return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - now).count() + 1;
    return int(std::min<int64_t>(ms, most));
}

} // namespace

unsigned processor_count()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? unsigned(n) : 1;
}

int run_batch(const std::vector<Job>& jobs, const BatchOptions& options)
{
    const std::string exe = self_executable();
    Progress progress(options, jobs.size());
    LiveWorkers live;
    // Declared after what it uses, so that it is unregistered before they go.
    const platform::TerminationCleanup stop_workers([&] {
        stop(live.pids);
        live.pids.clear();
        progress.abandon();
    });
    std::vector<Worker> running;
    size_t next = 0;
    size_t done = 0;
    size_t failed = 0;
    int worst = 0;
    auto record = [&](int code, const std::string& text) {
        ++done;
        if (code == 0)
            return;
        ++failed;
        worst = std::max(worst, code);
        if (!text.empty())
            progress.print(text.back() == '\n' ? text : text + "\n");
    };
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && running.size() < std::max(options.jobs, 1u)) {
            const Job& job = jobs[next];
            Worker w;
            w.job = next++;
            std::string error;
            if (!job.refusal.empty()) {
                record(int(RunOutcome::Output), "drawconv: " + job.refusal);
                continue;
            }
            if (!start(w, exe, job, options, live, error)) {
                record(kCrashed, "drawconv: " + job.source + ": cannot start a conversion: " + error);
                continue;
            }
            progress.update(done, job.source, false);
            running.push_back(std::move(w));
        }
        if (running.empty())
            continue;
        std::vector<pollfd> fds;
        for (const Worker& w : running)
            fds.push_back({ w.err, POLLIN, 0 });
        if (::poll(fds.data(), fds.size(), poll_timeout(running, 250)) < 0 && errno != EINTR) {
            const std::string why = std::strerror(errno);
            for (Worker& w : running) {
                end_early(w, live);
                record(kCrashed, "drawconv: " + jobs[w.job].source + ": cannot follow the conversion: " + why);
            }
            running.clear();
            break;
        }
        const auto now = Clock::now();
        for (size_t i = running.size(); i-- > 0;) {
            Worker& w = running[i];
            // One that has just ended (its stderr closed) counts as it ended, not as too late.
            if (now >= w.deadline && !(fds[i].revents & POLLHUP)) {
                end_early(w, live);
                const std::string& source = jobs[w.job].source;
                record(kCrashed, "drawconv: " + timeout_line(source, options.timeout_text));
                running.erase(running.begin() + std::ptrdiff_t(i));
                progress.update(done, source, true);
                continue;
            }
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            const ssize_t n = ::read(w.err, buf, sizeof buf);
            if (n > 0) {
                w.text.append(buf, size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            const int code = finish(w, jobs[w.job], live);
            const std::string current = jobs[w.job].source;
            record(code, w.text);
            running.erase(running.begin() + std::ptrdiff_t(i));
            progress.update(done, current, true);
        }
        if (!running.empty())
            progress.update(done, jobs[running.back().job].source, false);
    }
    progress.finish(done, failed);
    return worst;
}

} // namespace cli
