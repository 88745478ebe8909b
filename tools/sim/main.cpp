// SPDX-License-Identifier: GPL-3.0-or-later
// kuvar-sim: serves one simulated module on a pseudo-terminal with the real clock.
#include "tools/sim/line_rate.h"
#include "tools/sim/module.h"
#include "tools/sim/program_options.h"
#include "tools/sim/pty_link.h"
#include "tools/sim/state_file.h"

#include "kuvar_version.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <time.h>
#include <unistd.h>

using namespace kuvar::sim;

namespace {

// Set only by OnSignal and read at the top of each loop turn in main; the loop ends at the first
// turn that sees it set, so the frame summary is still printed.
volatile std::sig_atomic_t gStop = 0;

// The handler only raises the flag. The real stop happens when ppoll returns with EINTR and the
// loop checks gStop again.
void OnSignal(int) {
    gStop = 1;
}

// Nanoseconds on the monotonic clock, so a wall-clock change never bunches or stalls frames. For
// example, tv_sec 5 and tv_nsec 250000000 give 5'250'000'000.
SimTime MonotonicNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return SimTime(static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec);
}

// Settings are built in layers. First come the factory values for the kind. Next, a state file
// replaces both the stored and the power-up settings. Last, each command-line value that was given
// overrides the power-up settings. ok turns false only when the load reports an error text; a load
// that yields nothing with an empty error keeps the factory values.
SimConfig BuildConfig(const ProgramOptions& o, bool* ok) {
    SimConfig config = DefaultConfig(o.kind);
    *ok = true;
    if (!o.stateFile.empty()) {
        std::string error;
        if (const auto stored = LoadStateFile(o.stateFile, o.kind, &error))
            config.stored = config.settings = *stored;
        else if (!error.empty()) {
            std::fprintf(stderr, "kuvar-sim: %s: %s\n", o.stateFile.c_str(), error.c_str());
            *ok = false;
        }
    }
    // Only the power-up settings take the command-line values; config.stored keeps what the file
    // or the factory gave. So a --baud here changes the starting rate without changing the stored
    // record.
    auto& s = config.settings;
    s.id = o.id.value_or(s.id);
    s.baud = o.baud.value_or(s.baud);
    s.scale = o.scale.value_or(s.scale);
    s.interval = o.interval.value_or(s.interval);
    s.mode = o.mode.value_or(s.mode);
    config.streamAtPowerUp = o.streamAtPowerUp;
    config.faults = o.faults;
    config.vibration = o.vibration;
    config.seed = o.seed;
    return config;
}

// A relative path is put under the working directory, so "ac" run in /tmp becomes "/tmp/ac". If
// getcwd fails, the path is returned unchanged.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

} // namespace

