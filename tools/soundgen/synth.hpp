#pragma once
// Tiny synthesis kit: partials with envelopes, noise, filters, echo.
#include <cstdint>
#include <vector>

namespace caseroll::soundgen {

constexpr int kRate = 44100;
using Buffer = std::vector<float>;

Buffer silence(double seconds);

// A sine partial: linear attack, exponential decay, optional glide to `freq_end`.
struct Tone {
    double start = 0;
    double duration = 0.1;
    double freq = 440;
    double freq_end = 0;  // 0 keeps the pitch
    double amp = 1;
    double attack = 0.002;
    double decay = 0.05;   // time constant of the exponential fall
    double harmonics = 0;  // adds soft 2nd and 3rd harmonics, 0..1
};
void add_tone(Buffer& buf, const Tone& t);

// Two-operator FM bell: inharmonic `ratio` gives metal, the index fades with the note.
struct Bell {
    double start = 0;
    double duration = 0.5;
    double freq = 880;
    double amp = 1;
    double decay = 0.2;
    double ratio = 3.5;
    double index = 2.0;
};
void add_bell(Buffer& buf, const Bell& b);

// Noise burst through a band-pass whose centre glides from lo to hi.
struct Noise {
    double start = 0;
    double duration = 0.05;
    double amp = 1;
    double attack = 0.001;
    double decay = 0.01;
    double centre = 3000;
    double centre_end = 0;  // 0 keeps the centre
    double q = 1.0;
    std::uint32_t seed = 1;
};
void add_noise(Buffer& buf, const Noise& n);

void lowpass(Buffer& buf, double cutoff);
void highpass(Buffer& buf, double cutoff);
// A few decaying taps: a cheap room so chimes do not sound dry.
void echo(Buffer& buf, double delay, double feedback, double wet);
// Scales so the loudest sample sits at `dbfs`, then fades the last `fade` seconds.
void finish(Buffer& buf, double dbfs, double fade);

}  // namespace caseroll::soundgen
