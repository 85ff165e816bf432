/*
 * Simulates the instrument one run second at a time. stepAt finds the active method step with a
 * cursor that only moves forward, so step must get non-decreasing seconds. step takes flow, %B and
 * sample flow from that step, or standby values between steps. It then moves pressures, flows,
 * needle load and temperatures toward their targets through follow's first-order lag, adding noise
 * from the single Prng. Each call draws the same number of random values whatever the phase, so
 * the output depends only on the seed and the steps. m_state is returned by reference and
 * overwritten on the next call.
 */
#include "instrument.h"

#include <algorithm>

namespace runscope::rungen {

namespace {

// Relative viscosity of a water/acetonitrile mixture with fraction b of B: highest near 40 %.
double viscosity(double b)
{
    // Worked values: b = 0 gives 1.0, b = 0.4 gives 1 + 0.384 − 0.14 = 1.244, and b = 1 gives
    // 0.65.
    return 1.0 + 1.6 * b * (1.0 - b) - 0.35 * b;
}

void follow(double &value, double target, double rate)
{
    value += (target - value) * rate;
}

} // namespace

// `steps` is kept by reference and must outlive the Instrument. The members are initialised in
// declaration order, so m_random is seeded before the two resistances are drawn from it.
Instrument::Instrument(const std::vector<MethodStep> &steps, std::uint64_t seed)
    : m_steps(steps), m_random(seed), m_resistance(m_random.uniform(0.6, 1.0)),
      m_sampleResistance(m_random.uniform(0.35, 0.6))
{
    // All three zones start at one shared room temperature, then drift toward their own targets in
    // step.
    m_state.temperature[0] = m_random.uniform(21.5, 24.0);
    m_state.temperature[1] = m_state.temperature[0];
    m_state.temperature[2] = m_state.temperature[0];
    m_state.autosamplerTemperature = m_random.uniform(5.5, 7.0);
    m_state.autosamplerLoadNewton = 1.5;
}

// Skips every step whose end is at or before `second`, so end is exclusive and the steps must be
// sorted. Returns null in a gap: with steps [0,60) and [90,200), second 70 lands on index 1, whose
// start 90 > 70.
const MethodStep *Instrument::stepAt(std::int64_t second)
{
    while (m_stepIndex < m_steps.size() && m_steps[m_stepIndex].end <= second)
        ++m_stepIndex;
    if (m_stepIndex < m_steps.size() && m_steps[m_stepIndex].start <= second)
        return &m_steps[m_stepIndex];
    return nullptr;
}

const InstrumentState &Instrument::step(std::int64_t second)
{
    const MethodStep *current = stepAt(second);
    double flow = 20; // standby flow between steps
    double b = 0.05;
    double sampleFlow = 0;
    double pressureFactor = 1.0;
    bool needleDown = false;
    if (current) {
        // Fraction of the step elapsed, in [0,1). A zero-length step gives 0 instead of dividing
        // by zero.
        const double progress = current->end > current->start ? static_cast<double>(second - current->start) /
                                                                    static_cast<double>(current->end - current->start)
                                                              : 0.0;
        flow = current->flow;
        // Linear gradient. With bStart 0.05, bEnd 0.35 and progress 0.5, b = 0.2.
        b = current->bStart + (current->bEnd - current->bStart) * progress;
        sampleFlow = current->sampleFlow;
        if (current->phase == Phase::FlushAir)
            pressureFactor = 0.05; // air in the lines: the pumps see almost no back pressure
        // The needle only presses during the first 30 s of a LoadSample step.
        needleDown = current->phase == Phase::LoadSample && second - current->start < 30;
    }

    // System pressure: first-order approach to the column's back pressure, with the
    // ripple of the pump strokes.
    const double target = std::min(395.0, m_resistance * flow * viscosity(b) * pressureFactor);
    // The target is capped at 395 bar. Resistance 0.8, flow 300 and b 0.4 give 0.8 × 300 × 1.244 ≈
    // 298.6 bar.
    follow(m_systemPressure, target, 0.06);
    // A seven-second sawtooth from −3 to +3 steps of 0.25, scaled by flow. At 300 nl/min it swings
    // ±0.75 bar.
    const double ripple = static_cast<double>((second % 7) - 3) * 0.25 * flow / 300.0;

    auto pump = [&](PumpReading &p, double desired, double offset, double pressure) {
        p.desiredFlow = desired;
        p.pressure = pressure + offset + ripple + m_random.noise(0.3);
        follow(p.sensorFlow, desired, 0.35);
        p.sensorFlow += m_random.noise(0.004 * desired + 0.15);
        // Forward flow rises slightly with pressure: 300 bar gives a factor of 1.012.
        p.forwardFlow = desired * (1.0 + p.pressure * 0.00004) + m_random.noise(0.2);
    };
    pump(m_state.pumpA, flow * (1.0 - b), 0.0, m_systemPressure);
    // A carries the (1−b) share and B the b share of the flow, so they always add up to the total.
    // B reads 1.2 bar higher.
    pump(m_state.pumpB, flow * b, 1.2, m_systemPressure);

    follow(m_samplePressure, m_sampleResistance * sampleFlow, 0.1);
    // The sample pump sees the stroke ripple inverted.
    pump(m_state.pumpS, sampleFlow, 0.0, m_samplePressure - ripple);

    follow(m_state.autosamplerLoadNewton, needleDown ? 24.0 : 1.5, 0.4);
    m_state.autosamplerLoadNewton += m_random.noise(0.05);
    // Random walk weakly pulled back toward 6 °C.
    m_state.autosamplerTemperature += m_random.noise(0.01) + (6.0 - m_state.autosamplerTemperature) * 0.001;

    follow(m_state.temperature[0], 45.0, 0.002); // column oven
    m_state.temperature[0] += m_random.noise(0.02);
    // Ambient does not use follow: it is a random walk with a very weak pull toward 23 °C.
    m_state.temperature[1] += m_random.noise(0.005) + (23.0 - m_state.temperature[1]) * 0.0005; // ambient
    follow(m_state.temperature[2], 60.0, 0.004);                                                // spray lens
    m_state.temperature[2] += m_random.noise(0.03);
    return m_state;
}

} // namespace runscope::rungen
