// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sim/program_options.h"
#include "tools/sim/state_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kuvar::sim {
namespace {

// Wraps ParseProgramOptions so each test can pass an argument list in braces; on a refusal the
// result is empty and the reason goes to error.
std::optional<ProgramOptions> Parse(std::vector<std::string> args, std::string* error) {
    return ParseProgramOptions(args, error);
}

// The first argument names the module kind and every option after it is given once, so each field
// below shows how its text was read.
TEST(ProgramOptions, ReadsEveryOption) {
    std::string error;
    const auto o = Parse({"gy",
                          "--link",
                          "/tmp/x",
                          "--id",
                          "3",
                          "--baud",
                          "256000",
                          "--scale",
                          "8",
                          "--interval",
                          "20",
                          "--mode",
                          "1",
                          "--seed",
                          "42",
                          "--deaf",
                          "STOP,SAVE",
                          "--drop",
                          "10%",
                          "--corrupt",
                          "0.01",
                          "--split",
                          "5",
                          "--lf",
                          "--stx",
                          "--dollar",
                          "--flood",
                          "800",
                          "--wire-rate",
                          "20000000",
                          "--hangup-secs",
                          "1.5",
                          "--hangup-frames",
                          "9",
                          "--stream",
                          "--log-frames",
                          "/tmp/f"},
                         &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->kind, ModuleKind::Gy);
    EXPECT_EQ(o->link, "/tmp/x");
    EXPECT_EQ(o->baud, 256000);
    EXPECT_EQ(o->mode, 1);
    EXPECT_EQ(o->seed, 42u);
    // The comma list of --deaf becomes a set of command names.
    EXPECT_EQ(o->faults.deaf, (std::set<std::string>{"STOP", "SAVE"}));
    // The drop share "10%" is read as a percentage, giving 0.1, just as a plain fraction would be.
    EXPECT_DOUBLE_EQ(o->faults.dropShare, 0.1);
    EXPECT_EQ(o->faults.splitPauseMs, 5);
    EXPECT_TRUE(o->faults.lineFeed && o->faults.stxEtb && o->faults.dollar);
    EXPECT_EQ(o->faults.floodRate, 800);
    EXPECT_EQ(o->faults.wireRate, 20000000);
    // The 1.5 seconds of --hangup-secs compare equal to SimTime(1'500'000'000), a billion units to
    // the second.
    EXPECT_EQ(o->faults.hangupAfterTime, SimTime(1'500'000'000));
    EXPECT_EQ(o->faults.hangupAfterFrames, 9u);
    EXPECT_TRUE(o->streamAtPowerUp);
    EXPECT_EQ(o->logFrames, "/tmp/f");
}

TEST(ProgramOptions, ReadsTheVibration) {
    struct Case {
        std::vector<std::string> args;
        double hz, mg;
        int axis;
    };
    // Without an amplitude after the colon it is 100, without --vibrate-axis the axis is 2; x
    // gives 0 and y gives 1, whichever order the two options come in.
    for (const Case& c : std::vector<Case>{
             {{"ac", "--vibrate", "37.5:120"}, 37.5, 120, 2},
             {{"ac", "--vibrate", "50"}, 50, 100, 2},
             {{"ac", "--vibrate-axis", "x", "--vibrate", "7:3.5"}, 7, 3.5, 0},
             {{"ac", "--vibrate", "7", "--vibrate-axis", "y"}, 7, 100, 1},
         }) {
        std::string error;
        const auto o = Parse(c.args, &error);
        ASSERT_TRUE(o && o->vibration) << error;
        EXPECT_DOUBLE_EQ(o->vibration->hz, c.hz);
        EXPECT_DOUBLE_EQ(o->vibration->mg, c.mg);
        EXPECT_EQ(o->vibration->axis, c.axis);
    }
    std::string error;
    // With no --vibrate the options parse but carry no vibration; the dereference relies on that
    // parse succeeding.
    EXPECT_FALSE(Parse({"ac"}, &error)->vibration);
}

// Each list is one way to fail: no kind, an unknown or second kind, a missing or zero id, a value
// out of range or unreadable, an unknown option, an axis with no vibration, or a vibration on the
// gyro.
TEST(ProgramOptions, RefusesWhatCannotRun) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"xx"},
        {"ac", "gy"},
        {"ac", "--id"},
        {"ac", "--id", "0"},
        {"ac", "--scale", "1"}, // a gyro scale
        {"gy", "--mode", "3"},
        {"ac", "--drop", "1.5"},
        {"ac", "--flood", "-1"},
        {"ac", "--wire-rate", "0"},
        {"ac", "--seed", "x"},
        {"ac", "--bogus"},
        {"ac", "--vibrate", "0"},
        {"ac", "--vibrate", "37.5:"},
        {"ac", "--vibrate", "37.5:9000"},
        {"ac", "--vibrate", "x:1"},
        {"ac", "--vibrate", "10", "--vibrate-axis", "w"},
        {"ac", "--vibrate-axis", "x"}, // no vibration to put on it
        {"gy", "--vibrate", "10"},
    };
    for (const auto& args : bad) {
        std::string error;
        // Every refusal must also leave a reason in error, checked on the next line; the message
        // names the last argument to tell the cases apart.
        EXPECT_FALSE(Parse(args, &error)) << (args.empty() ? "" : args.back());
        EXPECT_FALSE(error.empty());
    }
}

