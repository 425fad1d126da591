// How drawconv ends: signals to a conversion or a batch, workers whose batch is gone, time limits, writes that
// fail, and the status of a batch with workers that crash. Each case checks that nothing is left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough for a loaded machine; a case that waits this long has failed.
constexpr auto kBound = 120s;

// Polls `done` until it holds or kBound passes.
bool eventually(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The parent and state of a process, from /proc; false when there is no such process.
bool process_state(pid_t pid, pid_t& parent, char& state)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return false;
    // The name in parentheses may hold anything: the fields follow its last parenthesis.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2)
        return false;
    parent = ppid;
    return true;
}

// Running, not a zombie that nobody reaps.
bool alive(pid_t pid)
{
    pid_t parent = 0;
    char state = 0;
    return process_state(pid, parent, state) && state != 'Z' && state != 'X';
}

std::vector<pid_t> children_of(pid_t pid)
{
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().native();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t child = pid_t(std::stol(name));
        pid_t parent = 0;
        char state = 0;
        if (process_state(child, parent, state) && parent == pid && state != 'Z')
            found.push_back(child);
    }
    return found;
}

void signal_all(const std::vector<pid_t>& pids, int sig)
{
    for (const pid_t p : pids)
        ::kill(p, sig);
}

// A drawconv started with its streams and its temporary folder chosen by the test.
class Process {
public:
    Process(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& tmpdir, int in, int out,
        const fs::path& err)
    {
        std::vector<std::string> argv { TORVANE_DRAWCONV };
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env { "TMPDIR=" + tmpdir.native() };
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).substr(0, 7) != "TMPDIR=")
                env.emplace_back(*e);
        std::vector<char*> a;
        for (std::string& s : argv)
            a.push_back(s.data());
        a.push_back(nullptr);
        std::vector<char*> v;
        for (std::string& s : env)
            v.push_back(s.data());
        v.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (e < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(e, 2) < 0 || ::chdir(cwd.c_str()) != 0)
                ::_exit(126);
            ::execve(a[0], a.data(), v.data());
            ::_exit(127);
        }
    }
    ~Process()
    {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    bool running()
    {
        reap(WNOHANG);
        return status_ < 0;
    }
    // The exit status, 128 + the signal that ended it; -1 when it did not end within kBound (it is killed).
    int wait()
    {
        if (!eventually([&] { return !running(); })) {
            ::kill(pid_, SIGKILL);
            reap(0);
            return -1;
        }
        return status_;
    }

private:
    void reap(int flags)
    {
        int st = 0;
        if (status_ >= 0 || ::waitpid(pid_, &st, flags) != pid_)
            return;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }

    pid_t pid_ = -1;
    int status_ = -1;
};

const char* const kExamples[] = { "jww_sampler.jww", "jwc_sampler.jwc", "jwk_compass.jwk" };

// A size slow enough that a conversion is surely caught while it runs.
const std::vector<std::string> kSlow = { "--size", "20000x20000" };

class Ending : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("drawconv-end-" + std::to_string(getpid()) + "-" + std::to_string(n_++));
        fs::remove_all(dir_);
        fs::create_directories(tmp());
        for (const char* name : kExamples)
            fs::copy_file(fs::path(TORVANE_SOURCE_DIR) / "examples" / name, dir_ / name);
        null_ = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    }
    void TearDown() override
    {
        ::close(null_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path tmp() const { return dir_ / "tmp"; }
    fs::path out() const { return dir_ / "out"; }
    std::unique_ptr<Process> start(
        std::vector<std::string> args, int in = -1, int out = -1, const std::string& err = "err.txt") const
    {
        return std::make_unique<Process>(args, dir_, tmp(), in < 0 ? null_ : in, out < 0 ? null_ : out, dir_ / err);
    }
    std::string err(const std::string& name = "err.txt") const
    {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // What a folder holds, hidden names included; none for a folder that is not there.
    static std::vector<std::string> left_in(const fs::path& folder)
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(folder, ec))
            names.push_back(e.path().lexically_relative(folder).native());
        return names;
    }
    size_t run_folders() const { return left_in(tmp()).size(); }
    // The workers of `batch` once each has begun its conversion (made its run folder).
    std::vector<pid_t> workers_at_work(pid_t batch, size_t n) const
    {
        std::vector<pid_t> w;
        const bool seen = eventually([&] {
            w = children_of(batch);
            return w.size() == n && run_folders() >= n;
        });
        EXPECT_TRUE(seen) << "the workers never began";
        return w;
    }
    // The first line of `text` that holds `needle`, empty when none does.
    static std::string line_with(const std::string& text, const std::string& needle)
    {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.find(needle) != std::string::npos)
                return line;
        return {};
    }
    static size_t lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

    fs::path dir_;
    int null_ = -1;
    static inline int n_ = 0;
};

