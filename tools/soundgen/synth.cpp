/*
 * Builds sounds in mono float buffers at kRate. A recipe fixes the length with silence, then the
 * add functions mix layers into it; they only add, and stop at the end of the buffer, so their
 * order is free. Filters and echo rewrite what is already there and therefore belong after the
 * layers they should shape. Sums may exceed 1 on the way; finish goes last and brings the peak to
 * the wanted level.
 */
#include "synth.hpp"

#include <algorithm>
#include <cmath>

namespace caseroll::soundgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Truncates to whole samples: 0.012 s is 529.2 and gives 529. Negative times become 0, as
// converting a negative double to an unsigned type is undefined.
std::size_t index_of(double seconds) {
    return static_cast<std::size_t>(std::max(0.0, seconds) * kRate);
}

// Both branches meet at 1 when t equals attack, so there is no step. With a zero attack the
// division is never reached.
double envelope(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Topology-preserving state-variable filter (Zavalishin), stable under modulation.
class Svf {
public:
    void set(double cutoff, double q) {
        // The cap at 19845 Hz keeps tan away from its pole at half the sample rate. The filter
        // state is left alone, so the cutoff can move between samples.
        g_ = std::tan(kPi * std::min(cutoff, kRate * 0.45) / kRate);
        k_ = 1.0 / q;
    }
    struct Out {
        double low, band, high;
    };
    Out step(double x) {
        // Solves the feedback loop for the high-pass first; band and low follow from it, and only
        // then do the two states advance.
        const double hp = (x - (g_ + k_) * s1_ - s2_) / (1 + g_ * (g_ + k_));
        const double bp = g_ * hp + s1_;
        const double lp = g_ * bp + s2_;
        s1_ = g_ * hp + bp;
        s2_ = g_ * bp + lp;
        return {lp, bp, hp};
    }

private:
    double g_ = 0, k_ = 1, s1_ = 0, s2_ = 0;
};

}  // namespace

Buffer silence(double seconds) {
    return Buffer(index_of(seconds), 0.0f);
}

void add_tone(Buffer& buf, const Tone& t) {
    const std::size_t first = index_of(t.start);
    const std::size_t count = index_of(t.duration);
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < buf.size(); ++i) {
        const double time = static_cast<double>(i) / kRate;
        const double f =
            t.freq_end > 0 ? t.freq * std::pow(t.freq_end / t.freq, time / t.duration) : t.freq;
        // Summing the phase keeps the wave continuous while the pitch glides; computing it from
        // time and the current pitch would bend the glide.
        phase += 2 * kPi * f / kRate;
        double s = std::sin(phase);
        if (t.harmonics > 0)
            s += t.harmonics * (0.35 * std::sin(2 * phase) + 0.18 * std::sin(3 * phase));
        // Short release at the very end avoids a click.
        const double tail = std::min(1.0, (t.duration - time) / 0.004);
        buf[first + i] += static_cast<float>(t.amp * envelope(time, t.attack, t.decay) * tail * s);
    }
}

void add_bell(Buffer& buf, const Bell& b) {
    const std::size_t first = index_of(b.start);
    const std::size_t count = index_of(b.duration);
    for (std::size_t i = 0; i < count && first + i < buf.size(); ++i) {
        const double time = static_cast<double>(i) / kRate;
        const double env = envelope(time, 0.0015, b.decay);
        // The modulation fades twice as fast as the loudness, so the bell starts bright and ends
        // close to a sine.
        const double mod = b.index * std::exp(-time / (b.decay * 0.5)) *
                           std::sin(2 * kPi * b.freq * b.ratio * time);
        const double tail = std::min(1.0, (b.duration - time) / 0.01);
        buf[first + i] +=
            static_cast<float>(b.amp * env * tail * std::sin(2 * kPi * b.freq * time + mod));
    }
}

void add_noise(Buffer& buf, const Noise& n) {
    const std::size_t first = index_of(n.start);
    const std::size_t count = index_of(n.duration);
    // Xorshift never leaves a state of 0; the added 1 starts seed 0 at 1 instead.
    std::uint32_t state = n.seed * 2654435761u + 1;
    Svf filter;
    for (std::size_t i = 0; i < count && first + i < buf.size(); ++i) {
        const double time = static_cast<double>(i) / kRate;
        const double c = n.centre_end > 0
                             ? n.centre * std::pow(n.centre_end / n.centre, time / n.duration)
                             : n.centre;
        filter.set(c, n.q);
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double white = static_cast<double>(state) / 2147483648.0 - 1.0;
        const double tail = std::min(1.0, (n.duration - time) / 0.004);
        buf[first + i] += static_cast<float>(n.amp * envelope(time, n.attack, n.decay) * tail *
                                             filter.step(white).band);
    }
}

void lowpass(Buffer& buf, double cutoff) {
    Svf f;
    // A q of about 0.707 gives a flat passband without a resonant bump at the cutoff.
    f.set(cutoff, 0.707);
    for (float& s : buf) s = static_cast<float>(f.step(s).low);
}

void highpass(Buffer& buf, double cutoff) {
    Svf f;
    f.set(cutoff, 0.707);
    for (float& s : buf) s = static_cast<float>(f.step(s).high);
}

void echo(Buffer& buf, double delay, double feedback, double wet) {
    // Taps read from this copy, so no tap picks up the output of another.
    const Buffer dry = buf;
    const std::size_t step = index_of(delay);
    // With a zero step the tap position would not advance.
    if (step == 0) return;
    double gain = wet;
    for (std::size_t tap = step; tap < buf.size() && gain > 0.01; tap += step, gain *= feedback)
        for (std::size_t i = tap; i < buf.size(); ++i)
            buf[i] += static_cast<float>(gain * dry[i - tap]);
}

void finish(Buffer& buf, double dbfs, double fade) {
    float peak = 0;
    for (float s : buf) peak = std::max(peak, std::abs(s));
    // A silent buffer has no peak to scale by and stays as it is.
    if (peak <= 0) return;
    const double gain = std::pow(10.0, dbfs / 20.0) / peak;
    const std::size_t fade_n = std::min(buf.size(), index_of(fade));
    for (std::size_t i = 0; i < buf.size(); ++i) {
        const std::size_t left = buf.size() - i;
        // For 441 fade samples the factor falls to 1/441 on the last one, near zero but not zero.
        const double f = left < fade_n ? static_cast<double>(left) / fade_n : 1.0;
        buf[i] = static_cast<float>(buf[i] * gain * f);
    }
}

}  // namespace caseroll::soundgen
