// drawconv's options, help texts and their checks, through CLI11.
#include "cli/Options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>

#include "cli/Convert.h"

#ifndef TORVANE_VERSION
// Used when the build defines no TORVANE_VERSION, so --version then prints "drawconv unknown".
#define TORVANE_VERSION "unknown"
#endif

namespace cli {
namespace {

// parse_command_line sets this as the footer, so --help prints it below the option list.
constexpr const char* kFooter = R"(
Each SOURCE (.jww .jws .jwc .jwk .m7, any letter case) becomes one image named like it with the format's
extension, beside it or in the folder given by -o. Without a size option a drawing is drawn on its paper
at 150 dpi and a symbol (.jws .jwk) over its extents at 150 dpi, with a 5 % margin all round. Several
sources are converted in parallel, each in a process of its own; a failure prints one line naming its file.

Commands:
  drawconv info [--json] FILE...        what drawings hold (format, paper, layers, entities, ...)
  drawconv thumbnail -s SIZE IN OUT     a PNG preview of at most SIZE x SIZE pixels, for file managers

Exit status: 0 all converted; 2 usage; 3 a source missing or not readable (its image holds what could be
read); 4 an output not written; 5 a conversion crashed or passed --timeout. With several failures, the
largest code. Ended by a signal: 128 + its number, with nothing left behind.
See drawconv(1).)";

struct NamedColour {
    std::string_view name;
    uint32_t rgb;
};
// Names are compared after lower-casing, so "Grey" and "GREY" both match; gray and grey share one
// value.
constexpr NamedColour kColours[] = { { "white", 0xFFFFFF }, { "black", 0x000000 }, { "gray", 0x808080 },
    { "grey", 0x808080 }, { "red", 0xFF0000 }, { "green", 0x008000 }, { "blue", 0x0000FF }, { "yellow", 0xFFFF00 },
    { "cyan", 0x00FFFF }, { "magenta", 0xFF00FF } };

// "#RRGGBB", "RRGGBB", "#RGB" or a basic colour name.
std::optional<uint32_t> parse_colour(std::string s)
{
    // Lower-casing first lets names and hex digits match in any case, so "#FFaa00" is read as
    // "#ffaa00".
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const NamedColour& n : kColours)
        if (n.name == s)
            return n.rgb;
    if (!s.empty() && s[0] == '#')
        s.erase(0, 1);
    // Only 3 or 6 hex digits pass, so signs, spaces and a "0x" prefix are refused here even though
    // stoul alone would take them.
    if ((s.size() != 6 && s.size() != 3) || s.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    if (s.size() == 3)
        s = { s[0], s[0], s[1], s[1], s[2], s[2] };
    // With at most six hex digits the value fits in 24 bits, so stoul cannot throw here.
    return uint32_t(std::stoul(s, nullptr, 16));
}

// "WIDTHxHEIGHT", each 1..32767.
std::optional<std::pair<int, int>> parse_size(const std::string& s)
{
    int w = 0;
    int h = 0;
    char x = 0;
    char rest = 0;
    // The trailing %c catches anything after the height. "800x600" gives 3 conversions and passes,
    // "800x600px" gives 4 and is refused, and "800*600" fails the separator test.
    if (std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X'))
        return std::nullopt;
    // These are the same bounds that --width and --height check with CLI::Range.
    if (w < 1 || h < 1 || w > 32767 || h > 32767)
        return std::nullopt;
    return std::pair { w, h };
}

// A whole number, or a decimal one, within [low, high]; none for anything else.
std::optional<double> parse_number(const std::string& s, double low, double high)
{
    // Without this check, strtod would stop at the terminator of "" and the empty text would pass
    // as 0.
    if (s.empty())
        return std::nullopt;
    char* end = nullptr;
    // errno is cleared so only this call's range error counts. "1e999" overflows and is refused,
    // "nan" and "inf" fail isfinite, and "5s" fails the end check.
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (*end != 0 || errno != 0 || !std::isfinite(v) || v < low || v > high)
        return std::nullopt;
    return v;
}

// Seconds as a person wrote them: 600, 1.5.
std::string seconds_text(double v)
{
    char buf[32];
    // %.6g drops trailing zeros, so 600 prints "600" and 1.5 prints "1.5".
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

constexpr double kMaxTimeout = 1e9; // about 30 years: far past any conversion, still exact in milliseconds
// The upper bound that --max-pixels is checked against, both when parsing and in settle_convert.
constexpr double kMaxPixels = 1e18;

// Used for -f. It lower-cases the text and drops one leading dot, so ".PNG" becomes "png".
std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!s.empty() && s[0] == '.')
        s.erase(0, 1);
    return s;
}

// Help and version to stdout with status 0 (4 when they could not be written); a usage error to stderr with
// status 2.
int exit_status(const CLI::App& app, const CLI::ParseError& e)
{
    // Help and version text is collected in memory rather than sent straight to stdout, so a
    // failed write can be reported and turned into status 4.
    std::ostringstream out;
    // CLI11 returns 0 from exit for help and version requests and nonzero for real parse errors.
    // Those errors are printed to stderr through the failure_message set in parse_command_line.
    const int rc = app.exit(e, out, std::cerr);
    // Every nonzero CLI11 code is folded into 2, the usage status.
    if (rc != 0)
        return 2;
    std::string error;
    if (write_all(STDOUT_FILENO, out.str(), error))
        return 0;
    std::cerr << "drawconv: standard output: cannot write: " << error << "\n";
    return 4;
}

// Options as given, before they are checked against each other and settled into the request.
struct Given {
    std::optional<double> dpi;
    std::string size;
    std::optional<int> width;
    std::optional<int> height;
    std::string background;
    std::string timeout;
    std::string max_pixels;
};

// Options needing no later work go straight into r. The rest go into g for settle_convert, and the
// validators here reject bad text at parse time.
void add_convert_options(CLI::App& app, ConvertRequest& r, Given& g)
{
    app.add_option("SOURCE", r.sources, "drawings to convert; - reads one from standard input");
    app.add_option("-o,--output", r.output,
        "FILE (one source), DIR (an existing folder, or a name ending in /) or - for standard output");
    app.add_option("-f,--format", r.format,
           "png (default), jpg, bmp, gif, tif, webp, ..., pdf, svg, eps, ps; else from -o's extension")
        ->transform([](std::string s) { return lower(s); });
    auto* o_dpi = app.add_option("--dpi", g.dpi, "resolution over the paper (default 150)")
                      ->check(CLI::Validator(
                          [](std::string& s) {
                              char* end = nullptr;
                              const double v = std::strtod(s.c_str(), &end);
                              // The value must be above 0 and below 1e6 with nothing after the
                              // number, so "72dpi" and "-5" are refused.
                              return *end == 0 && v > 0 && v < 1e6 ? std::string() : "not a positive number: " + s;
                          },
                          "N"));
    auto* o_size = app.add_option("--size", g.size, "exact size in pixels, e.g. 1600x1200")
                       ->check(CLI::Validator(
                           [](std::string& s) {
                               return parse_size(s) ? std::string() : "not WIDTHxHEIGHT in 1..32767: " + s;
                           },
                           "WxH"));
    auto* o_width = app.add_option("--width", g.width, "width in pixels; the height follows the drawing")
                        ->check(CLI::Range(1, 32767));
    auto* o_height = app.add_option("--height", g.height, "height in pixels; the width follows the drawing")
                         ->check(CLI::Range(1, 32767));
    // These excludes make any two size options a usage error, so at most one size rule reaches
    // settle_convert. For example, --dpi 300 --width 800 exits with status 2.
    o_dpi->excludes(o_size, o_width, o_height);
    o_size->excludes(o_width, o_height);
    o_width->excludes(o_height);
    auto* o_bg = app.add_option("--background", g.background,
                        "colour under the drawing: #RRGGBB, #RGB or a name "
                        "(white, black, ...); default: the drawing's own")
                     ->check(CLI::Validator(
                         [](std::string& s) { return parse_colour(s) ? std::string() : "not a colour: " + s; },
                         "COLOR"));
    // --transparent is written straight into the run settings; the excludes below refuse it
    // together with --background.
    auto* o_tr = app.add_flag("--transparent", r.settings.transparent,
        "nothing under the drawing: an image with alpha (png, tif, webp, gif, pdf, svg; not jpg, bmp or eps)");
    o_bg->excludes(o_tr);
    app.add_option("-j,--jobs", r.jobs, "conversions at once (default: one per processor)")->check(CLI::Range(1, 4096));
    app.add_flag("-q,--quiet", r.quiet, "no progress line and no summary; failures are still printed");
    app.add_flag("--progress", r.progress, "a progress line also when stderr is not a terminal");
    app.add_option("--files-from", r.files_from, "read more sources from FILE, one per line; - for standard input");
    app.add_flag("-0,--null", r.null_separated, "the --files-from list is separated by NUL bytes (find -print0)");
    // Help texts are built from kDefaultTimeout and the default pixel limit, so they show the
    // values actually used.
    app.add_option("--timeout", g.timeout,
           "seconds a source may take before it is stopped as failed (default " + seconds_text(kDefaultTimeout)
               + "; 0: no limit)")
        ->check(CLI::Validator(
            [](std::string& s) {
                return parse_number(s, 0, kMaxTimeout) ? std::string() : "not a number of seconds: " + s;
            },
            "S"));
    app.add_option("--max-pixels", g.max_pixels,
           "the most pixels an image may have (default " + std::to_string(int64_t(detail::default_max_pixels)) + ")")
        ->check(CLI::Validator(
            [](std::string& s) {
                return parse_number(s, 1, kMaxPixels) ? std::string() : "not a positive number of pixels: " + s;
            },
            "N"));
    // Given by a batch to the processes it starts; no person has a use for it.
    app.add_option(kWorkerOption, r.worker_of)->group("")->check(CLI::PositiveNumber);
}

// Size, background and limits into the run settings, and the same options for worker processes.
void settle_convert(ConvertRequest& r, const Given& g)
{
    // Runs only after a parse that succeeded with sources given. The validators have already
    // checked the same bounds, so the parses below succeed and their value_or fallbacks are not
    // taken.
    detail::RunSettings& s = r.settings;
    s.private_temp = true;
    s.replace = true;
    // Dpi is the starting rule; the branches below replace it with whichever single size option
    // was given.
    s.size = detail::SizeRule::Dpi;
    s.dpi = g.dpi.value_or(kDefaultDpi);
    // Only options actually given are forwarded. With no --dpi, this process uses kDefaultDpi
    // (150).
    if (g.dpi)
        r.forwarded.insert(r.forwarded.end(), { "--dpi", std::to_string(*g.dpi) });
    // parse_size fails on the empty string, so an absent --size falls through to the width and
    // height tests.
    if (const auto wh = parse_size(g.size)) {
        s.size = detail::SizeRule::Pixels;
        s.width = wh->first;
        s.height = wh->second;
        r.forwarded.insert(r.forwarded.end(), { "--size", g.size });
    } else if (g.width) {
        s.size = detail::SizeRule::Width;
        s.width = *g.width;
        r.forwarded.insert(r.forwarded.end(), { "--width", std::to_string(*g.width) });
    } else if (g.height) {
        s.size = detail::SizeRule::Height;
        s.height = *g.height;
        r.forwarded.insert(r.forwarded.end(), { "--height", std::to_string(*g.height) });
    }
    if (!g.background.empty()) {
        // The validator already accepted this text, so the optional holds a colour.
        s.background = parse_colour(g.background);
        r.forwarded.insert(r.forwarded.end(), { "--background", g.background });
    }
    if (s.transparent)
        r.forwarded.push_back("--transparent");
    if (!g.max_pixels.empty()) {
        s.max_pixels = parse_number(g.max_pixels, 1, kMaxPixels).value_or(0);
        r.forwarded.insert(r.forwarded.end(), { "--max-pixels", g.max_pixels });
    }
    // An absent --timeout gives kDefaultTimeout (600), while an explicit 0 means no limit. The
    // timeout is not added to forwarded.
    r.timeout = g.timeout.empty() ? kDefaultTimeout : parse_number(g.timeout, 0, kMaxTimeout).value_or(0);
    // For the default this gives "600"; for --timeout 1.5 it gives "1.5".
    r.timeout_text = seconds_text(r.timeout);
}

} // namespace

