/*
 * Plans a run as a list of pump method steps plus the command-log lines that announce them.
 * Planner walks a single run-second cursor forward: an optional flush-air step, then repeated
 * cycles of equilibrate, load sample, gradient and wash with a random idle gap between cycles.
 * Each step begins where the previous one ended, so the steps come out sorted and never overlap.
 * Every value comes from the shared Prng in a fixed order, so adding, removing or reordering a
 * draw changes everything planned after it.
 */
#include "schedule.h"

#include <cmath>

namespace runscope::rungen {

std::string fixedText(double value, int decimals)
{
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const auto units = static_cast<std::int64_t>(std::fabs(value) * scale + 0.5);
    std::string text = (value < 0 && units != 0) ? "-" : "";
    text += std::to_string(units / static_cast<std::int64_t>(scale));
    if (decimals > 0) {
        std::string fraction = std::to_string(units % static_cast<std::int64_t>(scale));
        // Left-pads the fraction with zeros to the full width: 0.05 with two decimals is 5 units,
        // so the fraction "5" becomes "05" and the result is "0.05".
        text += '.' + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    return text;
}

namespace {

class Planner {
public:
    Planner(const RunOptions &opts, Prng &random) : m_spec(opts), m_random(random) {}

    // Call this only once, because it moves m_schedule out. The loop checks only where a cycle
    // starts, so the last cycle can end past durationSeconds.
    Schedule plan()
    {
        std::int64_t t = 0;
        firstLine();
        if (m_spec.flushAir)
            t = flushAir(t);
        int cycle = 1;
        while (t < m_spec.durationSeconds) {
            t = methodCycle(t, cycle++);
            t += m_random.range(5, 90); // idle between two injections
        }
        return std::move(m_schedule);
    }

private:
    // Every event gets millisecond 0 here. The header says the writer later gives events of one
    // second rising milliseconds in planning order.
    void event(std::int64_t second, std::string text) { m_schedule.events.push_back({second, 0, std::move(text)}); }

    void firstLine()
    {
        // The reader takes the command log only when its first line names a job or the
        // accessories; a run without sample pump has the heated spray accessories.
        if (m_spec.fileSet != FileSet::New && m_spec.samplePump == SamplePump::Temperature)
            m_schedule.events.push_back({0, 0, "Accessories connected (halden-vireo-spray, column-heating)"});
    }

    // Writes the start line and the parameter line at the start second, the flow set-points one
    // second later, a status line every 60 s strictly before the end, and the end line at the end.
    // A 0..130 step gets status lines at 60 and 120. Returns step.end so the caller can chain the
    // next step from it.
    std::int64_t addStep(MethodStep step)
    {
        // Only the job name is quoted: every quoted item of a start line starts an activity.
        event(step.start, "Starting job '" + step.job + "' of method " + m_spec.methodName.toStdString());
        event(step.start, "PARAMETERS - flow=" + fixedText(step.flow, 0) + " nl/min; B start=" +
                              fixedText(step.bStart * 100, 1) + " %; B end=" + fixedText(step.bEnd * 100, 1) +
                              " %; duration=" + std::to_string(step.end - step.start) + " s");
        event(step.start + 1, "Set flow A = " + fixedText(step.flow * (1 - step.bStart), 3) + " nl/min");
        event(step.start + 1, "Set flow B = " + fixedText(step.flow * step.bStart, 3) + " nl/min");
        const double length = static_cast<double>(step.end - step.start);
        for (std::int64_t s = step.start + 60; s < step.end; s += 60) {
            // B is interpolated linearly across the step. With bStart 0.02, bEnd 0.40 and a 1200 s
            // step, the line at start+600 shows 0.21, written as "21.0 %".
            const double b = step.bStart + (step.bEnd - step.bStart) * static_cast<double>(s - step.start) / length;
            event(s, "Status: job '" + step.job + "' running, B = " + fixedText(b * 100, 1) + " %");
        }
        event(step.end, "Ended job '" + step.job + "' (status OK)");
        m_schedule.steps.push_back(step);
        return step.end;
    }

    // The script output comes every 15 s from t+10 while the second is below end-5. Each output
    // line holds pumps A, B and S with a cycle counter. The stopped and passed lines fall 3 and 2
    // s before the end line that addStep writes.
    std::int64_t flushAir(std::int64_t t)
    {
        MethodStep step{"Flush air", Phase::FlushAir, t, t + m_random.range(90, 180), 400, 0.5, 0.5, 0};
        event(t + 2, "OUTPUT - Procedure 'flush air' started");
        for (std::int64_t s = t + 10, n = 1; s < step.end - 5; s += 15, ++n) {
            for (const char *pump : {"A", "B", "S"}) {
                event(s, std::string("OUTPUT - Pump ") + pump + " [flush air]: " +
                             fixedText(m_random.uniform(2, 30), 2) + " ul (cycle " + std::to_string(n) + ")");
            }
        }
        event(step.end - 3, "OUTPUT - Procedure 'flush air' stopped");
        event(step.end - 2, "OUTPUT - System tight, flush air passed.");
        return addStep(step);
    }

    std::int64_t methodCycle(std::int64_t t, int cycle)
    {
        // The total flow moves in steps of 25 around 300, and B runs from a low share during
        // loading up to a high share at the end of the gradient.
        const double flow = 300 + 25 * m_random.range(-2, 2);
        const double bLow = 0.02 + 0.01 * static_cast<double>(m_random.range(0, 4));
        const double bHigh = 0.35 + 0.05 * static_cast<double>(m_random.range(0, 2));
        // The vial name comes from the cycle number: cycle 1 gives "P1-B2" and cycle 8 gives
        // "P1-A9".
        const std::string vial =
            "P1-" + std::string(1, static_cast<char>('A' + cycle % 8)) + std::to_string(1 + cycle % 12);

        event(t + 2, "Checking flow sensor A");
        event(t + 3, "Flow sensor A = " + fixedText(flow * (1 - bLow) * m_random.uniform(0.98, 1.02), 1) + " nl/min");
        event(t + 3, "Flow sensor B = " + fixedText(flow * bLow * m_random.uniform(0.98, 1.02), 1) + " nl/min");

        MethodStep equilibrate{"Equilibrate", Phase::Equilibrate, t, t + m_random.range(300, 600), flow, bLow, bLow, 0};
        t = addStep(equilibrate);

        MethodStep load{"Load sample",
                        Phase::LoadSample,
                        t,
                        t + m_random.range(120, 240),
                        flow * 0.5,
                        bLow,
                        bLow,
                        200 + 10 * static_cast<double>(m_random.range(0, 10))};
        event(t, "Autosampler: vial " + vial + " needle down");
        event(t + 30, "Autosampler: injection of 1.00 ul from vial " + vial + " done");
        t = addStep(load);

        const std::int64_t gradientLength = m_random.range(1200, 2400);
        // These side jobs are events only and are never added to steps, so the pump values ignore
        // them. 'Prepare next sample' starts before the gradient ends and ends after it.
        if (m_spec.overlappingJobs) {
            // Two side jobs on one line, then one spanning the end of the gradient.
            event(t + 60, "Starting job 'Wash needle' 'Prime autosampler' in parallel");
            event(t + 60 + m_random.range(60, 200), "Ended job 'Wash needle' (status OK)");
            event(t + 60 + m_random.range(200, 400), "Ended job 'Prime autosampler' (status OK)");
            const std::int64_t prepare = t + gradientLength - m_random.range(120, 400);
            event(prepare, "Starting job 'Prepare next sample' (vial " + vial + ")");
            event(t + gradientLength + m_random.range(30, 200), "Ended job 'Prepare next sample' (status OK)");
        }
        event(t, "[Prepare gradient] target pressure: " + fixedText(m_random.uniform(180, 380), 1));
        MethodStep gradient{"Gradient", Phase::Gradient, t, t + gradientLength, flow, bLow, bHigh, 0};
        // One average-flow line is written per 600 s inside the gradient, before the gradient's
        // own events are added.
        for (std::int64_t s = t + 600; s < gradient.end; s += 600)
            event(s, "Average flow A+B = " + fixedText(flow * m_random.uniform(0.99, 1.01), 1) + " nl/min");
        if (m_random.chance(0.3))
            event(t + gradientLength / 2, "Warning: pressure fluctuation on pump B exceeds 5 bar");
        t = addStep(gradient);

        // The wash runs at 1.2 times the flow with 90 % B, and its end becomes the cycle's end.
        MethodStep wash{"Wash", Phase::Wash, t, t + m_random.range(240, 420), flow * 1.2, 0.9, 0.9, 0};
        t = addStep(wash);
        if (m_random.chance(0.1))
            event(t, "Unable to reach standby pressure, check pump seals");
        return t;
    }

    // This is a reference to the caller's options, so the Planner must not outlive them. planRun
    // keeps the Planner only for a single expression.
    const RunOptions &m_spec;
    Prng &m_random;
    Schedule m_schedule;
};

} // namespace

Schedule planRun(const RunOptions &opts, Prng &random)
{
    return Planner(opts, random).plan();
}

} // namespace runscope::rungen
