#pragma once
// A form control's value. Setting it, from the view or from code, runs the
// control's change handling only when the value actually changes, as the
// click and change events of the original forms did; the launcher, the main
// window and the options window rely on code-driven sets running it.

#include <functional>
#include <utility>

namespace orvex::core {

template <class T>
class Control {
public:
    using Handler = std::function<void()>;

    explicit Control(T initial = T{}, Handler onChange = {})
        : value_(std::move(initial)), onChange_(std::move(onChange)) {}

    const T& Value() const { return value_; }

    // The handler sees the new value already in place.
    void Set(T value) {
        if (value == value_) return;
        value_ = std::move(value);
        if (onChange_) onChange_();
    }

    // Filling a control from its record raises the event even when the
    // text is already there, so the loaded value meets the control's rule.
    void Load(T value) {
        value_ = std::move(value);
        if (onChange_) onChange_();
    }

    void SetHandler(Handler onChange) { onChange_ = std::move(onChange); }

private:
    T value_;
    Handler onChange_;
};

}  // namespace orvex::core
