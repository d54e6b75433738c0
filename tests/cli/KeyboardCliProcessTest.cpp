// The keyboard commands of ravo-tkl-cli across processes: the virtual keyboard keeps what one
// run writes in its state file, and the next run reads it.
#include "tests/support/TempXdgDirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace ravo {
namespace {

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the tool as its own process with RAVO_TKL_VIRTUAL set to the given device list. The rest of
// the environment is inherited, so the child writes its state file to whatever state folder that
// environment names.
CliRun RunCli(const QStringList& args, const QString& virtualDevices) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVO_TKL_VIRTUAL"), virtualDevices);
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ravo-tkl-cli"), args);
    CliRun run;
    // On a 60 s timeout the child is killed and reaped, and code stays -1.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        run.err = "ravo-tkl-cli did not finish";
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

class KeyboardCliProcessTest : public ::testing::Test {
protected:
    // TempXdgDirs gives each test an empty state folder, so every test starts with no state file.
    test::TempXdgDirs xdg;  // a fresh state folder, so a fresh state file
    // Path of the state file the virtual keyboard keeps between runs.
    QString StateFile() const { return xdg.stateHome() + "/RAVO TKL RGB/virtual-keyboard.json"; }
};

// The runs share nothing but the state file: what set writes must be what a later get reads,
// through the cable and the receiver alike.
TEST_F(KeyboardCliProcessTest, LightSetInOneRunIsWhatLightGetReadsInTheNext) {
    ASSERT_FALSE(QFile::exists(StateFile()));
    const CliRun set = RunCli({"light", "set", "--mode", "4", "--brightness", "3"}, "keyboard");
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_TRUE(QFile::exists(StateFile()));

    const CliRun get = RunCli({"light", "get"}, "keyboard");
    ASSERT_EQ(get.code, 0) << get.err;
    EXPECT_NE(get.out.find("mode: 4 (spectrum)\n"), std::string::npos) << get.out;
    EXPECT_NE(get.out.find("brightness: 3\n"), std::string::npos) << get.out;

    // The same keyboard through its receiver.
    const CliRun receiver = RunCli({"light", "get"}, "keyboard-receiver");
    ASSERT_EQ(receiver.code, 0) << receiver.err;
    EXPECT_NE(receiver.out.find("mode: 4 (spectrum)\n"), std::string::npos) << receiver.out;
}

// The keyboard keeps the on-board profile it is on; the write goes to that profile's record.
TEST_F(KeyboardCliProcessTest, LightSetLeavesTheActiveOnBoardProfileAlone) {
    // Writes record 2 as static, which also creates the state file that this test then edits.
    const CliRun first = RunCli({"light", "set", "--record", "2", "--mode", "static"}, "keyboard");
    ASSERT_EQ(first.code, 0) << first.err;
    // Switch the keyboard to on-board profile 2 the way its own key would, in the state file.
    QFile state(StateFile());
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    QJsonDocument doc = QJsonDocument::fromJson(state.readAll());
    state.close();
    ASSERT_TRUE(doc.isObject());
    QJsonObject root = doc.object();
    // lightMemory is kept as a hex string; byte 0 is the active on-board profile, so it is
    // decoded, changed to 2 and re-encoded.
    QByteArray light = QByteArray::fromHex(root.value("lightMemory").toString().toLatin1());
    // Guard before the byte is written.
    ASSERT_GT(light.size(), 60);
    light[0] = 2;
    root["lightMemory"] = QString::fromLatin1(light.toHex());
    // Truncate, so no bytes of the old file remain after the new JSON.
    ASSERT_TRUE(state.open(QIODevice::WriteOnly | QIODevice::Truncate));
    state.write(QJsonDocument(root).toJson());
    state.close();

    // With no --record, the write goes to the active profile's record, 2, and must not switch the
    // profile.
    const CliRun set = RunCli({"light", "set", "--brightness", "1"}, "keyboard");
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_NE(set.out.find("wrote light record 2; the active on-board profile stays 2\n"),
              std::string::npos)
        << set.out;
    const CliRun info = RunCli({"info"}, "keyboard");
    EXPECT_NE(info.out.find("active on-board profile: 2\n"), std::string::npos) << info.out;
    const CliRun get = RunCli({"light", "get"}, "keyboard");
    EXPECT_NE(get.out.find("record: 2 (active)\n"), std::string::npos) << get.out;
    // Mode 6 comes from the first run; only brightness changed, so the other fields of the record
    // survive across processes.
    EXPECT_NE(get.out.find("mode: 6 (static)\nbrightness: 1\n"), std::string::npos) << get.out;
}

// With no state file, the tool shows the factory keyboard: 126 keys, profile 0, and Esc at
// position 0 of the key table.
TEST_F(KeyboardCliProcessTest, InfoAndKeysOnAFreshKeyboard) {
    const CliRun info = RunCli({"info"}, "keyboard");
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("key count: 126\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("active on-board profile: 0\n"), std::string::npos);
    const CliRun keys = RunCli({"keys", "get"}, "keyboard");
    ASSERT_EQ(keys.code, 0) << keys.err;
    EXPECT_NE(keys.out.find("0         20 00 29  0\n"), std::string::npos) << keys.out;
}

// The file is cut off mid-string, so it is not valid JSON; the tool still exits 0 and reports the
// factory lighting, mode 1 and brightness 4.
TEST_F(KeyboardCliProcessTest, DamagedStateFileGivesTheFactoryKeyboard) {
    QDir().mkpath(xdg.stateHome() + "/RAVO TKL RGB");
    QFile file(StateFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"format\": 1, \"info\": \"7e");
    file.close();
    const CliRun get = RunCli({"light", "get"}, "keyboard");
    ASSERT_EQ(get.code, 0) << get.err;
    EXPECT_NE(get.out.find("mode: 1 (column_wave)\n"), std::string::npos) << get.out;
    EXPECT_NE(get.out.find("brightness: 4\n"), std::string::npos) << get.out;
}

// Exit code 2 is a usage error; args[2] is the option name, --brightness or --mode, which stderr
// must name.
TEST_F(KeyboardCliProcessTest, BadArgumentsExitWithAUsageError) {
    for (const QStringList& args : {QStringList{"light", "set", "--brightness", "9"},
                                    QStringList{"light", "set", "--mode", "99"}}) {
        const CliRun run = RunCli(args, "keyboard");
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find(args[2].toStdString()), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace ravo
