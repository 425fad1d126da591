// The info command: each file read through the driver's loading step in a form of its own, then told.
#include "cli/Info.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <sstream>

#include "app/DocumentType.h"
#include "app/RunFolder.h"
#include "app/Unit1.h"
#include "cli/Convert.h"
#include "platform/Cp932.h"
#include "util/Func_2.h"

namespace cli {
namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const std::u16string& s) { return platform::utf16_to_utf8(s); }

// Numbers a file may hold as NaN or infinity are null in JSON.
Json number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// An absent value becomes null. Floating values also go through `number`, so NaN and infinity
// become null too.
template <class T> Json optional(const std::optional<T>& v)
{
    if (!v)
        return nullptr;
    if constexpr (std::is_floating_point_v<T>)
        return number(*v);
    else
        return *v;
}

Json strings(const std::vector<std::u16string>& list)
{
    Json a = Json::array();
    for (const std::u16string& s : list)
        a.push_back(utf8(s));
    return a;
}

// Ten significant digits, so 0.1 + 0.2 prints as "0.3" while the JSON keeps full precision.
std::string text_number(double v)
{
    std::ostringstream o;
    o.precision(10);
    o << v;
    return o.str();
}

// A few lines for people: only what is there, named layers and groups only.
void print_text(std::ostream& out, const std::string& file, const Json& j)
{
    // Keys are read without checks, so `j` must have the shape info_json builds.
    out << file << "\n";
    if (!j["error"].is_null())
        out << "  error: " << j["error"].get<std::string>() << "\n";
    // A file of no known format shows only its name and error line.
    if (j["format"].is_null())
        return;
    out << "  format: " << j["format"].get<std::string>();
    if (!j["version"].is_null())
        out << ", version " << j["version"].get<int64_t>();
    out << "\n";
    if (!j["title"].get<std::string>().empty())
        out << "  title: " << j["title"].get<std::string>() << "\n";
    const Json& paper = j["paper"];
    out << "  paper: ";
    if (!paper["code"].is_null())
        out << "code " << paper["code"].get<int64_t>() << ", ";
    // "from" tells where the size came from, and info_json sets "code" when the driver gave
    // nothing.
    out << text_number(paper["width_mm"].get<double>()) << " x " << text_number(paper["height_mm"].get<double>())
        << " mm (" << paper["from"].get<std::string>() << ")\n";
    if (!j["scale"].is_null())
        out << "  scale: 1/" << text_number(j["scale"].get<double>()) << "\n";
    const Json& e = j["extents"];
    // Extents print only when all four are finite, because NaN and infinity were turned into null.
    if (!e["min_x"].is_null() && !e["max_x"].is_null() && !e["min_y"].is_null() && !e["max_y"].is_null())
        out << "  extents: " << text_number(e["min_x"].get<double>()) << ", " << text_number(e["min_y"].get<double>())
            << " to " << text_number(e["max_x"].get<double>()) << ", " << text_number(e["max_y"].get<double>())
            << " mm\n";
    std::string entities;
    // Builds text such as " 3 line, 2 arc" in the object's insertion order. With no entities, the
    // line ends at "entities:".
    for (const auto& [kind, n] : j["entities"].items())
        entities += (entities.empty() ? " " : ", ") + std::to_string(n.get<int64_t>()) + " " + kind;
    out << "  entities:" << entities << "\n";
    for (const Json& g : j["layer_groups"]) {
        std::string named;
        // A layer is listed when it has a name or a state other than "shown".
        for (const Json& l : g["layers"])
            if (!l["name"].get<std::string>().empty() || l["state"] != "shown")
                named += " [" + std::to_string(l["index"].get<int>()) + "] " + l["name"].get<std::string>() + " ("
                    + l["state"].get<std::string>() + ")";
        // A group is skipped only when it is unnamed, shown and has no listed layers.
        if (g["name"].get<std::string>().empty() && named.empty() && g["state"] == "shown")
            continue;
        out << "  group " << g["index"].get<int>() << " " << g["name"].get<std::string>() << " ("
            << g["state"].get<std::string>() << ", 1/" << text_number(g["scale"].get<double>()) << ")" << named << "\n";
    }
    const Json& b = j["blocks"];
    // The blocks line appears when there is any definition or insert. Each definition follows with
    // its own insert count, as in "(2x)".
    if (!b["definitions"].empty() || b["inserts"].get<int64_t>() > 0) {
        out << "  blocks: " << b["definitions"].size() << " definitions, " << b["inserts"].get<int64_t>()
            << " inserts:";
        for (const Json& d : b["definitions"])
            out << " " << d["name"].get<std::string>() << " (" << d["inserts"].get<int64_t>() << "x)";
        out << "\n";
    }
    auto list = [&](const char* label, const Json& a) {
        // An empty list prints no line at all.
        if (a.empty())
            return;
        out << "  " << label << ":";
        for (const Json& s : a)
            out << " " << s.get<std::string>();
        out << "\n";
    };
    list("fonts", j["fonts"]);
    for (const Json& im : j["images"]["embedded"])
        out << "  embedded image: " << im["name"].get<std::string>() << " " << im["kind"].get<std::string>() << " "
            << im["bytes"].get<int64_t>() << " bytes\n";
    list("referenced images", j["images"]["referenced"]);
    list("text variables", j["text_variables"]);
}

