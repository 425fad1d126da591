// Planning outputs, and one conversion through TForm1 with standard streams and foreign names staged.
#include "cli/Convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <set>

#include "app/DocumentType.h"
#include "app/RunFolder.h"
#include "app/Unit1.h"
#include "platform/Cp932.h"
#include "platform/OutputFile.h"
#include "platform/OutputFormat.h"
#include "platform/Termination.h"
#include "platform/TextFile.h"
#include "util/Func_2.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// Lower-cases the extension and drops its dot, so "plan.PNG" gives "png". A name without an
// extension gives "", and so does a dotfile such as ".png", whose extension std::filesystem
// reports as empty. plan_conversions and convert_one compare formats in this form.
std::string lower_extension(const std::string& name)
{
    std::string e = fs::path(name).extension().native();
    for (char& c : e)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return e.empty() ? e : e.substr(1);
}

// The names of a --files-from list: lines (a CR before the LF is part of the name) or NUL-separated.
bool read_list(const std::string& from, bool nul, std::vector<std::string>& names, std::string& error)
{
    std::ifstream file;
    std::istream* in = &std::cin;
    // "-" reads the list from standard input. A named list is opened in binary so that no CR is
    // translated away and each stays in its name.
    if (from != "-") {
        file.open(from, std::ios::binary);
        if (!file) {
            error = from + ": cannot read the list of sources: " + std::strerror(errno);
            return false;
        }
        in = &file;
    }
    std::string name;
    // Empty entries are dropped, so a trailing separator or a doubled one adds no source. Names
    // are appended after the sources already in `names`.
    while (std::getline(*in, name, nul ? '\0' : '\n'))
        if (!name.empty())
            names.push_back(std::move(name));
    return true;
}

bool copy_fd(int in, int out, std::string& error)
{
    // Copies through a 64 KiB buffer until read reports end of file. An interrupted read is
    // retried; any other read or write failure stops with `error` set, and whatever was already
    // written stays written.
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0)
            return true;
        if (!write_all(out, std::string_view(buf, size_t(n)), error))
            return false;
    }
}

// The staged image to where it was asked for: standard output, or a file replaced whole.
bool deliver(const std::u16string& staged, const std::string& output, std::string& error)
{
    // The staged image is opened first, so a missing image fails before standard output or the
    // destination is touched.
    const int in = ::open(platform::fs_path(staged).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = false;
    if (output == "-") {
        ok = copy_fd(in, STDOUT_FILENO, error);
    } else {
        platform::OutputFile out;
        // Each step runs only if the one before returned true, so the destination is committed
        // only after the whole copy succeeded.
        ok = out.open(fs::path(output), error, true) && copy_fd(in, out.fd(), error) && out.commit(error);
    }
    ::close(in);
    return ok;
}

void replace_all(std::string& s, const std::string& from, const std::string& to)
{
    // An empty `from` leaves `s` unchanged.
    if (from.empty())
        return;
    // The search resumes after the inserted text, so text that a replacement itself contains is
    // not replaced again.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

} // namespace

bool write_all(int fd, std::string_view text, std::string& error)
{
    // Loops because write may take only part of the text. EINTR retries at the same offset, and a
    // write of zero bytes is reported as ENOSPC because it sets no errno.
    for (size_t done = 0; done < text.size();) {
        const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            error = std::strerror(w < 0 ? errno : ENOSPC);
            return false;
        }
        done += size_t(w);
    }
    return true;
}

std::string timeout_line(const std::string& source, const std::string& seconds)
{
    // For example, ("a.jww", "30") gives "a.jww: stopped after 30 s (--timeout)".
    return source + ": stopped after " + seconds + " s (--timeout)";
}

