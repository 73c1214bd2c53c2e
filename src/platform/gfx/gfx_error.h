#pragma once
// A failed graphics call: the result code is the error number, so the entry
// point that catches it logs the number the renderer's error texts expect.

#include <cstdint>
#include <string>

#include "core/common/status_log.h"

namespace orvex::platform::gfx {

class GfxError : public core::OrvexError {
  public:
    GfxError(int32_t result, std::string description)
        : core::OrvexError(result, std::move(description)) {}
};

[[noreturn]] void ThrowGfx(int32_t result, std::string detail);

}  // namespace orvex::platform::gfx
