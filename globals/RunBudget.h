// The named budgets of one drawing's run: what its stored and referenced images may cost, and the first failure
// that must end the run although the code that met it cannot stop drawing by itself.
#pragma once
#include <cstdint>
#include <string>

namespace detail {

enum class Budget {
    InflatedBytes, // bytes inflated from the stored images of a drawing, all of them together
    TempBytes, // bytes written into the run's folder: stored images, their inflated copies, copies of references
    ImagePixels, // pixels of decoded images held at once
    StoredImagePixels, // pixels a single image may claim in its header, for a decoder to work through
};

struct BudgetLimits {
    uint64_t inflated_bytes = uint64_t(512) << 20;
    uint64_t temp_bytes = uint64_t(1) << 30;
    uint64_t image_pixels = uint64_t(256) << 20;
    uint64_t stored_image_pixels = uint64_t(1) << 30;
};

// One run's use of its budgets. Reset by the driver at the start of each load; read by the readers, the image
// code and the driver.
struct RunBudget {
    BudgetLimits limits;
    uint64_t inflated_bytes = 0;
    uint64_t temp_bytes = 0;
    uint64_t image_pixels = 0;

    // Takes `amount` from a budget; false, with the run failed as reaching it, when it would pass its limit.
    // `what` names the thing that asked ("image.png"), for the message.
    bool take(Budget b, uint64_t amount, const std::u16string& what = {});
    // Gives back what was taken (a file removed, an image freed).
    void give(Budget b, uint64_t amount);
    // True when `amount` more would pass the limit, without taking it.
    bool exceeds(Budget b, uint64_t amount) const;

    // The first failure that ends the run; the later ones are consequences.
    void fail(int code, const std::string& message);
    bool failed() const { return code != 0; }
    // 3 when the drawing asked for too much, 4 when a file could not be written (a full TEMP).
    int code = 0;
    std::string message;
};

extern RunBudget gRunBudget;

// The budget's name as the messages give it, and its limit.
const char* budget_name(Budget b);
uint64_t budget_limit(const BudgetLimits& l, Budget b);

} // namespace detail
