// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sim/program_options.h"

#include "tools/sim/command_frame.h"

#include <cstdlib>
#include <unistd.h>

namespace kuvar::sim {
namespace {

// "0.1" or "10%".
std::optional<double> ParseShare(const std::string& text) {
    // Examples: "10%" → 0.1, "0.1" → 0.1. "150%" is out of range, and "%" alone leaves an empty
    // number; both are rejected.
    if (text.empty())
        return std::nullopt;
    const bool percent = text.back() == '%';
    const std::string number = percent ? text.substr(0, text.size() - 1) : text;
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // *end must be the terminator, so trailing text such as "0.1x" is rejected.
    if (number.empty() || *end != '\0')
        return std::nullopt;
    const double share = percent ? value / 100 : value;
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(share >= 0 && share <= 1))
        return std::nullopt;
    return share;
}

// Accepts only values strictly between 0 and 1e9. "0", "-3", NaN and trailing text are all
// rejected.
std::optional<double> ParsePositive(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value > 0 && value < 1e9))
        return std::nullopt;
    return value;
}

// "37.5" or "37.5:120": the frequency in Hz and the amplitude in mg.
std::optional<Vibration> ParseVibration(const std::string& text, Vibration v) {
    // Without a colon, substr(0, npos) takes the whole text, and mg keeps the value of the v
    // passed in. "37.5:" has an empty amplitude and is rejected.
    const auto colon = text.find(':');
    const auto hz = ParsePositive(text.substr(0, colon));
    if (!hz)
        return std::nullopt;
    v.hz = *hz;
    if (colon != std::string::npos) {
        const auto mg = ParsePositive(text.substr(colon + 1));
        if (!mg || *mg > 8000)
            return std::nullopt;
        v.mg = *mg;
    }
    return v;
}

} // namespace

// Printed alone for --help, and after the error message when the arguments are rejected.
std::string UsageText() {
    return R"(Usage: kuvar-sim ac|gy [options]
A simulated KUVAR-AC accelerometer (ac) or KUVAR-GY attitude module (gy) on a pseudo-terminal.
It prints the link to the terminal on standard output, serves until SIGINT or SIGTERM and then
removes the link. The line behaves like a cable: when the program on the other side sets another
rate than the module's, the module hears nothing and its bytes arrive as garbage.

Line and state:
  --link PATH           the link to create (default $XDG_RUNTIME_DIR/kuvar-sim/ac or .../gy,
                        or /tmp/kuvar-sim-<uid>/ac when XDG_RUNTIME_DIR is unset)
  --state FILE          load the stored settings from FILE at start, write them at SAVE/RESTORE
  --id N                bus ID at power-up, 1..255 (default 1)
  --baud RATE           module line rate at power-up (default 115200)
  --scale S             full scale: ac 2, 4 or 8 (default 2); gy 1, 2 or 8 (default 1)
  --interval MS         output interval in ms, 1..60000 (default 100)
  --mode M              ac 0, 1 (blank-separated frames) or 3 (at-sign frames);
                        gy 0 (angles, tenths of a degree) or 1 (rates, mdeg/s) (default 0)
  --stream              stream from power-up, without waiting for START
  --log-frames FILE     append a line "<CLOCK_MONOTONIC ns> <frame text>" for every measurement
                        frame when its last byte has been written to the line

Motion (ac):
  --vibrate HZ[:MG]     add a sine vibration of HZ hertz and MG mg amplitude (default 100 mg)
                        to the readings, sampled at the times the frames are sent; on top of the
                        board's slow tilt, which moves Z least
  --vibrate-axis A      the axis it shakes: x, y or z (default z)

Faults on purpose (random choices follow --seed N, default 1):
  --silent              never answer (hears no command at all)
  --deaf LIST           ignore these commands, e.g. STOP,SAVE
  --drop SHARE          lose this share of outgoing frames whole (0.1 or 10%)
  --corrupt SHARE       flip one bit in this share of outgoing bytes
  --split MS            send frames in random chunks with random pauses up to MS ms
  --lf                  send LF after each CR
  --stx                 frame each reply with STX before and ETB after its text
  --dollar              send "$" before each frame
  --flood RATE          stream RATE frames a second, or as many as the line allows
  --wire-rate BITS      the line carries BITS a second whatever rate both ends agree on
                        (a pseudo-terminal is not held to a real line's rates)
  --hangup-secs S       hang up S seconds after start (closes the line, as an unplugged adapter)
  --hangup-frames N     hang up after N measurement frames
  --seed N              seed of every random choice
  --help                show this text
  --version             show the version

On exit it writes to standard error how many measurement frames it sent.
)";
}

