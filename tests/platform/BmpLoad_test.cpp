// Tests of our BMP reader: every header kind and depth built byte by byte, RLE, and hostile files.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/BmpLoad.h"
#include "platform/ImageLoad.h"
#include "platform/Vips.h"
#include "tests/platform/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A BMP file as the fields say, whether or not they make sense.
struct Bmp {
    // The value is also written as the header's first four bytes, so a size the reader does not
    // know still reaches it as claimed.
    uint32_t header = 40; // 12, 40, 52, 56, 108, 124; anything else is written as that many bytes of zeros
    int32_t width = 1;
    int32_t height = 1; // negative: rows stored top-down
    uint16_t bits = 24;
    // Standard BMP codes as the tables use them: 0 plain, 1 RLE8, 2 RLE4, 3 and 6 bit fields, 4
    // JPEG, 5 PNG.
    uint32_t compression = 0;
    // With a 52-byte header only the first three are written, with 56 and up four, and any missing
    // one is written as zero.
    std::vector<uint32_t> masks {}; // after a 40-byte header, inside the longer ones
    std::vector<uint32_t> palette {}; // 0xRRGGBB
    // Written as the header's colour count and set apart from the palette's length, so the two can
    // disagree as the cases need.
    uint32_t colours_used = 0;
    // Its length also becomes the header's image size and part of the file size.
    Bytes pixels {}; // as stored, rows already padded
    std::optional<uint32_t> offset {}; // default: right after the palette
};

