// ravo-tkl-audio against a PulseAudio server of the test's own (a null sink whose monitor it
// records): the level blocks of a generated tone, the commands, a new default output and its
// leaving. The cases skip, saying why, when no server can start here.
// ctest-labels: sound threads
#include "tests/companion/CompanionFixture.h"

#include "companion/LevelAnalyzer.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace ravo::audio::test {
namespace {

// A PulseAudio server of the test's own with a null sink as its default output.
class PrivateSoundServer {
public:
    // The null sink loaded at start-up, which is also PlayTone's default target.
    static constexpr char kSink[] = "ravo_test_sink";

    // Empty when it runs, else why not.
    QString Start() {
        const QString binary = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (binary.isEmpty())
            return QStringLiteral("pulseaudio is not installed (Debian package pulseaudio)");
        if (QStandardPaths::findExecutable(QStringLiteral("pacat")).isEmpty())
            return QStringLiteral("pacat is not installed (Debian package pulseaudio-utils)");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString runtime = m_dir.path() + QStringLiteral("/pulse");
        QDir().mkpath(runtime);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime);
        env.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.path() + QStringLiteral("/state"));
        // A PULSE_SERVER inherited from the environment is removed so it does not reach the
        // server's own environment.
        env.remove(QStringLiteral("PULSE_SERVER"));
        m_server.setProcessEnvironment(env);
        // Merged channels, so readAll in the failure message holds both standard output and
        // standard error.
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(binary,
                       {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                        QStringLiteral("--load=module-null-sink sink_name=") + kSink,
                        QStringLiteral("--load=module-native-protocol-unix "
                                       "auth-anonymous=1 socket=") +
                            runtime + QStringLiteral("/native")});
        if (!m_server.waitForStarted(5000))
            return QStringLiteral("pulseaudio does not start: ") + m_server.errorString();
        m_address = QStringLiteral("unix:") + runtime + QStringLiteral("/native");
        const QString socket = runtime + QStringLiteral("/native");
        // The wait also ends early if the server exits; the state check after it tells an exit
        // apart from a socket that really appeared.
        if (!QTest::qWaitFor(
                [&] { return QFile::exists(socket) || m_server.state() != QProcess::Running; },
                10000) ||
            m_server.state() != QProcess::Running) {
            // Only the last 400 characters of the server's output are kept in the reason.
            return QStringLiteral("pulseaudio did not come up: ") +
                   QString::fromLocal8Bit(m_server.readAll()).right(400);
        }
        return QString();
    }
    // Asks the server to end first and kills it only if it is still running after 5 s.
    ~PrivateSoundServer() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished(5000);
            }
        }
    }
    QString Address() const { return m_address; }

    // Runs pactl against this server; true when it succeeded.
    bool Control(const QStringList& args) {
        QProcess pactl;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), m_address);
        pactl.setProcessEnvironment(env);
        pactl.start(QStringLiteral("pactl"), args);
        return pactl.waitForFinished(10000) && pactl.exitStatus() == QProcess::NormalExit &&
               pactl.exitCode() == 0;
    }

    // Plays `seconds` of a sine at `hz` into the null sink (amplitude 0: silence).
    std::unique_ptr<QProcess> PlayTone(double hz, double seconds, double amplitude = 0.5,
                                       const QString& sink = QString::fromLatin1(kSink)) {
        auto player = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), m_address);
        player->setProcessEnvironment(env);
        player->start(QStringLiteral("pacat"),
                      {QStringLiteral("--playback"), QStringLiteral("--raw"),
                       QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                       QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20"),
                       QStringLiteral("--device=") + sink});
        if (!player->waitForStarted(5000))
            return nullptr;
        const auto count = static_cast<std::size_t>(seconds * 48000);
        QByteArray bytes(qsizetype(count * 4), Qt::Uninitialized);
        for (std::size_t i = 0; i < count; ++i) {
            const float s = static_cast<float>(
                amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / 48000.0));
            qToLittleEndian<float>(s, bytes.data() + i * 4);
        }
        player->write(bytes);
        player->closeWriteChannel();
        return player;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_address;
};

// Goes through the messages from index `from` and keeps only level blocks. Each must be 2000 bytes
// long; a block of another size is recorded as a failure and skipped. The rest are decoded as
// little-endian int32 values.
std::vector<LevelAnalyzer::Block> LevelBlocks(const std::vector<StandInProgram::Received>& all,
                                              std::size_t from) {
    std::vector<LevelAnalyzer::Block> blocks;
    for (std::size_t i = from; i < all.size(); ++i) {
        if (all[i].dataId != AudioCompanion::kLevelDataId)
            continue;
        EXPECT_EQ(all[i].data.size(), 2000);
        if (all[i].data.size() != 2000)
            continue;
        LevelAnalyzer::Block block;
        for (std::size_t v = 0; v < block.size(); ++v)
            block[v] = qFromLittleEndian<int32_t>(all[i].data.constData() + v * 4);
        blocks.push_back(block);
    }
    return blocks;
}

