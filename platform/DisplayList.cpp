// Recording into the display list: compact calls, shared state, pixel boxes, and the calls read back.
#include "platform/DisplayList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "platform/Fonts.h"

namespace platform {

namespace {

// Marks an empty slot in a recent table, and is what put_coords and put_points return when nothing
// could be stored; offsets are kept below it so a real index never equals it.
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
// Cairo's default miter limit: a mitre join reaches at most this many half widths from its vertex.
constexpr double kMiterReach = 10;
// Antialiasing and the fixed-point grid reach a pixel beyond the geometry; two keep a box safe.
constexpr double kEdgePx = 2;
// Glyph images are placed on whole pixels and cover the ink's pixels: a little more than edges need.
constexpr double kGlyphPx = 4;

// Two strokes are the same when colour, thickness and dash all compare equal; set_stroke uses it
// to skip a state change, and the stroke table uses it to confirm a hit in its recent slot.
bool same(const StrokeStyle& a, const StrokeStyle& b)
{
    return a.Color == b.Color && a.Thickness == b.Thickness && a.Dash == b.Dash;
}

// fill_text compares a font only with the last one stored, so text alternating between two fonts
// stores each again on every switch.
bool same(const FontSpec& a, const FontSpec& b)
{
    return a.SizePx == b.SizePx && a.Bold == b.Bold && a.Italic == b.Italic && a.Family == b.Family;
}

// Half the stroke width Cairo draws with: CairoCanvas draws a width that is not a positive number as 0.
double half_width(const StrokeStyle& s)
{
    // For example, a thickness of 3 gives 1.5; zero, negative, NaN and infinite thicknesses give
    // 0, so the box grows only by the edge margin.
    return s.Thickness > 0 && std::isfinite(s.Thickness) ? s.Thickness / 2.0 : 0.0;
}

// Copies row by row in the order pixel(x, y) gives, so the read-back record holds its own copy of
// every pixel; an empty bitmap gives an empty vector.
std::vector<uint32_t> pixels_of(const Bitmap& b)
{
    std::vector<uint32_t> px;
    if (b.empty())
        return px;
    px.reserve(size_t(b.width()) * size_t(b.height()));
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            px.push_back(b.pixel(x, y));
    return px;
}

// The 64-bit FNV offset basis and prime applied to whole 64-bit words, not bytes; the last xor
// folds high bits down so that hash % kRecent depends on more than the low six bits.
size_t mix(std::initializer_list<uint64_t> v)
{
    uint64_t h = 1469598103934665603ull;
    for (uint64_t x : v)
        h = (h ^ x) * 1099511628211ull;
    return size_t(h ^ (h >> 29));
}

// The float's bit pattern, copied with memcpy so it can be hashed; 0.0 and -0.0 give different
// bits although same() finds them equal.
uint32_t bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Each recent table is direct-mapped: 64 slots, each remembering the last index stored for its
// hash.
constexpr size_t kRecent = 64;

} // namespace

// The index of an entry equal to `v`: one of the recent ones, else a new one. Throws bad_alloc.
template <class T, class Same>
uint32_t DisplayList::intern(
    std::vector<T>& table, std::vector<uint32_t>& recent, size_t hash, const T& v, const Same& same)
{
    // reset() empties the recent tables, so the slots are created here on first use.
    if (recent.empty())
        recent.assign(kRecent, kNone);
    // One slot per hash % 64, so a hash of 130 uses slot 2; a different value with the same slot
    // replaces it, and a value seen before may be stored again, so a table can hold duplicates and
    // equal entries need not share an index.
    uint32_t& slot = recent[hash % kRecent];
    if (slot != kNone && same(table[slot], v))
        return slot;
    // If push_back throws, the slot still holds its old index, because the assignment below never
    // runs.
    table.push_back(v);
    slot = uint32_t(table.size() - 1);
    return slot;
}

// reset() sets every member, including the tables' default first entries, so the constructor
// delegates to it.
DisplayList::DisplayList(int width, int height, size_t max_bytes)
    : width_(0)
    , height_(0)
    , max_bytes_(max_bytes)
{
    reset(width, height);
}

DisplayList::~DisplayList() = default;

void DisplayList::reset(int width, int height)
{
    // A negative size becomes 0, and then every drawing's box clamps to empty, so no item but
    // Clear is listed as drawn.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    complete_ = true;
    sealed_ = false;
    start_ = 0xFFFFFFFF;
    // Swapping with empty temporaries gives the capacity back as well; clear() would keep it, and
    // bytes() counts capacity.
    std::vector<Item>().swap(items_);
    std::vector<uint32_t>().swap(drawn_);
    std::vector<PixelRect>().swap(boxes_);
    std::vector<PointF>().swap(coords_);
    // Strokes, fills and transforms each start with one default entry, so index 0 in a State means
    // the default, and transform node 0 is the identity every chain ends at.
    std::vector<StrokeStyle>(1).swap(strokes_);
    std::vector<Fill>(1).swap(fills_);
    std::vector<TransformStep>(1).swap(transforms_);
    std::vector<Matrix>().swap(givens_);
    matrix_ = Matrix {};
    recent_transforms_.clear();
    std::vector<platform::Bitmap>().swap(tiles_);
    std::vector<Gradient>().swap(gradients_);
    stop_bytes_ = 0;
    over_budget_ = false;
    std::vector<FontSpec>().swap(fonts_);
    std::u16string().swap(chars_);
    std::vector<TextItem>().swap(texts_);
    std::vector<ImageItem>().swap(images_);
    std::vector<Level>().swap(levels_);
    std::vector<Record>().swap(decoded_);
    state_ = State {};
    // The default state is entry 0, which matches current_ = 0 for items recorded before any
    // change.
    states_.assign(1, state_);
    current_ = 0;
    recent_strokes_.clear();
    recent_fills_.clear();
    recent_states_.clear();
}

// The largest pixel buffer among images and fill tiles, as stride times height; bytes() does not
// count these shared buffers.
size_t DisplayList::largest_image_bytes() const
{
    size_t most = 0;
    for (const ImageItem& im : images_)
        most = std::max(most, size_t(im.pixels.stride()) * size_t(im.pixels.height()));
    for (const platform::Bitmap& t : tiles_)
        most = std::max(most, size_t(t.stride()) * size_t(t.height()));
    return most;
}

size_t DisplayList::bytes() const
{
    // Counts capacities, not sizes, so reserved slack counts against the budget; pixel buffers,
    // decoded records and the recent tables are not counted, and gradient stops are added through
    // stop_bytes_ because the vector sees only the Gradient objects.
    size_t n = items_.capacity() * sizeof(Item) + drawn_.capacity() * sizeof(uint32_t)
        + boxes_.capacity() * sizeof(PixelRect) + coords_.capacity() * sizeof(PointF)
        + states_.capacity() * sizeof(State) + strokes_.capacity() * sizeof(StrokeStyle)
        + fills_.capacity() * sizeof(Fill) + transforms_.capacity() * sizeof(TransformStep)
        + givens_.capacity() * sizeof(Matrix) + chars_.capacity() * sizeof(char16_t)
        + texts_.capacity() * sizeof(TextItem) + images_.capacity() * sizeof(ImageItem)
        + fonts_.capacity() * sizeof(FontSpec) + gradients_.capacity() * sizeof(Gradient) + stop_bytes_;
    for (const Level& l : levels_)
        n += (l.starts.capacity() + l.entries.capacity()) * sizeof(uint32_t);
    return n;
}

// Refuses everything once complete_ is false; otherwise it compares the bytes in use plus the
// request with max_bytes_, so 900 in use plus 200 against 1000 is refused and over_budget_ is set.
bool DisplayList::within_budget(size_t more) const
{
    if (!complete_)
        return false;
    if (bytes() + more <= max_bytes_)
        return true;
    over_budget_ = true;
    return false;
}

// Any new item makes the levels built while sealed stale, so they are dropped and their memory
// freed.
void DisplayList::unseal()
{
    if (!sealed_)
        return;
    sealed_ = false;
    levels_.clear();
    levels_.shrink_to_fit();
}

// Each item records current_, the state index at the moment it is added, so decoding later sees
// the stroke, fill and transform that were in force then.
bool DisplayList::add(Op op, uint32_t a, uint32_t b, uint8_t flags)
{
    if (!within_budget(sizeof(Item))) {
        fail();
        return false;
    }
    try {
        items_.push_back({ op, flags, 0, current_, a, b });
    } catch (const std::bad_alloc&) {
        fail();
        return false;
    }
    // Unsealed only after the push succeeded, so a refused item keeps the levels.
    unseal();
    return true;
}

// The whole stroke, fill and transform triple is interned as one State; if that throws, state_
// keeps its old value, which take_transform checks for.
void DisplayList::change_state(const State& next)
{
    if (next == state_)
        return;
    try {
        current_ = intern(states_, recent_states_, mix({ next.stroke, next.fill, next.transform }), next,
            [](const State& a, const State& b) { return a == b; });
        state_ = next;
    } catch (const std::bad_alloc&) {
        fail();
    }
}

// Pads the rectangle in drawing coordinates, maps its four corners through matrix_, takes their
// bounds and widens them by margin_px device pixels.
PixelRect DisplayList::device_box(double x0, double y0, double x1, double y1, double pad, double margin_px) const
{
    const PixelRect whole { 0, 0, width_, height_ };
    const Matrix& m = matrix_;
    x0 -= pad, y0 -= pad, x1 += pad, y1 += pad;
    double lx = std::numeric_limits<double>::infinity(), ly = lx, hx = -lx, hy = -lx;
    for (double x : { x0, x1 })
        for (double y : { y0, y1 }) {
            const double dx = m.xx * x + m.xy * y + m.x0, dy = m.yx * x + m.yy * y + m.y0;
            lx = std::min(lx, dx), hx = std::max(hx, dx), ly = std::min(ly, dy), hy = std::max(hy, dy);
        }
    // With the identity, a line from (10,10) to (20,10) with thickness 2 has pad 1 and margin 2:
    // bounds 7..23 by 7..13, giving the box {7, 7, 24, 14}.
    lx -= margin_px, ly -= margin_px, hx += margin_px, hy += margin_px;
    // Whatever cannot be bounded may touch every pixel.
    if (std::isnan(lx) || std::isnan(ly) || std::isnan(hx) || std::isnan(hy))
        return whole;
    // Clamping before converting keeps huge or infinite values from overflowing int.
    auto clamp = [](double v, int hi) { return int(std::clamp(v, 0.0, double(hi))); };
    return { clamp(std::floor(lx), width_), clamp(std::floor(ly), height_), clamp(std::ceil(hx) + 1, width_),
        clamp(std::ceil(hy) + 1, height_) };
}

// The item is kept even when its box is empty (all off the canvas); it is then not listed among
// the drawn items.
void DisplayList::add_drawing(Op op, double x0, double y0, double x1, double y1, double pad, double margin_px,
    uint32_t a, uint32_t b, uint8_t flags)
{
    if (!add(op, a, b, flags))
        return;
    // Taking min and max first lets callers pass corners in either order.
    const PixelRect box = device_box(
        std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), pad, margin_px);
    if (box.empty())
        return;
    // drawn_ and boxes_ are parallel vectors: if the box cannot be stored, the index is popped
    // again so both keep the same length.
    try {
        drawn_.push_back(uint32_t(items_.size() - 1));
        try {
            boxes_.push_back(box);
        } catch (const std::bad_alloc&) {
            drawn_.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
        fail();
    }
}

// Returns the offset of the first stored point; the check against kNone keeps offset plus count
// inside 32 bits.
uint32_t DisplayList::put_coords(std::initializer_list<PointF> v)
{
    const size_t at = coords_.size();
    if (!within_budget(v.size() * sizeof(PointF)) || at > kNone - v.size())
        return kNone;
    try {
        coords_.insert(coords_.end(), v);
    } catch (const std::bad_alloc&) {
        fail();
        return kNone;
    }
    return uint32_t(at);
}

// Storing zero points succeeds and returns the current end of the coordinates.
uint32_t DisplayList::put_points(const PointF* pts, size_t n)
{
    const size_t at = coords_.size();
    if (!within_budget(n * sizeof(PointF)) || n > kNone - at)
        return kNone;
    try {
        coords_.insert(coords_.end(), pts, pts + n);
    } catch (const std::bad_alloc&) {
        // Trims anything a failed insert left behind, so coords_ ends where it started.
        coords_.resize(at);
        fail();
        return kNone;
    }
    return uint32_t(at);
}

// Scene markers carry no box, so they are never listed as drawn.
void DisplayList::begin_scene() { add(Op::BeginScene); }

void DisplayList::end_scene() { add(Op::EndScene); }

// Clear bypasses add_drawing: its box is always the whole canvas, and its colour travels in the
// item's first operand.
void DisplayList::clear(uint32_t argb)
{
    if (!add(Op::Clear, argb))
        return;
    try {
        drawn_.push_back(uint32_t(items_.size() - 1));
        boxes_.push_back({ 0, 0, width_, height_ });
    } catch (const std::bad_alloc&) {
        fail();
    }
}

// Can throw bad_alloc; every caller catches it.
uint32_t DisplayList::stroke_index(const StrokeStyle& s)
{
    return intern(strokes_, recent_strokes_, mix({ s.Color, bits(s.Thickness), uint64_t(s.Dash) }), s,
        [](const StrokeStyle& a, const StrokeStyle& b) { return same(a, b); });
}

// The SetStroke item is added even when the stroke is unchanged or interning failed; it carries
// whatever state is current after the attempt.
void DisplayList::set_stroke(const StrokeStyle& s)
{
    if (!same(s, strokes_[state_.stroke])) {
        try {
            State next = state_;
            next.stroke = stroke_index(s);
            change_state(next);
        } catch (const std::bad_alloc&) {
            fail();
        }
    }
    add(Op::SetStroke);
}

// A fill that matches the current one in kind, colour and reference changes nothing.
void DisplayList::change_fill(const Fill& f)
{
    const Fill& now = fills_[state_.fill];
    if (now.kind == f.kind && now.color == f.color && now.ref == f.ref)
        return;
    try {
        State next = state_;
        next.fill = intern(fills_, recent_fills_, mix({ uint64_t(f.kind), f.color, f.ref }), f,
            [](const Fill& a, const Fill& b) { return a.kind == b.kind && a.color == b.color && a.ref == b.ref; });
        change_state(next);
    } catch (const std::bad_alloc&) {
        fail();
    }
}

// A solid fill has no table entry, so its reference is 0.
void DisplayList::set_fill_color(uint32_t argb)
{
    change_fill({ FillKind::Color, argb, 0 });
    add(Op::SetFillColor);
}

// Every call stores a new share of the tile, even of the same bitmap; the current fill colour is
// kept beside the new kind, and the item's operand is kNone when nothing was stored.
void DisplayList::set_fill_bitmap(const platform::Bitmap& tile)
{
    // Like the Cairo canvas, an empty tile leaves the fill as it was.
    uint32_t at = kNone;
    if (!tile.empty() && within_budget(sizeof(platform::Bitmap))) {
        try {
            tiles_.push_back(tile.share());
            at = uint32_t(tiles_.size() - 1);
            change_fill({ FillKind::Bitmap, fills_[state_.fill].color, at });
        } catch (const std::bad_alloc&) {
            fail();
        }
    }
    add(Op::SetFillBitmap, at);
}

// Each gradient is copied whole, stops included, and its stop bytes are added to stop_bytes_ so
// that bytes() sees them.
void DisplayList::set_fill_gradient(const Gradient& g)
{
    uint32_t at = kNone;
    if (within_budget(sizeof(Gradient) + g.Stops.size() * sizeof(GradientStop))) {
        try {
            gradients_.push_back(g);
            stop_bytes_ += g.Stops.size() * sizeof(GradientStop);
            at = uint32_t(gradients_.size() - 1);
            change_fill({ FillKind::Gradient, fills_[state_.fill].color, at });
        } catch (const std::bad_alloc&) {
            fail();
        }
    }
    add(Op::SetFillGradient, at);
}

// Padded by half the current stroke width, plus the edge margin.
void DisplayList::draw_line(PointF a, PointF b)
{
    const uint32_t at = put_coords({ a, b });
    if (at == kNone)
        return fail();
    add_drawing(Op::Line, a.X, a.Y, b.X, b.Y, half_width(stroke()), kEdgePx, at);
}

// The dot's stroke is interned but leaves the state alone; kOwnStroke tells decode to take the
// stroke from the item's second operand.
void DisplayList::draw_line(PointF a, PointF b, const StrokeStyle& s)
{
    const uint32_t at = put_coords({ a, b });
    if (at == kNone)
        return fail();
    // Dots come by the thousand with the same stroke of their own.
    uint32_t own = 0;
    try {
        own = stroke_index(s);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    add_drawing(Op::Line, a.X, a.Y, b.X, b.Y, half_width(s), kEdgePx, at, own, kOwnStroke);
}

// The radii are stored as a third coordinate pair; 1.5 half widths is just over sqrt(2), so a
// thickness of 4 pads by 3.
void DisplayList::draw_rect(PointF a, PointF b, float rx, float ry)
{
    const uint32_t at = put_coords({ a, b, { rx, ry } });
    if (at == kNone)
        return fail();
    // Every corner is a right angle: a mitre reaches sqrt(2) half widths out.
    add_drawing(Op::Rect, a.X, a.Y, b.X, b.Y, half_width(stroke()) * 1.5, kEdgePx, at);
}

// Both corners of the bounding rectangle are stored.
void DisplayList::draw_ellipse(PointF a, PointF b)
{
    const uint32_t at = put_coords({ a, b });
    if (at == kNone)
        return fail();
    // Closing the outline may leave a sliver of a segment whose join points anywhere.
    add_drawing(Op::Ellipse, a.X, a.Y, b.X, b.Y, half_width(stroke()) * kMiterReach, kEdgePx, at);
}

// Centre, radii and angles are packed as three coordinate pairs; the box covers the whole ellipse
// whatever the sweep, with radii taken as absolute values.
void DisplayList::draw_arc(PointF centre, float rx, float ry, float start_deg, float sweep_deg)
{
    const uint32_t at = put_coords({ centre, { rx, ry }, { start_deg, sweep_deg } });
    if (at == kNone)
        return fail();
    const double ax = std::fabs(double(rx)), ay = std::fabs(double(ry));
    add_drawing(Op::Arc, centre.X - ax, centre.Y - ay, centre.X + ax, centre.Y + ay, half_width(stroke()) * kMiterReach,
        kEdgePx, at);
}

// A null array stores no points; a path with none is recorded without a box, so it is never listed
// as drawn.
void DisplayList::draw_path(const PointF* pts, size_t n, bool closed)
{
    const uint32_t at = put_points(pts, pts ? n : 0);
    if (at == kNone)
        return fail();
    const uint8_t flags = closed ? kClosed : 0;
    if (!pts || n == 0) {
        add(Op::Path, at, 0, flags);
        return;
    }
    double x0 = pts[0].X, y0 = pts[0].Y, x1 = x0, y1 = y0;
    for (size_t i = 1; i < n; ++i) {
        x0 = std::min<double>(x0, pts[i].X), x1 = std::max<double>(x1, pts[i].X);
        y0 = std::min<double>(y0, pts[i].Y), y1 = std::max<double>(y1, pts[i].Y);
    }
    // Two points of an open path have no join, so half a width reaches far enough; any join can be
    // a mitre, so thickness 2 with three points pads by 10.
    const double reach = n > 2 || closed ? kMiterReach : 1;
    add_drawing(Op::Path, x0, y0, x1, y1, half_width(stroke()) * reach, kEdgePx, at, uint32_t(n), flags);
}

// A fill has no stroke, so only the edge margin pads the points' bounds.
void DisplayList::fill_polygon(const PointF* pts, size_t n)
{
    const uint32_t at = put_points(pts, pts ? n : 0);
    if (at == kNone)
        return fail();
    if (!pts || n == 0) {
        add(Op::FillPolygon, at, 0);
        return;
    }
    double x0 = pts[0].X, y0 = pts[0].Y, x1 = x0, y1 = y0;
    for (size_t i = 1; i < n; ++i) {
        x0 = std::min<double>(x0, pts[i].X), x1 = std::max<double>(x1, pts[i].X);
        y0 = std::min<double>(y0, pts[i].Y), y1 = std::max<double>(y1, pts[i].Y);
    }
    add_drawing(Op::FillPolygon, x0, y0, x1, y1, 0, kEdgePx, at, uint32_t(n));
}

// Node 0 stands for the identity reached by setting it; every other step is interned under a hash
// of its parent, its kind and the matrix's bits, and compared bytewise.
bool DisplayList::take_transform(const TransformStep& t, const Matrix& result)
{
    uint32_t node = 0;
    try {
        if (t.multiply || !t.given.is_identity()) {
            uint64_t h = mix({ t.parent, uint64_t(t.multiply) });
            for (double d : { t.given.xx, t.given.yx, t.given.xy, t.given.yy, t.given.x0, t.given.y0 }) {
                uint64_t b;
                std::memcpy(&b, &d, 8);
                h = mix({ h, b });
            }
            node = intern(
                transforms_, recent_transforms_, size_t(h), t, [](const TransformStep& a, const TransformStep& b) {
                    return a.parent == b.parent && a.multiply == b.multiply
                        && std::memcmp(&a.given, &b.given, sizeof(Matrix)) == 0;
                });
        }
    } catch (const std::bad_alloc&) {
        fail();
        return false;
    }
    State next = state_;
    next.transform = node;
    change_state(next);
    // A failed state change leaves the old node, and then matrix_ must not move either, or later
    // boxes would be computed with a matrix the items do not record.
    if (state_.transform != node)
        return false;
    matrix_ = result;
    // kTakenOn says the operand is a transform node, not an index into givens_.
    return add(t.multiply ? Op::MultiplyTransform : Op::SetTransform, node, 0, kTakenOn);
}

// A refused matrix is kept in givens_ only so the read back shows what was asked; the state and
// matrix_ stay as they were.
void DisplayList::refuse_transform(Op op, const Matrix& m)
{
    uint32_t at = kNone;
    try {
        givens_.push_back(m);
        at = uint32_t(givens_.size() - 1);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    add(op, at);
}

void DisplayList::set_transform(const Matrix& m)
{
    // The Cairo canvas leaves a matrix Cairo would refuse, and Cairo keeps the identity as its own: the
    // identity is the first step, where every canvas starts.
    if (!m.invertible())
        return refuse_transform(Op::SetTransform, m);
    // Setting the identity collapses to node 0, whatever matrix the chain held before.
    take_transform({ m, 0, false }, m.is_identity() ? Matrix {} : m);
}

void DisplayList::multiply_transform(const Matrix& m)
{
    // Refused when the factor or the product is not invertible, or the factor is the identity;
    // otherwise the new node's parent is the current one.
    const Matrix t = Matrix::compose(m, matrix_);
    // Cairo takes no step for the identity, so neither do we: the inverse it keeps stays the same.
    if (!m.invertible() || !t.invertible() || m.is_identity())
        return refuse_transform(Op::MultiplyTransform, m);
    take_transform({ m, state_.transform, true }, t);
}

Matrix DisplayList::given(const Item& it) const
{
    // An item that was not taken on indexes givens_; one that was names a node, node 0 meaning the
    // identity.
    if (!(it.flags & kTakenOn))
        return givens_[it.a];
    return it.a == 0 ? Matrix {} : transforms_[it.a].given;
}

// Walks parent links back over multiply steps to the set step or node 0, then composes forward:
// set A, multiply B, multiply C gives compose(C, compose(B, A)), the same order multiply_transform
// used for matrix_.
Matrix DisplayList::matrix_of(uint32_t node) const
{
    std::vector<uint32_t> chain;
    for (; node != 0 && transforms_[node].multiply; node = transforms_[node].parent)
        chain.push_back(node);
    Matrix m = node == 0 || transforms_[node].given.is_identity() ? Matrix {} : transforms_[node].given;
    for (auto k = chain.rbegin(); k != chain.rend(); ++k)
        m = Matrix::compose(transforms_[*k].given, m);
    return m;
}

void DisplayList::fill_text(std::u16string_view text, const RectF& r, const FontSpec& font)
{
    // The font's size is asked for even when the last font matches and nothing is stored.
    if (!within_budget(text.size() * sizeof(char16_t) + sizeof(TextItem) + sizeof(FontSpec)))
        return fail();
    uint32_t at = kNone;
    try {
        if (fonts_.empty() || !same(fonts_.back(), font)) {
            fonts_.push_back(font);
            // Resolved here, on the drawing thread, so that no band ever asks fontconfig.
            font_cache().face(font.Family, font.Bold, font.Italic);
            font_cache().face(kFallbackFamily, font.Bold, font.Italic);
        }
        // All text shares one string; each item keeps its offset, length and font index.
        const size_t offset = chars_.size();
        chars_.append(text);
        texts_.push_back({ uint32_t(offset), uint32_t(text.size()), uint32_t(fonts_.size() - 1), r });
        at = uint32_t(texts_.size() - 1);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    // What lies outside the rectangle is clipped; the glyphs inside stay within it.
    add_drawing(Op::Text, r.Left, r.Top, r.Right, r.Bottom, 0, kGlyphPx, at);
}

// The pixels are shared, not copied; only the destination rectangle bounds the box.
void DisplayList::draw_bitmap(const platform::Bitmap& b, const RectF& src, const RectF& dst)
{
    if (!within_budget(sizeof(ImageItem)))
        return fail();
    uint32_t at = kNone;
    try {
        images_.push_back({ b.share(), src, dst });
        at = uint32_t(images_.size() - 1);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    add_drawing(Op::Bitmap, dst.Left, dst.Top, dst.Right, dst.Bottom, 0, kEdgePx, at);
}

// ---- Reading back.

void DisplayList::decode(const Item& it, Record& r) const
{
    // Each record resolves its item's state in full; the transform is rebuilt through matrix_of,
    // so a long multiply chain costs that many compositions per item.
    const State& st = states_[it.state];
    const Fill& fill = fills_[st.fill];
    r.op = it.op;
    r.stroke = strokes_[st.stroke];
    r.fill_kind = fill.kind;
    r.fill_color = fill.color;
    r.transform = matrix_of(st.transform);
    auto tile = [&](uint32_t t) {
        if (t == kNone)
            return;
        r.image_width = tiles_[t].width();
        r.image_height = tiles_[t].height();
        r.image = pixels_of(tiles_[t]);
    };
    switch (it.op) {
    // Clear keeps its colour in the first operand.
    case Op::Clear: r.color = it.a; break;
    case Op::SetFillBitmap: tile(it.a); break;
    case Op::SetFillGradient:
        if (it.a != kNone)
            r.gradient = gradients_[it.a];
        break;
    case Op::Line:
        r.pts = { coords_[it.a], coords_[it.a + 1] };
        if (it.flags & kOwnStroke)
            r.stroke = strokes_[it.b];
        break;
    case Op::Rect:
        r.pts = { coords_[it.a], coords_[it.a + 1] };
        r.rx = coords_[it.a + 2].X;
        r.ry = coords_[it.a + 2].Y;
        break;
    case Op::Ellipse: r.pts = { coords_[it.a], coords_[it.a + 1] }; break;
    case Op::Arc:
        r.pts = { coords_[it.a] };
        r.rx = coords_[it.a + 1].X;
        r.ry = coords_[it.a + 1].Y;
        r.start_deg = coords_[it.a + 2].X;
        r.sweep_deg = coords_[it.a + 2].Y;
        break;
    case Op::Path:
    case Op::FillPolygon:
        // The item's operands are the first point's offset and the count; a path stored with no
        // points gives an empty range.
        r.pts.assign(coords_.begin() + it.a, coords_.begin() + it.a + it.b);
        r.closed = (it.flags & kClosed) != 0;
        // A polygon's record carries its fill's gradient or tile too, so a reader need not look
        // back for the set call.
        if (it.op == Op::FillPolygon && fill.kind == FillKind::Gradient)
            r.gradient = gradients_[fill.ref];
        if (it.op == Op::FillPolygon && fill.kind == FillKind::Bitmap)
            tile(fill.ref);
        break;
    case Op::SetTransform:
    case Op::MultiplyTransform: r.given = given(it); break;
    case Op::Text: {
        const TextItem& t = texts_[it.a];
        r.text.assign(chars_, t.offset, t.length);
        r.font = fonts_[t.font];
        r.rect = t.rect;
        break;
    }
    case Op::Bitmap: {
        const ImageItem& im = images_[it.a];
        r.src = im.src;
        r.rect = im.dst;
        r.image_width = im.pixels.width();
        r.image_height = im.pixels.height();
        r.image = pixels_of(im.pixels);
        break;
    }
    default: break;
    }
}

const std::vector<DisplayList::Record>& DisplayList::records() const
{
    // Decodes only the items added since the last call; growing decoded_ can move it, so pointers
    // taken from earlier results stop being valid.
    while (decoded_.size() < items_.size()) {
        const Item& it = items_[decoded_.size()];
        decode(it, decoded_.emplace_back());
    }
    return decoded_;
}

void DisplayList::clear_records()
{
    // Only the items, boxes and records go: the coordinate, stroke, state and transform tables
    // stay, so the current state and its indices remain valid for later items.
    items_.clear();
    drawn_.clear();
    boxes_.clear();
    decoded_.clear();
    unseal();
}

// Counts from the items, without decoding.
size_t DisplayList::count(Op op) const
{
    size_t n = 0;
    for (const Item& it : items_)
        n += it.op == op;
    return n;
}

std::vector<const DisplayList::Record*> DisplayList::of(Op op) const
{
    std::vector<const Record*> out;
    for (const Record& r : records())
        if (r.op == op)
            out.push_back(&r);
    return out;
}

const DisplayList::Record* DisplayList::last(Op op) const
{
    const std::vector<Record>& all = records();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->op == op)
            return &*it;
    return nullptr;
}

// The operations that put ink down; the others only change state or mark a scene.
bool DisplayList::draws(Op op)
{
    switch (op) {
    case Op::Clear:
    case Op::Line:
    case Op::Rect:
    case Op::Ellipse:
    case Op::Arc:
    case Op::Path:
    case Op::FillPolygon:
    case Op::Text:
    case Op::Bitmap: return true;
    default: return false;
    }
}

// Chosen by operation, so it also lists drawing items whose box was empty or that stored no
// points.
std::vector<const DisplayList::Record*> DisplayList::drawn() const
{
    std::vector<const Record*> out;
    for (const Record& r : records())
        if (draws(r.op))
            out.push_back(&r);
    return out;
}

} // namespace platform
