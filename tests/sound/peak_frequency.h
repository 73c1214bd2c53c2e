#pragma once
// The strongest frequency of a stereo capture's left side within a range,
// by a direct transform in quarter-hertz steps: enough to tell a chip's
// tone from its neighbours without a transform library.

#include <complex>
#include <numbers>
#include <vector>

namespace orvex::test {

inline double PeakHz(const std::vector<int16_t>& stereo, double rate, double from, double to) {
    double best = 0, bestHz = 0;
    for (double hz = from; hz <= to; hz += 0.25) {
        std::complex<double> sum, w = 1.0;
        const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * hz / rate);
        for (size_t i = 0; i < stereo.size(); i += 2) {
            sum += static_cast<double>(stereo[i]) * w;
            w *= step;
        }
        if (std::abs(sum) > best) best = std::abs(sum), bestHz = hz;
    }
    return bestHz;
}

}  // namespace orvex::test