// A reader that goes after the first bytes, as `drawconv - < plan.jww | head -c 10` does: the status of SIGPIPE,
// and no run folder, staged source or staged image left in $TMPDIR.
TEST_F(Ending, AClosedPipeEndsWithSigpipeAndLeavesNothing)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool from_stdin;
    };
    // Uncompressed TIFF: megabytes, far past what a pipe holds, so the writer must meet the closed end.
    const Case cases[] = {
        { "standard input to standard output", { "-", "-f", "tif" }, true },
        { "a file to standard output", { "jww_sampler.jww", "-o", "-", "-f", "tif" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const int in = ::open((dir_ / "jww_sampler.jww").c_str(), O_RDONLY | O_CLOEXEC);
        auto p = start(c.args, c.from_stdin ? in : -1, fds[1]);
        ::close(fds[1]);
        ::close(in);
        char head[10];
        size_t got = 0;
        while (got < sizeof head) {
            const ssize_t n = ::read(fds[0], head + got, sizeof head - got);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        EXPECT_EQ(got, sizeof head) << err();
        ::close(fds[0]);
        EXPECT_EQ(p->wait(), 128 + SIGPIPE) << err();
        EXPECT_EQ(left_in(tmp()), std::vector<std::string> {});
    }
}

// Standard output on a full disk: status 4 and one line, for every command that writes there.
TEST_F(Ending, AFullStandardOutputIsAFailure)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool from_stdin = false;
    };
    const Case cases[] = {
        { "info", { "info", "jww_sampler.jww" } },
        { "info --json", { "info", "--json", "jww_sampler.jww", "jwk_compass.jwk" } },
        { "an image of a file", { "--width", "100", "jww_sampler.jww", "-o", "-" } },
        { "an image of standard input", { "--width", "100", "-" }, true },
        { "--help", { "--help" } },
        { "--version", { "--version" } },
    };
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int in = ::open((dir_ / "jww_sampler.jww").c_str(), O_RDONLY | O_CLOEXEC);
        auto p = start(c.args, c.from_stdin ? in : -1, full);
        ::close(in);
        EXPECT_EQ(p->wait(), 4) << err();
        EXPECT_EQ(lines(err()), 1u) << err();
        EXPECT_NE(err().find("drawconv: standard output: cannot write"), std::string::npos) << err();
        EXPECT_NE(err().find("No space left on device"), std::string::npos) << err();
        EXPECT_EQ(left_in(tmp()), std::vector<std::string> {});
    }
    ::close(full);
}

// A batch ended by a signal ends its workers first; one killed outright leaves them to end by themselves. Either
// way no worker lives on, and each removed its run folder and its half-written image.
TEST_F(Ending, WorkersEndWithTheirBatch)
{
    struct Case {
        int sig;
        int status;
    };
    for (const Case c : { Case { SIGTERM, 143 }, Case { SIGINT, 130 }, Case { SIGHUP, 129 }, Case { SIGKILL, 137 } }) {
        SCOPED_TRACE(strsignal(c.sig));
        std::vector<std::string> args = { "-q", "-j", "2", "-o", "out/", "jww_sampler.jww", "jwc_sampler.jwc" };
        args.insert(args.end(), kSlow.begin(), kSlow.end());
        auto batch = start(args);
        const std::vector<pid_t> workers = workers_at_work(batch->pid(), 2);
        // Stopped, no worker can finish its image before the batch is ended; the batch must wake them itself.
        signal_all(workers, SIGSTOP);
        ::kill(batch->pid(), c.sig);
        EXPECT_EQ(batch->wait(), c.status) << err();
        if (c.sig == SIGKILL)
            signal_all(workers, SIGCONT); // a stopped worker sees the end of its batch once it runs again
        EXPECT_TRUE(eventually([&] { return std::none_of(workers.begin(), workers.end(), alive); }))
            << "a worker outlived its batch";
        EXPECT_EQ(left_in(tmp()), std::vector<std::string> {});
        EXPECT_EQ(left_in(out()), std::vector<std::string> {});
        std::error_code ec;
        fs::remove_all(out(), ec);
    }
}

// A worker started by a batch that is no longer its parent ends before it converts anything.
TEST_F(Ending, AWorkerOfABatchThatIsGoneConvertsNothing)
{
    auto p = start({ "--worker-of=1", "--width", "50", "jww_sampler.jww" });
    EXPECT_EQ(p->wait(), 128 + SIGTERM) << err();
    EXPECT_FALSE(fs::exists(dir_ / "jww_sampler.png"));
    EXPECT_EQ(left_in(tmp()), std::vector<std::string> {});
}

