#pragma once
// Failed sign-ins counted per key (an address, or an account), kept across
// reconnects: after a few free failures each further one makes the key wait
// twice as long as the last, up to a ceiling. Once a key has failed, it may
// not have more attempts under way than its free failures left, so a crowd
// of connections cannot guess in parallel; a crowd that signs in rightly
// (a household, an office) is never held back. Servers that share a
// database share their counts through it too; this one is each server's own
// first gate, and the attempts under way are counted here alone.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace orvex::server {

class FailureLimiter {
  public:
    using Clock = std::chrono::steady_clock;
    struct Rule {
        int freeFailures = 5;
        std::chrono::milliseconds firstDelay{2000};
        std::chrono::milliseconds longestDelay{15 * 60 * 1000};
    };

    // A key with no failure for this long starts afresh.
    static constexpr std::chrono::hours kForget{1};

    explicit FailureLimiter(Rule rule, size_t maxKeys = 100000);

    // Whether `key` may try now; when it may, the attempt is counted as
    // under way until Failed or Succeeded.
    bool Begin(const std::string& key, Clock::time_point now);
    // An attempt under way whatever the key's wait: one the key's own
    // count must not hold back.
    void BeginAnyway(const std::string& key, Clock::time_point now);
    // Whether `key` has neither failed lately nor an attempt under way.
    bool Clean(const std::string& key, Clock::time_point now) const;
    void Failed(const std::string& key, Clock::time_point now);
    // The key's failures lately: none once it has had none for kForget.
    int Failures(const std::string& key, Clock::time_point now) const;
    void Succeeded(const std::string& key);
    // The attempt could not be checked, or its success is not the key's to
    // clear: it counts neither way.
    void Cancel(const std::string& key);
    // What the servers on a shared database counted for `key`, this one's
    // failures among them, becomes its count and wait here (a right password
    // through another server clears them); its attempts under way stay.
    void Adopt(const std::string& key, int failures, Clock::time_point lastFailure,
               Clock::time_point waitUntil, Clock::time_point now);
    size_t Keys() const { return entries_.size(); }

  private:
    struct Entry {
        int failures = 0;
        int pending = 0;
        Clock::time_point lastFailure{};
        Clock::time_point waitUntil{};
    };
    void Trim(Clock::time_point now);
    Rule rule_;
    size_t maxKeys_;
    std::unordered_map<std::string, Entry> entries_;
};

// Right sign-ins counted per key: each key may sign in `burst` times at once
// and one more each `every` after that. A crowd that signs in rightly over
// and over to its own account would otherwise keep the hashing pool busy
// and every other player's sign-in waiting.
class SignInPace {
  public:
    using Clock = std::chrono::steady_clock;
    struct Rule {
        int burst = 8;
        std::chrono::milliseconds every{10000};
    };
    explicit SignInPace(Rule rule, size_t maxKeys = 100000);
    // Whether `key` may have another sign-in checked now.
    bool Allows(const std::string& key, Clock::time_point now);
    // Whether `key` has used less than half its burst: it signs in no more
    // than a household does, and need not wait behind others.
    bool Light(const std::string& key, Clock::time_point now);
    // A right sign-in of `key` uses one of its allowance.
    void Used(const std::string& key, Clock::time_point now);
    // A sign-in of `key` waits for its check, or is checked: until it ends
    // it counts as used, or a crowd could queue any number of checks
    // before the first of them is counted.
    void Begin(const std::string& key, Clock::time_point now);
    void End(const std::string& key);
    size_t Keys() const { return used_.size(); }

  private:
    // Sign-ins used, as of `at`; one is given back each `every`. Those
    // under way are counted apart.
    struct Entry {
        double used = 0;
        Clock::time_point at{};
        int pending = 0;
    };
    double UsedNow(const std::string& key, Clock::time_point now);
    Rule rule_;
    size_t maxKeys_;
    std::unordered_map<std::string, Entry> used_;
};

// How long a key waits after its `failures`th failure in a row.
std::chrono::milliseconds DelayAfter(const FailureLimiter::Rule& rule, int failures);

// The key of a client's address: IPv6 clients are counted by their /64,
// which is what one subscriber usually holds.
std::string AddressKey(const std::string& address);

}  // namespace orvex::server