// The band most blocks peak at.
int CommonPeak(const std::vector<LevelAnalyzer::Block>& blocks) {
    // One vote per block for its peak band; a negative PeakBand means the block has no peak and is
    // not counted.
    std::vector<int> votes(LevelAnalyzer::kBands, 0);
    for (const auto& block : blocks) {
        const int peak = LevelAnalyzer::PeakBand(block);
        if (peak >= 0)
            ++votes[std::size_t(peak)];
    }
    const auto best = std::max_element(votes.begin(), votes.end());
    // max_element picks the first band on a tie; -1 means that no block had a peak.
    return *best > 0 ? int(best - votes.begin()) : -1;
}

class CompanionSoundTest : public CompanionProcessTest {
protected:
    // Skips with the reason when no private server can start. Otherwise it starts the companion on
    // that server and waits until the companion is either on the bus or no longer running, then
    // requires it to be on the bus.
    void SetUp() override {
        CompanionProcessTest::SetUp();
        const QString why = m_server.Start();
        if (!why.isEmpty())
            GTEST_SKIP() << "no sound server can run here: " << why.toStdString();
        StartCompanion(m_server.Address());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return CompanionOnBus() || m_companion.state() != QProcess::Running; }, 10000));
        ASSERT_TRUE(CompanionOnBus()) << CompanionErrors();
    }

    // Plays a tone and returns the level blocks received while it sounded.
    std::vector<LevelAnalyzer::Block> BlocksOfTone(double hz) {
        auto player = m_server.PlayTone(hz, 1.5);
        EXPECT_NE(player, nullptr);
        if (player == nullptr)
            return {};
        // The first half second fills the analyser's window.
        QTest::qWait(500);
        const std::size_t from = m_program.received.size();
        QTest::qWait(800);
        auto blocks = LevelBlocks(m_program.received, from);
        Finish(*player);
        return blocks;
    }
    // Waits up to 10 s for the player to end and expects it to exit with 0, showing pacat's errors
    // otherwise.
    static void Finish(QProcess& player) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return player.state() == QProcess::NotRunning; }, 10000));
        EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
    }
    // The null sink renders in long stretches until a player asks for a short latency: one
    // that does keeps it rendering promptly. Waits for the first block after the greeting.
    std::unique_ptr<QProcess> Greet(double silenceSeconds) {
        // The silent player keeps running for silenceSeconds; the caller must Finish it later.
        auto silence = m_server.PlayTone(0.0, silenceSeconds, 0.0);
        EXPECT_NE(silence, nullptr);
        Command(0, 0);
        Command(3, 0);
        Command(1, 0);
        // Up to 8 s for the first message of any kind from the companion.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_program.received.empty(); }, 8000))
            << CompanionErrors();
        return silence;
    }
    std::size_t Received() const { return m_program.received.size(); }

    // The base TearDown runs before this member is destroyed, so the companion is stopped before
    // the server is terminated.
    PrivateSoundServer m_server;
};

TEST_F(CompanionSoundTest, LevelBlocksFollowARealTonesFrequencyAtTheDesignedPace) {
    auto silence = Greet(1.0);
    Finish(*silence);

    const auto low = BlocksOfTone(300.0);
    const auto high = BlocksOfTone(3000.0);
    // 0.8 s at 96 blocks a second.
    EXPECT_GE(low.size(), 60u) << CompanionErrors();
    EXPECT_LE(low.size(), 100u);
    const int lowPeak = CommonPeak(low);
    const int highPeak = CommonPeak(high);
    ASSERT_GE(lowPeak, 0);
    ASSERT_GE(highPeak, 0);
    // The geometric mean of a band's edges; for example, a band from 250 to 350 Hz has a centre of
    // sqrt(87500), about 296 Hz.
    auto centre = [](int band) {
        return std::sqrt(LevelAnalyzer::BandLowHz(std::size_t(band)) *
                         LevelAnalyzer::BandHighHz(std::size_t(band)));
    };
    EXPECT_NEAR(centre(lowPeak), 300.0, 30.0);
    EXPECT_NEAR(centre(highPeak), 3000.0, 200.0);
    // The colour follows the loudness: colour blocks came with the tones.
    const auto colours =
        std::count_if(m_program.received.begin(), m_program.received.end(), [](const auto& r) {
            // Colour blocks have their own data id and are 24 bytes long.
            return r.dataId == AudioCompanion::kColourDataId && r.data.size() == 24;
        });
    EXPECT_GT(colours, 0);

    // After the stop commands nothing is sent while a tone plays; a greeting resumes.
    Command(2, 0);
    Command(4, 0);
    auto player = m_server.PlayTone(1000.0, 2.0);
    ASSERT_NE(player, nullptr);
    // The first 300 ms let blocks already in flight arrive before counting starts.
    QTest::qWait(300);
    const std::size_t stopped = Received();
    QTest::qWait(500);
    EXPECT_EQ(Received(), stopped);
    Command(1, 0);
    // More than 10 new messages within 3 s show that sending has resumed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Received() > stopped + 10; }, 3000));
    Finish(*player);

    // After 5 it leaves the bus and ends.
    Command(5, 0);
    // The companion must end by itself within 5 s and exit with 0, leaving the bus.
    ASSERT_TRUE(m_companion.waitForFinished(5000));
    EXPECT_EQ(m_companion.exitCode(), 0) << CompanionErrors();
    EXPECT_FALSE(CompanionOnBus());
}

