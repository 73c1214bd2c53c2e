/*
 * Formats status lines and keeps the program's messages and failures in memory for the views. The
 * message functions store their text first and only then, for a non-zero halt argument, call an
 * installed handler. Exceptions are turned into numbered error lines by one function that passes
 * them on to the other, so both ways of logging share the same size limit and the same
 * out-of-memory box.
 */
#include "core/common/status_log.h"

#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/message_box.h"

namespace orvex::core {

std::string StatusLine(std::string_view level, std::string_view text) {
    std::string line;
    line.reserve(level.size() + 1 + text.size());
    line.append(level).append(1, '\t').append(text);
    return line;
}

void MessageLog::SetHaltHandlers(std::function<void(TechType)> haltBoard,
                                 std::function<void()> haltDotMatrix) {
    haltBoard_ = std::move(haltBoard);
    haltDotMatrix_ = std::move(haltDotMatrix);
}

void MessageLog::OutMSG(std::string_view text, int32_t halt) {
    // A PTM warning can arrive on every clocking; the repeat must cost one
    // comparison and nothing else.
    if (text == kExternalClockWarning && lastLine_ == kExternalClockWarning) return;
    // The repeat check above compares with this copy, not with the list, so emptying the list does
    // not let a repeated warning back in.
    lastLine_.assign(text);
    // The list can reach 201 entries; the next message then empties it and becomes its first line.
    if (outPutList_.size() > kListLimit) outPutList_.clear();
    outPutList_.emplace_back(text);
    if (halt != 0) Halt();
}

void MessageLog::OutBoxMSG(std::string_view text, int32_t halt) {
    outputBox_.assign(text);
    if (halt != 0) Halt();
}

void MessageLog::OutBoxMSG2(std::string_view text, int32_t halt) {
    outputBox2_.assign(text);
    if (halt != 0 && haltDotMatrix_) haltDotMatrix_();
}

void MessageLog::Halt() {
    // The board is read through a reference at the moment of the halt, so a later change of board
    // needs no new handler. An empty std::function would throw when called.
    if (haltBoard_) haltBoard_(currentTech_);
}

void ErrorList::LogError(std::string_view procedure, int32_t number, std::string_view description) {
    if (lines_.size() >= kMaxLines) lines_.pop_front();
    std::string line;
    line.append(layoutName_).append(": ").append(procedure).append(" ");
    line.append(std::to_string(number)).append(" ").append(description);
    lines_.push_back(std::move(line));
    if (number == ErrorNumber::OutOfMemory) {
        boxes_.Show("OUT OF MEMORY!", platform::MsgBoxButtons::OK, "Orvex");
    }
}

void ErrorList::LogError(std::string_view procedure, std::exception_ptr error) {
    try {
        // Rethrowing recovers the concrete type. The handlers for derived types must stay ahead of
        // std::exception, which would otherwise catch them all and lose their numbers.
        if (error) std::rethrow_exception(error);
        LogError(procedure, ErrorNumber::InvalidCall, "Invalid procedure call or argument");
    } catch (const OrvexError& e) {
        LogError(procedure, e.Number(), e.what());
    } catch (const std::bad_alloc&) {
        LogError(procedure, ErrorNumber::OutOfMemory, "Out of memory");
    } catch (const std::out_of_range&) {
        LogError(procedure, ErrorNumber::SubscriptOutOfRange, "Subscript out of range");
    } catch (const std::system_error& e) {
        LogError(procedure, ErrorNumber::PathFileAccess, e.what());
    } catch (const std::exception& e) {
        LogError(procedure, ErrorNumber::InvalidCall, e.what());
    } catch (...) {
        LogError(procedure, ErrorNumber::InvalidCall, "Invalid procedure call or argument");
    }
}

}  // namespace orvex::core
