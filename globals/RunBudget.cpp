// Budgets of one run, and the first failure that ends it.
#include "globals/RunBudget.h"

#include "platform/Cp932.h"

namespace detail {

// The single run-wide instance that the readers, the image code and the driver all share.
RunBudget gRunBudget;

namespace {

// The running total of a budget; none for a single image's claim, which is checked, not summed.
uint64_t* counter(RunBudget& r, Budget b)
{
    // StoredImagePixels has no running total, so exceeds compares each claim against the limit
    // alone.
    switch (b) {
    case Budget::InflatedBytes: return &r.inflated_bytes;
    case Budget::TempBytes: return &r.temp_bytes;
    case Budget::ImagePixels: return &r.image_pixels;
    case Budget::StoredImagePixels: break;
    }
    return nullptr;
}

std::string amount_text(Budget b, uint64_t v)
{
    const bool bytes = b == Budget::InflatedBytes || b == Budget::TempBytes;
    // Exact multiples of 1 MiB print in MiB, so the default 512 << 20 prints "512 MiB" while 1000
    // prints "1000 bytes".
    if (bytes && v % (uint64_t(1) << 20) == 0)
        return std::to_string(v >> 20) + " MiB";
    return std::to_string(v) + (bytes ? " bytes" : " pixels");
}

} // namespace

const char* budget_name(Budget b)
{
    switch (b) {
    case Budget::InflatedBytes: return "bytes inflated from stored images";
    case Budget::TempBytes: return "bytes written to the temporary folder";
    case Budget::ImagePixels: return "decoded image pixels held at once";
    case Budget::StoredImagePixels: return "pixels of one image";
    }
    // Returned only for a value outside the listed enumerators.
    return "";
}

uint64_t budget_limit(const BudgetLimits& l, Budget b)
{
    switch (b) {
    case Budget::InflatedBytes: return l.inflated_bytes;
    case Budget::TempBytes: return l.temp_bytes;
    case Budget::ImagePixels: return l.image_pixels;
    case Budget::StoredImagePixels: return l.stored_image_pixels;
    }
    return 0;
}

bool RunBudget::exceeds(Budget b, uint64_t amount) const
{
    const uint64_t limit = budget_limit(limits, b);
    const uint64_t* c = counter(const_cast<RunBudget&>(*this), b);
    const uint64_t have = c ? *c : 0;
    // Testing amount > limit first makes limit - amount safe, whereas have + amount could wrap.
    // With limit 100, have 60 and amount 50, 60 > 50 means it exceeds; have 50 with amount 50
    // reaches the limit exactly and is allowed.
    return amount > limit || have > limit - amount;
}

bool RunBudget::take(Budget b, uint64_t amount, const std::u16string& what)
{
    // The counter grows only on success; a refused take leaves the totals unchanged.
    if (!exceeds(b, amount)) {
        if (uint64_t* c = counter(*this, b))
            *c += amount;
        return true;
    }
    std::string m = "the drawing reached its budget of " + amount_text(b, budget_limit(limits, b)) + " "
        + budget_name(b);
    if (!what.empty())
        m += " (" + platform::utf16_to_utf8(what) + ")";
    // fail keeps only the first failure, so this message is dropped if the run had already failed.
    fail(3, m);
    return false;
}

void RunBudget::give(Budget b, uint64_t amount)
{
    if (uint64_t* c = counter(*this, b))
        *c = amount > *c ? 0 : *c - amount;
}

void RunBudget::fail(int c, const std::string& m)
{
    // The first code and message win; later calls are ignored.
    if (failed())
        return;
    code = c;
    message = m;
}

} // namespace detail
