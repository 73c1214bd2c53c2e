// The text readers of the core services on arbitrary bytes: number texts,
// Windows-1252 file text, stored session times and names from outside input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/common/paths.h"
#include "core/common/settings.h"
#include "core/common/text_encoding.h"
#include "core/common/vb_numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvex::core;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    Val(text);
    if (auto number = StrictNumber(text)) RoundTo<int32_t>(*number);
    TryTypeLong(text);
    StartUpSettings::ParseSessionTime(text);
    IsBareFileName(text);

    // Every byte string must survive the trip through UTF-8 unchanged.
    if (Utf8ToCp1252(Cp1252ToUtf8(text)) != text) std::abort();
    EncodeFileLines(DecodeFileLines(text));
    return 0;
}
