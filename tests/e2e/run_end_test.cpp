// Runs that end before their picture is done: a signal at any moment, a crash, an output past its budget, a full
// destination, and the folders that runs killed outright leave behind. Whatever ends a run, it leaves neither
// its private folder nor a hidden half-written file, and says why in its exit status.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/e2e_harness.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using e2e::Sandbox;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

const fs::path kExamples = fs::path(TORVANE_SOURCE_DIR) / "examples";
const fs::path kFindings = fs::path(TORVANE_SOURCE_DIR) / "tests/data/findings";

// What a run left in the sandbox besides the executable, its settings and the inputs, TEMP's content included.
std::vector<std::string> left_behind(const Sandbox& box, const std::vector<std::string>& keep = {})
{
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(box.dir())) {
        const std::string n = fs::relative(e.path(), box.dir()).string();
        if (n == "torvanesub" || n == "Torvane.dat" || std::find(keep.begin(), keep.end(), n) != keep.end())
            continue;
        names.push_back(n);
    }
    return names;
}

std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    for (const auto& n : v)
        s += n + " ";
    return s;
}

// A run started in the background, its stderr into a file.
struct Child {
    pid_t pid = -1;
    fs::path err;

    Child(const Sandbox& box, const std::string& src, const std::string& dst)
        : err(box.dir().parent_path() / (box.dir().filename().string() + ".err"))
    {
        std::vector<std::string> args { box.exe().string(), "parent1", "parent2", src, box.path(dst).string() };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addchdir_np(&fa, box.dir().c_str());
        if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        fs::remove(err, ec);
    }
    int wait()
    {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        pid = -1;
        return status;
    }
    std::string stderr_text() const
    {
        std::ifstream in(err);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Until the run has made its folder under TEMP: then it is surely under way.
bool wait_for_run_folder(const Sandbox& box)
{
    for (int i = 0; i < 2000; ++i) {
        std::error_code ec;
        if (fs::is_directory(box.path("TEMP"), ec))
            for (const auto& e : fs::directory_iterator(box.path("TEMP"), ec))
                if (e.path().filename().string().rfind("run", 0) == 0)
                    return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// A drawing with a stored image, drawn onto 20000 x 20000 pixels: a second or two of work.
void large_run(const Sandbox& box)
{
    box.settings(0, "20000", "20000");
    fs::copy_file(kExamples / "jww_sampler.jww", box.path("plan.jww"));
}

struct SignalCase {
    const char* name;
    int sig;
};

class SignalEndsRun : public testing::TestWithParam<SignalCase> { };

// Each signal at moments spread over a whole run: before the folder exists, while drawing, while encoding,
// after the rename. The run either finished (0, the picture whole) or ended with 128 + the signal and no file.
TEST_P(SignalEndsRun, AtAnyMomentLeavesNothingBehind)
{
    const SignalCase c = GetParam();
    const unsigned seed = std::random_device {}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delay_ms(0, 2000);
    for (int round = 0; round < 3; ++round) {
        Sandbox box;
        large_run(box);
        Child run(box, box.path("plan.jww").string(), "plan.png");
        ASSERT_GT(run.pid, 0);
        const int delay = round == 0 ? 0 : delay_ms(rng);
        SCOPED_TRACE("signal after " + std::to_string(delay) + " ms");
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(run.pid, c.sig);
        const int status = run.wait();
        // Before main has set its handlers the signal kills the process outright, before it made anything.
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), c.sig);
            EXPECT_EQ(left_behind(box, { "plan.jww" }), std::vector<std::string> {}) << joined(left_behind(box));
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 0) {
            const auto img = e2e::load_image(box.path("plan.png"));
            ASSERT_TRUE(img);
            EXPECT_EQ(img->width, 20000);
            EXPECT_EQ(left_behind(box, { "plan.jww", "plan.png" }), std::vector<std::string> {});
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.sig) << run.stderr_text();
        EXPECT_EQ(left_behind(box, { "plan.jww" }), std::vector<std::string> {}) << joined(left_behind(box));
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndsRun,
    testing::Values(SignalCase { "Term", SIGTERM }, SignalCase { "Int", SIGINT }, SignalCase { "Hup", SIGHUP }),
    [](const auto& info) { return std::string(info.param.name); });

// A crash in the middle of a run is reported as a failure of the stage it met, with a line saying so, and the
// run's files are removed all the same.
TEST(RunEnd, CrashIsReportedAndCleanedUp)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers handle crashes themselves";
    for (const int sig : { SIGSEGV, SIGBUS, SIGABRT }) {
        Sandbox box;
        large_run(box);
        Child run(box, box.path("plan.jww").string(), "plan.png");
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(wait_for_run_folder(box));
        ::kill(run.pid, sig);
        const int status = run.wait();
        ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << WTERMSIG(status);
        const int code = WEXITSTATUS(status);
        // Before the drawing is read the run counts as not started; the crash then falls on the settings stage.
        EXPECT_TRUE(code == 2 || code == 3 || code == 4) << code;
        const std::string err = run.stderr_text();
        EXPECT_NE(err.find("the conversion crashed (signal " + std::to_string(sig) + ")"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(left_behind(box, { "plan.jww" }), std::vector<std::string> {}) << joined(left_behind(box));
    }
}

// A run folder that a killed run left: removed by the next run once a minute has passed and nobody holds its
// lock; a live run's folder (locked), a recent one and a name not of ours stay.
TEST(RunEnd, StaleRunFoldersAreReclaimedLiveOnesKept)
{
    Sandbox box;
    box.settings(3);
    fs::copy_file(kExamples / "jww_sampler.jww", box.path("plan.jww"));
    fs::create_directory(box.path("TEMP"));
    auto folder = [&](const std::string& name, int age_s) {
        const fs::path p = box.path("TEMP") / name;
        fs::create_directory(p);
        ::chmod(p.c_str(), 0700);
        std::ofstream(p / "wheel.bmp") << "left over";
        const timespec t[2] = { { ::time(nullptr) - age_s, 0 }, { ::time(nullptr) - age_s, 0 } };
        ::utimensat(AT_FDCWD, p.c_str(), t, 0);
        return p;
    };
    const fs::path stale = folder("runaaaaaaaaaa", 120);
    const fs::path live = folder("runbbbbbbbbbb", 120);
    const fs::path recent = folder("runcccccccccc", 5);
    const fs::path foreign = folder("run-not-ours", 120);
    const int lock = ::open(live.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const e2e::RunResult r = box.convert("plan.jww", "plan.png");
    ::close(lock);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live / "wheel.bmp"));
    EXPECT_TRUE(fs::exists(recent / "wheel.bmp"));
    EXPECT_TRUE(fs::exists(foreign / "wheel.bmp"));
}

struct BudgetCase {
    const char* name;
    const char* env; // TORVANE_MAX_PIXELS, or null
    const char* source; // under examples/ or the findings
    int code;
    const char* says; // part of the message, or "" for none
};

class OutputBudget : public testing::TestWithParam<BudgetCase> { };

// The output pixel budget: a 9 KB drawing whose paper asks for 92520 x 92520 pixels is refused before anything is
// drawn; the environment variable lowers or raises it, and a value that is no number is a usage error.
TEST_P(OutputBudget, RefusesPastItBeforeDrawing)
{
    const BudgetCase c = GetParam();
    Sandbox box;
    box.settings(3);
    const fs::path src = fs::exists(kExamples / c.source) ? kExamples / c.source : kFindings / c.source;
    const std::string name = src.filename().string();
    fs::copy_file(src, box.path(name));
    std::vector<std::string> argv { "/usr/bin/env" };
    if (c.env)
        argv.push_back(std::string("TORVANE_MAX_PIXELS=") + c.env);
    argv.insert(argv.end(), { box.exe().string(), "p1", "p2", box.path(name).string(), box.path("out.png").string() });
    const e2e::RunResult r = e2e::run_command(argv, box.dir());
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    if (c.code == 0) {
        EXPECT_TRUE(r.err.empty()) << r.err;
        EXPECT_TRUE(e2e::load_image(box.path("out.png")));
        return;
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(left_behind(box, { name }), std::vector<std::string> {}) << joined(left_behind(box, { name }));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputBudget,
    testing::Values(BudgetCase { "HugePaper", nullptr, "m7_paper_23m.m7", 4,
                        "image of 92520 x 92520 pixels is past the output budget of 1000000000 pixels" },
        BudgetCase { "Lowered", "1000", "jww_sampler.jww", 4, "past the output budget of 1000 pixels" },
        BudgetCase { "Raised", "2e9", "jww_sampler.jww", 0, "" },
        BudgetCase { "NotANumber", "lots", "jww_sampler.jww", 2, "TORVANE_MAX_PIXELS: not a number of pixels" },
        BudgetCase { "Zero", "0", "jww_sampler.jww", 2, "TORVANE_MAX_PIXELS" }),
    [](const auto& info) { return std::string(info.param.name); });

// A destination folder on a file system too small: an uncompressed picture that cannot fit is refused before
// drawing; a compressed one fails as the disk fills. Either way exit 4, one line, and no hidden file left.
TEST(RunEnd, FullDestinationFails)
{
    Sandbox box;
    box.settings(0, "3000", "3000");
    fs::copy_file(kExamples / "jww_sampler.jww", box.path("plan.jww"));
    const fs::path small = box.path("small");
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    struct Unmount {
        fs::path p;
        ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
    } unmount { small };
    struct Case {
        const char* dest;
        const char* says;
    };
    for (const Case c : { Case { "small/plan.bmp", "and its folder has 0 MiB free" },
             Case { "small/plan.png", "No space left on device" } }) {
        const e2e::RunResult r = box.convert("plan.jww", c.dest);
        EXPECT_EQ(r.exit_code, 4) << c.dest << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(fs::is_empty(small)) << c.dest;
    }
}

} // namespace