// An empty XDG_RUNTIME_DIR counts as unset. For example, "$XDG_RUNTIME_DIR/kuvar-sim/ac", or
// "/tmp/kuvar-sim-1000/gy" for user 1000.
std::string DefaultLinkPath(ModuleKind kind) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string dir = runtime && *runtime ? std::string(runtime) + "/kuvar-sim"
                                                : "/tmp/kuvar-sim-" + std::to_string(getuid());
    return dir + "/" + std::string(KindName(kind));
}

// A single left-to-right pass. On failure it returns nullopt with *error set. A later copy of an
// option replaces an earlier one, except --deaf, which adds words. Checks that need the module
// kind wait until after the loop, since the kind may come last.
std::optional<ProgramOptions> ParseProgramOptions(const std::vector<std::string>& args,
                                                  std::string* error) {
    ProgramOptions o;
    bool kindSeen = false;
    std::optional<int> vibrateAxis;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Returns before the rest is read, so arguments after --help or --version are never
        // checked and no module kind is needed.
        if (a == "--help" || a == "-h") {
            o.help = true;
            return o;
        }
        if (a == "--version") {
            o.version = true;
            return o;
        }
        // Consumes the next argument by advancing i, so the loop skips it afterward.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        // The field is set only when the text is decimal and passes the check; otherwise *error
        // names the option and the text.
        auto number = [&](std::optional<int>& field, bool (*valid)(int)) {
            const auto text = value();
            if (!text)
                return false;
            const auto n = ParseDecimal(*text);
            if (!n || !valid(*n)) {
                *error = "bad value for " + a + ": " + *text;
                return false;
            }
            field = *n;
            return true;
        };
        bool ok = true;
        if (a == "ac" || a == "gy") {
            if (kindSeen) {
                *error = "name one module, ac or gy";
                return std::nullopt;
            }
            // The dereference relies on a being one of the two names just checked.
            o.kind = *KindFromName(a);
            kindSeen = true;
        } else if (a == "--link" || a == "--state" || a == "--log-frames") {
            const auto text = value();
            if (!text || text->empty()) {
                *error = a + " needs a path";
                return std::nullopt;
            }
            (a == "--link" ? o.link : a == "--state" ? o.stateFile : o.logFrames) = *text;
        } else if (a == "--id") {
            ok = number(o.id, ValidId);
        } else if (a == "--baud") {
            ok = number(o.baud, ValidBaud);
        } else if (a == "--scale") {
            // Only a loose range is checked here, since the kind may not be known yet. The check
            // against the kind comes after the loop.
            ok = number(o.scale, [](int v) { return v >= 1 && v <= 9; });
        } else if (a == "--interval") {
            ok = number(o.interval, ValidInterval);
        } else if (a == "--mode") {
            ok = number(o.mode, [](int v) { return v >= 0 && v <= 9; });
        } else if (a == "--stream") {
            o.streamAtPowerUp = true;
        } else if (a == "--silent") {
            o.faults.silent = true;
        } else if (a == "--lf") {
            o.faults.lineFeed = true;
        } else if (a == "--stx") {
            o.faults.stxEtb = true;
        } else if (a == "--dollar") {
            o.faults.dollar = true;
        } else if (a == "--deaf") {
            const auto text = value();
            // A missing value returns here with the error already set by value.
            if (!text)
                return std::nullopt;
            std::size_t start = 0;
            // Splits on commas and skips empty pieces: "STOP,,SAVE," gives STOP and SAVE. The last
            // piece runs to the end because comma is npos.
            while (start <= text->size()) {
                const auto comma = text->find(',', start);
                const std::string word = text->substr(start, comma - start);
                if (!word.empty())
                    o.faults.deaf.insert(word);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else if (a == "--drop" || a == "--corrupt") {
            const auto text = value();
            // A missing value also reports the share message.
            const auto share = text ? ParseShare(*text) : std::nullopt;
            if (!share) {
                *error = "bad share for " + a + " (0..1 or 0%..100%)";
                return std::nullopt;
            }
            (a == "--drop" ? o.faults.dropShare : o.faults.corruptShare) = *share;
        } else if (a == "--split" || a == "--hangup-frames") {
            std::optional<int> n;
            // Both options take a whole number of at least 1; n is read only when ok.
            ok = number(n, [](int v) { return v >= 1; });
            if (ok && a == "--split")
                o.faults.splitPauseMs = *n;
            else if (ok)
                o.faults.hangupAfterFrames = static_cast<std::uint64_t>(*n);
        } else if (a == "--wire-rate") {
            ok = number(o.faults.wireRate, [](int v) { return v >= 300; });
        } else if (a == "--flood" || a == "--hangup-secs") {
            const auto text = value();
            const auto v = text ? ParsePositive(*text) : std::nullopt;
            if (!v) {
                *error = "bad value for " + a;
                return std::nullopt;
            }
            if (a == "--flood")
                o.faults.floodRate = *v;
            else
                o.faults.hangupAfterTime = SimTime(static_cast<std::int64_t>(*v * 1e9));
        } else if (a == "--vibrate") {
            const auto text = value();
            // Seeded with any earlier --vibrate, so a repeated --vibrate HZ keeps the earlier
            // amplitude.
            const auto v =
                text ? ParseVibration(*text, o.vibration.value_or(Vibration{})) : std::nullopt;
            if (!v) {
                *error = "bad value for --vibrate (HZ or HZ:MG, MG up to 8000)";
                return std::nullopt;
            }
            o.vibration = v;
        } else if (a == "--vibrate-axis") {
            const auto text = value();
            if (!text || text->size() != 1 ||
                std::string("xyz").find((*text)[0]) == std::string::npos) {
                *error = "bad value for --vibrate-axis (x, y or z)";
                return std::nullopt;
            }
            // x, y and z map to axis indices 0, 1 and 2.
            vibrateAxis = static_cast<int>(std::string("xyz").find((*text)[0]));
        } else if (a == "--seed") {
            const auto text = value();
            char* end = nullptr;
            // The comma operator parses first and then tests that the whole text was consumed, so
            // "12a" and an empty value are rejected.
            if (!text || text->empty() ||
                (o.seed = std::strtoull(text->c_str(), &end, 10), *end != '\0')) {
                *error = "bad value for --seed";
                return std::nullopt;
            }
        } else {
            *error = "unknown argument: " + a;
            return std::nullopt;
        }
        if (!ok)
            return std::nullopt;
    }
    if (!kindSeen) {
        *error = "name the module: ac or gy";
        return std::nullopt;
    }
    // The axis is applied only after the loop, so --vibrate-axis may come before or after
    // --vibrate.
    if (vibrateAxis && !o.vibration) {
        *error = "--vibrate-axis needs --vibrate";
        return std::nullopt;
    }
    if (o.vibration && o.kind != ModuleKind::Ac) {
        *error = "--vibrate is for the accelerometer (ac)";
        return std::nullopt;
    }
    if (o.vibration && vibrateAxis)
        o.vibration->axis = *vibrateAxis;
    // Flags a scale or mode that passed the loose checks but is not valid for the module named.
    if ((o.scale && !ValidScale(o.kind, *o.scale)) || (o.mode && !ValidMode(o.kind, *o.mode))) {
        *error = "scale or mode not known to this module";
        return std::nullopt;
    }
    return o;
}

} // namespace kuvar::sim