TEST_F(CompanionSoundTest, SilenceStopsTheBlocksAndTheProgramLeavingEndsIt) {
    auto silence = Greet(2.0);
    // A few zero blocks settle the program's smoothing, then nothing while silence lasts.
    auto levels = [&] { return LevelBlocks(m_program.received, 0); };
    const LevelAnalyzer::Block zero{};
    // Waits for at least kSilentBlocksSent level blocks, then 600 ms more to show no more arrive:
    // exactly that many, all zero.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return levels().size() >= std::size_t(AudioCompanion::kSilentBlocksSent); }, 3000));
    QTest::qWait(600);
    const auto sent = levels();
    EXPECT_EQ(sent.size(), std::size_t(AudioCompanion::kSilentBlocksSent));
    for (const auto& block : sent)
        EXPECT_EQ(block, zero);
    Finish(*silence);

    // Releasing the program's name is enough to make the companion end with exit 0.
    m_bus.unregisterService(kProgramService);
    ASSERT_TRUE(m_companion.waitForFinished(5000));
    EXPECT_EQ(m_companion.exitCode(), 0) << CompanionErrors();
}

TEST_F(CompanionSoundTest, ANewDefaultOutputIsFollowed) {
    auto silence = Greet(1.0);
    Finish(*silence);
    // Loads a second null sink and makes it the default output, then gives the companion 300 ms to
    // move to it before counting.
    ASSERT_TRUE(m_server.Control({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                  QStringLiteral("sink_name=second_output")}));
    ASSERT_TRUE(
        m_server.Control({QStringLiteral("set-default-sink"), QStringLiteral("second_output")}));
    QTest::qWait(300);
    const std::size_t from = Received();
    // The tone goes straight into the new sink, so level blocks can come only from the output that
    // the companion followed.
    auto player = m_server.PlayTone(2000.0, 1.5, 0.5, QStringLiteral("second_output"));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int peak = CommonPeak(LevelBlocks(m_program.received, from));
            // Accepts a common peak band that reaches below 2000 Hz and above 1900 Hz, so the band
            // lies near the tone.
            return peak >= 0 && LevelAnalyzer::BandLowHz(std::size_t(peak)) < 2000.0 &&
                   LevelAnalyzer::BandHighHz(std::size_t(peak)) > 1900.0;
        },
        5000))
        << CompanionErrors();
    Finish(*player);
}

TEST_F(CompanionSoundTest, WithoutTheProgramItSaysSo) {
    // Without the program's name the running companion ends, and a second one started on the same
    // sound server must refuse with exit 1 and say why.
    m_bus.unregisterService(kProgramService);
    ASSERT_TRUE(m_companion.waitForFinished(5000));
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), m_server.Address());
    second.setProcessEnvironment(env);
    second.start(CompanionPath(), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    const std::string errors = second.readAllStandardError().toStdString();
    EXPECT_NE(errors.find("ravo-tkl-rgb is not running"), std::string::npos) << errors;
}

TEST_F(CompanionSoundTest, MalformedColourBlocksAreRefused) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kCompanionService, QString::fromUtf8(AudioCompanion::kObjectPath), kCompanionService,
        QStringLiteral("CopyData"));
    // Data id 10 with 12 bytes is refused with the InvalidBlock error, while 40 zero bytes are
    // accepted; both calls block for up to 5 s.
    call << 10 << QByteArray(12, '\x01');
    QDBusMessage reply = m_bus.call(call, QDBus::Block, 5000);
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.ravo.TklRgb.Error.InvalidBlock"));

    QDBusMessage good = QDBusMessage::createMethodCall(
        kCompanionService, QString::fromUtf8(AudioCompanion::kObjectPath), kCompanionService,
        QStringLiteral("CopyData"));
    good << 10 << QByteArray(40, '\0');
    reply = m_bus.call(good, QDBus::Block, 5000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

}  // namespace
}  // namespace ravo::audio::test
