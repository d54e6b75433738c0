// ravo-tkl-cli list on a hidraw tree whose keyboard node refuses this user: the tool names the
// node and the command that gives access, and fails. The tree stands in for /sys and /dev
// (RAVO_TKL_HIDRAW_ROOT); as root the tool runs as "nobody", since root opens any node.
#include "virtualbus/KeyboardInterfaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace ravo {
namespace {

// sys/ and dev/ with one node, hidraw7: the keyboard's interface 1 (command and consumer
// collections).
class FakeHidrawTree {
public:
    // Builds sys/class/hidraw/hidraw7 with its device folder, report descriptor, uevent and
    // interface number, and a dev/hidraw7 node. The node is a FIFO made with mkfifo, so no root is
    // needed, and its permission bits can then be set freely. The chmod to nodeMode runs after
    // mkfifo because the umask can narrow the mode given to mkfifo but never a later chmod; a
    // nodeMode of 0000 makes any non-root open fail with Permission denied.
    explicit FakeHidrawTree(mode_t nodeMode) {
        const std::string root = Root();
        const std::string node = root + "/sys/class/hidraw/hidraw7";
        QDir().mkpath(QString::fromStdString(node + "/device"));
        QDir().mkpath(QString::fromStdString(root + "/dev"));
        // The node's descriptor bytes are those of the keyboard's interface 1, so the tool sees
        // the command and consumer collections it lists for that interface.
        const auto descriptor = virt::KeyboardInterface1Descriptor();
        Write(node + "/device/report_descriptor",
              std::string(descriptor.begin(), descriptor.end()));
        Write(node + "/device/uevent", "DRIVER=hid-generic\nHID_ID=0003:0000320F:00005078\n");
        Write(node + "/bInterfaceNumber", "01\n");
        // EXPECT rather than ASSERT, so a failed step is reported and the run still goes on to
        // show what the tool prints.
        EXPECT_EQ(mkfifo((root + "/dev/hidraw7").c_str(), 0600), 0);
        EXPECT_EQ(chmod((root + "/dev/hidraw7").c_str(), nodeMode), 0);
        // Readable by the unprivileged user the tool may run as.
        EXPECT_EQ(chmod(root.c_str(), 0755), 0);
    }
    // The tree lives in the temporary folder, and the folder and everything in it go away when the
    // tree is destroyed.
    std::string Root() const { return m_dir.path().toStdString(); }

private:
    static void Write(const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    QTemporaryDir m_dir;
};

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the built tool from the test binary's folder with the hidraw root and HOME both set to the
// tree. RAVO_TKL_VIRTUAL and XDG_RUNTIME_DIR are removed so that an inherited environment can add
// no virtual devices or other runtime state.
CliRun ListOn(const FakeHidrawTree& tree) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVO_TKL_HIDRAW_ROOT"), QString::fromStdString(tree.Root()));
    env.insert(QStringLiteral("HOME"), QString::fromStdString(tree.Root()));
    env.remove(QStringLiteral("RAVO_TKL_VIRTUAL"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(env);
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/ravo-tkl-cli");
    // setpriv drops to uid and gid 65534 with no supplementary groups; without this, a root run
    // would open the 0000 node and the refusal case could never happen.
    if (geteuid() == 0)
        process.start(QStringLiteral("setpriv"),
                      {"--reuid=65534", "--regid=65534", "--clear-groups", "--", cli, "list"});
    else
        process.start(cli, {"list"});
    CliRun run;
    // On a 30 s timeout the child is killed and reaped, code stays -1 and err carries the reason,
    // so the test fails instead of hanging.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        run.err = "ravo-tkl-cli did not finish";
        return run;
    }
    // A crash gives -1, so it can never pass the refused case's check of a nonzero code as though
    // it were a clean failure, nor the open case's check of 0.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

TEST(CliDeviceAccess, ARefusingNodeIsNamedWithItsFixAndFails) {
    struct Case {
        const char* name;
        mode_t nodeMode;
        bool refused;
    };
    const Case cases[] = {
        {"refuses", 0000, true},
        {"opens", 0666, false},
    };
    // The same tree is built with each mode, so the message is tied to the permission alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHidrawTree tree(c.nodeMode);
        const CliRun run = ListOn(tree);
        const std::string node = tree.Root() + "/dev/hidraw7";
        if (c.refused) {
            EXPECT_NE(run.code, 0);
            // The message names the node's full path under the temporary root.
            EXPECT_NE(run.err.find("The keyboard is plugged in, but " + node +
                                   " cannot be opened: Permission denied."),
                      std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find("sudo "), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("udevadm trigger --action=add --subsystem-match=hidraw"),
                      std::string::npos)
                << run.err;
            // The two collections of the node: one message.
            EXPECT_EQ(run.err.find("plugged in", run.err.find("plugged in") + 1), std::string::npos)
                << run.err;
            // A refused node must not also be reported as if no device existed.
            EXPECT_EQ(run.err.find("no supported device found"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.code, 0) << run.err;
            // With the node open, row 0 is interface 1's command collection.
            EXPECT_NE(run.out.find("0    keyboard             command  FF1C:0092"),
                      std::string::npos)
                << run.out;
            EXPECT_EQ(run.err.find("cannot be opened"), std::string::npos) << run.err;
        }
    }
}

}  // namespace
}  // namespace ravo
