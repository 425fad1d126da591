// Every entity kind through the real executable, its pixels checked against the geometry worked out here: ink
// where the entity lies, background just off it, and nothing where a turned, mirrored or reversed variant of it
// would lie. The example drawings get the same kind of samples, taken from what their generators put in them.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Cp932.h"
#include "tests/support/e2e_harness.h"
#include "tests/support/e2e_view_fit.h"
#include "tests/support/jwc_writer.h"
#include "tests/support/jww_writer.h"
#include "tests/support/m7_writer.h"

namespace {

using e2e::ViewFit;
using std::numbers::pi;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kMagenta = 0xFF00FF;
constexpr uint32_t kCyan = 0x00FFFF;
constexpr uint32_t kYellow = 0xFFFF00;

struct Pt {
    double x = 0, y = 0;
};

Pt operator+(Pt a, Pt b) { return { a.x + b.x, a.y + b.y }; }
Pt turn(double a, double u, double v)
{
    return { u * std::cos(a) - v * std::sin(a), u * std::sin(a) + v * std::cos(a) };
}
Pt polar(Pt c, double r, double deg) { return c + turn(deg * pi / 180, r, 0); }
// The point of parameter t (degrees) on the ellipse of radius r, flatness h and tilt a (radians).
Pt on_ellipse(Pt c, double r, double h, double a, double deg)
{
    const double t = deg * pi / 180;
    return c + turn(a, r * std::cos(t), r * h * std::sin(t));
}

// A rectangle from its corner `o`, `len` along the direction `ang` (radians) and `tall` to the left of it.
struct Box {
    Pt o;
    double ang = 0, len = 0, tall = 0;

    bool holds(Pt p, double margin = 0) const
    {
        const double dx = p.x - o.x, dy = p.y - o.y;
        const double u = dx * std::cos(ang) + dy * std::sin(ang), v = -dx * std::sin(ang) + dy * std::cos(ang);
        return u >= -margin && u <= len + margin && v >= -margin && v <= tall + margin;
    }
    Box grown(double m) const { return { o + turn(ang, -m, -m), ang, len + 2 * m, tall + 2 * m }; }
};

// ---- What a pixel shows.

// How much of `ink` a pixel shows over `back`: 0 for the background, 1 for the ink, -1 when the pixel is neither
// nor an antialiased mix of the two.
double coverage(uint32_t c, uint32_t ink, uint32_t back)
{
    double num = 0, den = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int b = int((back >> shift) & 0xFF), i = int((ink >> shift) & 0xFF), v = int((c >> shift) & 0xFF);
        num += double(v - b) * (i - b);
        den += double(i - b) * (i - b);
    }
    if (den == 0)
        return -1;
    const double a = std::clamp(num / den, 0.0, 1.0);
    for (int shift = 0; shift <= 16; shift += 8) {
        const int b = int((back >> shift) & 0xFF), i = int((ink >> shift) & 0xFF), v = int((c >> shift) & 0xFF);
        if (std::abs(v - (b + a * (i - b))) > 36)
            return -1;
    }
    return a;
}

bool background(const e2e::Image& img, int x, int y, uint32_t back) { return img.near(x, y, back, 40); }

// ---- Checks, each in drawing units.

struct Probe {
    enum Kind {
        Ink, // some pixel within one of the point shows at least 40 % of `rgb`
        Clear, // every pixel within one of the point is background
        InkIn, // at least `count` pixels of the box are not background
        ClearIn, // none of the box is
        ClearAround, // nothing between the box grown by `inner` and the box grown by `outer`
        Share, // the share of pixels of the box showing `rgb` lies within lo..hi
    };
    Kind kind;
    std::string what;
    Pt p {};
    uint32_t rgb = 0;
    Box box {};
    int count = 0;
    double inner = 0, outer = 0, lo = 0, hi = 0;
};

Probe ink(std::string what, Pt p, uint32_t rgb) { return { Probe::Ink, std::move(what), p, rgb }; }
Probe clear(std::string what, Pt p) { return { Probe::Clear, std::move(what), p }; }
Probe ink_in(std::string what, Box b, int count) { return { Probe::InkIn, std::move(what), {}, 0, b, count }; }
Probe clear_in(std::string what, Box b) { return { Probe::ClearIn, std::move(what), {}, 0, b }; }
Probe clear_around(std::string what, Box b, double inner, double outer)
{
    return { Probe::ClearAround, std::move(what), {}, 0, b, 0, inner, outer };
}
Probe share(std::string what, Box b, uint32_t rgb, double lo, double hi)
{
    return { Probe::Share, std::move(what), {}, rgb, b, 0, 0, 0, lo, hi };
}

// Calls f(x, y, drawing point) for every pixel whose centre lies in the box grown by `margin`.
void each_pixel(
    const e2e::Image& img, const ViewFit& fit, const Box& b, double margin, const std::function<void(int, int, Pt)>& f)
{
    const Box g = b.grown(margin);
    double x1 = 1e300, x2 = -1e300, y1 = 1e300, y2 = -1e300;
    for (const Pt c :
        { g.o, g.o + turn(g.ang, g.len, 0), g.o + turn(g.ang, 0, g.tall), g.o + turn(g.ang, g.len, g.tall) }) {
        x1 = std::min(x1, fit.fx(c.x));
        x2 = std::max(x2, fit.fx(c.x));
        y1 = std::min(y1, fit.fy(c.y));
        y2 = std::max(y2, fit.fy(c.y));
    }
    for (int y = std::max(0, int(y1) - 1); y <= std::min(img.height - 1, int(y2) + 1); ++y)
        for (int x = std::max(0, int(x1) - 1); x <= std::min(img.width - 1, int(x2) + 1); ++x) {
            const Pt p { fit.x_at(x), fit.y_at(y) };
            if (b.holds(p, margin))
                f(x, y, p);
        }
}

void check(const e2e::Image& img, const ViewFit& fit, uint32_t back, const Probe& pr, const std::string& row)
{
    const std::string label = row + ": " + pr.what;
    switch (pr.kind) {
    case Probe::Ink:
    case Probe::Clear: {
        const int x = fit.px(pr.p.x), y = fit.py(pr.p.y);
        double best = 0;
        bool all_back = true;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                best = std::max(best, coverage(img.at(x + dx, y + dy), pr.rgb, back));
                all_back = all_back && background(img, x + dx, y + dy, back);
            }
        if (pr.kind == Probe::Ink)
            EXPECT_GE(best, 0.4) << label << " at pixel " << x << "," << y << " is " << std::hex << img.at(x, y)
                                 << ", wanted " << pr.rgb;
        else
            EXPECT_TRUE(all_back) << label << " at pixel " << x << "," << y << " is " << std::hex << img.at(x, y);
        break;
    }
    case Probe::InkIn:
    case Probe::ClearIn: {
        int n = 0;
        each_pixel(img, fit, pr.box, 0, [&](int x, int y, Pt) { n += !background(img, x, y, back); });
        if (pr.kind == Probe::InkIn)
            EXPECT_GE(n, pr.count) << label;
        else
            EXPECT_EQ(n, 0) << label;
        break;
    }
    case Probe::ClearAround: {
        int n = 0;
        each_pixel(img, fit, pr.box, pr.outer, [&](int x, int y, Pt p) {
            if (!pr.box.holds(p, pr.inner))
                n += !background(img, x, y, back);
        });
        EXPECT_EQ(n, 0) << label;
        break;
    }
    case Probe::Share: {
        int n = 0, hit = 0;
        each_pixel(img, fit, pr.box, 0, [&](int x, int y, Pt) {
            ++n;
            hit += coverage(img.at(x, y), pr.rgb, back) > 0.7;
        });
        ASSERT_GT(n, 0) << label;
        EXPECT_GE(double(hit) / n, pr.lo) << label << ": " << hit << " of " << n;
        EXPECT_LE(double(hit) / n, pr.hi) << label << ": " << hit << " of " << n;
        break;
    }
    }
}

