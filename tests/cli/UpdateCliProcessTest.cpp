// `ravo-tkl-cli update check` against the loopback update server, with a virtual keyboard.
#include "services/UpdateService.h"
#include "tests/services/LoopbackHttpsServer.h"
#include "tests/support/TempXdgDirs.h"
#include "virtualbus/KeyboardInterfaces.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace ravo {
namespace {

using test::LoopbackHttpsServer;
using test::ServerReply;
using test::UpdateAnswer;

// The result of one child run; code stays -1 when the process crashed or did not finish.
struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Starts the ravo-tkl-cli binary from the test's own folder with "update check". The environment
// points it at the given virtual devices and update server, and sets CURL_CA_BUNDLE to the test CA
// file so that curl accepts the loopback server's certificate.
CliRun RunUpdateCheck(const QString& server, const QString& virtualDevices) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVO_TKL_VIRTUAL"), virtualDevices);
    env.insert(QStringLiteral("RAVO_TKL_UPDATE_URL"), server);
    env.insert(QStringLiteral("CURL_CA_BUNDLE"),
               QString::fromStdString(LoopbackHttpsServer::TrustedCaFile()));
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ravo-tkl-cli"),
                  {"update", "check"});
    CliRun run;
    // After 60 s the process is killed and err says so, with code left at -1.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        run.err = "ravo-tkl-cli did not finish";
        return run;
    }
    // A crash gives -1 rather than whatever exitCode happens to report.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// One scenario: the replies for the keyboard and program targets, whether to switch the server
// address to plain http, the expected exit code, the lines that must appear, and how many requests
// the server must have seen.
struct CliCase {
    const char* name;
    const char* virtualDevices;
    ServerReply keyboardReply;
    ServerReply programReply;
    bool plainHttp;
    int code;
    std::vector<std::string> lines;  // each must appear in the output
    size_t requests;
};

class UpdateCli : public ::testing::TestWithParam<CliCase> {};

TEST_P(UpdateCli, PrintsTheListAndFailsWhenATargetWasNotChecked) {
    const CliCase& c = GetParam();
    test::TempXdgDirs xdg;
    LoopbackHttpsServer server;
    ASSERT_TRUE(server.Running());
    // The keyboardReply is served under the key of targets[1] and programReply under targets[3];
    // any other target gets no set reply.
    const auto targets = BuildUpdateTargets({0, virt::kKeyboardFirmwareVersion, 0});
    server.SetReplyFor(BuildAppKey(targets[1]), c.keyboardReply);
    server.SetReplyFor(BuildAppKey(targets[3]), c.programReply);
    QString base = QString::fromStdString(server.BaseUrl());
    // Only the scheme changes; host and port stay those of the loopback server.
    if (c.plainHttp)
        base.replace("https://", "http://");

    const CliRun run = RunUpdateCheck(base, c.virtualDevices);
    EXPECT_EQ(run.code, c.code) << run.out << run.err;
    for (const std::string& line : c.lines)
        EXPECT_NE((run.out + run.err).find(line), std::string::npos)
            << "missing \"" << line << "\" in:\n"
            << run.out << run.err;
    // The request count shows which targets were actually asked: 2 with a keyboard, 1 with no
    // device, and 0 when the address was refused before any request.
    EXPECT_EQ(server.Requests().size(), c.requests);
}

// The program's own version as the answer, so the program target always reports up to date.
const ServerReply kProgramSame{200, UpdateAnswer(RAVO_PROGRAM_VERSION_FOR_TESTS), false};

// A keyboard update gives exit 0 with the download link; with no device only the program is
// checked; a status of 500 means "could not check" and exit 1; a plain http address is refused
// without any request.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateCli,
    ::testing::Values(CliCase{"KeyboardHasUpdate",
                              "keyboard",
                              {200, UpdateAnswer("ffff", "https://dl.example.com/kb.exe"), false},
                              kProgramSame,
                              false,
                              0,
                              {"KB", "update available  Vffff", "https://dl.example.com/kb.exe",
                               "AP     V" RAVO_PROGRAM_VERSION_FOR_TESTS "    up to date",
                               "An update is available."},
                              2},
                      CliCase{"NoDeviceOnlyTheProgram",
                              "",
                              {200, UpdateAnswer("ffff"), false},
                              kProgramSame,
                              false,
                              0,
                              {"Everything checked is up to date (last check "},
                              1},
                      CliCase{"ServerErrorIsNotUpToDate",
                              "keyboard",
                              {500, "", false},
                              kProgramSame,
                              false,
                              1,
                              {"could not check", "the server answered with status 500"},
                              2},
                      CliCase{"PlainHttpServerRefused",
                              "keyboard",
                              {200, UpdateAnswer("ffff"), false},
                              kProgramSame,
                              true,
                              1,
                              {"is not an HTTPS address", "No target could be checked."},
                              0}),
    [](const ::testing::TestParamInfo<CliCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace ravo
