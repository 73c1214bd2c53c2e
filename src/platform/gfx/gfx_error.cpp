/*
 * Throws failed graphics calls as GfxError, keeping the numeric code and putting its readable name
 * before the caller's detail.
 */
#include "platform/gfx/gfx_error.h"

#include "platform/gfx/d3d_types.h"

namespace orvex::platform::gfx {

namespace {

const char* ResultName(int32_t result) {
    switch (result) {
        case Result::OutOfVideoMemory: return "Out of video memory";
        case Result::NotAvailable: return "Not available";
        case Result::InvalidCall: return "Invalid call";
        case Result::InvalidData: return "Invalid data";
        case Result::OutOfMemory: return "Out of memory";
        // Any other code still gets a text, so ThrowGfx never builds its string from null.
        default: return "Graphics error";
    }
}

}  // namespace

void ThrowGfx(int32_t result, std::string detail) {
    std::string text = ResultName(result);
    // InvalidCall with "texture upload" reads "Invalid call: texture upload"; an empty detail adds
    // no colon.
    if (!detail.empty()) text.append(": ").append(detail);
    throw GfxError(result, std::move(text));
}

}  // namespace orvex::platform::gfx
