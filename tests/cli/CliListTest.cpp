// The command-line tool's dispatch and its list command, in process.
#include "cli/CliCommands.h"
#include "cli/KeyboardConnection.h"
#include "device/hid/HidBus.h"
#include "tests/cli/CliOutput.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace ravo::cli {
namespace {

// Each test runs the tool's entry point inside this process; TearDown clears the virtual-device
// variable and the bus backends, so the next test starts with neither, even after a failed
// assertion.
class CliListTest : public ::testing::Test {
protected:
    void TearDown() override {
        qunsetenv("RAVO_TKL_VIRTUAL");
        HidBus::Instance().SetBackends({});
    }
    // RunCli is called through Capture, which collects the exit code, stdout and stderr.
    static Output Run(const std::vector<std::string>& arguments) {
        return Capture(RunCli, arguments);
    }
    // Counts newline characters, so a final line without one is not counted.
    static size_t Lines(const std::string& text) {
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    }
};

TEST_F(CliListTest, ListsTheVirtualKeyboardsInterfaces) {
    const Output o = Run({"--virtual", "keyboard", "list"});
    EXPECT_EQ(o.code, kExitOk) << o.err;
    EXPECT_EQ(Lines(o.out), 3u) << o.out;  // header, rows 0 and 1
    // The doubled backslashes are C++ escapes: the printed path begins with \\?\hid#.
    EXPECT_NE(
        o.out.find("0    keyboard             command  FF1C:0092  \\\\?\\hid#vid_320f&pid_5078"
                   "&mi_01&col04#"),
        std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("1    keyboard             event    000C:0001"), std::string::npos);
}

TEST_F(CliListTest, TheEnvironmentNamesVirtualDevicesToo) {
    // The environment variable alone makes the receiver visible; no --virtual is given.
    qputenv("RAVO_TKL_VIRTUAL", "keyboard-receiver");
    const Output o = Run({"list"});
    EXPECT_EQ(o.code, kExitOk) << o.err;
    EXPECT_NE(o.out.find("2    keyboard (receiver)  command"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("3    keyboard (receiver)  event"), std::string::npos) << o.out;
    const Output both = Run({"--virtual=keyboard,keyboard-receiver", "list"});
    // Header plus four rows: two interfaces each for the two devices named in the comma list.
    EXPECT_EQ(Lines(both.out), 5u) << both.out;
}

// Each case pairs an argument list with its exit code and a fragment that stderr must contain;
// with no backends, a bare list is a device error rather than a crash.
TEST_F(CliListTest, MissingDevicesAreAClearErrorNotACrash) {
    struct Case {
        std::vector<std::string> arguments;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{"list"}, kExitDeviceError, "no supported device found"},
        {{"list", "--real-only", "--virtual", "keyboard"},
         kExitDeviceError,
         "no RAVO keyboard found"},  // virtual ones do not count
        {{"list", "--bogus"}, kExitUsage, "unknown argument"},
        {{"--virtual", "trackball", "list"}, kExitUsage, "unknown virtual device \"trackball\""},
        {{"list", "--virtual"}, kExitUsage, "needs a device list"},
        {{"frobnicate"}, kExitUsage, "unknown command \"frobnicate\""},
        {{}, kExitUsage, "usage:"},
        {{"info"}, kExitDeviceError, "no keyboard found"},
    };
    for (const Case& c : cases) {
        const Output o = Run(c.arguments);
        EXPECT_EQ(o.code, c.code) << c.message;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    }
}

// Each command of Commands() must appear in the general help indented by two spaces and followed
// by a space; the help command exits OK as well.
TEST_F(CliListTest, HelpListsEveryCommandOfTheTable) {
    const Output o = Run({"--help"});
    EXPECT_EQ(o.code, kExitOk);
    for (const CliCommand& command : Commands())
        EXPECT_NE(o.out.find(std::string("  ") + command.name + " "), std::string::npos)
            << command.name;
    EXPECT_EQ(Run({"help"}).code, kExitOk);
}

// Each command's help is asked for with --help and with -h after --virtual keyboard, plus light
// subcommands, including one after other options.
TEST_F(CliListTest, EveryCommandsHelpIsItsOwn) {
    std::vector<std::vector<std::string>> lines;
    for (const CliCommand& command : Commands()) {
        lines.push_back({command.name, "--help"});
        lines.push_back({"--virtual", "keyboard", command.name, "-h"});
    }
    lines.push_back({"light", "get", "--help"});
    lines.push_back({"light", "set", "--mode", "4", "--help"});
    lines.push_back({"light", "modes", "-h"});
    for (const auto& line : lines) {
        SCOPED_TRACE(testing::PrintToString(line));
        // The command name is the first argument, or the third when --virtual keyboard comes
        // first.
        const std::string name = line[0] == "--virtual" ? line[2] : line[0];
        const Output o = Run(line);
        EXPECT_EQ(o.code, kExitOk);
        // rfind at position 0 succeeds only when the output starts with the command's own usage
        // line.
        EXPECT_EQ(o.out.rfind("usage: ravo-tkl-cli " + name, 0), 0u) << o.out;
        EXPECT_EQ(o.out.find("commands:"), std::string::npos) << o.out;  // not the general one
        EXPECT_TRUE(o.err.empty()) << o.err;
    }
    // The help of light get also documents set's options and the modes subcommand.
    const Output light = Run({"light", "get", "--help"});
    for (const char* option : {"--record", "--mode", "--brightness", "--direction", "modes"})
        EXPECT_NE(light.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace ravo::cli