// --timeout in a batch: the worker is stopped as a failure of its file (status 5, one line), and removes its
// files. Stopped by the test, the workers cannot finish in time whatever the machine's speed.
TEST_F(Ending, ABatchStopsWorkersPastTheTimeout)
{
    std::vector<std::string> args = { "-q", "-j", "2", "--timeout", "1", "-o", "out/", "jww_sampler.jww",
        "jwc_sampler.jwc" };
    args.insert(args.end(), kSlow.begin(), kSlow.end());
    auto batch = start(args);
    signal_all(workers_at_work(batch->pid(), 2), SIGSTOP);
    EXPECT_EQ(batch->wait(), 5) << err();
    EXPECT_EQ(lines(err()), 2u) << err();
    for (const char* source : { "jww_sampler.jww", "jwc_sampler.jwc" })
        EXPECT_NE(
            err().find(std::string("drawconv: ") + source + ": stopped after 1 s (--timeout)\n"), std::string::npos)
            << err();
    EXPECT_EQ(left_in(tmp()), std::vector<std::string> {});
    EXPECT_EQ(left_in(out()), std::vector<std::string> {});
}

// --timeout in this process: a standard input that never ends is stopped, its staged copy removed.
TEST_F(Ending, AConversionInProcessStopsAtTheTimeout)
{
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ASSERT_EQ(::write(fds[1], "JwwData.", 8), 8);
    auto p = start({ "--timeout", "0.5", "-", "-o", "x.png" }, fds[0]);
    ::close(fds[0]);
    EXPECT_EQ(p->wait(), 5) << err();
    ::close(fds[1]);
    EXPECT_EQ(err(), "drawconv: -: stopped after 0.5 s (--timeout)\n");
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
    EXPECT_EQ(left_in(tmp()), std::vector<std::string> {});
}

// A worker that crashes (killed outright, or a fault its handler reports) fails its file with status 5 and a
// line naming it; a later failure of a lower code does not lower the batch's status.
TEST_F(Ending, ACrashedWorkerGivesFive)
{
    for (const int sig : { SIGKILL, SIGSEGV }) {
        SCOPED_TRACE(strsignal(sig));
        std::vector<std::string> args = { "-j", "1", "-o", "out/", "jww_sampler.jww", "absent.m7" };
        args.insert(args.end(), kSlow.begin(), kSlow.end());
        auto batch = start(args);
        const std::vector<pid_t> worker = workers_at_work(batch->pid(), 1);
        signal_all(worker, SIGSTOP);
        // A fault is the converting thread's own: sent to the main thread, as the fault itself would be.
        for (const pid_t w : worker)
            ::syscall(SYS_tgkill, w, w, sig);
        signal_all(worker, SIGCONT);
        EXPECT_EQ(batch->wait(), 5) << err();
        EXPECT_EQ(lines(err()), 2u) << err();
        EXPECT_NE(line_with(err(), "the conversion crashed").find("jww_sampler"), std::string::npos) << err();
        EXPECT_NE(line_with(err(), "absent.m7"), "") << err();
        std::error_code ec;
        fs::remove_all(out(), ec);
        fs::remove_all(tmp(), ec); // what a worker killed outright could not remove
        fs::create_directories(tmp());
    }
}

// Several failures give the largest code, whichever comes last.
TEST_F(Ending, MixedFailuresGiveTheLargestCode)
{
    const std::vector<std::vector<std::string>> orders = { { "jwc_sampler.jwc", "absent.m7" },
        { "absent.m7", "jwc_sampler.jwc" } };
    for (const auto& sources : orders) {
        SCOPED_TRACE(sources[0]);
        fs::create_directories(out() / "jwc_sampler.png"); // a folder where the image would go: code 4
        std::vector<std::string> args = { "-j", "1", "--width", "50", "-o", "out/" };
        args.insert(args.end(), sources.begin(), sources.end());
        auto batch = start(args);
        EXPECT_EQ(batch->wait(), 4) << err();
        EXPECT_EQ(lines(err()), 2u) << err();
        EXPECT_NE(err().find("jwc_sampler.png"), std::string::npos) << err();
        EXPECT_NE(err().find("absent.m7"), std::string::npos) << err();
    }
}

// --max-pixels reaches every worker of a batch.
TEST_F(Ending, TheLimitsReachTheWorkers)
{
    auto batch = start(
        { "-j", "2", "--max-pixels", "100", "--size", "20x20", "-o", "out/", "jww_sampler.jww", "jwk_compass.jwk" });
    EXPECT_EQ(batch->wait(), 4) << err();
    EXPECT_EQ(lines(err()), 2u) << err();
    EXPECT_NE(err().find("100 pixels"), std::string::npos) << err();
    EXPECT_EQ(left_in(out()), std::vector<std::string> {});
}

} // namespace
