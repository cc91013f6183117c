// Makes the game's sounds. Everything is synthesised from sines, a few
// harmonics and a seeded noise source, so the files are small, free of any
// licence question, and identical every time the tool runs.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Samples = std::vector<double>;

Samples silence(double seconds) { return Samples(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0); }

double at(std::size_t i) { return static_cast<double>(i) / kRate; }

// A repeatable noise source (a 32-bit linear congruential generator).
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed) {}
    double next() {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<double>(m_state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    std::uint32_t m_state;
};

double noteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A bell-like tone: a few inharmonic partials, each fading at its own rate.
void addBell(Samples& out, double start, double hz, double seconds, double level) {
    const double partials[][3] = {{1.0, 1.0, 1.0}, {2.0, 0.45, 1.8}, {2.76, 0.25, 2.6}, {5.4, 0.08, 4.0}};
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    const std::size_t count = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = at(i);
        const double attack = std::min(1.0, t / 0.004);
        double v = 0.0;
        for (const auto& p : partials) v += p[1] * std::exp(-t * p[2] * 6.0 / seconds) * std::sin(kTwoPi * hz * p[0] * t);
        out[first + i] += level * attack * v;
    }
}

// A soft tone with a smooth rise and fall that ends exactly at zero (for the music).
void addPad(Samples& out, double start, double hz, double seconds, double level, double brightness) {
    const std::size_t first = static_cast<std::size_t>(std::lround(start * kRate));
    const std::size_t count = static_cast<std::size_t>(std::lround(seconds * kRate));
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = at(i);
        const double envelope = std::sin(kPi * static_cast<double>(i) / static_cast<double>(count));
        const double v = std::sin(kTwoPi * hz * t) + brightness * std::sin(kTwoPi * 2.0 * hz * t) +
                         brightness * 0.4 * std::sin(kTwoPi * 3.0 * hz * t);
        out[first + i] += level * envelope * envelope * v;
    }
}

// A plucked note: quick attack, exponential fade, faded to zero by its end.
void addPluck(Samples& out, double start, double hz, double seconds, double level) {
    const std::size_t first = static_cast<std::size_t>(std::lround(start * kRate));
    const std::size_t count = static_cast<std::size_t>(std::lround(seconds * kRate));
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = at(i);
        const double attack = std::min(1.0, t / 0.005);
        const double tail = 1.0 - static_cast<double>(i) / static_cast<double>(count);
        const double v = std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 2.0 * hz * t);
        out[first + i] += level * attack * std::exp(-t * 5.0) * tail * v;
    }
}

// Scales to a peak of `peak` and rounds off the first and last few milliseconds
// so a one-shot never starts or ends with a click.
void finish(Samples& s, double peak, bool fadeEdges) {
    double loudest = 0.0;
    for (double v : s) loudest = std::max(loudest, std::abs(v));
    if (loudest > 0.0)
        for (double& v : s) v *= peak / loudest;
    if (fadeEdges) {
        const std::size_t edge = std::min<std::size_t>(s.size() / 4, kRate / 500);  // 2 ms
        for (std::size_t i = 0; i < edge; ++i) {
            const double g = static_cast<double>(i) / static_cast<double>(edge);
            s[i] *= g;
            s[s.size() - 1 - i] *= g;
        }
    }
}

Samples click(double hz, double seconds, std::uint32_t seed) {
    Samples s = silence(seconds);
    Noise noise(seed);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = at(i);
        s[i] = std::exp(-t * 180.0) * (0.7 * std::sin(kTwoPi * hz * t) + 0.3 * noise.next() * std::exp(-t * 600.0));
    }
    finish(s, 0.7, true);
    return s;
}

Samples pickupChime() {
    Samples s = silence(0.65);
    addBell(s, 0.0, noteHz(19), 0.45, 0.8);   // E6
    addBell(s, 0.09, noteHz(26), 0.55, 0.7);  // B6
    finish(s, 0.75, true);
    return s;
}

// A wailing siren. Its pitch rises and falls once per loop, and the phase
// comes back to a whole number of cycles, so the loop joins without a seam.
Samples sirenLoop() {
    constexpr double kSeconds = 2.0, kBase = 750.0, kSwing = 350.0;
    Samples s = silence(kSeconds);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = at(i);
        const double cycles = kBase * t + kSwing * kSeconds / kTwoPi * (1.0 - std::cos(kTwoPi * t / kSeconds));
        const double phase = kTwoPi * cycles;
        s[i] = std::sin(phase) + std::sin(3.0 * phase) / 3.0 + std::sin(5.0 * phase) / 8.0;
    }
    finish(s, 0.6, false);
    return s;
}