// Appends the low n bytes of v, least significant first: put(b, 0x0102, 2) appends 02 01, and a
// height of -1 written in 2 bytes becomes FF FF, which is -1 as a 16-bit field.
void put(Bytes& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// Lays out the 14-byte file header, the DIB header, the masks, the palette and the pixels in that
// order, writing each field as given without checking it.
Bytes build(const Bmp& m)
{
    Bytes dib;
    put(dib, m.header, 4);
    if (m.header == 12) {
        put(dib, uint32_t(m.width), 2);
        put(dib, uint32_t(m.height), 2);
        // Plane count, written as 1 for every case.
        put(dib, 1, 2);
        put(dib, m.bits, 2);
    } else if (m.header >= 40) {
        put(dib, uint32_t(m.width), 4);
        put(dib, uint32_t(m.height), 4);
        put(dib, 1, 2);
        put(dib, m.bits, 2);
        put(dib, m.compression, 4);
        put(dib, uint32_t(m.pixels.size()), 4);
        // Resolution in pixels per metre, the same in every case.
        put(dib, 2835, 4);
        put(dib, 2835, 4);
        put(dib, m.colours_used, 4);
        put(dib, 0, 4);
        // The 52-, 56-, 108- and 124-byte layouts hold their masks in the header right after the
        // 40 bytes of fields above.
        if (m.header >= 52)
            for (size_t i = 0; i < (m.header == 52 ? 3u : 4u); ++i)
                put(dib, i < m.masks.size() ? m.masks[i] : 0, 4);
    }
    // Pads with zeros up to the claimed size, so a 108-byte header gets 40 + 16 written bytes and
    // 52 zeros; a header of 0 stays at its own 4 bytes.
    dib.resize(std::max<size_t>(dib.size(), m.header));
    // Only a 40-byte header with bit fields takes its masks after the header, and every given mask
    // is written, three or four.
    if (m.header == 40 && (m.compression == 3 || m.compression == 6))
        for (uint32_t mask : m.masks)
            put(dib, mask, 4);
    for (uint32_t c : m.palette) {
        put(dib, c, 3); // blue, green, red
        // Core-header palettes hold 3 bytes an entry, the others 4.
        if (m.header != 12)
            dib.push_back(0);
    }
    // File size and pixel offset both count the 14 bytes of this header: for a 2 x 2, 24-bit image
    // with a 40-byte header that is 14 + 40 + 16 = 70 bytes, with the pixels at 54.
    Bytes file { 'B', 'M' };
    put(file, uint32_t(14 + dib.size() + m.pixels.size()), 4);
    put(file, 0, 4);
    // The default offset comes from dib, which already holds the palette, so pixels follow right
    // after it.
    put(file, m.offset.value_or(uint32_t(14 + dib.size())), 4);
    file.insert(file.end(), dib.begin(), dib.end());
    file.insert(file.end(), m.pixels.begin(), m.pixels.end());
    return file;
}

struct Decoded {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;
    std::vector<uint32_t> argb; // straight 0xAARRGGBB, top row first
};

// Decodes through the reader the loader uses, row by row, into top-first 0xAARRGGBB; a failed
// open, prepare or row read leaves ok false with the reader's message or the failing row.
Decoded decode(const Bytes& file)
{
    Decoded d;
    platform::BmpImage bmp;
    // The && means prepare runs only on a file that opened, and error holds whichever message came
    // first.
    d.ok = bmp.open(platform::BmpBytes(file), d.error) && bmp.prepare(d.error);
    if (!d.ok)
        return d;
    d.width = bmp.width();
    d.height = bmp.height();
    // Four bytes a pixel; scratch starts empty and is handed to every read_row call.
    std::vector<uint8_t> row(size_t(d.width) * 4), scratch;
    for (int y = 0; y < d.height; ++y) {
        if (!bmp.read_row(y, row.data(), scratch)) {
            d.ok = false;
            d.error = "row " + std::to_string(y);
            return d;
        }
        for (int x = 0; x < d.width; ++x) {
            const uint8_t* p = &row[size_t(x) * 4];
            // The row holds red, green, blue and alpha bytes in that order: 10 20 30 FF packs to
            // 0xFF102030.
            d.argb.push_back(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
    return d;
}

// Opaque red, green, blue, white and black in 0xAARRGGBB.
constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF, K = 0xFF000000;
constexpr uint32_t T = 0; // not written by RLE data: transparent

struct Good {
    const char* name;
    Bmp bmp;
    int width, height;
    std::vector<uint32_t> argb;
};

// Built once and shared by the decode and loader tests, the truncation test and the seed corpus;
// seed names number the cases in this order, and the fixture test takes case 0, so new cases
// belong at the end.
const std::vector<Good>& good_cases()
{
    // In the 5-5-5 case the bytes 00 7C make 0x7C00, red 31 of 31, so R; 0x4210 has 16 of 31 in
    // each field, which the reader must give as 0x84, and in the 5-6-5 case 0x0400 holds green 32
    // of 63, given as 0x82.
    static const std::vector<Good> cases = {
        { "core header, 24 bits, bottom-up, padded rows",
            { .header = 12,
                .width = 2,
                .height = 2,
                .bits = 24,
                .pixels = { 0, 0, 255, 0, 255, 0, 0, 0, /* top: */ 255, 0, 0, 255, 255, 255, 0, 0 } },
            2, 2, { B, W, R, G } },
        { "core header, 8 bits, palette only as long as the file holds it, index past it black",
            { .header = 12,
                .width = 4,
                .height = 1,
                .bits = 8,
                .palette = { 0x112233, 0x445566, 0x778899 },
                .pixels = { 2, 0, 1, 200 } },
            4, 1, { 0xFF778899, 0xFF112233, 0xFF445566, K } },
        { "1 bit, ten wide across two bytes",
            { .width = 10,
                .height = 2,
                .bits = 1,
                .palette = { 0x000000, 0xFFFFFF },
                .pixels = { 0xAA, 0x80, 0, 0, /* top: */ 0xC0, 0xC0, 0, 0 } },
            10, 2, { W, W, K, K, K, K, K, K, W, W, W, K, W, K, W, K, W, K, W, K } },
        { "4 bits, two colours used, an index past them black",
            { .width = 3,
                .height = 1,
                .bits = 4,
                .palette = { 0xFF0000, 0x0000FF },
                .colours_used = 2,
                .pixels = { 0x10, 0x50, 0, 0 } },
            3, 1, { B, R, K } },
        { "8 bits, top-down",
            { .width = 2,
                .height = -2,
                .bits = 8,
                .palette = { 0x000000, 0xFF0000, 0x00FF00 },
                .pixels = { 1, 2, 0, 0, /* second row: */ 2, 0, 0, 0 } },
            2, 2, { R, G, G, K } },
        { "colour count far past the palette",
            { .width = 2,
                .height = 1,
                .bits = 8,
                .palette = { 0x0000FF, 0x00FF00 },
                .colours_used = 0xFFFFFFFF,
                .pixels = { 1, 0, 0, 0 } },
            2, 1, { G, B } },
        { "16 bits, 5-5-5 without masks",
            { .width = 3, .height = 1, .bits = 16, .pixels = { 0x00, 0x7C, 0xFF, 0x03, 0x10, 0x42, 0, 0 } }, 3, 1,
            { R, 0xFF00FFFF, 0xFF848484 } },
        { "16 bits, 5-6-5 masks after the header",
            { .width = 3,
                .height = 1,
                .bits = 16,
                .compression = 3,
                .masks = { 0xF800, 0x07E0, 0x001F },
                .pixels = { 0x00, 0xF8, 0xE0, 0x07, 0x00, 0x04, 0, 0 } },
            3, 1, { R, G, 0xFF008200 } },
        { "16 bits, 5-6-5 masks inside a 52-byte header",
            { .header = 52,
                .width = 1,
                .height = 1,
                .bits = 16,
                .compression = 3,
                .masks = { 0xF800, 0x07E0, 0x001F },
                .pixels = { 0x1F, 0x00, 0, 0 } },
            1, 1, { B } },
        { "16 bits, 4-4-4-4 with alpha in a 56-byte header",
            { .header = 56,
                .width = 1,
                .height = 1,
                .bits = 16,
                .compression = 3,
                .masks = { 0x0F00, 0x00F0, 0x000F, 0xF000 },
                .pixels = { 0x00, 0x8F, 0, 0 } },
            1, 1, { 0x88FF0000 } },
        { "32 bits without masks: the fourth byte is not alpha",
            { .width = 1, .height = 1, .bits = 32, .pixels = { 0x30, 0x20, 0x10, 0x00 } }, 1, 1, { 0xFF102030 } },
        { "32 bits, masks without alpha",
            { .width = 1,
                .height = 1,
                .bits = 32,
                .compression = 3,
                .masks = { 0xFF0000, 0xFF00, 0xFF },
                .pixels = { 0x30, 0x20, 0x10, 0x00 } },
            1, 1, { 0xFF102030 } },
        { "32 bits, four masks after the header",
            { .width = 1,
                .height = 1,
                .bits = 32,
                .compression = 6,
                .masks = { 0xFF0000, 0xFF00, 0xFF, 0xFF000000 },
                .pixels = { 0x30, 0x20, 0x10, 0x80 } },
            1, 1, { 0x80102030 } },
        { "V4 header, 32 bits, masks in another order",
            { .header = 108,
                .width = 1,
                .height = 1,
                .bits = 32,
                .compression = 3,
                .masks = { 0xFF, 0xFF00, 0xFF0000, 0xFF000000 },
                .pixels = { 0x10, 0x20, 0x30, 0x40 } },
            1, 1, { 0x40102030 } },
        { "V5 header, 24 bits",
            { .header = 124, .width = 1, .height = 2, .pixels = { 1, 2, 3, 0, /* top: */ 4, 5, 6, 0 } }, 1, 2,
            { 0xFF060504, 0xFF030201 } },
        { "one column of five rows",
            { .width = 1,
                .height = 5,
                .pixels = { 120, 80, 40, 0, 90, 60, 30, 0, 60, 40, 20, 0, 30, 20, 10, 0, 0, 0, 0, 0 } },
            1, 5, { 0xFF000000, 0xFF0A141E, 0xFF14283C, 0xFF1E3C5A, 0xFF285078 } },
        { "the last row stored without its padding",
            { .width = 1, .height = 2, .pixels = { 1, 2, 3, 0, /* top: */ 4, 5, 6 } }, 1, 2,
            { 0xFF060504, 0xFF030201 } },
        { "RLE8 runs, a padded literal, a line end, a move and the end",
            { .width = 4,
                .height = 3,
                .bits = 8,
                .compression = 1,
                .palette = { 0x000000, 0xFF0000, 0x00FF00, 0x0000FF },
                .pixels = { 2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 1, 1, 3, 0, 1 } },
            4, 3, { T, B, T, T, T, T, T, T, R, R, G, B } },
        { "RLE4 run alternates its two colours",
            { .width = 5,
                .height = 1,
                .bits = 4,
                .compression = 2,
                .palette = { 0x000000, 0xFF0000, 0x00FF00 },
                .pixels = { 5, 0x12, 0, 1 } },
            5, 1, { R, G, R, G, R } },
        { "RLE4 literal of odd length is padded to 16 bits",
            { .width = 5,
                .height = 2,
                .bits = 4,
                .compression = 2,
                .palette = { 0x000000, 0xFF0000, 0x00FF00 },
                .pixels = { 0, 5, 0x12, 0x12, 0x10, 0, 0, 0, 2, 0x22, 0, 1 } },
            5, 2, { G, G, T, T, T, R, G, R, G, R } },
        { "RLE8 run past the row's end stops there",
            { .width = 2,
                .height = 2,
                .bits = 8,
                .compression = 1,
                .palette = { 0x000000, 0xFF0000 },
                .pixels = { 255, 1, 0, 0, 1, 1, 0, 1 } },
            2, 2, { R, T, R, R } },
        { "RLE8 move past the top ends the image",
            { .width = 2,
                .height = 2,
                .bits = 8,
                .compression = 1,
                .palette = { 0x000000, 0xFF0000 },
                .pixels = { 1, 1, 0, 2, 0, 5, 1, 1 } },
            2, 2, { T, T, R, T } },
        { "RLE8 move past the row's end drops what follows on that row",
            { .width = 2,
                .height = 2,
                .bits = 8,
                .compression = 1,
                .palette = { 0x000000, 0xFF0000 },
                .pixels = { 0, 2, 9, 0, 1, 1, 0, 0, 1, 1, 0, 1 } },
            2, 2, { R, T, T, T } },
        { "RLE8 literal cut short by the end of the data",
            { .width = 4,
                .height = 1,
                .bits = 8,
                .compression = 1,
                .palette = { 0x000000, 0xFF0000 },
                .pixels = { 0, 4, 1, 1 } },
            4, 1, { R, R, T, T } },
        { "RLE8 without an end mark stops at the end of the data",
            { .width = 2,
                .height = 1,
                .bits = 8,
                .compression = 1,
                .palette = { 0x000000, 0xFF0000 },
                .pixels = { 1, 1 } },
            2, 1, { R, T } },
    };
    // In the RLE8 case, traced from the bottom row: 2,1 gives R R; the literal 2,3,1 gives G B and
    // its third pixel falls past the row; 0,0 ends the line; 0,2,1,1 moves right 1 and up 1; 1,3
    // puts B on the top row at x = 1; 0,1 ends, so every unwritten pixel stays T.
    return cases;
}

// The ASSERTs return from the whole test, so the first case with a failed decode or a wrong pixel
// count stops the later cases; pixel mismatches are only EXPECTs and name their x,y.
TEST(BmpLoad, DecodesEveryHeaderDepthAndCompression)
{
    for (const Good& c : good_cases()) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(build(c.bmp));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        ASSERT_EQ(d.argb.size(), c.argb.size());
        for (size_t i = 0; i < c.argb.size(); ++i)
            EXPECT_EQ(d.argb[i], c.argb[i]) << "pixel " << i % size_t(c.width) << "," << i / size_t(c.width);
    }
}

// The same files through the loader the renderer uses: the libvips pipeline and the premultiplied bitmap.
TEST(BmpLoad, LoaderGivesTheSamePixels)
{
    for (const Good& c : good_cases()) {
        SCOPED_TRACE(c.name);
        platform::LoadedImage img;
        ASSERT_TRUE(platform::load_image_bmp(build(c.bmp), img));
        ASSERT_EQ(img.width, c.width);
        ASSERT_EQ(img.height, c.height);
        // These images are small, so the bitmap keeps the source size; only the oversized test
        // below sees the two widths differ.
        ASSERT_EQ(img.pixels.width(), c.width);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint32_t want = c.argb[size_t(y) * size_t(c.width) + size_t(x)];
                const uint32_t got = img.pixels.pixel(x, y);
                // The partly transparent expectations are 0x88FF0000, 0x80102030 and 0x40102030;
                // only their alpha must round-trip exactly.
                if (want >> 24 == 255 || want == T)
                    EXPECT_EQ(got, want) << x << "," << y;
                else // premultiplied and back: alpha exact, colours close
                    EXPECT_EQ(got >> 24, want >> 24) << x << "," << y;
            }
    }
}

// A file the reader must refuse, and a fragment its error message must contain.
struct Bad {
    const char* name;
    Bytes file;
    const char* error;
};

// Overwrites four bytes little-endian in a copy; the cases use offset 10, the pixel offset field,
// and 14, the header size field.
Bytes with_u32(Bytes b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
    return b;
}

Bytes cut(Bytes b, size_t n)
{
    b.resize(n);
    return b;
}

TEST(BmpLoad, HostileFilesFailCleanly)
{
    // 2 x 2 at 24 bits: each 6-byte row is padded to 8, so 16 pixel bytes and a 70-byte file with
    // the pixels at 54.
    const Bytes plain = build({ .width = 2, .height = 2, .pixels = Bytes(16, 7) });
    // Last row one byte short: 67 bytes leave 13 of pixels, while the padded first row and the
    // unpadded last need 8 + 6 = 14. Masks cut short: 60 bytes keep 6 of the 12 mask bytes after
    // the 40-byte header. V5 cut short: 60 bytes keep 46 of its 124.
    const Bad cases[] = {
        { "empty", {}, "too short" },
        { "only the magic", { 'B', 'M' }, "too short" },
        { "an OS/2 array, not a bitmap", with_u32(plain, 0, 0x4142), "not a BMP" },
        { "header of 64 bytes (OS/2 2.x)", build({ .header = 64, .width = 2, .height = 2 }), "unknown BMP header" },
        { "header of 0 bytes", with_u32(plain, 14, 0), "unknown BMP header" },
        { "header of 4 GiB", with_u32(plain, 14, 0xFFFFFFFF), "unknown BMP header" },
        { "V5 header cut short", cut(build({ .header = 124 }), 60), "truncated BMP header" },
        { "width zero", build({ .width = 0, .height = 2, .pixels = Bytes(8) }), "without pixels" },
        { "width negative", build({ .width = -2, .height = 2, .pixels = Bytes(16) }), "without pixels" },
        { "height zero", build({ .width = 2, .height = 0, .pixels = Bytes(8) }), "without pixels" },
        { "height of the smallest int32", build({ .width = 2, .height = INT32_MIN }), "too large" },
        { "both sides at int32's end", build({ .width = INT32_MAX, .height = INT32_MAX }), "too large" },
        { "more pixels than the limit", build({ .width = 40000, .height = 40000, .bits = 1 }), "too large" },
        { "a side over the limit", build({ .width = platform::max_bmp_side + 1, .height = 1 }), "too large" },
        { "pixel data cut short", build({ .width = 100, .height = 100, .pixels = Bytes(10) }), "truncated BMP pixel" },
        { "last row one byte short", cut(plain, plain.size() - 3), "truncated BMP pixel" },
        { "pixel offset past the end", with_u32(plain, 10, 1000), "offset out of range" },
        { "pixel offset at the end", with_u32(plain, 10, uint32_t(plain.size())), "offset out of range" },
        { "pixel offset inside the headers", with_u32(plain, 10, 20), "offset out of range" },
        { "2 bits a pixel", build({ .bits = 2, .pixels = Bytes(4) }), "unsupported" },
        { "0 bits a pixel", build({ .bits = 0, .pixels = Bytes(4) }), "unsupported" },
        { "64 bits a pixel", build({ .bits = 64, .pixels = Bytes(8) }), "unsupported" },
        { "JPEG inside", build({ .compression = 4, .pixels = Bytes(4) }), "unsupported" },
        { "PNG inside", build({ .compression = 5, .pixels = Bytes(4) }), "unsupported" },
        { "RLE8 of 24 bits", build({ .compression = 1, .pixels = Bytes(4) }), "unsupported" },
        { "RLE4 of 8 bits", build({ .bits = 8, .compression = 2, .palette = { 0 }, .pixels = Bytes(4) }),
            "unsupported" },
        { "bit fields of 24 bits", build({ .compression = 3, .masks = { 1, 2, 4 }, .pixels = Bytes(4) }),
            "unsupported" },
        { "core header of 16 bits", build({ .header = 12, .bits = 16, .pixels = Bytes(4) }), "unsupported" },
        { "8 bits without a palette", build({ .bits = 8, .pixels = Bytes(4) }), "without palette" },
        { "masks cut short", cut(build({ .bits = 16, .compression = 3, .masks = { 1, 2, 4 } }), 60),
            "truncated BMP masks" },
        { "top-down RLE", build({ .height = -1, .bits = 8, .compression = 1, .palette = { 0 }, .pixels = { 0, 1 } }),
            "top-down RLE" },
        { "RLE claiming more pixels than may be expanded",
            build(
                { .width = 20000, .height = 20000, .bits = 8, .compression = 1, .palette = { 0 }, .pixels = { 0, 1 } }),
            "RLE BMP image too large" },
    };
    // The loader path needs libvips running, and a failure here stops the test before any case
    // could pass by accident.
    ASSERT_TRUE(platform::vips_ready());
    // Each file goes through both paths: the reader must name the failure, and the loader must
    // return false with the image left empty and its width 0.
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(c.file);
        EXPECT_FALSE(d.ok);
        EXPECT_NE(d.error.find(c.error), std::string::npos) << d.error;
        platform::LoadedImage img;
        EXPECT_FALSE(platform::load_image_bmp(c.file, img));
        EXPECT_TRUE(img.pixels.empty());
        EXPECT_EQ(img.width, 0);
    }
}

// Every prefix and many one-byte changes of valid files of each kind: under the sanitizer build a read or
// write out of bounds fails the test, and a run that never ends times it out.
TEST(BmpLoad, TruncatedAndAlteredFilesNeverReadOutOfBounds)
{
    ASSERT_TRUE(platform::vips_ready());
    for (const Good& c : good_cases()) {
        SCOPED_TRACE(c.name);
        const Bytes file = build(c.bmp);
        ASSERT_TRUE(decode(file).ok);
        // Each prefix from 0 bytes up to one short of the whole file.
        for (size_t n = 0; n < file.size(); ++n) {
            const Bytes part(file.begin(), file.begin() + std::ptrdiff_t(n));
            const Decoded d = decode(part);
            // A prefix shorter than 14 bytes plus the header cannot hold the headers, so it must
            // fail: 26 bytes or fewer for a core header.
            if (n < 14 + c.bmp.header) {
                EXPECT_FALSE(d.ok) << "cut at " << n << " inside the headers";
            }
            platform::LoadedImage img;
            // Longer prefixes may still decode, since a last row without padding and RLE without
            // an end mark are accepted, so only agreement with the loader is required.
            EXPECT_EQ(platform::load_image_bmp(part, img), d.ok) << "cut at " << n;
        }
        // Each byte in turn is set to 0, 1, 0x7F, 0x80 and 0xFF, the edges of a byte read as
        // unsigned or signed.
        for (size_t i = 0; i < file.size(); ++i)
            for (uint8_t v : { 0x00, 0x01, 0x7F, 0x80, 0xFF }) {
                Bytes altered = file;
                altered[i] = v;
                platform::BmpImage bmp;
                std::string error;
                // Files the reader refuses are skipped; the point is that whatever it accepts can
                // be read without leaving its bounds.
                if (!bmp.open(platform::BmpBytes(altered), error))
                    continue;
                // Altered sizes may claim many pixels of RLE: expand them, read a few rows.
                if (!bmp.prepare(error))
                    continue;
                std::vector<uint8_t> row(size_t(bmp.width()) * 4), scratch;
                // At most 64 rows, so an altered height that claims millions of rows keeps the run
                // short, while row height, one past the last, must always be refused.
                for (int y = 0; y < std::min(bmp.height(), 64); ++y)
                    EXPECT_TRUE(bmp.read_row(y, row.data(), scratch));
                EXPECT_FALSE(bmp.read_row(bmp.height(), row.data(), scratch));
            }
    }
}

// The fuzz seeds are the decodable files of the table, named after their cases.
std::vector<std::pair<fs::path, Bytes>> seed_corpus(const fs::path& dir)
{
    // Names are the case index, then the name's letters and digits with each other run turned into
    // one underscore, stopped at 40 characters: case 0 becomes
    // 0_core_header_24_bits_bottom_up_padded_r.bmp.
    std::vector<std::pair<fs::path, Bytes>> seeds;
    size_t n = 0;
    for (const Good& c : good_cases()) {
        std::string name = std::to_string(n++) + "_";
        // The cast to unsigned char keeps isalnum defined for bytes above 127.
        for (const char* p = c.name; *p && name.size() < 40; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
            else if (name.back() != '_')
                name += '_';
        seeds.emplace_back(dir / (name + ".bmp"), build(c.bmp));
    }
    return seeds;
}

// The BMP seeds live in the source tree, so the check below compares the checked-in files.
const fs::path kBmpCorpus = fs::path(TORVANE_SOURCE_DIR) / "tests/fuzz/corpus/bmp";

// Each seed file must hold exactly the bytes its case builds now.
TEST(BmpLoad, SeedCorpusHoldsTheTable)
{
    const auto seeds = seed_corpus(kBmpCorpus);
    for (const auto& [file, bytes] : seeds)
        EXPECT_EQ(TempFolder::read(file), bytes) << file << " is stale: make regenerate-examples";
    // Every entry of the folder counts, so a leftover seed from a renamed or removed case fails
    // here too.
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(kBmpCorpus), fs::directory_iterator())), seeds.size());
}