Parsed parse_command_line(int argc, char** argv)
{
    Parsed p;
    CLI::App app { "Converts drawings (.jww .jws .jwc .jwk .m7) into images.", "drawconv" };
    app.set_version_flag("--version", std::string("drawconv ") + TORVANE_VERSION);
    app.footer(kFooter);
    // One line, like every other failure.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return "drawconv: " + std::string(e.what()) + " (drawconv --help tells more)\n";
    });
    // The command takes either no subcommand, which means a plain conversion, or exactly one of
    // info and thumbnail.
    app.require_subcommand(0, 1);
    Given given;
    // Conversion options belong to the top-level app, so a conversion needs no subcommand name.
    add_convert_options(app, p.convert, given);

    CLI::App* info = app.add_subcommand("info", "tell what drawings hold");
    info->add_option("FILE", p.info.files, "drawings; - reads one from standard input")->required();
    info->add_flag("--json", p.info.json, "one JSON object per file, one per line (see drawconv(1))");

    CLI::App* thumb = app.add_subcommand("thumbnail", "a PNG preview for file managers");
    thumb->add_option("-s,--size", p.thumbnail.size, "largest side in pixels")->required()->check(CLI::Range(1, 32767));
    thumb->add_option("INPUT", p.thumbnail.input, "the drawing")->required();
    thumb->add_option("OUTPUT", p.thumbnail.output, "the PNG to write, whatever its name ends in")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit_status has already printed the help, version or error, so command stays Exit with
        // the status it chose.
        p.exit_code = exit_status(app, e);
        return p;
    }
    if (info->parsed()) {
        p.command = Command::Info;
        return p;
    }
    if (thumb->parsed()) {
        p.command = Command::Thumbnail;
        return p;
    }
    // Sources may come from --files-from alone, so only both being empty is an error; a bare
    // "drawconv" exits with status 2.
    if (p.convert.sources.empty() && p.convert.files_from.empty()) {
        std::cerr << "drawconv: no drawing given (drawconv --help tells more)\n";
        p.exit_code = 2;
        return p;
    }
    settle_convert(p.convert, given);
    p.command = Command::Convert;
    return p;
}

} // namespace cli