// Standard input into a file of the private folder, named with the extension its content calls for.
std::u16string stage_stdin(const std::u16string& folder, std::string& error)
{
    const std::u16string raw = folder + u"stdin";
    // O_EXCL and O_NOFOLLOW make the open fail rather than reuse or follow anything already named
    // "stdin" in the folder. Mode 0600 limits the copy to its owner.
    const int fd = ::open(platform::fs_path(raw).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return {};
    }
    const bool ok = copy_fd(STDIN_FILENO, fd, error);
    // A close failure is recorded only when the copy itself succeeded, so the first error is the
    // one kept.
    if (::close(fd) != 0 && ok)
        error = std::strerror(errno);
    if (!ok || !error.empty())
        return {};
    // The type is judged from the bytes because standard input has no name. The file is then
    // renamed with that type's extension so that a name-based reader sees the right type.
    const DocumentType* type = document_type_of_content(raw);
    if (!type) {
        error = "not a drawing this program reads (" + document_extensions() + ")";
        return {};
    }
    const std::u16string named = raw + std::u16string(type->ext);
    if (std::rename(platform::fs_path(raw).c_str(), platform::fs_path(named).c_str()) != 0) {
        error = std::strerror(errno);
        return {};
    }
    return named;
}

std::u16string executable_folder()
{
    std::error_code ec;
    // When /proc/self/exe cannot be read, the current folder "." stands in.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::u16string(u".") : platform::from_fs_path(exe.parent_path());
}

bool plan_conversions(const ConvertRequest& r, Plan& plan, std::string& error)
{
    // Command-line sources come first, followed by the --files-from names.
    std::vector<std::string> sources = r.sources;
    if (!r.files_from.empty() && !read_list(r.files_from, r.null_separated, sources, error))
        return false;
    if (sources.empty()) {
        error = "no drawing given";
        return false;
    }
    const bool stdin_source = std::find(sources.begin(), sources.end(), "-") != sources.end();
    // "-" must stand alone. With other sources, or with a list that itself came from standard
    // input, standard input would have two readers.
    if (stdin_source && (sources.size() > 1 || r.files_from == "-")) {
        error = "standard input (-) can be the only source";
        return false;
    }
    // With no -o, a standard-input source goes to standard output, while named sources get an
    // image beside them.
    const bool to_stdout = r.output == "-" || (r.output.empty() && stdin_source);
    std::error_code ec;
    // A worker's -o is always the image itself: a folder in its place is a failure, never where to put it.
    const bool to_folder = !to_stdout && !r.output.empty() && r.worker_of == 0
        && (r.output.back() == '/' || fs::is_directory(r.output, ec));
    // For example, "-o out/" or an existing folder "out" gives to_folder, and "-o pic.png" gives
    // to_file.
    const bool to_file = !to_stdout && !to_folder && !r.output.empty();
    if ((to_stdout || to_file) && sources.size() > 1) {
        error = "several sources need -o DIR (or no -o), not one file";
        return false;
    }
    if (stdin_source && to_folder) {
        error = "standard input has no name to give its image: use -o FILE or -o -";
        return false;
    }
    plan.format = r.format;
    if (to_file) {
        // With no -f, the extension of -o chooses the format; with both, they must agree. "-o
        // a.PNG -f png" passes, "-o a.jpg -f png" is refused, and "-o a" with no -f has no format.
        const std::string ext = lower_extension(r.output);
        if (plan.format.empty())
            plan.format = ext;
        if (plan.format.empty()) {
            error = r.output + ": no extension to tell the format: add one or give -f";
            return false;
        }
        if (ext != plan.format) {
            error = r.output + ": its extension does not name the " + plan.format + " format";
            return false;
        }
    }
    if (plan.format.empty())
        plan.format = "png";
    // The format is checked by asking for a writer of a file name with that extension.
    const auto format = platform::output_format(fs::path("image." + plan.format));
    if (!format) {
        error = plan.format + ": not an image format this program writes";
        return false;
    }
    if (r.settings.transparent && !format->alpha) {
        error = "the " + plan.format + " format has no transparency: use png, tif, webp, gif, pdf or svg";
        return false;
    }
    // The folder, with any missing parents, is made only after every usage check has passed.
    if (to_folder && !fs::is_directory(r.output, ec) && !fs::create_directories(r.output, ec)) {
        error = r.output + ": cannot make the folder: " + ec.message();
        return false;
    }
    std::set<std::string> taken;
    for (const std::string& src : sources) {
        Job job { src, to_stdout ? "-" : r.output, {} };
        // Each image keeps the source's stem with the format's extension. "plans/a.jww" gives
        // "plans/a.png" without -o, or "out/a.png" with -o out.
        if (!to_stdout && (to_folder || r.output.empty())) {
            const fs::path p(src);
            const fs::path name = p.stem().native() + "." + plan.format;
            job.output = (to_folder ? fs::path(r.output) / name : p.parent_path() / name).native();
        }
        // Outputs are compared after lexical normalisation, so "out/./a.png" and "out/a.png"
        // collide. The later source is kept with a refusal rather than dropped. Standard output is
        // not checked because it can only have one source.
        if (!to_stdout && !taken.insert(fs::path(job.output).lexically_normal().native()).second)
            job.refusal = src + ": skipped: " + job.output + " is already the image of another source";
        plan.jobs.push_back(std::move(job));
    }
    return true;
}