// Run only by `make regenerate-examples`.
TEST(BmpLoad, DISABLED_RegenerateSeedCorpus)
{
    // Writes over files of the same names and removes none, so stale leftovers are caught only by
    // the count in the test above.
    fs::create_directories(kBmpCorpus);
    for (const auto& [file, bytes] : seed_corpus(kBmpCorpus))
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Each test gets its own temporary folder; dir is bound from tmp, so tmp must stay declared before
// dir for it to be built first.
class BmpFileTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(platform::vips_ready()); }
    fs::path write(const std::string& name, const Bytes& bytes) const { return tmp.write(name, bytes); }
    TempFolder tmp;
    const fs::path& dir = tmp.path();
};

// The content decides: a bitmap under another name is still ours to read.
TEST_F(BmpFileTest, FilesAreToldByTheirBytes)
{
    // Case 0 is 2 x 2 with red at the bottom left, so pixel (0, 1) must be red under every name,
    // including one with no extension.
    const Bytes bmp = build(good_cases()[0].bmp);
    for (const char* name : { "a.bmp", "a.BMP", "a.png", "a" }) {
        SCOPED_TRACE(name);
        const fs::path f = write(name, bmp);
        int w = 0, h = 0;
        EXPECT_TRUE(platform::read_image_size(f, w, h));
        EXPECT_EQ(w, 2);
        EXPECT_EQ(h, 2);
        platform::LoadedImage img;
        ASSERT_TRUE(platform::load_image_file(f, img));
        EXPECT_EQ(img.pixels.pixel(0, 1), R);
    }
    // Case 0 is 42 bytes, 14 + 12 + 16; at 35 the headers are whole but only 9 pixel bytes remain,
    // and even the size query must refuse it.
    const fs::path bad = write("bad.bmp", cut(bmp, 35));
    int w = 0, h = 0;
    EXPECT_FALSE(platform::read_image_size(bad, w, h));
    platform::LoadedImage img;
    EXPECT_FALSE(platform::load_image_file(bad, img));
}

