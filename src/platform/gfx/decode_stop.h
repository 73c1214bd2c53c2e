#pragma once
// A picture decoding on a thread of its own may be given up part way: while
// a DecodeStopScope lives on the decoding thread, DecodePicture looks at its
// flag as it reads the picture and converts its rows, and throws
// GfxError(InvalidData) "picture decoding stopped" once the flag is set.

#include <atomic>

namespace orvex::platform::gfx {

class DecodeStopScope {
  public:
    explicit DecodeStopScope(const std::atomic<bool>& stop);
    ~DecodeStopScope();
    DecodeStopScope(const DecodeStopScope&) = delete;
    DecodeStopScope& operator=(const DecodeStopScope&) = delete;

  private:
    const std::atomic<bool>* outer_;
};

}  // namespace orvex::platform::gfx