int convert_one(const Job& job, const std::string& format, const detail::RunSettings& settings, int err_fd)
{
    auto fail = [&](int code, const std::string& line) {
        ::dprintf(err_fd, "drawconv: %s\n", line.c_str());
        return code;
    };
    // A planned refusal is printed and returned as an output failure without starting the driver.
    if (!job.refusal.empty())
        return fail(int(RunOutcome::Output), job.refusal);
    const bool from_stdin = job.source == "-";
    const bool to_stdout = job.output == "-";
    // The image is staged when it goes to standard output or when the destination's extension is
    // not the format's, as with "-o pic" and -f png. The driver then writes "image.png" in the
    // private folder, and deliver copies it out.
    const bool staged = to_stdout || lower_extension(job.output) != format;
    // Refused before any folder is made or any source is read.
    if (to_stdout && ::isatty(STDOUT_FILENO))
        return fail(int(RunOutcome::Usage), "will not write an image to a terminal: give -o FILE or a pipe");
    detail::RunFolder stage;
    std::u16string folder;
    if (from_stdin || staged) {
        folder = stage.make(u"");
        if (folder.empty())
            return fail(int(RunOutcome::Output), "cannot make a private temporary folder");
    }
    std::u16string src = platform::path_from_bytes(job.source);
    if (from_stdin) {
        std::string error;
        src = stage_stdin(folder, error);
        if (src.empty())
            return fail(int(RunOutcome::Source), "-: " + error);
    }
    const std::u16string dst = platform::path_from_bytes(job.output);
    // For a staged image, the real destination is checked here, because the driver only sees the
    // staged target.
    if (staged && !to_stdout) {
        if (const std::string why = detail::destination_refusal(src, dst); !why.empty())
            return fail(int(RunOutcome::Output), job.output + ": " + why);
    }
    const std::u16string target = staged ? folder + u"image." + platform::utf8_to_utf16(format) : dst;
    // A crash names the file of the stage it happened in, as the person gave it, never a staged copy.
    auto shown = [&](const std::u16string& file) {
        if (staged && file == target)
            return to_stdout ? std::string("standard output") : job.output;
        if (from_stdin && file == src)
            return std::string("-");
        return platform::path_to_bytes(file);
    };
    auto crash_report = [&](const std::string& file) {
        platform::set_crash_report(kCrashed, "drawconv: " + file + ": the conversion crashed", err_fd);
    };
    // The report first names the source as given. Each stage the driver reports replaces it with
    // that stage's file, mapped through `shown`.
    crash_report(job.source);
    TForm1 form;
    form.on_stage = [&](RunOutcome, const std::u16string& file) { crash_report(shown(file)); };
    try {
        form.FormCreate({ u"drawconv", src, target }, executable_folder(), settings);
        form.convert(src, target);
    } catch (const std::bad_alloc&) {
        form.out_of_memory();
    }
    // FormClose runs after success and after bad_alloc alike, before the outcome and message are
    // read.
    form.FormClose();
    int code = int(form.outcome());
    std::string message = form.message();
    // Only a staged image that exists is delivered. A delivery failure replaces the driver's
    // outcome and message with an output failure.
    if (staged && IsFile(target)) {
        std::string error;
        if (!deliver(target, job.output, error)) {
            code = int(RunOutcome::Output);
            message = (to_stdout ? std::string("standard output") : job.output) + ": cannot write the image: " + error;
        }
    }
    if (code == 0)
        return 0;
    // The driver's message names the staged paths. They are rewritten to what the person gave: the
    // staged image becomes the output name or "standard output", and the staged copy of standard
    // input becomes "-".
    replace_all(message, platform::path_to_bytes(target), to_stdout ? "standard output" : job.output);
    if (from_stdin)
        replace_all(message, platform::path_to_bytes(src), "-");
    return fail(code, message);
}

} // namespace cli