// One file read in a form of its own: no state of one drawing reaches the next.
detail::DocumentInfo read_one(const std::u16string& src, std::string& error)
{
    // Settings and form are built fresh on each call, and FormClose runs after a bad_alloc as
    // well, so nothing carries over to the next file.
    detail::RunSettings settings;
    settings.size = detail::SizeRule::Dpi;
    settings.private_temp = true;
    detail::DocumentInfo info;
    TForm1 form;
    try {
        form.FormCreate({ u"drawconv", src }, executable_folder(), settings);
        info = detail::describe_document(form, src);
    } catch (const std::bad_alloc&) {
        // `info` stays default-constructed here, with an empty format, so run_info keeps this
        // error and prints no drawing details.
        error = "out of memory while reading the drawing";
    }
    form.FormClose();
    return info;
}

} // namespace

Json info_json(const std::string& file, const detail::DocumentInfo& d, const std::string& error)
{
    Json j;
    // The name goes through the same byte-to-path decoding used to open the file, then to UTF-8,
    // so the JSON string is built from text rather than raw bytes.
    j["file"] = platform::utf16_to_utf8(platform::path_from_bytes(file));
    j["format"] = d.format.empty() ? Json(nullptr) : Json(d.format);
    // run_info also sets an error for a drawing read only in part, so "readable" is false then,
    // even though what was read is filled in.
    j["readable"] = error.empty();
    j["error"] = error.empty() ? Json(nullptr) : Json(error);
    j["version"] = optional(d.version);
    j["title"] = utf8(d.title);
    j["memo"] = utf8(d.memo);
    // "from" falls back to "code" when the driver names no other origin of the paper size.
    j["paper"] = { { "code", optional(d.paper_code) }, { "from", d.paper_from.empty() ? "code" : d.paper_from },
        { "width_mm", number(d.paper_width) }, { "height_mm", number(d.paper_height) } };
    j["scale"] = optional(d.scale);
    j["print_scale"] = optional(d.print_scale);
    j["extents"] = { { "min_x", number(d.min_x) }, { "min_y", number(d.min_y) }, { "max_x", number(d.max_x) },
        { "max_y", number(d.max_y) } };
    Json groups = Json::array();
    for (const detail::LayerGroupInfo& g : d.layer_groups) {
        Json layers = Json::array();
        for (const detail::LayerInfo& l : g.layers)
            layers.push_back({ { "index", l.index }, { "name", utf8(l.name) }, { "state", l.state } });
        groups.push_back({ { "index", g.index }, { "name", utf8(g.name) }, { "state", g.state },
            { "scale", number(g.scale) }, { "layers", std::move(layers) } });
    }
    j["layer_groups"] = std::move(groups);
    // An object keyed by kind, kept in the order d.entities yields.
    Json entities = Json::object();
    for (const auto& [kind, n] : d.entities)
        entities[kind] = n;
    j["entities"] = std::move(entities);
    Json defs = Json::array();
    for (const detail::BlockInfo& b : d.blocks)
        defs.push_back(
            { { "number", b.number }, { "name", utf8(b.name) }, { "entities", b.entities }, { "inserts", b.inserts } });
    j["blocks"] = { { "definitions", std::move(defs) }, { "inserts", d.block_inserts },
        { "instances", d.block_instances } };
    j["fonts"] = strings(d.fonts);
    Json embedded = Json::array();
    for (const detail::EmbeddedImage& im : d.embedded_images)
        embedded.push_back({ { "name", utf8(im.name) }, { "kind", im.kind }, { "bytes", im.bytes } });
    j["images"] = { { "embedded", std::move(embedded) }, { "referenced", strings(d.referenced_images) } };
    j["text_variables"] = strings(d.text_variables);
    return j;
}

int run_info(const InfoRequest& r)
{
    int worst = 0;
    for (const std::string& file : r.files) {
        std::string error;
        std::u16string src = platform::path_from_bytes(file);
        detail::RunFolder stage;
        // Standard input is staged into a private folder, as for a conversion. When the folder
        // cannot be made, stage_stdin is not called and `src` stays empty.
        if (file == "-") {
            const std::u16string folder = stage.make(u"");
            src = folder.empty() ? std::u16string() : stage_stdin(folder, error);
            if (folder.empty())
                error = "cannot make a private temporary folder";
        } else if (!IsFile(src)) {
            error = "not found";
        }
        detail::DocumentInfo info;
        if (error.empty())
            info = read_one(src, error);
        // A file of no known format gets a plain error. One whose format was found but not fully
        // read keeps its partial information with the error. Either way the exit code becomes 3.
        if (error.empty() && info.format.empty())
            error = "not a drawing this program reads (" + document_extensions() + ")";
        else if (error.empty() && !info.readable)
            error = "not a readable drawing: what could be read is shown";
        // `worst` only ever rises to 3; a later success does not lower it.
        if (!error.empty())
            worst = int(RunOutcome::Source);
        const Json j = info_json(file, info, error);
        std::ostringstream out;
        // One JSON line per file. The replace handler puts U+FFFD in place of invalid UTF-8
        // instead of throwing.
        if (r.json)
            out << j.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
        else
            print_text(out, file, j);
        // Each file's lines as soon as they are known, and a failed write is the end: nothing else could be told.
        std::string write_error;
        // Each file's text is written as soon as it is known. A failed write returns 4 at once and
        // skips the remaining files.
        if (!write_all(STDOUT_FILENO, out.str(), write_error)) {
            std::fprintf(stderr, "drawconv: standard output: cannot write: %s\n", write_error.c_str());
            return int(RunOutcome::Output);
        }
    }
    return worst;
}

} // namespace cli
