// Recipes: each sound is a handful of partials and noise bursts.
#include "sounds.hpp"

namespace caseroll::soundgen {

namespace {

Buffer click() {
    Buffer b = silence(0.07);
    // The pitch falls while the tone dies, so mostly the top of the glide is heard: 8.5 ms in, the
    // level is down to 1/e and the pitch has only reached about 2165 Hz.
    add_tone(b, {.duration = 0.06,
                 .freq = 2300,
                 .freq_end = 1500,
                 .amp = 1.0,
                 .attack = 0.0005,
                 .decay = 0.008});
    add_tone(b, {.duration = 0.06, .freq = 1100, .amp = 0.45, .attack = 0.001, .decay = 0.012});
    // The fixed seed makes the noise, and so the written file, repeat from run to run.
    add_noise(b,
              {.duration = 0.02, .amp = 1.2, .decay = 0.003, .centre = 4500, .q = 0.9, .seed = 11});
    // Filtering comes after the mix so that it shapes the tones and the noise together.
    lowpass(b, 9000);
    return b;
}

Buffer click_tabs() {
    Buffer b = silence(0.09);
    add_tone(b, {.duration = 0.07, .freq = 880, .amp = 0.9, .attack = 0.001, .decay = 0.014});
    // Enters 12 ms late and a fifth higher (1320 / 880 = 1.5), and ends at 0.082 s, inside the
    // 0.09 s buffer.
    add_tone(b, {.start = 0.012,
                 .duration = 0.07,
                 .freq = 1320,
                 .amp = 0.7,
                 .attack = 0.001,
                 .decay = 0.012});
    add_noise(b,
              {.duration = 0.015, .amp = 0.6, .decay = 0.003, .centre = 2500, .q = 1.2, .seed = 5});
    lowpass(b, 5000);
    return b;
}

Buffer tick() {
    // Stay under 0.04 s here: the tools test rejects a longer tick.
    Buffer b = silence(0.035);
    add_noise(b, {.duration = 0.012,
                  .amp = 1.6,
                  .attack = 0.0002,
                  .decay = 0.0015,
                  .centre = 5200,
                  .q = 1.1,
                  .seed = 3});
    add_tone(b, {.duration = 0.03, .freq = 3200, .amp = 0.6, .attack = 0.0003, .decay = 0.004});
    add_tone(b, {.duration = 0.03,
                 .freq = 1500,
                 .freq_end = 1200,
                 .amp = 0.35,
                 .attack = 0.0005,
                 .decay = 0.006});
    // Takes out the low end that the noise and the falling tone leave below 400 Hz.
    highpass(b, 400);
    return b;
}

Buffer coin_up() {
    Buffer b = silence(0.45);
    // The decay outlasts the note, so about 70% of the level is left when the release starts at 71
    // ms; the second note has entered at 70 ms and covers the cut.
    add_tone(b, {.duration = 0.075,
                 .freq = 987.8,
                 .amp = 0.8,
                 .attack = 0.002,
                 .decay = 0.2,
                 .harmonics = 0.6});
    add_tone(b, {.start = 0.07,
                 .duration = 0.38,
                 .freq = 1318.5,
                 .amp = 0.85,
                 .attack = 0.002,
                 .decay = 0.12,
                 .harmonics = 0.6});
    // Exactly an octave above the second note (2 x 1318.5) and starting with it, but with half its
    // decay, so it only brightens the onset.
    add_tone(b, {.start = 0.07,
                 .duration = 0.3,
                 .freq = 2637,
                 .amp = 0.15,
                 .attack = 0.002,
                 .decay = 0.06});
    lowpass(b, 7000);
    // Gains run 0.12, 0.036, 0.0108 and then drop under echo's 0.01 limit, which gives three taps
    // at 50, 100 and 150 ms.
    echo(b, 0.05, 0.3, 0.12);
    return b;
}

Buffer buy() {
    Buffer b = silence(0.7);
    add_noise(b, {.duration = 0.06,
                  .amp = 0.9,
                  .attack = 0.002,
                  .decay = 0.02,
                  .centre = 5000,
                  .q = 0.8,
                  .seed = 21});
    const double pings[] = {1800, 2400, 3000};
    // The pings start at 20, 70 and 120 ms and ring for 0.4 s each, so they overlap into one
    // shimmer that is over by 0.52 s.
    for (int i = 0; i < 3; ++i)
        add_bell(b, {.start = 0.02 + 0.05 * i,
                     .duration = 0.4,
                     .freq = pings[i],
                     .amp = 0.35,
                     .decay = 0.12,
                     .ratio = 2.76,
                     .index = 1.2});
    add_tone(b, {.start = 0.18,
                 .duration = 0.3,
                 .freq = 784,
                 .amp = 0.55,
                 .attack = 0.004,
                 .decay = 0.1,
                 .harmonics = 0.3});
    add_tone(b, {.start = 0.26,
                 .duration = 0.42,
                 .freq = 1175,
                 .amp = 0.6,
                 .attack = 0.004,
                 .decay = 0.16,
                 .harmonics = 0.3});
    lowpass(b, 9000);
    echo(b, 0.09, 0.35, 0.2);
    return b;
}

Buffer error_sound() {
    Buffer b = silence(0.4);
    add_tone(b, {.duration = 0.15,
                 .freq = 330,
                 .amp = 0.8,
                 .attack = 0.006,
                 .decay = 0.09,
                 .harmonics = 1.0});
    // Starts 10 ms after the first note has ended, so the two stay separate, and sags from 247 to
    // 233 Hz.
    add_tone(b, {.start = 0.16,
                 .duration = 0.22,
                 .freq = 247,
                 .freq_end = 233,
                 .amp = 0.85,
                 .attack = 0.006,
                 .decay = 0.12,
                 .harmonics = 1.0});
    // Low enough to dull the buzz, yet above the third harmonics at 990 and about 741 Hz.
    lowpass(b, 1800);
    return b;
}

Buffer contract() {
    Buffer b = silence(1.1);
    // The long attack makes this a riser: it swells for 0.4 s while the band climbs three octaves,
    // passing about 1131 Hz halfway, and is still fading when the hit lands at 0.45 s.
    add_noise(b, {.duration = 0.55,
                  .amp = 1.0,
                  .attack = 0.4,
                  .decay = 0.08,
                  .centre = 400,
                  .centre_end = 3200,
                  .q = 2.0,
                  .seed = 9});
    add_tone(b, {.start = 0.45,
                 .duration = 0.2,
                 .freq = 120,
                 .freq_end = 70,
                 .amp = 0.7,
                 .attack = 0.002,
                 .decay = 0.06});
    const double chord[] = {523.3, 659.3, 784.0, 1046.5};
    // Staggered by 15 ms like a strum. The last three bells would end after 1.1 s, so add_bell
    // stops them at the end of the buffer and the fade in finish closes the sound.
    for (int i = 0; i < 4; ++i)
        add_bell(b, {.start = 0.45 + 0.015 * i,
                     .duration = 0.64,
                     .freq = chord[i],
                     .amp = 0.32,
                     .decay = 0.28,
                     .ratio = 2.0,
                     .index = 0.9});
    lowpass(b, 8000);
    echo(b, 0.11, 0.4, 0.22);
    return b;
}

Buffer drop() {
    Buffer b = silence(0.8);
    const double arp[] = {784.0, 987.8, 1174.7, 1568.0};
    // Each note starts 60 ms later and is 60 ms shorter, so all four end together at 0.8 s, the
    // length of the buffer.
    for (int i = 0; i < 4; ++i)
        add_bell(b, {.start = 0.06 * i,
                     .duration = 0.8 - 0.06 * i,
                     .freq = arp[i],
                     .amp = 0.34,
                     .decay = 0.3,
                     .ratio = 2.0,
                     .index = 1.1});
    // Joins the fourth note at 0.18 s, an octave above its 1568 Hz; the noise below enters at the
    // same moment.
    add_tone(
        b,
        {.start = 0.18, .duration = 0.6, .freq = 3136, .amp = 0.08, .attack = 0.01, .decay = 0.2});
    add_noise(b, {.start = 0.18,
                  .duration = 0.5,
                  .amp = 0.25,
                  .attack = 0.02,
                  .decay = 0.18,
                  .centre = 8000,
                  .q = 1.5,
                  .seed = 33});
    // Two octaves under the first note (784 / 4), giving the opening some weight.
    add_tone(b, {.duration = 0.25, .freq = 196, .amp = 0.35, .attack = 0.003, .decay = 0.08});
    lowpass(b, 10000);
    echo(b, 0.085, 0.4, 0.25);
    return b;
}

}  // namespace

// The names become file names in main and the tools test looks them up exactly, so adding or
// renaming a sound means changing the test's table too.
std::vector<Sound> all_sounds() {
    std::vector<Sound> out{
        {"Click", click()},       {"clicktabs", click_tabs()},
        {"Contract", contract()}, {"coinUp", coin_up()},
        {"BuySom", buy()},        {"ErrorSound", error_sound()},
        {"tick", tick()},         {"drop", drop()},
    };
    // Must follow the filters and echoes inside the recipes, since those change the peak that is
    // being set.
    for (Sound& s : out) finish(s.samples, kPeakDbfs, 0.01);
    return out;
}

}  // namespace caseroll::soundgen