// Exit status is 2 for bad arguments, 1 when the state file, the link or the frame log cannot be
// used, and 0 after a normal stop or a hang-up.
int main(int argc, char** argv) {
    std::string error;
    const auto options =
        ParseProgramOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::fprintf(stderr, "kuvar-sim: %s\n%s", error.c_str(), UsageText().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::fputs("kuvar-sim " KUVAR_VERSION "\n" KUVAR_VERSION_NOTICE, stdout);
        return 0;
    }
    bool configOk = false;
    const SimConfig config = BuildConfig(*options, &configOk);
    if (!configOk)
        return 1;

    // Signals stay blocked except inside ppoll, so a stop request never slips past the wait.
    sigset_t blocked, waitMask;
    sigemptyset(&blocked);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&blocked, sig);
    // The old mask is saved into waitMask before the handlers are installed. ppoll puts that mask
    // in place only while it waits, so a signal arriving between the gStop check and the wait is
    // held until the wait, not lost.
    sigprocmask(SIG_BLOCK, &blocked, &waitMask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigaction(sig, &sa, nullptr);
    }
    // With SIGPIPE ignored, a write the system would answer with SIGPIPE fails with EPIPE instead
    // of ending the simulator.
    std::signal(SIGPIPE, SIG_IGN);

    const std::string linkPath =
        Absolute(options->link.empty() ? DefaultLinkPath(options->kind) : options->link);
    auto link = PtyLink::Create(linkPath, config.settings.baud, &error);
    if (!link) {
        std::fprintf(stderr, "kuvar-sim: %s\n", error.c_str());
        return 1;
    }
    FILE* frameLog = nullptr;
    if (!options->logFrames.empty()) {
        frameLog = std::fopen(options->logFrames.c_str(), "a");
        if (!frameLog) {
            std::fprintf(stderr, "kuvar-sim: cannot open %s: %s\n", options->logFrames.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }

    SimModule module(config, MonotonicNow());
    if (!options->stateFile.empty()) {
        module.SetStoreHandler([&](const ModuleSettings& s) {
            std::string saveError;
            if (!SaveStateFile(options->stateFile, options->kind, s, &saveError))
                std::fprintf(stderr, "kuvar-sim: %s\n", saveError.c_str());
        });
    }
    // The link path goes alone on standard output and is flushed at once, so a script can read one
    // line to learn where to connect. Everything else goes to standard error.
    std::printf("%s\n", link->LinkPath().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "kuvar-sim: KUVAR-%s on %s (%s), ID %d, %d baud\n",
                 options->kind == ModuleKind::Ac ? "AC" : "GY", link->LinkPath().c_str(),
                 link->SlavePath().c_str(), config.settings.id, config.settings.baud);

    std::uint64_t bytesLost = 0;
    // Every wait is at least 1 ms. An event that is already due or past then gives ppoll a
    // positive timeout, never a negative one.
    const SimTime kMinStep = std::chrono::milliseconds(1);
    // A serial port's driver takes the line's bytes as they come, whatever its reader does, and
    // holds up to 64 KiB of them; a pseudo-terminal about 12 KiB. The simulator runs as a
    // process of its own, so after a pause it hands the line's bytes of the whole pause over at
    // once: what the pseudo-terminal cannot take yet waits here, up to the rest of a driver's
    // buffer, and only bytes beyond that are lost, as they would be to a driver whose reader
    // does not read.
    constexpr std::size_t kDriverBuffer = (64 - 12) * 1024;
    std::string unwritten;
    // Writes as much of unwritten as the master takes. It retries on EINTR and stops at the first
    // zero or failing write. Only the written prefix is erased, so the rest keeps its order for
    // the next turn.
    const auto writeLine = [&](int master) {
        std::size_t written = 0;
        while (written < unwritten.size()) {
            const ssize_t n = write(master, unwritten.data() + written, unwritten.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // the pseudo-terminal is full until its reader reads
            written += static_cast<std::size_t>(n);
        }
        unwritten.erase(0, written);
    };
    // Each turn reads the host's rate, advances the module to now, queues and writes its bytes,
    // logs frames, checks for hang-up, then waits for the next event, input or notification.
    while (!gStop) {
        const int master = link->MasterFd();
        // The rate is read before advancing, so bytes taken this turn are judged against the rate
        // the reader has set now.
        module.SetHostBaud(ReadLineRate(master));
        module.AdvanceTo(MonotonicNow());
        const ModuleOutput out = module.TakeOutput();
        // The min keeps the subtraction from going below zero. Example: kDriverBuffer is 53248;
        // with 53000 bytes waiting, room is 248, so of a 500-byte output 248 are kept and 252 are
        // counted as lost.
        const std::size_t room = kDriverBuffer - std::min(kDriverBuffer, unwritten.size());
        unwritten.append(out.bytes, 0, std::min(room, out.bytes.size()));
        bytesLost += out.bytes.size() - std::min(room, out.bytes.size());
        writeLine(master);
        if (frameLog && !out.frames.empty()) {
            // One timestamp, taken when the output is collected, serves every frame of this turn.
            const auto at = MonotonicNow().count();
            for (const SentFrame& f : out.frames)
                if (f.measurement)
                    std::fprintf(frameLog, "%lld %s\n", static_cast<long long>(at), f.text.c_str());
            std::fflush(frameLog);
        }
        // Once the module hangs up, the link is closed and the loop ends without waiting for more
        // input.
        if (module.HungUp()) {
            link->HangUp();
            std::fprintf(stderr, "kuvar-sim: hung up\n");
            break;
        }

        timespec timeout{};
        timespec* timeoutPtr = nullptr;
        // With no event due, timeoutPtr stays null and ppoll waits until input, a notification or
        // a signal.
        if (const auto next = module.NextEventTime()) {
            const SimTime wait = std::max(*next - MonotonicNow(), kMinStep);
            // Example: a wait of 2'500'000 ns gives tv_sec 0 and tv_nsec 2'500'000.
            timeout.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
            timeoutPtr = &timeout;
        }
        // POLLOUT is asked for only while bytes wait. A writable master would otherwise wake the
        // loop at once on every turn.
        const short masterEvents = unwritten.empty() ? POLLIN : (POLLIN | POLLOUT);
        pollfd fds[2] = {{master, masterEvents, 0}, {link->NotifyFd(), POLLIN, 0}};
        // Signals are unblocked only for the length of this wait.
        const int ready = ppoll(fds, 2, timeoutPtr, &waitMask);
        if (ready < 0 && errno != EINTR) {
            std::fprintf(stderr, "kuvar-sim: poll: %s\n", std::strerror(errno));
            break;
        }
        // After a timeout or a signal, the loop top advances the module or sees gStop.
        if (ready <= 0)
            continue;
        // Nor do the bytes still waiting for the pseudo-terminal reach a client that opens.
        if ((fds[1].revents & POLLIN) && link->HandleNotifications())
            unwritten.clear();
        // Reads until read returns zero or fails, so all input that has arrived is handed over.
        // Each chunk is stamped with the time it was read.
        if (fds[0].revents & POLLIN) {
            char buffer[4096];
            // Read again, since the host may have changed the rate while the loop waited.
            module.SetHostBaud(ReadLineRate(master));
            while (true) {
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                module.Receive(MonotonicNow(), std::string_view(buffer, static_cast<size_t>(n)));
            }
        }
    }
    std::fprintf(stderr,
                 "kuvar-sim: sent %llu measurement frames (%llu dropped on purpose, "
                 "%llu bytes lost to a full line)\n",
                 static_cast<unsigned long long>(module.MeasurementFramesSent()),
                 static_cast<unsigned long long>(module.FramesDropped()),
                 static_cast<unsigned long long>(bytesLost));
    if (frameLog)
        std::fclose(frameLog);
    return 0;
}
