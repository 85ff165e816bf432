#pragma once
// A small deterministic random source: the same seed gives the same numbers with every
// compiler and standard library (std:: distributions differ between libraries).

#include <cstdint>

namespace runscope::rungen {

class Prng {
public:
    explicit Prng(std::uint64_t seed)
    {
        // splitmix64 spreads the seed over the four words of xoshiro256**.
        std::uint64_t x = seed;
        for (auto &word : m_state) {
            x += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = x;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    // Uniform integer in [low, high].
    std::int64_t range(std::int64_t low, std::int64_t high)
    {
        const auto span = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<std::int64_t>(next() % span);
    }
    bool chance(double probability) { return uniform() < probability; }
    // Roughly normal noise (sum of four uniforms), mean 0, standard deviation `sigma`.
    // Plain arithmetic, so the bytes do not depend on the maths library.
    double noise(double sigma)
    {
        const double sum = uniform() + uniform() + uniform() + uniform() - 2.0;
        return sum * 1.7320508075688772 * sigma; // variance of the sum is 1/3
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t m_state[4];
};

} // namespace runscope::rungen
