// Synthesises one sound from a recipe and encodes it as MP3 (44.1 kHz mono, LAME).
//
// Recipe lines ('#' at the start of a word starts a comment, so F#4 stays a note):
//   length SECONDS              clip length (required)
//   loop                        music loop: what rings past the end wraps to the start
//   peak LEVEL                  loudest sample after normalising, 0 to 1 (default 0.89)
//   voice ARGS                  one tone or noise burst
//   notes ARGS : C4 E4 - G4:2   a melody, one note per step ('-' rests, ':n' holds n steps)
//   hits ARGS : x---x-x-        a voice repeated on every 'x' of the pattern, one step per character
// ARGS are key=value: at, dur, wave (sine|square|saw|tri|noise), f, f1 (end frequency, swept
// exponentially), gain, attack, release, decay (exponential, per second), lp, hp (Hz, 0 = off),
// vib (semitones), vibrate (Hz); notes and hits also take start, step, repeat (times the line
// is played back to back) and legato (fraction of the step a note sounds).
//
// dk_sound_synth RECIPE.txt OUT.mp3
#include "tools/art/PlistWriter.h"

#include <lame/lame.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace dktools;

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;

// One tone or noise burst with its settings in seconds and Hz; any key a recipe leaves out keeps
// these defaults, f1 = -1 means no sweep because render uses f whenever f1 is not positive, and
// seed starts the noise generator so the same recipe always renders the same noise.
struct Voice {
    double at = 0, dur = 0.2, f = 440, f1 = -1, gain = 0.5, attack = 0.005, release = 0.05, decay = 0;
    double lp = 0, hp = 0, vib = 0, vibrate = 5;
    std::string wave = "sine";
    uint32_t seed = 1;
};

// A length of 0 means no length line was read, which readRecipe rejects once the file ends.
struct Recipe {
    double length = 0;
    double peak = 0.89;
    bool loop = false;
    std::vector<Voice> voices;
};

bool fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
    return false;
}

// Reads key=value words until a lone ":" or the end of the line; a key given twice keeps its last
// value, and what follows the ":" is left in the stream for the caller.
bool parseArgs(std::istringstream& ls, std::map<std::string, std::string>& args, const std::string& where) {
    std::string tok;
    while (ls >> tok) {
        if (tok == ":") break;
        auto eq = tok.find('=');
        if (eq == std::string::npos || eq == 0) return fail(where, "expected key=value, got " + tok);
        args[tok.substr(0, eq)] = tok.substr(eq + 1);
    }
    return true;
}

// The map is walked in key order, so the order of keys on the line makes no difference; start,
// step, legato and repeat are skipped here because readRecipe reads them itself, and a number must
// use its whole text, so "0.5s" fails on the trailing 's'.
bool applyArgs(Voice& v, const std::map<std::string, std::string>& args, const std::string& where) {
    for (const auto& [k, val] : args) {
        if (k == "wave") {
            if (val != "sine" && val != "square" && val != "saw" && val != "tri" && val != "noise")
                return fail(where, "unknown wave " + val);
            v.wave = val;
            continue;
        }
        if (k == "start" || k == "step" || k == "legato" || k == "repeat") continue;
        char* end = nullptr;
        double d = std::strtod(val.c_str(), &end);
        if (!end || *end || !std::isfinite(d)) return fail(where, "bad number for " + k);
        if (k == "at")
            v.at = d;
        else if (k == "dur")
            v.dur = d;
        else if (k == "f")
            v.f = d;
        else if (k == "f1")
            v.f1 = d;
        else if (k == "gain")
            v.gain = d;
        else if (k == "attack")
            v.attack = d;
        else if (k == "release")
            v.release = d;
        else if (k == "decay")
            v.decay = d;
        else if (k == "lp")
            v.lp = d;
        else if (k == "hp")
            v.hp = d;
        else if (k == "vib")
            v.vib = d;
        else if (k == "vibrate")
            v.vibrate = d;
        else
            return fail(where, "unknown key " + k);
    }
    // Checked on the values this call ends with, defaults included, before notes or hits overwrite
    // dur or f.
    if (v.dur <= 0 || v.f <= 0) return fail(where, "dur and f must be positive");
    return true;
}

