/*
 * Throttles sign-ins per key with two in-memory tables. In FailureLimiter an attempt is reserved
 * by Begin or BeginAnyway and settled by Failed, Succeeded or Cancel, and failures past the free
 * ones set a wait. SignInPace keeps a count of uses that drains with time: UsedNow ages it before
 * each decision, Begin and End bracket a check, and Used charges one sign-in. The caller passes
 * the time in, and there is no lock here, so calls from several threads must be serialized
 * outside.
 */
#include "server/failure_limiter.h"

#include <algorithm>
#include <asio/ip/address.hpp>

namespace orvex::server {

FailureLimiter::FailureLimiter(Rule rule, size_t maxKeys) : rule_(rule), maxKeys_(maxKeys) {}

bool FailureLimiter::Begin(const std::string& key, Clock::time_point now) {
    auto it = entries_.find(key);
    // An old count is wiped only while nothing is pending, or attempts still under way would drop
    // out of the count.
    if (it != entries_.end() && it->second.pending == 0 && it->second.failures > 0 &&
        now - it->second.lastFailure > kForget)
        it->second = Entry{};
    if (it == entries_.end()) {
        if (entries_.size() >= maxKeys_) Trim(now);
        it = entries_.emplace(key, Entry{}).first;
    }
    Entry& e = it->second;
    if (now < e.waitUntil) return false;
    // With 5 free failures and 3 used, a second attempt may join the first (3 + 1 < 5) but a third
    // may not (3 + 2 = 5). A lone attempt passes once the wait is over, however many failures
    // there are.
    if (e.failures > 0 && e.pending > 0 && e.failures + e.pending >= rule_.freeFailures)
        return false;
    ++e.pending;
    return true;
}

void FailureLimiter::BeginAnyway(const std::string& key, Clock::time_point now) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        if (entries_.size() >= maxKeys_) Trim(now);
        it = entries_.emplace(key, Entry{}).first;
    }
    ++it->second.pending;
}

bool FailureLimiter::Clean(const std::string& key, Clock::time_point now) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return true;
    const Entry& e = it->second;
    return e.pending == 0 && (e.failures == 0 || now - e.lastFailure > kForget);
}

void FailureLimiter::Failed(const std::string& key, Clock::time_point now) {
    // The entry may have been trimmed or cleared since Begin; it is then created afresh, and
    // pending is floored at zero.
    Entry& e = entries_[key];
    e.pending = std::max(0, e.pending - 1);
    ++e.failures;
    e.lastFailure = now;
    const auto delay = DelayAfter(rule_, e.failures);
    if (delay.count() > 0) e.waitUntil = now + delay;
}

int FailureLimiter::Failures(const std::string& key, Clock::time_point now) const {
    auto it = entries_.find(key);
    if (it == entries_.end() || now - it->second.lastFailure > kForget) return 0;
    return it->second.failures;
}

void FailureLimiter::Succeeded(const std::string& key) {
    entries_.erase(key);
}

void FailureLimiter::Cancel(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    it->second.pending = std::max(0, it->second.pending - 1);
    // A key with nothing left to remember gives its place in the table back.
    if (it->second.pending == 0 && it->second.failures == 0) entries_.erase(it);
}

void FailureLimiter::Adopt(const std::string& key, int failures, Clock::time_point lastFailure,
                           Clock::time_point waitUntil, Clock::time_point now) {
    auto it = entries_.find(key);
    if (failures <= 0) {
        if (it == entries_.end()) return;
        if (it->second.pending == 0) {
            entries_.erase(it);
            return;
        }
        // The count and wait are cleared, but attempts under way must stay counted until they are
        // settled.
        it->second = Entry{.pending = it->second.pending};
        return;
    }
    if (it == entries_.end()) {
        if (entries_.size() >= maxKeys_) Trim(now);
        it = entries_.emplace(key, Entry{}).first;
    }
    Entry& e = it->second;
    e.failures = failures;
    e.lastFailure = lastFailure;
    e.waitUntil = waitUntil;
}

