#pragma once
// A simple physical picture of the instrument, stepped once per second: a binary pump
// (A and B) pushing a gradient through a column, a sample pump, an autosampler needle and
// three heated zones. Values follow the method steps with first-order lags and noise, so
// curves look like pump curves: ramps, plateaus, ripple.

#include "prng.h"
#include "runoptions.h"
#include "schedule.h"

#include <cstdint>
#include <vector>

namespace runscope::rungen {

struct PumpReading {
    double desiredFlow = 0;
    double pressure = 0;
    double sensorFlow = 0;
    double forwardFlow = 0;
};

struct InstrumentState {
    PumpReading pumpA, pumpB, pumpS;
    double autosamplerLoadNewton = 0;
    double autosamplerTemperature = 0;
    double temperature[3] = {0, 0, 0};
};

class Instrument {
public:
    Instrument(const std::vector<MethodStep> &steps, std::uint64_t seed);
    // Advances to run second `second` (called with 0, 1, 2 ... in order).
    const InstrumentState &step(std::int64_t second);

private:
    const MethodStep *stepAt(std::int64_t second);

    const std::vector<MethodStep> &m_steps;
    std::size_t m_stepIndex = 0;
    Prng m_random;
    double m_resistance; // bar per nl/min at viscosity 1
    double m_sampleResistance;
    double m_systemPressure = 0;
    double m_samplePressure = 0;
    InstrumentState m_state;
};

} // namespace runscope::rungen