// ---- Rows: one small drawing each, converted at a pixel size of the settings.

struct Row {
    std::string name;
    std::string file; // the drawing's name in the sandbox; its extension picks the reader
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
    ViewFit fit;
    uint32_t back = kWhite;
    std::vector<Probe> probes;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

std::vector<uint8_t> bytes_of(const std::string& s) { return { s.begin(), s.end() }; }

void run_row(const Row& r)
{
    e2e::Sandbox box;
    box.settings(0, std::to_string(r.width), std::to_string(r.height));
    box.write(r.file, r.bytes);
    const auto run = box.convert(r.file, "out.png");
    ASSERT_EQ(run.exit_code, 0) << r.name << ": " << run.err;
    const auto img = e2e::load_image(box.path("out.png"));
    ASSERT_TRUE(img) << r.name << ": no image";
    ASSERT_EQ(img->width, r.width);
    ASSERT_EQ(img->height, r.height);
    for (const Probe& p : r.probes)
        check(*img, r.fit, r.back, p, r.name);
}

// A 24-bit Windows bitmap of 8 x 4 pixels in four quadrants: red top left, green top right, blue bottom left,
// magenta bottom right, so a picture turned, mirrored or upside down shows it.
constexpr uint32_t kQuad[2][2] = { { kRed, kGreen }, { kBlue, kMagenta } }; // [bottom][right]
std::vector<uint8_t> quad_bmp()
{
    const int w = 8, h = 4;
    const uint32_t stride = 24, size = 54 + stride * h;
    std::vector<uint8_t> b;
    auto u16 = [&b](uint16_t v) { jwwtest::JwwWriter::put_u16(b, v); };
    auto u32 = [&b](uint32_t v) { jwwtest::JwwWriter::put_u32(b, v); };
    b.push_back('B');
    b.push_back('M');
    for (uint32_t v : { size, 0u, 54u, 40u, uint32_t(w), uint32_t(h) })
        u32(v);
    u16(1);
    u16(24);
    for (uint32_t v : { 0u, stride * h, 2835u, 2835u, 0u, 0u })
        u32(v);
    for (int row = 0; row < h; ++row) // stored bottom row first
        for (int x = 0; x < w; ++x) {
            const uint32_t c = kQuad[row < h / 2 ? 1 : 0][x >= w / 2 ? 1 : 0];
            b.insert(b.end(), { uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t(c >> 16) });
        }
    return b;
}

// The quadrant centres of a picture placed with its lower-left corner at `o`, w x h, turned by `ang` about it.
std::vector<Probe> quadrants(const std::string& what, Pt o, double w, double h, double ang)
{
    std::vector<Probe> out;
    for (int bottom = 0; bottom < 2; ++bottom)
        for (int right = 0; right < 2; ++right)
            out.push_back(ink(what + (bottom ? ", bottom" : ", top") + (right ? " right" : " left"),
                o + turn(ang, w * (right ? 0.75 : 0.25), h * (bottom ? 0.25 : 0.75)), kQuad[bottom][right]));
    return out;
}

// Character cells of a text along its base line: `n` cells of `cell` length a `step` apart, `tall` high.
std::vector<Box> cells(Pt start, double ang, int n, double cell, double step, double tall)
{
    std::vector<Box> out;
    for (int i = 0; i < n; ++i)
        out.push_back({ start + turn(ang, i * step, 0), ang, cell, tall });
    return out;
}

// Ink in every cell, none around the whole text.
void text_probes(std::vector<Probe>& out, const std::string& what, const std::vector<Box>& boxes, int min_ink,
    const Box& whole, double inner, double outer)
{
    for (size_t i = 0; i < boxes.size(); ++i)
        out.push_back(ink_in(what + ", cell " + std::to_string(i + 1), boxes[i], min_ink));
    out.push_back(clear_around(what + ", around it", whole, inner, outer));
}

// ---- ".jww": an A4 sheet centred on the origin at about 4 pixels per mm; printer pens 2 red, 3 green, 4 blue,
// 6 magenta, 1 unit of printer width = 0.042 mm.

constexpr int kJwwW = 1250, kJwwH = 884;
const ViewFit kJwwFit = ViewFit::centred(297, 210, kJwwW, kJwwH);
constexpr const char16_t* kGothic = u"ＭＳ ゴシック";

jwwtest::JwwWriter jww_a4()
{
    jwwtest::JwwWriter w(700);
    w.Enthd.nZumen = 4;
    // Line type 2 as a 28 mm dash and a 28 mm gap: 16 set and 16 clear bits of 50 x 0.035 mm.
    w.EntLtp1[0].alLType = int32_t(0xFFFF0000u);
    w.EntLtp1[0].anPrtTokushuSenPich = 50;
    w.EntCol[2].adPrtTenHankei = 2.0;
    return w;
}

Row jww_row(std::string name, const std::function<void(jwwtest::JwwWriter&)>& fill, std::vector<Probe> probes)
{
    jwwtest::JwwWriter w = jww_a4();
    fill(w);
    return { std::move(name), "row.jww", w.bytes(), kJwwW, kJwwH, kJwwFit, kWhite, std::move(probes) };
}

// A 1 mm wide pen of colour c.
TEntJwwAttr wide(int c, int style = 1) { return jwwtest::attr(c, style, 0, 0, 100); }

// Inside a block definition: a red line from the origin to (20, 0), a green square on its end and a blue circle
// above its middle; inserted at (20, -20) with scale (sx, sy) and turned by `rot`.
Row jww_block_row(std::string name, double sx, double sy, double rot)
{
    const Pt at { 20, -20 };
    auto place = [&](double x, double y, double a) { return at + turn(a, sx * x, sy * y); };
    std::vector<Probe> p = {
        ink("line, middle", place(10, 0, rot), kRed),
        ink("square, middle", place(25, 0, rot), kGreen),
        ink("circle, east", place(14, 10, rot), kBlue),
        ink("circle, north", place(10, 14, rot), kBlue),
        clear("circle, centre", place(10, 10, rot)),
    };
    if (std::fabs(rot) > 1e-9) {
        p.push_back(clear("square where the opposite turn puts it", place(25, 0, -rot)));
        p.push_back(clear("circle where the opposite turn puts it", place(10, 10 + 4, -rot)));
    }
    if (sx < 0) {
        p.push_back(clear("square where the unmirrored insert puts it", at + turn(rot, -sx * 25, 0)));
    }
    return jww_row(
        std::move(name),
        [&](jwwtest::JwwWriter& w) {
            w.begin_block(1, u"part");
            w.add(jwwtest::line(0, 0, 20, 0, wide(2)));
            w.add(jwwtest::solid(20, -5, 30, -5, 30, 5, 20, 5, jwwtest::attr(3)));
            w.add(jwwtest::circle(10, 10, 4, wide(4)));
            w.end_block();
            w.add(jwwtest::insert(1, at.x, at.y, sx, sy, rot));
        },
        p);
}

std::vector<Row> jww_rows()
{
    using namespace jwwtest;
    std::vector<Row> rows;
    rows.push_back(jww_row("Line", [](JwwWriter& w) { w.add(line(-100, 40, 100, 40, wide(2))); },
        {
            ink("left end", { -95, 40 }, kRed),
            ink("middle", { 0, 40 }, kRed),
            ink("right end", { 95, 40 }, kRed),
            clear("above", { 0, 41.5 }),
            clear("below", { 0, 38.5 }),
            clear("past the end", { 103, 40 }),
            clear("mirrored across the x axis", { 0, -40 }),
        }));
    rows.push_back(jww_row("LineWidth",
        [](JwwWriter& w) {
            w.add(line(-100, 20, 100, 20, attr(2))); // the pen's own width: one pixel
            w.add(line(-100, -20, 100, -20, attr(3, 1, 0, 0, 300))); // 3 mm
        },
        {
            ink("thin line", { 0, 20 }, kRed),
            clear("beside the thin line", { 0, 20.75 }),
            ink("thick line, 1.1 mm above its middle", { 0, -18.9 }, kGreen),
            ink("thick line, 1.1 mm below its middle", { 0, -21.1 }, kGreen),
            clear("thick line, 2.2 mm off", { 0, -17.8 }),
            clear("thick line, 2.2 mm off the other way", { 0, -22.2 }),
        }));
    // Dashes of 28 mm from the start point, then gaps of 28 mm.
    rows.push_back(jww_row("DashedLine", [](JwwWriter& w) { w.add(line(-100, 0, 100, 0, wide(3, 2))); },
        {
            ink("first dash", { -86, 0 }, kGreen),
            clear("first gap", { -58, 0 }),
            ink("second dash", { -30, 0 }, kGreen),
            clear("second gap", { -2, 0 }),
            ink("third dash", { 26, 0 }, kGreen),
            clear("third gap", { 54, 0 }),
            ink("fourth dash", { 82, 0 }, kGreen),
        }));
    {
        std::vector<Probe> p;
        for (double deg : { 0, 45, 90, 135, 180, 225, 270, 315 })
            p.push_back(ink("at " + std::to_string(int(deg)) + " degrees", polar({ 10, 5 }, 50, deg), kBlue));
        p.push_back(clear("centre", { 10, 5 }));
        p.push_back(clear("2 mm inside", polar({ 10, 5 }, 48, 30)));
        p.push_back(clear("2 mm outside", polar({ 10, 5 }, 52, 30)));
        rows.push_back(jww_row(
            "Circle", [](JwwWriter& w) { w.add(circle(10, 5, 50, wide(4))); }, p));
    }
    // From 30 degrees over 90 counter-clockwise; the mirror of its middle across the chord lies inside.
    rows.push_back(jww_row("ArcMinor", [](JwwWriter& w) { w.add(arc(0, 0, 60, pi / 6, pi / 2, wide(2))); },
        {
            ink("at 45 degrees", polar({}, 60, 45), kRed),
            ink("middle, 75 degrees", polar({}, 60, 75), kRed),
            ink("at 105 degrees", polar({}, 60, 105), kRed),
            clear("middle mirrored across the chord", polar({}, 60 * (2 * std::cos(pi / 4) - 1), 75)),
            clear("before the start, 15 degrees", polar({}, 60, 15)),
            clear("past the end, 135 degrees", polar({}, 60, 135)),
            clear("middle of the clockwise sweep, -15 degrees", polar({}, 60, -15)),
        }));
    // From 30 degrees over 240: the gap is the quarter and a bit round 330 degrees.
    rows.push_back(jww_row("ArcMajor", [](JwwWriter& w) { w.add(arc(0, 0, 60, pi / 6, 4 * pi / 3, wide(2))); },
        {
            ink("at 90 degrees", polar({}, 60, 90), kRed),
            ink("at 150 degrees", polar({}, 60, 150), kRed),
            ink("at 210 degrees", polar({}, 60, 210), kRed),
            ink("at 260 degrees", polar({}, 60, 260), kRed),
            clear("in the gap, 330 degrees", polar({}, 60, 330)),
            clear("in the gap, 300 degrees", polar({}, 60, 300)),
            clear("in the gap, 0 degrees", polar({}, 60, 0)),
        }));
    {
        // Radius 60, flatness 0.4, tilted by 30 degrees.
        const double a = pi / 6;
        std::vector<Probe> p;
        for (double t : { 0, 60, 90, 180, 240, 270 })
            p.push_back(ink("parameter " + std::to_string(int(t)), on_ellipse({}, 60, 0.4, a, t), kMagenta));
        for (double t : { 0, 60, 180, 240 })
            p.push_back(clear(
                "parameter " + std::to_string(int(t)) + " with the tilt negated", on_ellipse({}, 60, 0.4, -a, t)));
        p.push_back(clear("centre", {}));
        p.push_back(clear("untilted end of the long axis", { 60, 0 }));
        rows.push_back(jww_row(
            "EllipseTilted",
            [a](JwwWriter& w) {
                TEntJwwEnko e = circle(0, 0, 60, wide(6));
                e.dHenpeiRitsu = 0.4;
                e.radKatamukiKaku = a;
                w.add(e);
            },
            p));
    }
    {
        // Radius 50, flatness 0.5, tilt 45 degrees, parameters 0 to 180.
        const double a = pi / 4;
        rows.push_back(jww_row("EllipticArcTilted", [a](JwwWriter& w) { w.add(arc(0, 0, 50, 0, pi, wide(4), 0.5, a)); },
            {
                ink("parameter 30", on_ellipse({}, 50, 0.5, a, 30), kBlue),
                ink("parameter 90", on_ellipse({}, 50, 0.5, a, 90), kBlue),
                ink("parameter 150", on_ellipse({}, 50, 0.5, a, 150), kBlue),
                clear("parameter 270, not swept", on_ellipse({}, 50, 0.5, a, 270)),
                clear("parameter 90 with the tilt negated", on_ellipse({}, 50, 0.5, -a, 90)),
            }));
    }
    rows.push_back(jww_row("Solid", [](JwwWriter& w) { w.add(solid(-40, -30, 40, -30, 50, 30, -30, 40, attr(3))); },
        {
            ink("middle", { 5, 2 }, kGreen),
            ink("near the first corner", { -36, -27 }, kGreen),
            ink("near the third corner", { 45, 26 }, kGreen),
            ink("near the fourth corner", { -28, 35 }, kGreen),
            clear("below the bottom edge", { 0, -33 }),
            clear("left of the left edge", { -39, 5 }),
            clear("beyond the right edge", { 49, -5 }),
            clear("above the top edge", { 10, 39 }),
        }));
    rows.push_back(jww_row("SolidOwnColour",
        [](JwwWriter& w) { w.add(solid_colored(-30, -20, 30, -20, 30, 20, -30, 20, 0x0080FF)); },
        { ink("middle in its own orange", { 0, 0 }, 0xFF8000), clear("outside", { 0, 24 }) }));
    // A sector of radius 50 from 30 degrees over 90, counter-clockwise.
    rows.push_back(
        jww_row("SolidSector", [](JwwWriter& w) { w.add(solid(0, 0, 50, 1, 0, pi / 6, pi / 2, 0, attr(4, 101))); },
            {
                ink("middle", polar({}, 30, 75), kBlue),
                ink("near the start edge", polar({}, 40, 35), kBlue),
                ink("near the end edge", polar({}, 40, 115), kBlue),
                clear("beyond the arc", polar({}, 54, 75)),
                clear("before the start", polar({}, 30, 15)),
                clear("where the clockwise sweep lies", polar({}, 30, -15)),
            }));
    {
        // A filled arrowhead of scale 4: tip on the point, its base 30 mm behind it and 10 mm wide, pointing
        // along 60 degrees.
        const double a = pi / 3;
        rows.push_back(
            jww_row("MarkerArrowhead", [a](JwwWriter& w) { w.add(marker(10, -10, 6, a, 4, attr(2, 100, 0, 0, 100))); },
                {
                    ink("inside, behind the tip", Pt { 10, -10 } + turn(a, -15, 0), kRed),
                    ink("inside, near the base", Pt { 10, -10 } + turn(a, -27, 2), kRed),
                    clear("ahead of the tip", Pt { 10, -10 } + turn(a, 15, 0)),
                    clear("behind the tip with the angle negated", Pt { 10, -10 } + turn(-a, -15, 0)),
                    clear("beside the tip", Pt { 10, -10 } + turn(a, -15, 7)),
                }));
    }
    // The point's radius is half its pen width plus the pen's point radius, 2 mm.
    rows.push_back(jww_row("Point", [](JwwWriter& w) { w.add(point(30, 30, attr(2))); },
        {
            ink("centre", { 30, 30 }, kRed),
            ink("1.4 mm right", { 31.4, 30 }, kRed),
            ink("1.4 mm down", { 30, 28.6 }, kRed),
            clear("2.8 mm right", { 32.8, 30 }),
            clear("2.8 mm up", { 30, 32.8 }),
        }));
    {
        // Five half-width letters of width 8 (4 mm cells), height 10, spacing 2: a cell every 5 mm.
        std::vector<Probe> p;
        const auto c = cells({ -60, 10 }, 0, 5, 4, 5, 10);
        text_probes(p, "HHHHH", c, 60, { { -60, 10 }, 0, 24, 10 }, 1.5, 12);
        rows.push_back(jww_row(
            "TextHorizontal",
            [](JwwWriter& w) { w.add(text(-60, 10, 60, 10, 8, 10, 2, 1, attr(2)), kGothic, u"HHHHH"); }, p));
    }
    {
        // Three full-width squares of 10 x 10 mm along a base line at 30 degrees.
        const double a = pi / 6;
        std::vector<Probe> p;
        const auto c = cells({ -50, -20 }, a, 3, 10, 10, 10);
        text_probes(p, "turned", c, 400, { { -50, -20 }, a, 30, 10 }, 1.5, 12);
        // The first cell of the negated angle shares a corner with the true one; the others lie apart.
        const auto negated = cells({ -50, -20 }, -a, 3, 10, 10, 10);
        p.push_back(clear_in("second cell with the angle negated", negated[1].grown(-2)));
        p.push_back(clear_in("third cell with the angle negated", negated[2].grown(-2)));
        rows.push_back(jww_row(
            "TextTurned",
            [a](JwwWriter& w) {
                w.add(text(-50, -20, -50 + std::cos(a), -20 + std::sin(a), 10, 10, 0, 1, attr(2)), kGothic, u"■■■");
            },
            p));
    }
    {
        // Vertical writing down from (0, 40): width 10 and height 12 exchange, so a character steps 12 + 1 mm down
        // the line, stands upright, 12 wide and 10 high, centred 5 mm right of the line.
        std::vector<Probe> p;
        std::vector<Box> c;
        for (int i = 0; i < 3; ++i)
            c.push_back({ { 5 - 6, 40 - (i * 13.0 + 6) - 5 }, 0, 12, 10 });
        text_probes(p, "vertical", c, 400, { { -1, 3 }, 0, 12, 36 }, 1.5, 12);
        rows.push_back(jww_row(
            "TextVertical",
            [](JwwWriter& w) { w.add(text(0, 40, 0, -40, 10, 12, 1, 1, attr(2, 1, 0, 0, 0, 0x20)), kGothic, u"■■■"); },
            p));
    }
    rows.push_back(jww_block_row("BlockTurned", 1.5, 1.5, pi / 3));
    rows.push_back(jww_block_row("BlockMirrored", -1, 1, 0));
    rows.push_back(jww_block_row("BlockTurnedMirrored", -1.5, 1, pi / 3));
    {
        // One width of 80 keeps the picture's 2 : 1 proportions: 80 x 40 from (-40, -20).
        std::vector<Probe> p = quadrants("simple picture", { -40, -20 }, 80, 40, 0);
        p.push_back(clear("above it, where a square would reach", { 0, 30 }));
        p.push_back(clear("left of it", { -45, 0 }));
        rows.push_back(jww_row(
            "ImageSimple",
            [](JwwWriter& w) {
                w.image(u"quad.bmp.gz", gzip(quad_bmp()));
                w.add(text(-40, -20, 40, -20, 3, 3), kGothic, u"^@BM%temp%quad.bmp,80");
            },
            p));
    }
    {
        // 60 x 30 turned by 90 degrees about its lower-left corner (10, -40).
        std::vector<Probe> p = quadrants("turned picture", { 10, -40 }, 60, 30, pi / 2);
        p.push_back(clear("where it would lie unturned", { 40, -32 }));
        rows.push_back(jww_row(
            "ImageTurned",
            [](JwwWriter& w) {
                w.image(u"quad.bmp.gz", gzip(quad_bmp()));
                w.add(text(10, -40, 70, -40, 3, 3), kGothic, u"^@BM%temp%quad.bmp,60,30,0,0,1,90");
            },
            p));
    }
    return rows;
}

// ---- ".jwc": an A4 sheet from the origin, 594 file units wide (half a millimetre each), about 6 pixels per mm;
// default pens: 2 black, 7 teal (2 pixels), 8 crimson (3 pixels), 6 blue.

constexpr int kJwcW = 1872, kJwcH = 1324;
const ViewFit kJwcFit = ViewFit::from_origin(297, 210, kJwcW, kJwcH);
constexpr uint32_t kPen6 = 0x0000FF, kPen7 = 0x008080, kPen8 = 0xFF0080;

float jwc_u(double mm) { return float(mm * 2); }

test_jwc::Line jwc_line(double x1, double y1, double x2, double y2, int col, int typ = 1, double unit = 2)
{
    test_jwc::Line e;
    e.x1 = float(x1 * unit);
    e.y1 = float(y1 * unit);
    e.x2 = float(x2 * unit);
    e.y2 = float(y2 * unit);
    e.col = uint8_t(col);
    e.typ = uint8_t(typ);
    return e;
}

test_jwc::Arc jwc_arc(Pt c, double r, double h, double st, double et, double tt, int col, double unit = 2)
{
    test_jwc::Arc e;
    e.x = float(c.x * unit);
    e.y = float(c.y * unit);
    e.r = float(r * unit);
    e.h = h;
    e.st = st;
    e.et = et;
    e.tt = tt;
    e.col = uint8_t(col);
    return e;
}

test_jwc::Text jwc_text(Pt a, Pt b, int no, std::u16string_view s, bool vertical = false, double unit = 2)
{
    test_jwc::Text e;
    e.x1 = float(a.x * unit);
    e.y1 = float(a.y * unit);
    e.x2 = float(b.x * unit);
    e.y2 = float(b.y * unit);
    e.no = uint8_t(no);
    e.flg1 = vertical ? 0x20 : 0;
    e.bytes = platform::utf16_to_cp932(s);
    return e;
}

Row jwc_row(std::string name, const std::function<void(test_jwc::JwcFile&)>& fill, std::vector<Probe> probes)
{
    test_jwc::JwcFile f;
    f.psize = 4;
    f.draw_width = 594;
    f.text_types[1] = { 8, 50, 60, 10 }; // pen 8, 5 mm wide, 6 mm high, 1 mm apart
    fill(f);
    return { std::move(name), "row.jwc", bytes_of(f.bytes()), kJwcW, kJwcH, kJwcFit, kWhite, std::move(probes) };
}

std::vector<Row> jwc_rows()
{
    std::vector<Row> rows;
    rows.push_back(jwc_row("Line", [](test_jwc::JwcFile& f) { f.lines.push_back(jwc_line(20, 100, 120, 100, 8)); },
        {
            ink("left end", { 21, 100 }, kPen8),
            ink("middle", { 70, 100 }, kPen8),
            clear("above", { 70, 100.6 }),
            clear("past the end", { 121, 100 }),
            clear("where unconverted units would put it", { 140, 200 }),
        }));
    {
        // Line type 3: dashes of 1.44 mm centred every 2.88 mm from the start, which holds half a dash.
        std::vector<Probe> p;
        for (int k = 1; k <= 5; ++k) {
            p.push_back(ink("dash " + std::to_string(k), { 20 + 2.88 * k, 60 }, kPen8));
            p.push_back(clear("gap " + std::to_string(k), { 20 + 2.88 * k + 1.44, 60 }));
        }
        rows.push_back(jwc_row(
            "DashedLine", [](test_jwc::JwcFile& f) { f.lines.push_back(jwc_line(20, 60, 120, 60, 8, 3)); }, p));
    }
    {
        // Counter-clockwise from 30 to 270 degrees.
        const Pt c { 200, 100 };
        rows.push_back(jwc_row("Arc", [c](test_jwc::JwcFile& f) { f.arcs.push_back(jwc_arc(c, 40, 1, 30, 270, 0, 7)); },
            {
                ink("at 90 degrees", polar(c, 40, 90), kPen7),
                ink("at 150 degrees", polar(c, 40, 150), kPen7),
                ink("at 210 degrees", polar(c, 40, 210), kPen7),
                clear("in the gap, 330 degrees", polar(c, 40, 330)),
                clear("in the gap, 0 degrees", polar(c, 40, 0)),
                clear("centre", c),
            }));
    }
    {
        const Pt c { 150, 100 };
        const double a = 30 * pi / 180;
        rows.push_back(jwc_row("EllipseTilted",
            [c](test_jwc::JwcFile& f) { f.arcs.push_back(jwc_arc(c, 60, 0.5, 0, 360, 30, 8)); },
            {
                ink("parameter 0", on_ellipse(c, 60, 0.5, a, 0), kPen8),
                ink("parameter 90", on_ellipse(c, 60, 0.5, a, 90), kPen8),
                ink("parameter 200", on_ellipse(c, 60, 0.5, a, 200), kPen8),
                clear("parameter 0 with the tilt negated", on_ellipse(c, 60, 0.5, -a, 0)),
                clear("parameter 200 with the tilt negated", on_ellipse(c, 60, 0.5, -a, 200)),
            }));
    }
    // Pen 6's point: a disc of half its 0.35 mm width plus its 0.5 mm point radius.
    rows.push_back(jwc_row("Point",
        [](test_jwc::JwcFile& f) {
            test_jwc::Point e;
            e.x = jwc_u(150);
            e.y = jwc_u(100);
            e.col = 6;
            f.points.push_back(e);
        },
        { ink("centre", { 150, 100 }, kPen6), ink("0.35 mm right", { 150.35, 100 }, kPen6),
            clear("1.2 mm right", { 151.2, 100 }), clear("1.2 mm down", { 150, 98.8 }) }));
    {
        // Text type 1: three full-width 5 x 6 mm cells 6 mm apart along 30 degrees.
        const double a = pi / 6;
        const Pt s { 100, 80 };
        std::vector<Probe> p;
        text_probes(p, "turned", cells(s, a, 3, 5, 6, 6), 300, { s, a, 17, 6 }, 1.2, 10);
        p.push_back(clear_in("last cell with the angle negated", cells(s, -a, 3, 5, 6, 6)[2].grown(-1.5)));
        rows.push_back(jwc_row(
            "TextTurned",
            [s, a](test_jwc::JwcFile& f) { f.texts.push_back(jwc_text(s, s + turn(a, 50, 0), 1, u"■■■")); }, p));
    }
    {
        // Vertical writing down from (100, 150): width 5 and height 6 exchange, so a character steps 6 + 1 mm
        // down the line, stands upright, 6 wide and 5 high, centred 2.5 mm right of the line.
        std::vector<Probe> p;
        std::vector<Box> c;
        for (int i = 0; i < 3; ++i)
            c.push_back({ { 100 + 2.5 - 3, 150 - (i * 7 + 3) - 2.5 }, 0, 6, 5 });
        text_probes(p, "vertical", c, 300, { { 99.5, 150 - 20 }, 0, 6, 19.5 }, 1.2, 10);
        rows.push_back(jwc_row(
            "TextVertical",
            [](test_jwc::JwcFile& f) {
                f.texts.push_back(jwc_text({ 100, 150 }, { 100, 100 }, 1, u"■■■", true));
            },
            p));
    }
    return rows;
}

// ".jwk": file units of a 1:10 symbol, fitted to its extents with the reference point: a crimson line, a teal arc,
// a black text of the built-in type 4 (4 x 4 mm, 0.5 mm apart) and a magenta point. The extents reach
// (-30, -20) to (30, 25).
std::vector<Row> jwk_rows()
{
    constexpr int w = 640, h = 480;
    const ViewFit fit(-30, -20, 30, 25, w, h);
    test_jwc::JwkFile k;
    k.scale = "10";
    k.lines.push_back(jwc_line(-30, -20, 30, -20, 8, 1, 10));
    k.arcs.push_back(jwc_arc({}, 15, 1, 30, 270, 0, 7, 10));
    k.texts.push_back(jwc_text({ -28, 10 }, { 12, 10 }, 4, u"■■", false, 10));
    test_jwc::Point pt;
    pt.x = 250;
    pt.y = 250;
    pt.col = 5;
    k.points.push_back(pt);
    std::vector<Probe> p = {
        ink("line, middle", { 0, -20 }, kPen8),
        clear("beside the line", { 0, -19 }),
        ink("arc at 90 degrees", polar({}, 15, 90), kPen7),
        ink("arc at 200 degrees", polar({}, 15, 200), kPen7),
        clear("arc's gap at 330 degrees", polar({}, 15, 330)),
        ink("point", { 25, 25 }, 0xC000C0),
        ink("red reference circle, 5 pixels right of the origin", { 5 / fit.scale(), 0 }, kRed),
    };
    text_probes(p, "text", cells({ -28, 10 }, 0, 2, 4, 4.5, 4), 200, { { -28, 10 }, 0, 8.5, 4 }, 1, 3);
    return { { "Symbol", "row.jwk", bytes_of(k.bytes()), w, h, fit, kWhite, p } };
}

// ---- ".m7": a 200 x 100 sheet from the origin at 4 pixels per mm; strokes one pixel wide in the pen colours
// 3 green, 6 blue, 7 magenta; fills in their own colours (red in the low byte).

constexpr int kM7W = 840, kM7H = 420;
const ViewFit kM7Fit = ViewFit::from_origin(200, 100, kM7W, kM7H);
constexpr uint32_t kM7Pen3 = 0x00AA37;

m7w::Head m7_head(int col, int typ = 0, uint32_t colour = 0)
{
    m7w::Head h;
    h.attr = m7w::attr(0, 0, col, typ);
    h.color = colour;
    return h;
}

Row m7_row(std::string name, const std::function<void(m7w::Writer&)>& fill, std::vector<Probe> probes)
{
    m7w::Writer w;
    w.title("rows");
    w.chunk(1010, 20, m7w::layers_body(0, {}));
    w.paper(3, 0, 0, 0, 200, 100);
    std::array<m7w::LineType, 16> lt {};
    lt[1] = { 1, 0, {} }; // 2 mm dashes, 2 mm gaps
    std::array<int32_t, 16> widths {};
    widths.fill(25);
    w.chunk(1080, 20, m7w::print_style_body(lt, widths));
    std::array<m7w::Style, 21> styles {};
    styles[0] = { "std", "MS Gothic", 10, 10, 0, 0, 0, 6, 0, 0, 0, 0 }; // 10 x 10 mm in pen 6
    w.chunk(1050, 30, m7w::text_styles_body(styles));
    fill(w);
    return { std::move(name), "row.m7", w.bytes(), kM7W, kM7H, kM7Fit, kWhite, std::move(probes) };
}

Pt bezier(const std::array<Pt, 4>& c, double t)
{
    const double s = 1 - t, k[4] = { s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t };
    Pt p;
    for (int i = 0; i < 4; ++i)
        p = p + Pt { k[i] * c[i].x, k[i] * c[i].y };
    return p;
}

std::vector<Row> m7_rows()
{
    std::vector<Row> rows;
    rows.push_back(m7_row("Line",
        [](m7w::Writer& w) {
            w.line(m7_head(6), { 20, 50.1 }, { 180, 50.1 });
        },
        {
            ink("left end", { 21, 50.1 }, kBlue),
            ink("middle", { 100, 50.1 }, kBlue),
            clear("above", { 100, 51.4 }),
            clear("below", { 100, 48.8 }),
            clear("past the end", { 182, 50.1 }),
        }));
    {
        // Half a millimetre solid at each end, then 2 mm dashes and gaps from 20.5.
        std::vector<Probe> p;
        for (int k = 0; k < 6; ++k) {
            p.push_back(ink("dash " + std::to_string(k + 1), { 21.5 + 4 * k, 50.1 }, kM7Pen3));
            p.push_back(clear("gap " + std::to_string(k + 1), { 23.5 + 4 * k, 50.1 }));
        }
        rows.push_back(m7_row(
            "DashedLine",
            [](m7w::Writer& w) {
                w.line(m7_head(3, 1), { 20, 50.1 }, { 180, 50.1 });
            },
            p));
    }
    {
        const Pt c { 100, 50 };
        rows.push_back(m7_row("Arc",
            [c](m7w::Writer& w) {
                w.chunk(2003, 20, m7w::circle_body(m7_head(3), { c.x, c.y }, 30, pi / 6, 1.5 * pi));
            },
            {
                ink("at 90 degrees", polar(c, 30, 90), kM7Pen3),
                ink("at 150 degrees", polar(c, 30, 150), kM7Pen3),
                ink("at 210 degrees", polar(c, 30, 210), kM7Pen3),
                clear("in the gap, 330 degrees", polar(c, 30, 330)),
                clear("in the gap, 0 degrees", polar(c, 30, 0)),
                clear("centre", c),
            }));
        rows.push_back(m7_row("Circle",
            [c](m7w::Writer& w) {
                w.chunk(2003, 20, m7w::circle_body(m7_head(6), { c.x, c.y }, 30, 0, 0));
            },
            {
                ink("at 0 degrees", polar(c, 30, 0), kBlue),
                ink("at 120 degrees", polar(c, 30, 120), kBlue),
                ink("at 250 degrees", polar(c, 30, 250), kBlue),
                clear("centre", c),
                clear("2 mm outside", polar(c, 32, 45)),
            }));
        const double a = pi / 6;
        rows.push_back(m7_row("EllipseTilted",
            [c, a](m7w::Writer& w) {
                w.chunk(2005, 20, m7w::ellipse_body(m7_head(7), { c.x, c.y }, 40, 16, 0, 0, a));
            },
            {
                ink("parameter 0", on_ellipse(c, 40, 0.4, a, 0), kMagenta),
                ink("parameter 90", on_ellipse(c, 40, 0.4, a, 90), kMagenta),
                ink("parameter 200", on_ellipse(c, 40, 0.4, a, 200), kMagenta),
                clear("parameter 0 with the tilt negated", on_ellipse(c, 40, 0.4, -a, 0)),
                clear("parameter 200 with the tilt negated", on_ellipse(c, 40, 0.4, -a, 200)),
            }));
    }
    {
        const std::array<Pt, 4> c { Pt { 20, 20 }, Pt { 60, 90 }, Pt { 140, 90 }, Pt { 180, 20 } };
        std::vector<Probe> p;
        for (double t : { 0.1, 0.3, 0.5, 0.7, 0.9 })
            p.push_back(ink("t = " + std::to_string(t).substr(0, 3), bezier(c, t), kBlue));
        p.push_back(clear("the control polygon's middle", { 100, 90 }));
        p.push_back(clear("below the curve's middle", { 100, 68 }));
        p.push_back(clear("the chord's middle", { 100, 20 }));
        rows.push_back(m7_row(
            "Bezier",
            [c](m7w::Writer& w) {
                w.chunk(
                    2017, 20, m7w::chain_body(m7_head(6), 0, 4, { { 20, 20 }, { 60, 90 }, { 140, 90 }, { 180, 20 } }));
            },
            p));
    }
    // Hatch 1 tiles 2 x 2 pixels with two of them set; hatch 3 tiles 4 x 4 with two set; 0 fills solid.
    rows.push_back(m7_row("Fills",
        [](m7w::Writer& w) {
            w.chunk(2009, 40,
                m7w::polygon_body(m7_head(1, 0, 0x0000FF), 1, 4, { { 10, 20 }, { 60, 20 }, { 60, 80 }, { 10, 80 } }));
            w.chunk(2009, 40,
                m7w::polygon_body(m7_head(1, 0, 0x0000FF), 3, 4, { { 75, 20 }, { 125, 20 }, { 125, 80 }, { 75, 80 } }));
            w.chunk(
                2009, 40, m7w::polygon_body(m7_head(1, 0, 0xFF0000), 0, 3, { { 140, 20 }, { 190, 20 }, { 165, 80 } }));
        },
        {
            share("half of hatch 1", { { 20, 30 }, 0, 30, 40 }, kRed, 0.42, 0.58),
            share("an eighth of hatch 3", { { 85, 30 }, 0, 30, 40 }, kRed, 0.09, 0.16),
            ink("solid triangle, middle", { 165, 40 }, kBlue),
            ink("solid triangle, near its apex", { 165, 75 }, kBlue),
            clear("beside the triangle's apex", { 158, 75 }),
            clear("between the fills", { 67, 50 }),
            clear("above the hatch", { 35, 84 }),
        }));
    {
        // Style 0: three full-width 10 x 10 mm cells along 30 degrees from (40, 30).
        const double a = pi / 6;
        std::vector<Probe> p;
        text_probes(p, "turned", cells({ 40, 30 }, a, 3, 10, 10, 10), 150, { { 40, 30 }, a, 30, 10 }, 1.5, 10);
        p.push_back(clear_in("last cell with the angle negated", cells({ 40, 30 }, -a, 3, 10, 10, 10)[2].grown(-2)));
        rows.push_back(m7_row(
            "TextTurned",
            [a](m7w::Writer& w) {
                w.chunk(2007, 20, m7w::text_body(m7_head(1), { 40, 30 }, a, 0, 0, 0, m7w::sjis("■■■")));
            },
            p));
    }
    {
        const auto bmp = quad_bmp();
        std::vector<Probe> p = quadrants("upright picture", { 20, 20 }, 80, 40, 0);
        for (const Probe& q : quadrants("turned picture", { 150, 20 }, 60, 30, pi / 2))
            p.push_back(q);
        p.push_back(clear("where the turned picture would lie unturned", { 180, 35 }));
        rows.push_back(m7_row(
            "Pictures",
            [&bmp](m7w::Writer& w) {
                w.chunk(2018, 90,
                    m7w::bitmap_body(m7_head(1), int32_t(bmp.size()), 12,
                        { m7w::Pt { 20, 20 }, m7w::Pt { 100, 20 }, m7w::Pt { 100, 60 }, m7w::Pt { 20, 60 } }, bmp));
                w.chunk(2018, 90,
                    m7w::bitmap_body(m7_head(1), int32_t(bmp.size()), 12,
                        { m7w::Pt { 150, 20 }, m7w::Pt { 150, 80 }, m7w::Pt { 120, 80 }, m7w::Pt { 120, 20 } }, bmp));
            },
            p));
    }
    return rows;
}

// ---- The example drawings of examples/, sampled where their generators put their entities.

std::vector<uint8_t> example(const std::string& name)
{
    std::ifstream in(std::filesystem::path(TORVANE_SOURCE_DIR) / "examples" / name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

std::vector<Row> example_rows()
{
    std::vector<Row> rows;
    // The A3 sampler at 3 pixels per mm, in the writer's printer pens: 2 red, 3 green, 4 blue, 5 yellow.
    {
        const double a = pi / 6;
        const Pt block { 20, -140 };
        rows.push_back({ "JwwSampler", "jww_sampler.jww", example("jww_sampler.jww"), 1323, 936,
            ViewFit::centred(420, 297, 1323, 936), kWhite,
            {
                ink("circle, east", { 12, 110 }, kRed),
                ink("circle, north", { -10, 132 }, kRed),
                clear("between the circle and the ellipse", { -10, 126 }),
                ink("tilted ellipse, end of its long axis", on_ellipse({ -10, 110 }, 16, 0.45, a, 0), kGreen),
                clear("that end with the tilt negated", on_ellipse({ -10, 110 }, 16, 0.45, -a, 0)),
                ink("arc from 45 degrees over 180, at 135", polar({ 45, 110 }, 22, 135), kBlue),
                clear("the same arc's gap, at 315", polar({ 45, 110 }, 22, 315)),
                ink("green quadrilateral", { 107, 105 }, kGreen),
                ink("solid in its own orange", { 147.5, 97.5 }, 0xFF8000),
                ink("sector from 30 to 150 degrees", polar({ 185, 110 }, 15, 90), kBlue),
                ink("filled ellipse", { 181, 105 }, kYellow),
                ink("picture, right of the wheel's middle", { 102.5, 20 }, 0xFE3F3F),
                ink("picture, left of the wheel's middle", { 82.5, 20 }, 0x00BEBE),
                ink("picture, above the wheel's middle", { 92.5, 30.5 }, 0x7FED11),
                ink("door's knob, insert turned by 45 degrees", block + turn(pi / 4, 17.5, 2), kRed),
                clear("that knob with the turn negated", block + turn(-pi / 4, 17.5, 2)),
                ink("door's knob, insert mirrored in x", { 42.5, -138 }, kRed),
                ink("door's knob, insert scaled by 1.5", { 96.25, -137 }, kRed),
                ink("door's knob, first door of the turned pair", { 108, -122.5 }, kRed),
                ink("door's knob, mirrored door of the turned pair", { 108, -107.5 }, kRed),
                ink_in("title text", { { -200, 30 }, 0, 40, 6 }, 100),
                clear_in("text on the hidden layer", { { -14, 0.5 }, 0, 28, 3 }),
            } });
    }
    // A4 on black at 4 pixels per mm: white radial line and ring, the door turned four times at scale 2.
    rows.push_back({ "JwwNight", "jww_night.jww", example("jww_night.jww"), 1248, 882,
        ViewFit::centred(297, 210, 1248, 882), kBlack,
        {
            ink("radial line at 0 degrees", { 75, 0 }, kWhite),
            ink("ring", polar({}, 95, 15), kWhite),
            clear("between the lines", polar({}, 75, 15)),
            ink("knob of the unturned door", { 35, 4 }, kRed),
            ink("knob of the door turned by 90 degrees", { -4, 35 }, kRed),
            clear("where a mirrored door would put it", { 4, 35 }),
        } });
    // The symbol, fitted to its extents (-22, -30) to (22, 22), in the default pens.
    rows.push_back({ "JwsSymbol", "jws_symbol.jws", example("jws_symbol.jws"), 600, 600,
        ViewFit(-22, -30, 22, 22, 600, 600), kWhite,
        {
            ink("cross, left arm", { -6, 0 }, kBlack),
            ink("circle at 30 degrees", polar({}, 12, 30), 0x00C000),
            ink("square", { 18, 18 }, 0xC0C000),
            ink("tick at 45 degrees", polar({}, 17.7, 45), 0xC000C0),
            ink("tick at 135 degrees", polar({}, 17.7, 135), 0xC000C0),
            clear("between the ticks", polar({}, 19, 22.5)),
            ink_in("text", { { -20, -30 }, 0, 30, 5 }, 100),
        } });
    // The A3 ".jwc" sampler at 3 pixels per mm in the default pens.
    {
        std::vector<Probe> p = {
            ink("circle at 60 degrees", polar({ 255, 235 }, 25, 60), kBlack),
            ink("point at its centre", { 255, 235 }, kBlack),
            ink("arc from 30 to 150 degrees, at 90", polar({ 335, 235 }, 25, 90), 0xC000C0),
            clear("the same arc's gap, at 270", polar({ 335, 235 }, 25, 270)),
            ink("tilted ellipse, end of its long axis", on_ellipse({ 255, 165 }, 35, 0.5, pi / 6, 0), 0xC0C000),
            clear("that end with the tilt negated", on_ellipse({ 255, 165 }, 35, 0.5, -pi / 6, 0)),
            ink("greyed sketch, bottom edge", { 372.5, 60 }, 0x808080),
        };
        // Text type 5: six full-width cells of 4 x 6 mm, 1 mm apart.
        for (const Box& b : cells({ 20, 45 }, 0, 6, 4, 5, 6))
            p.push_back(ink_in("Japanese text, a cell", b, 40));
        rows.push_back({ "JwcSampler", "jwc_sampler.jwc", example("jwc_sampler.jwc"), 1323, 936,
            ViewFit::from_origin(420, 297, 1323, 936), kWhite, p });
    }
    // The compass at 1:50, fitted to its extents with the reference point: (0, -5) to (47, 52).
    {
        const ViewFit fit(0, -5, 47, 52, 640, 480);
        rows.push_back({ "JwkCompass", "jwk_compass.jwk", example("jwk_compass.jwk"), 640, 480, fit, kWhite,
            {
                ink("ring at 60 degrees", polar({ 25, 25 }, 15, 60), kBlack),
                ink("small ellipse, end of its long axis", on_ellipse({ 25, 3 }, 8, 0.4, pi / 12, 0), 0x008080),
                clear("that end with the tilt negated", on_ellipse({ 25, 3 }, 8, 0.4, -pi / 12, 0)),
                ink("point on the east end", { 40, 25 }, 0xC000C0),
                ink("red reference circle round the origin", { 5 / fit.scale(), 0 }, kRed),
            } });
    }
    // The A4 ".m7" sample at 4 pixels per mm.
    {
        std::vector<Probe> p = {
            share("an eighth of the hatch", { { 30, 30 }, 0, 30, 15 }, 0x00A000, 0.09, 0.16),
            ink("arc from 90 to 180 degrees, at 135", polar({ 200, 130 }, 30, 135), kBlue),
            clear("the same arc's gap, at 270", polar({ 200, 130 }, 30, 270)),
            ink("tilted ellipse, end of its long axis", on_ellipse({ 240, 130 }, 25, 0.48, pi / 6, 0), kCyan),
            clear("that end with the tilt negated", on_ellipse({ 240, 130 }, 25, 0.48, -pi / 6, 0)),
            ink("picture, pixel (4, 2)", { 210 + 4.5 * 1.875, 50 - 2.5 * 1.875 }, 0x202080),
            ink("picture, pixel (28, 13)", { 210 + 28.5 * 1.875, 50 - 13.5 * 1.875 }, 0xE0D080),
            ink("disc symbol", { 160, 175 }, kBlue),
            ink("line of the group drawn at ten times its size", { 250, 85 }, kGreen),
            clear("where that line would lie unscaled", { 25, 8.5 }),
            ink_in("title text", { { 20, 180 }, 0, 30, 8 }, 50),
        };
        // Pen 3 in line type 1: half a millimetre solid, then 2 mm dashes and gaps.
        for (int k = 0; k < 4; ++k) {
            p.push_back(ink("dashed line, dash " + std::to_string(k + 1), { 21.5 + 4 * k, 160 }, kM7Pen3));
            p.push_back(clear("dashed line, gap " + std::to_string(k + 1), { 23.5 + 4 * k, 160 }));
        }
        rows.push_back({ "M7Sample", "m7_sample.m7", example("m7_sample.m7"), 1248, 882,
            ViewFit::from_origin(297, 210, 1248, 882), kWhite, p });
    }
    return rows;
}

class EntityPixels : public testing::TestWithParam<Row> { };

TEST_P(EntityPixels, InkWhereTheGeometryLies) { run_row(GetParam()); }

std::string row_name(const testing::TestParamInfo<Row>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Jww, EntityPixels, testing::ValuesIn(jww_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(Jwc, EntityPixels, testing::ValuesIn(jwc_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(Jwk, EntityPixels, testing::ValuesIn(jwk_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(M7, EntityPixels, testing::ValuesIn(m7_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(Examples, EntityPixels, testing::ValuesIn(example_rows()), row_name);

} // namespace