// A value that is not a number gives 0 here, so "step=abc" or "repeat=abc" is caught by the step >
// 0 and repeat >= 1 checks in readRecipe.
double number(const std::map<std::string, std::string>& args, const char* key, double fallback) {
    auto it = args.find(key);
    return it == args.end() ? fallback : std::strtod(it->second.c_str(), nullptr);
}

// "C4" -> 261.63 Hz; "F#3", "Bb2".
bool noteFrequency(const std::string& s, double& hz) {
    // Semitones above C for the letters A to G, indexed by letter minus 'A'. For "F#3": 5 + 1 = 6,
    // midi 12 * 4 + 6 = 54, so 440 * 2^(-15/12) gives about 185.0 Hz.
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (s.empty() || s[0] < 'A' || s[0] > 'G') return false;
    int semis = base[s[0] - 'A'];
    size_t i = 1;
    if (i < s.size() && (s[i] == '#' || s[i] == 'b')) semis += s[i++] == '#' ? 1 : -1;
    // An octave must follow the letter and accidental, so "C" or "F#" alone is rejected.
    if (i >= s.size()) return false;
    int octave = std::atoi(s.c_str() + i);
    int midi = 12 * (octave + 1) + semis;
    hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

bool readRecipe(const std::string& path, Recipe& r) {
    std::ifstream in(path);
    if (!in) return fail(path, "cannot read");
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string where = path + ":" + std::to_string(lineNo);
        // The search goes on past a '#' that follows a non-space character, so only a '#' that
        // begins a word cuts the rest of the line.
        for (size_t h = line.find('#'); h != std::string::npos; h = line.find('#', h + 1))
            if (h == 0 || std::isspace(static_cast<unsigned char>(line[h - 1]))) {
                line.erase(h);
                break;
            }
        std::istringstream ls(line);
        std::string cmd;
        if (!(ls >> cmd)) continue;
        if (cmd == "length") {
            // Clips are capped at 60 seconds.
            if (!(ls >> r.length) || r.length <= 0 || r.length > 60) return fail(where, "bad length");
        } else if (cmd == "peak") {
            if (!(ls >> r.peak) || r.peak <= 0 || r.peak > 1) return fail(where, "peak must lie in (0, 1]");
        } else if (cmd == "loop") {
            r.loop = true;
        } else if (cmd == "voice") {
            std::map<std::string, std::string> args;
            if (!parseArgs(ls, args, where)) return false;
            Voice v;
            // Seeding from the line number gives each voice line its own noise.
            v.seed = static_cast<uint32_t>(lineNo * 7919);
            if (!applyArgs(v, args, where)) return false;
            r.voices.push_back(v);
        } else if (cmd == "notes" || cmd == "hits") {
            std::map<std::string, std::string> args;
            if (!parseArgs(ls, args, where)) return false;
            // A step of 0.25 s is used when none is given, and notes sound for 0.9 of their steps.
            double start = number(args, "start", 0), step = number(args, "step", 0.25);
            double legato = number(args, "legato", 0.9);
            int repeat = static_cast<int>(number(args, "repeat", 1));
            std::vector<std::string> seq;
            for (std::string t; ls >> t;) seq.push_back(t);
            if (seq.empty() || step <= 0 || repeat < 1) return fail(where, "needs step > 0 and a sequence after ':'");
            // The pattern's words are joined first, so "x--- x-x-" equals "x---x-x-", and every
            // character becomes its own step, which means ':n' holds do not apply to hits.
            if (cmd == "hits") {
                std::string pattern;
                for (const auto& t : seq) pattern += t;
                seq.clear();
                for (char c : pattern) seq.emplace_back(1, c);
            }
            // Steps in one pass of the sequence, so each repeat starts where the last one ended.
            // For "C4 E4:2 - G4" this is 1 + 2 + 1 + 1 = 5, and the second pass starts at step 5.
            int totalSteps = 0;
            for (const auto& t : seq) {
                auto colon = t.find(':');
                totalSteps += colon == std::string::npos ? 1 : std::max(1, std::atoi(t.c_str() + colon + 1));
            }
            for (int rep = 0; rep < repeat; ++rep) {
                int pos = rep * totalSteps;
                for (const auto& t : seq) {
                    auto colon = t.find(':');
                    // A hold below 1 or one that is not a number counts as one step.
                    int steps = colon == std::string::npos ? 1 : std::max(1, std::atoi(t.c_str() + colon + 1));
                    std::string sym = t.substr(0, colon);
                    if (sym != "-" && sym != ".") {
                        Voice v;
                        // Mixing in the step position gives repeated hits on one line different
                        // noise.
                        v.seed = static_cast<uint32_t>(lineNo * 7919 + pos * 31);
                        // The line's arguments are applied afresh for each note, and at is then
                        // replaced by the note's own start time.
                        if (!applyArgs(v, args, where)) return false;
                        v.at = start + pos * step;
                        if (cmd == "notes") {
                            if (!noteFrequency(sym, v.f)) return fail(where, "bad note " + sym);
                            // Notes never sweep, so f1 is cleared even when the line gives one.
                            v.f1 = -1;
                            // With step 0.25 and legato 0.9, "E4:2" sounds for 2 * 0.25 * 0.9 =
                            // 0.45 s.
                            v.dur = steps * step * legato;
                        } else if (sym != "x") {
                            return fail(where, "patterns use x, - and .");
                        }
                        r.voices.push_back(v);
                    }
                    pos += steps;
                }
            }
        } else {
            return fail(where, "unknown line " + cmd);
        }
    }
    if (r.length <= 0) return fail(path, "missing length");
    if (r.voices.empty()) return fail(path, "no voice");
    return true;
}

