#pragma once
// The model behind the "Electronic Data Capture" window: its three lists and
// two switches. The decoder and the boards' serial code write here whether
// or not the window is shown; the window draws and edits it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chips/dataport/data_port_state.h"

namespace orvex::chips {

// A list that accepts lines, reports its length, can be cleared and can
// select its last line (so that the view scrolls to it).
class CaptureList {
  public:
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    size_t Count() const { return lines_.size(); }
    void Clear() {
        lines_.clear();
        selected_ = -1;
    }
    void SelectLast() { selected_ = static_cast<int64_t>(lines_.size()) - 1; }
    int64_t Selected() const { return selected_; }
    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
    int64_t selected_ = -1;
};

struct DataCaptureModel {
    CaptureList LogList;       // "Raw Data"
    CaptureList MessagesList;  // "Message Interpreter"
    CaptureList ReturnList;    // "Return Data"
    int32_t EDCRawEnabled = 0;
    int32_t EDCReturnEnabled = 0;
    bool Loaded = false;

    // Loading the window (opened by the user, or first touched by the
    // decoder) shows "6" in its Ack Byte box, which sets the acknowledge byte.
    void EnsureLoaded(DataPortState& port) {
        if (Loaded) return;
        Loaded = true;
        port.AckByte = 6;
    }
};

}  // namespace orvex::chips
