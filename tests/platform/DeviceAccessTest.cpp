/*
 * Tests the helpers that tell a user how to reach a hidraw keyboard. DeviceRuleFixCommand builds a
 * shell command from where rule files are found, BlockedInterfaceMessage words the advice, and
 * DescribeBlockedInterfaces reports which interface nodes cannot be opened. RuleTree builds
 * scratch rule and program folders inside a temporary directory that is removed with it. The last
 * test installs a hidraw backend rooted in a temporary tree on the HidBus singleton and clears it
 * again.
 */
#include "device/hid/HidBus.h"
#include "platform/hid/DeviceAccess.h"
#include "platform/hid/HidrawBackend.h"
#include "platform/hid/HidrawPaths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace ravo::platform {
namespace {

// Final step of each expected command: re-run udev add events for hidraw devices so the rules
// apply to devices already present.
const std::string kApply = "sudo udevadm trigger --action=add --subsystem-match=hidraw";

// A scratch tree of rule and program folders.
class RuleTree {
public:
    // Creates the folder, parents included, on every call and returns its path; Dir("") yields the
    // root followed by "/", so root + relative is a full path.
    std::string Dir(const std::string& relative) const {
        const std::string path = m_dir.path().toStdString() + "/" + relative;
        QDir().mkpath(QString::fromStdString(path));
        return path;
    }
    // Writes a file named kDeviceRuleFileName into the folder, creating the folder first.
    void PutRule(const std::string& relative) const {
        std::ofstream(Dir(relative) + "/" + kDeviceRuleFileName) << "# rule\n";
    }

private:
    QTemporaryDir m_dir;
};

TEST(DeviceRuleFixTest, InstallsTheShippedRuleUnlessUdevHasItAlready) {
    struct Case {
        const char* name;
        std::vector<std::string> rulesAt;  // relative folders holding the rule
        std::string programAt;
        std::string expectedRuleAt;  // "" : only re-applying the rules
    };
    // A rule already in an active folder needs only kApply; otherwise the rule is installed from
    // the program folder or, for prefix/bin, from prefix/lib/udev/rules.d; a single quote becomes
    // '\'' to survive the single-quoted shell argument.
    const Case cases[] = {
        {"installed and active", {"etc-rules", "build/bin"}, "build/bin", ""},
        {"build tree", {"build/bin"}, "build/bin", "build/bin"},
        {"installed prefix", {"prefix/lib/udev/rules.d"}, "prefix/bin", "prefix/lib/udev/rules.d"},
        {"quote in the folder", {"it's/bin"}, "it's/bin", "it'\\''s/bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuleTree fixture;
        for (const std::string& at : c.rulesAt)
            fixture.PutRule(at);
        // Both active folders are created by Dir, so the lookup sees existing folders, empty
        // unless a case put the rule there.
        DeviceRuleLocations where;
        where.activeFolders = {fixture.Dir("etc-rules"), fixture.Dir("lib-rules")};
        where.programFolder = fixture.Dir(c.programAt);
        const std::string command = DeviceRuleFixCommand(where);
        if (c.expectedRuleAt.empty()) {
            EXPECT_EQ(command, kApply);
            continue;
        }
        const std::string root = fixture.Dir("");
        // The full command installs the found rule with mode 644 into /etc/udev/rules.d/, reloads
        // the udev rules, then applies them.
        EXPECT_EQ(command,
                  "sudo install -m 644 '" + root + c.expectedRuleAt + "/" + kDeviceRuleFileName +
                      "' /etc/udev/rules.d/ && sudo udevadm control --reload-rules && " + kApply);
    }
}

TEST(DeviceRuleFixTest, WithoutAShippedRuleTheSourceTreesIsNamed) {
    RuleTree tree;
    DeviceRuleLocations where;
    where.activeFolders = {tree.Dir("etc-rules")};
    where.programFolder = tree.Dir("empty/bin");
    // With no rule near the program, the command names the rule by its path relative to the source
    // tree.
    EXPECT_EQ(DeviceRuleFixCommand(where),
              "sudo install -m 644 'packaging/60-ravo-tkl-rgb.rules' /etc/udev/rules.d/ && sudo "
              "udevadm control --reload-rules && " +
                  kApply);
}

TEST(BlockedInterfaceTest, OnlyARefusedNodeGetsTheRuleAsItsFix) {
    // The last field, true here, marks an open refused for lack of access; only then does the
    // message carry the fix command.
    BlockedInterface noAccess{"path", "/dev/hidraw3", "Permission denied", true};
    const std::string told = BlockedInterfaceMessage(noAccess, "keyboard", "FIX");
    EXPECT_EQ(told,
              "The keyboard is plugged in, but /dev/hidraw3 cannot be opened: Permission "
              "denied.\nGive your user access to it with:\n    FIX\nthen unplug the device and "
              "plug it in again.\n");
    BlockedInterface busy{"path", "/dev/hidraw3", "Device or resource busy", false};
    // A busy node gets advice without the fix text.
    EXPECT_EQ(BlockedInterfaceMessage(busy, "keyboard", "FIX").find("FIX"), std::string::npos);
}

TEST(BlockedInterfaceTest, NodesThatOpenNowAreLeftOutAndMissingOnesSaySo) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    QDir().mkpath(QString::fromStdString(root + "/dev"));
    // An empty file at dev/hidraw1 opens, while hidraw2 is never created.
    std::ofstream(root + "/dev/hidraw1") << "";
    HidBus::Instance().SetBackends({CreateHidrawBackend(root + "/sys", root + "/dev")});
    const std::string present = MakeHidrawInterfacePath(0x320F, 0x5078, 1, 4, "hidraw1");
    const std::string gone = MakeHidrawInterfacePath(0x320F, 0x5078, 1, 4, "hidraw2");
    // Only the path whose node fails to open is listed, with the system error text and noAccess
    // false, as a missing node is not a permission refusal.
    const auto blocked = DescribeBlockedInterfaces({present, gone});
    // Clears the singleton's backends before the checks so later tests start with none.
    HidBus::Instance().SetBackends({});
    ASSERT_EQ(blocked.size(), 1u);
    EXPECT_EQ(blocked[0].node, root + "/dev/hidraw2");
    EXPECT_EQ(blocked[0].reason, "No such file or directory");
    EXPECT_FALSE(blocked[0].noAccess);
}

}  // namespace
}  // namespace ravo::platform
