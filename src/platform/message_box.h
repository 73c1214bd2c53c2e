#pragma once
// Modal message boxes. The window layer draws them in ImGui; tests use the
// recording implementation, which answers from a script.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::platform {

enum class MsgBoxButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgBoxIcon { None, Information, Exclamation, Critical, Question };

// The numbering follows the classic dialog results that callers compare with.
enum class MsgBoxResult { OK = 1, Cancel = 2, Yes = 6, No = 7, Retry = 4 };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MsgBoxResult Show(std::string_view text, MsgBoxButtons buttons,
                              std::string_view title, MsgBoxIcon icon = MsgBoxIcon::None) = 0;
};

// Records every box shown and answers with the queued results (OK, or the
// first button, once the queue is empty).
class RecordingMessageBoxes final : public MessageBoxes {
public:
    struct Shown {
        std::string text;
        MsgBoxButtons buttons;
        std::string title;
    };

    MsgBoxResult Show(std::string_view text, MsgBoxButtons buttons, std::string_view title,
                      MsgBoxIcon icon = MsgBoxIcon::None) override {
        shown.push_back({std::string(text), buttons, std::string(title)});
        if (!answers.empty()) {
            MsgBoxResult r = answers.front();
            answers.pop_front();
            return r;
        }
        switch (buttons) {
            case MsgBoxButtons::YesNo:
            case MsgBoxButtons::YesNoCancel: return MsgBoxResult::Yes;
            case MsgBoxButtons::RetryCancel: return MsgBoxResult::Retry;
            default: return MsgBoxResult::OK;
        }
    }

    std::vector<Shown> shown;
    std::deque<MsgBoxResult> answers;
};

}  // namespace orvex::platform