void render(const Recipe& r, std::vector<float>& out) {
    // Length 2 gives 88200 samples.
    const size_t n = static_cast<size_t>(std::llround(r.length * kRate));
    out.assign(n, 0.f);
    for (const Voice& v : r.voices) {
        const double f1 = v.f1 > 0 ? v.f1 : v.f;
        const size_t first = static_cast<size_t>(std::llround(v.at * kRate));
        const size_t count = static_cast<size_t>(std::llround(v.dur * kRate));
        // Coefficients of one-pole filters. The low-pass runs twice in a row for a steeper
        // roll-off, and the high-pass is made by subtracting a low-passed copy from the signal.
        const double aLp = v.lp > 0 ? 1 - std::exp(-kTwoPi * v.lp / kRate) : 1;
        const double aHp = v.hp > 0 ? 1 - std::exp(-kTwoPi * v.hp / kRate) : 0;
        double phase = 0, lp1 = 0, lp2 = 0, hpState = 0;
        uint32_t rng = v.seed | 1;
        for (size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double frac = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
            // An exponential sweep from f at the first sample to f1 at the last. With f = 200 and
            // f1 = 800, the midpoint frac 0.5 gives 400 Hz.
            double freq = v.f * std::pow(f1 / v.f, frac);
            // With vib = 1 the pitch swings one semitone up and down at vibrate Hz.
            if (v.vib > 0) freq *= std::pow(2.0, v.vib / 12.0 * std::sin(kTwoPi * v.vibrate * t));
            // Phase is kept in cycles within [0, 1), so a change of frequency never makes the wave
            // jump.
            phase += freq / kRate;
            phase -= std::floor(phase);
            double s;
            if (v.wave == "sine")
                s = std::sin(kTwoPi * phase);
            else if (v.wave == "square")
                s = phase < 0.5 ? 0.8 : -0.8;
            else if (v.wave == "saw")
                s = 2 * phase - 1;
            else if (v.wave == "tri")
                s = 4 * std::fabs(phase - 0.5) - 1;
            else {
                // A linear congruential generator. Its top 24 bits lie in [0, 2^24), and dividing
                // by 2^23 then subtracting 1 maps them to [-1, 1).
                rng = rng * 1664525u + 1013904223u;
                s = (rng >> 8) / 8388608.0 - 1.0;
            }
            lp1 += aLp * (s - lp1);
            lp2 += aLp * (lp1 - lp2);
            s = v.lp > 0 ? lp2 : s;
            if (v.hp > 0) {
                hpState += aHp * (s - hpState);
                s -= hpState;
            }
            // A linear attack ramp and a linear release into the end of dur; on short notes the
            // smaller of the two wins. Exponential decay is multiplied on top.
            double env = 1;
            if (v.attack > 0 && t < v.attack) env = t / v.attack;
            const double left = v.dur - t;
            if (v.release > 0 && left < v.release) env = std::min(env, std::max(0.0, left / v.release));
            if (v.decay > 0) env *= std::exp(-v.decay * t);
            size_t idx = first + i;
            // Without loop a voice stops at the clip's end; with loop its tail wraps to the start,
            // so a sound that rings across the seam continues after it.
            if (idx >= n) {
                if (!r.loop) break;
                idx %= n;
            }
            out[idx] += static_cast<float>(s * env * v.gain);
        }
    }
    // Summed voices can exceed 1, so the whole clip is scaled until its loudest sample equals
    // peak; a silent clip stays all zero.
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    if (peak > 0) {
        const float k = static_cast<float>(r.peak) / peak;
        for (float& s : out) s *= k;
    }
}