// Three falling notes and a long, wobbling low one: the level is lost.
Samples failureSting() {
    Samples s = silence(1.6);
    const int notes[] = {-2, -3, -4};  // G4, F#4, F4
    for (int n = 0; n < 3; ++n) {
        const std::size_t first = static_cast<std::size_t>((0.22 * n) * kRate);
        const std::size_t count = static_cast<std::size_t>(0.2 * kRate);
        const double hz = noteHz(notes[n]);
        for (std::size_t i = 0; i < count; ++i) {
            const double t = at(i);
            const double env = std::min(1.0, t / 0.01) * (1.0 - static_cast<double>(i) / count);
            s[first + i] += env * (std::sin(kTwoPi * hz * t) + 0.5 * std::sin(kTwoPi * 2 * hz * t));
        }
    }
    const std::size_t first = static_cast<std::size_t>(0.66 * kRate);
    const double hz = noteHz(-5);  // E4
    double phase = 0.0;
    for (std::size_t i = 0; first + i < s.size(); ++i) {
        const double t = at(i);
        const double wobble = hz * (1.0 + 0.02 * std::sin(kTwoPi * 5.0 * t));
        phase += kTwoPi * wobble / kRate;
        const double env = std::min(1.0, t / 0.01) * std::exp(-t * 2.2);
        s[first + i] += env * (std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase));
    }
    finish(s, 0.8, true);
    return s;
}

Samples hit() {
    Samples s = silence(0.3);
    Noise noise(7);
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = at(i);
        const double hz = 50.0 + 90.0 * std::exp(-t * 25.0);
        phase += kTwoPi * hz / kRate;
        s[i] = std::exp(-t * 14.0) * std::sin(phase) + 0.35 * std::exp(-t * 60.0) * noise.next();
    }
    finish(s, 0.85, true);
    return s;
}

// Four bars of C, A minor, F and G: a bass note, a soft chord and a little
// plucked figure on top. Every note fades out inside its bar, so the end of
// the loop joins its start without a click.
Samples musicLoop() {
    constexpr double kBar = 1.6;
    Samples s = silence(4 * kBar);
    // Chords as semitones from A4.
    const int chords[4][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};
    const int bass[4] = {-21, -24, -28, -26};
    const int figure[4][4] = {{3, 7, 10, 7}, {0, 3, 7, 3}, {-4, 0, 3, 0}, {-2, 2, 5, 2}};
    for (int bar = 0; bar < 4; ++bar) {
        const double start = bar * kBar;
        addPad(s, start, noteHz(bass[bar]), kBar, 0.5, 0.2);
        for (int note : chords[bar]) addPad(s, start, noteHz(note), kBar, 0.16, 0.1);
        for (int step = 0; step < 4; ++step)
            addPluck(s, start + step * kBar / 4.0, noteHz(figure[bar][step]), kBar / 4.0, 0.22);
    }
    finish(s, 0.7, false);
    return s;
}

// A footstep: a short thud with a burst of filtered noise on top. Soft ground
// (grass) is duller and longer; hard ground (road, pavement, floors) is a
// brighter tap. `variant` shifts the pitch a little, so steps do not repeat.
Samples footstep(bool hard, int variant) {
    const double seconds = hard ? 0.11 : 0.16;
    Samples s = silence(seconds);
    Noise noise(static_cast<std::uint32_t>(100 + variant * 17 + (hard ? 1 : 0)));
    const double pitch = 1.0 + 0.06 * variant;
    const double thudHz = (hard ? 140.0 : 90.0) * pitch;
    // A one-pole low-pass on the noise: grass keeps only the low rustle.
    const double keep = hard ? 0.55 : 0.85;
    double lowpassed = 0.0, phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = at(i);
        lowpassed = keep * lowpassed + (1.0 - keep) * noise.next();
        phase += kTwoPi * thudHz * (1.0 + 0.5 * std::exp(-t * 60.0)) / kRate;
        const double body = std::exp(-t * (hard ? 70.0 : 40.0)) * std::sin(phase);
        const double scuff = std::exp(-t * (hard ? 90.0 : 30.0)) * lowpassed * (hard ? 1.6 : 2.4);
        s[i] = std::min(1.0, t / 0.002) * (0.8 * body + scuff);
    }
    finish(s, hard ? 0.55 : 0.45, true);
    return s;
}

// The level is done: a bright rising arpeggio ending on a held major chord.
Samples successJingle() {
    Samples s = silence(1.9);
    const int run[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int n = 0; n < 4; ++n) addBell(s, 0.11 * n, noteHz(run[n]), 0.5, 0.55);
    for (int note : {3, 7, 10, 15}) addPad(s, 0.5, noteHz(note), 1.35, 0.2, 0.35);
    addBell(s, 0.5, noteHz(22), 1.2, 0.35);  // G6 sparkle over the chord
    finish(s, 0.8, true);
    return s;
}

// Coins paid: two quick metallic pings, the second higher.
Samples coin() {
    Samples s = silence(0.5);
    addBell(s, 0.0, noteHz(26), 0.25, 0.7);   // B6
    addBell(s, 0.07, noteHz(31), 0.4, 0.8);   // E7
    finish(s, 0.7, true);
    return s;
}

