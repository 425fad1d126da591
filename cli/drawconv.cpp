// Program entry of drawconv: convert drawings (one in this process, many in worker processes), info, thumbnail.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>

#include "app/QuietStderr.h"
#include "cli/Batch.h"
#include "cli/Convert.h"
#include "cli/Info.h"
#include "cli/Options.h"
#include "platform/Termination.h"

namespace {

int convert(const cli::ConvertRequest& r)
{
    cli::Plan plan;
    std::string error;
    if (!cli::plan_conversions(r, plan, error)) {
        std::fprintf(stderr, "drawconv: %s\n", error.c_str());
        return 2;
    }
    if (plan.jobs.size() == 1) {
        const int err = detail::quiet_stderr();
        if (r.timeout > 0)
            platform::set_time_limit(
                r.timeout, cli::kCrashed, "drawconv: " + cli::timeout_line(plan.jobs[0].source, r.timeout_text), err);
        return cli::convert_one(plan.jobs[0], plan.format, r.settings, err);
    }
    cli::BatchOptions o;
    o.jobs = r.jobs > 0 ? r.jobs : cli::processor_count();
    const bool terminal = ::isatty(STDERR_FILENO);
    o.progress = !r.quiet && (terminal || r.progress);
    o.progress_lines = o.progress && !terminal;
    o.summary = o.progress;
    o.worker_options = { "-f", plan.format };
    o.worker_options.insert(o.worker_options.end(), r.forwarded.begin(), r.forwarded.end());
    o.timeout = r.timeout;
    o.timeout_text = r.timeout_text;
    return cli::run_batch(plan.jobs, o);
}

int thumbnail(const cli::ThumbnailRequest& t)
{
    detail::RunSettings s;
    s.size = detail::SizeRule::Within;
    s.width = t.size;
    s.height = t.size;
    s.private_temp = true;
    s.replace = true;
    return cli::convert_one({ t.input, t.output, {} }, "png", s, detail::quiet_stderr());
}

// A worker ends with the batch that started it, even one killed outright. A batch that died before the
// request was made shows in this process no longer being its child.
bool bind_to_batch(int batch)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    return ::getppid() == pid_t(batch);
}

} // namespace

int main(int argc, char** argv)
{
    // First: from here on a signal removes what this process has made.
    platform::start_termination_watch();
    const cli::Parsed p = cli::parse_command_line(argc, argv);
    switch (p.command) {
    case cli::Command::Convert:
        if (p.convert.worker_of != 0 && !bind_to_batch(p.convert.worker_of))
            return 128 + SIGTERM;
        return convert(p.convert);
    case cli::Command::Info: return cli::run_info(p.info);
    case cli::Command::Thumbnail: return thumbnail(p.thumbnail);
    case cli::Command::Exit: break;
    }
    return p.exit_code;
}