bool encodeMp3(const std::vector<float>& pcm, const std::string& path) {
    lame_global_flags* gf = lame_init();
    if (!gf) return fail(path, "lame_init failed");
    lame_set_in_samplerate(gf, kRate);
    lame_set_out_samplerate(gf, kRate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    // A constant 96 kbit/s.
    lame_set_brate(gf, 96);
    lame_set_quality(gf, 2);
    // The Info tag carries encoder delay and padding, so decoders can play loops without a gap.
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return fail(path, "lame_init_params failed");
    }
    std::vector<short> samples(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        samples[i] = static_cast<short>(std::lround(std::clamp(pcm[i], -1.f, 1.f) * 32767));
    // Room for LAME's worst case of 1.25 times the samples plus 7200 bytes, with extra space for
    // the flush.
    std::vector<unsigned char> mp3(samples.size() * 5 / 4 + 7200 + 16384);
    int written = lame_encode_buffer(gf, samples.data(), nullptr, static_cast<int>(samples.size()), mp3.data(),
                                     static_cast<int>(mp3.size()));
    bool ok = written >= 0;
    if (ok) {
        // Flushing writes the last buffered frames after the bytes already encoded.
        int tail = lame_encode_flush(gf, mp3.data() + written, static_cast<int>(mp3.size()) - written);
        ok = tail >= 0;
        if (ok) mp3.resize(static_cast<size_t>(written + tail));
    }
    if (ok) {
        unsigned char tag[2880];
        // The first frame was written as a placeholder for the Info tag; it is overwritten here
        // with the final tag, which holds the real delay and padding.
        size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
        if (tagSize > 0 && tagSize <= mp3.size()) std::copy(tag, tag + tagSize, mp3.begin());
    }
    lame_close(gf);
    if (!ok) return fail(path, "encoding failed");
    if (!writeFileAtomically(path, mp3.data(), mp3.size())) return fail(path, "cannot write");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RECIPE.txt OUT.mp3\n", argv[0]);
        return 2;
    }
    Recipe r;
    // Exit code 2 is for usage errors and 1 for a recipe that cannot be read or a clip that cannot
    // be encoded or written.
    if (!readRecipe(argv[1], r)) return 1;
    std::vector<float> pcm;
    render(r, pcm);
    return encodeMp3(pcm, argv[2]) ? 0 : 1;
}