// Folds the last `overlap` seconds of a sound onto its start with a crossfade and
// drops them, so a loop of noise joins itself without a step.
void foldLoop(Samples& s, double overlap) {
    const std::size_t m = static_cast<std::size_t>(std::lround(overlap * kRate));
    if (m == 0 || m >= s.size()) return;
    const std::size_t n = s.size() - m;
    for (std::size_t i = 0; i < m; ++i) {
        const double g = static_cast<double>(i) / static_cast<double>(m);
        s[i] = s[i] * g + s[n + i] * (1.0 - g);
    }
    s.resize(n);
}

// The town by day: a soft bed of distant traffic (slowly swelling low noise)
// and now and then a bird. It loops: the noise swell makes whole cycles and
// every chirp ends well inside the loop.
Samples ambientTown() {
    constexpr double kSeconds = 8.0, kOverlap = 0.25;
    Samples s = silence(kSeconds + kOverlap);
    Noise noise(41);
    double low = 0.0, lower = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = at(i);
        low = 0.97 * low + 0.03 * noise.next();
        lower = 0.9 * lower + 0.1 * low;
        const double swell = 0.75 + 0.25 * std::sin(kTwoPi * t / kSeconds * 2.0);
        s[i] = 3.0 * lower * swell;
    }
    // Birds: quick upward chirps, two or three in a row.
    const double chirps[][2] = {{0.9, 2}, {3.4, 3}, {5.6, 2}};
    for (const auto& c : chirps) {
        for (int k = 0; k < static_cast<int>(c[1]); ++k) {
            const std::size_t first = static_cast<std::size_t>((c[0] + 0.13 * k) * kRate);
            const std::size_t count = static_cast<std::size_t>(0.07 * kRate);
            double phase = 0.0;
            for (std::size_t i = 0; i < count && first + i < s.size(); ++i) {
                const double u = static_cast<double>(i) / static_cast<double>(count);
                phase += kTwoPi * (3200.0 + 1400.0 * u) / kRate;
                s[first + i] += 0.18 * std::sin(kPi * u) * std::sin(phase);
            }
        }
    }
    foldLoop(s, kOverlap);
    finish(s, 0.35, false);
    return s;
}

// The town at night: a quieter traffic bed and crickets (a pulsed high tone).
Samples ambientNight() {
    constexpr double kSeconds = 8.0, kOverlap = 0.25;
    Samples s = silence(kSeconds + kOverlap);
    Noise noise(43);
    double low = 0.0, lower = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = at(i);
        low = 0.98 * low + 0.02 * noise.next();
        lower = 0.9 * lower + 0.1 * low;
        // Crickets: 4.6 kHz, chirping in bursts of three pulses; 8 bursts in the loop.
        const double burst = std::fmod(t, 1.0);
        const double pulse = burst < 0.24 ? std::pow(std::sin(kPi * std::fmod(burst, 0.08) / 0.08), 2.0) : 0.0;
        s[i] = 2.0 * lower + 0.07 * pulse * std::sin(kTwoPi * 4600.0 * t);
    }
    foldLoop(s, kOverlap);
    finish(s, 0.3, false);
    return s;
}

bool writeWav(const fs::path& file, const Samples& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0, 1.0) * 32767.0));
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::vector<std::uint8_t> out;
    auto put32 = [&](std::uint32_t v) {
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
    };
    auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataBytes);
    for (std::int16_t v : pcm) put16(static_cast<std::uint16_t>(v));

    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

struct Sound {
    const char* path;  // under the output folder, without ".wav"
    std::function<Samples()> make;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef VELMORRA_SOURCE_AUDIO
    fs::path outDir = VELMORRA_SOURCE_AUDIO;
#else
    fs::path outDir = "assets/audio";
#endif
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: velmorra_make_sounds [OUTPUT_DIR]\n");
        return argc > 2 ? 2 : 0;
    }
    if (argc == 2) outDir = argv[1];

    const Sound sounds[] = {
        {"ui/click", [] { return click(2200.0, 0.045, 1); }},
        {"ui/click_soft", [] { return click(1200.0, 0.07, 2); }},
        {"sfx/pickup", pickupChime},
        {"sfx/siren_loop", sirenLoop},
        {"sfx/fail", failureSting},
        {"sfx/hit", hit},
        {"music/theme_loop", musicLoop},
        {"sfx/step_grass_1", [] { return footstep(false, 0); }},
        {"sfx/step_grass_2", [] { return footstep(false, 1); }},
        {"sfx/step_hard_1", [] { return footstep(true, 0); }},
        {"sfx/step_hard_2", [] { return footstep(true, 1); }},
        {"sfx/success_jingle", successJingle},
        {"sfx/coin", coin},
        {"sfx/ambient_town", ambientTown},
        {"sfx/ambient_night", ambientNight},
    };
    int failures = 0;
    for (const auto& sound : sounds) {
        const fs::path file = outDir / (std::string(sound.path) + ".wav");
        const Samples samples = sound.make();
        if (writeWav(file, samples)) {
            std::printf("%s (%.2f s)\n", file.string().c_str(), static_cast<double>(samples.size()) / kRate);
        } else {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