// A FIFO under an image's name would block a plain open; it is refused instead.
TEST_F(BmpFileTest, OnlyRegularFilesAreOpened)
{
    // A FIFO with no writer, so a blocking open would hang the test.
    ASSERT_EQ(mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);
    platform::LoadedImage img;
    EXPECT_FALSE(platform::load_image_file(dir / "fifo.bmp", img));
    int w = 0, h = 0;
    EXPECT_FALSE(platform::read_image_size(dir / "fifo.bmp", w, h));
    // A folder is refused the same way.
    EXPECT_FALSE(platform::load_image_file(dir, img));
}

// Wider than a bitmap may be: rows are decoded as the downscaling asks, and the image arrives whole and smaller.
TEST_F(BmpFileTest, OversizedImageIsDownscaled)
{
    // 40000 pixels of 3 bytes make 120000-byte rows, a multiple of 4, so the rows need no padding;
    // the left half is red and the right half blue.
    const int w = 40000, h = 4;
    Bytes px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = x < w / 2 ? 0xFF0000u : 0x0000FFu;
            put(px, c, 3);
        }
    const fs::path f = write("long.bmp", build({ .width = w, .height = h, .pixels = px }));
    platform::LoadedImage img;
    ASSERT_TRUE(platform::load_image_file(f, img));
    // The loaded image keeps the source size while the bitmap holds the downscaled pixels.
    EXPECT_EQ(img.width, w);
    EXPECT_EQ(img.height, h);
    EXPECT_LE(img.pixels.width(), platform::Bitmap::max_side);
    EXPECT_GE(img.pixels.height(), 1);
    // The first and last columns must keep their halves' colours after scaling.
    EXPECT_EQ(img.pixels.pixel(0, 0), R);
    EXPECT_EQ(img.pixels.pixel(img.pixels.width() - 1, 0), B);
}

} // namespace
