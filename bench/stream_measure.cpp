// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/stream_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

// Each line must give a nanosecond stamp, a bracket, a skipped integer and a skipped word, then
// three integers; "123 [1 02 5 -100 +1000]" gives ns 123, x 5, y -100, z 1000, and any line
// yielding fewer than four values is dropped.
std::vector<TSentFrame> ParseFrameLog(const std::string& text) {
    std::vector<TSentFrame> frames;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        TSentFrame f;
        if (std::sscanf(line.c_str(), "%lld [%*d %*s %d %d %d", &f.ns, &f.x, &f.y, &f.z) == 4) {
            frames.push_back(f);
        }
    }
    return frames;
}

// A file that cannot be read leaves the text empty, so no frames are returned.
std::vector<TSentFrame> ReadFrameLog(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return ParseFrameLog(text.str());
}

// Takes the vector by value so the caller's order is kept.
double Percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    // Nearest rank: with 10 values, share 0.5 gives rank 5, the fifth smallest, and 0.95 gives
    // rank 10, the largest; share 0 is clamped to rank 1.
    const auto rank = static_cast<std::size_t>(std::ceil(share * values.size()));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

TLatency MatchLatencies(const std::vector<TSentFrame>& sent,
                        const std::vector<TShownValues>& shown) {
    // A display state comes at most three changes per frame after the frame before it; a
    // bounded look-ahead keeps a lost frame from swallowing the rest.
    constexpr std::size_t kLookAhead = 64;
    std::vector<double> delays;
    std::size_t from = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const TSentFrame& f = sent[i];
        // A frame equal to the one before changes no display, so no shown state could mark its
        // arrival.
        if (i > 0 && f.x == sent[i - 1].x && f.y == sent[i - 1].y && f.z == sent[i - 1].z) {
            continue;
        }
        for (std::size_t j = from; j < shown.size() && j < from + kLookAhead; ++j) {
            const TShownValues& s = shown[j];
            if (s.x == f.x && s.y == f.y && s.z == f.z) {
                delays.push_back((s.ns - f.ns) / 1e6);
                // Later frames search only after this match, keeping matches in order; a frame
                // with no match leaves the start where it was.
                from = j + 1;
                break;
            }
        }
    }
    TLatency result;
    result.matched = delays.size();
    result.medianMs = Percentile(delays, 0.5);
    result.p99Ms = Percentile(delays, 0.99);
    return result;
}

double MsSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Field 22 (start time in clock ticks since boot) counts from after the command's ")".
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    // The empty loop leaves field holding field 22, or the last one read if the line is shorter.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    const double startS = std::strtod(field.c_str(), nullptr) / sysconf(_SC_CLK_TCK);
    timespec ts{};
    // Boot time is the clock the start tick count is measured against.
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return (ts.tv_sec + ts.tv_nsec / 1e9 - startS) * 1000;
}

double ProcessCpuSeconds(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return -1;
    // The command name may hold blanks: the fields that follow start after its ')'.
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    double ticks = 0;
    // Fields 14 and 15 are user and system time in clock ticks.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::atof(field.c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}