// Makes room for one new key. Keys that neither wait nor have an attempt under way go first, along
// with their failure counts.
void FailureLimiter::Trim(Clock::time_point now) {
    std::erase_if(entries_, [&](const auto& kv) {
        return kv.second.pending == 0 && now >= kv.second.waitUntil;
    });
    // Still full of keys that wait: the table stays bounded, and some of
    // them are forgotten early.
    while (entries_.size() >= maxKeys_) entries_.erase(entries_.begin());
}

SignInPace::SignInPace(Rule rule, size_t maxKeys) : rule_(rule), maxKeys_(maxKeys) {}

// With one use given back each 10 s, 3 uses are 0.5 after 25 s; pending sign-ins are added whole
// and do not drain. A clock reading before `at` gives nothing back.
double SignInPace::UsedNow(const std::string& key, Clock::time_point now) {
    auto it = used_.find(key);
    if (it == used_.end()) return 0;
    const double back = std::chrono::duration<double>(now - it->second.at) /
                        std::chrono::duration<double>(rule_.every);
    const double used = std::max(0.0, it->second.used - std::max(0.0, back));
    const int pending = it->second.pending;
    if (used <= 0 && pending == 0) {
        used_.erase(it);
        return 0;
    }
    // The aged count is stored with its new time, so the same stretch is not given back twice.
    it->second.used = used;
    it->second.at = now;
    return used + pending;
}

bool SignInPace::Allows(const std::string& key, Clock::time_point now) {
    return UsedNow(key, now) + 1 <= rule_.burst;
}

bool SignInPace::Light(const std::string& key, Clock::time_point now) {
    return UsedNow(key, now) * 2 < rule_.burst;
}

void SignInPace::Begin(const std::string& key, Clock::time_point now) {
    // Called for its effect: it ages the entry and may erase it, so the reference is taken only
    // afterwards.
    UsedNow(key, now);
    Entry& e = used_[key];
    if (e.at == Clock::time_point{}) e.at = now;
    ++e.pending;
}

void SignInPace::End(const std::string& key) {
    auto it = used_.find(key);
    if (it != used_.end() && it->second.pending > 0) --it->second.pending;
}

void SignInPace::Used(const std::string& key, Clock::time_point now) {
    const double used = UsedNow(key, now);
    // Zero means UsedNow found no entry or erased it, so the line that charges the use will add a
    // key.
    if (used == 0 && used_.size() >= maxKeys_) {
        // Full: keys that have nearly their whole allowance back and none
        // under way go first, then any, so the table stays bounded.
        std::erase_if(used_, [&](const auto& kv) {
            return kv.second.pending == 0 &&
                   kv.second.used - std::chrono::duration<double>(now - kv.second.at) /
                                        std::chrono::duration<double>(rule_.every) <
                       1;
        });
        while (used_.size() >= maxKeys_) used_.erase(used_.begin());
    }
    Entry& e = used_[key];
    e.used += 1;
    e.at = now;
}

// With the default rule, failure 5 costs nothing, 6 costs 2 s, 7 costs 4 s and 14 costs 512 s; 15
// would cost 1024 s and is cut to 900 s. Doubling stops at the ceiling, so a huge count cannot
// overflow the delay.
std::chrono::milliseconds DelayAfter(const FailureLimiter::Rule& rule, int failures) {
    const int over = failures - rule.freeFailures;
    if (over <= 0) return std::chrono::milliseconds(0);
    auto delay = rule.firstDelay;
    for (int i = 1; i < over && delay < rule.longestDelay; ++i) delay *= 2;
    return std::min(delay, rule.longestDelay);
}

std::string AddressKey(const std::string& address) {
    asio::error_code ec;
    auto parsed = asio::ip::make_address(address, ec);
    if (ec) return address;
    if (parsed.is_v6()) {
        auto v6 = parsed.to_v6();
        if (v6.is_v4_mapped())
            return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
        auto bytes = v6.to_bytes();
        std::fill(bytes.begin() + 8, bytes.end(), 0);
        return asio::ip::address_v6(bytes).to_string() + "/64";
    }
    return parsed.to_string();
}

}  // namespace orvex::server