TEST(ProgramOptions, HelpNamesEveryOption) {
    const std::string usage = UsageText();
    // Each option the parser reads, plus --help and --version, must appear in the usage text.
    for (const char* option :
         {"--link",        "--state",      "--id",        "--baud",        "--scale",
          "--interval",    "--mode",       "--seed",      "--silent",      "--deaf",
          "--drop",        "--corrupt",    "--split",     "--lf",          "--stx",
          "--dollar",      "--flood",      "--wire-rate", "--hangup-secs", "--hangup-frames",
          "--stream",      "--log-frames", "--help",      "--version",     "--vibrate",
          "--vibrate-axis"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(ProgramOptions, DefaultLinkFollowsXdgRuntimeDir) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    // With XDG_RUNTIME_DIR set, the default link sits under it in kuvar-sim, named by the kind.
    setenv("XDG_RUNTIME_DIR", "/run/user/77", 1);
    EXPECT_EQ(DefaultLinkPath(ModuleKind::Gy), "/run/user/77/kuvar-sim/gy");
    unsetenv("XDG_RUNTIME_DIR");
    // With it unset, the link falls back to a folder in /tmp named with the user's id.
    EXPECT_EQ(DefaultLinkPath(ModuleKind::Ac),
              "/tmp/kuvar-sim-" + std::to_string(getuid()) + "/ac");
    // The variable is put back only if it was set before; otherwise it stays unset as the test
    // left it.
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST(StateFile, RoundTripsAndRejectsAnotherModulesState) {
    const ModuleSettings s{7, 57600, 8, 250, 1};
    std::string error;
    // A state written for a kind reads back to the same settings, but not as another kind's state.
    EXPECT_EQ(ParseState(ModuleKind::Gy, FormatState(ModuleKind::Gy, s), &error), s);
    EXPECT_FALSE(ParseState(ModuleKind::Ac, FormatState(ModuleKind::Gy, s), &error));
    // An id of 0 and an unknown key both make the state unreadable.
    EXPECT_FALSE(ParseState(ModuleKind::Gy, "module=gy\nid=0\n", &error));
    EXPECT_FALSE(ParseState(ModuleKind::Gy, "module=gy\ncolour=red\n", &error));

    const std::string path = ::testing::TempDir() + "kuvar-sim-state-test";
    ASSERT_TRUE(SaveStateFile(path, ModuleKind::Gy, s, &error)) << error;
    EXPECT_EQ(LoadStateFile(path, ModuleKind::Gy, &error), s);
    std::remove(path.c_str());
    error.clear();
    // Once the file is removed, loading fails without writing an error, so a missing file is told
    // apart from a bad one; error was cleared first so only the load's own text would show.
    EXPECT_FALSE(LoadStateFile(path, ModuleKind::Gy, &error));
    EXPECT_TRUE(error.empty());
}

} // namespace
} // namespace kuvar::sim
