/*
 * Runs the companion's side of the bus link. Start opens the sound capture, whose callbacks run on
 * the sound server's thread; they turn samples into level blocks and post them, along with
 * readiness and failure, to this object's thread. When capture is ready, OnCaptureReady checks
 * that the program is on the bus and only then publishes the object and claims the service name.
 * From then on, the program's Command and CopyData calls switch sending and set the colour, and
 * OnBlock forwards blocks through SendToProgram. Finish runs once, releases the name and emits
 * Finished, whichever of the timeout, a capture failure, the program leaving or command 5 calls
 * it.
 */
#include "companion/AudioCompanion.h"

#include "threads/ObjectThread.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>
#include <QtEndian>

#include <algorithm>
#include <span>

namespace ravo::audio {

Q_LOGGING_CATEGORY(lcAudio, "ravo.audio", QtWarningMsg)

namespace {

// Error name for refused CopyData calls; it is sent back only when the caller waits for a reply.
constexpr char kInvalidBlock[] = "org.ravo.TklRgb.Error.InvalidBlock";

// Packs N int32 values as 4N little-endian bytes, so a 500-value level block becomes 2000 bytes
// whatever this machine's byte order.
template <std::size_t N>
QByteArray LittleEndianBytes(const std::array<int32_t, N>& values) {
    QByteArray bytes(static_cast<qsizetype>(N * sizeof(int32_t)), Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    for (std::size_t i = 0; i < N; ++i)
        qToLittleEndian<int32_t>(values[i], out + i * sizeof(int32_t));
    return bytes;
}

}  // namespace

// The single-shot timer bounds the wait for the sound server. Start starts it and OnCaptureReady
// stops it; if it fires first, the companion finishes with exit code 1.
AudioCompanion::AudioCompanion(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        Finish(1, QStringLiteral("the sound server did not answer within %1 s")
                      .arg(kConnectTimeoutMs / 1000));
    });
}

AudioCompanion::~AudioCompanion() {
    // No callback of the sound server's thread may reach this object once it is gone.
    if (m_capture)
        m_capture->Stop();
    // Finish clears m_published after releasing the name, so this cleanup runs only when Finish
    // has not already done so.
    if (m_published) {
        m_bus.unregisterObject(QString::fromUtf8(kObjectPath));
        m_bus.interface()->unregisterService(QString::fromUtf8(kServiceName));
    }
}

bool AudioCompanion::Start(QString* error) {
    if (!m_bus.isConnected()) {
        *error = QStringLiteral("no session bus: %1").arg(m_bus.lastError().message());
        return false;
    }
    const QString program = QString::fromUtf8(kProgramService);
    // Only unregistration is watched. The program leaving the bus ends the companion with exit
    // code 0, even before anything was published.
    m_programWatcher =
        new QDBusServiceWatcher(program, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_programWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { Finish(0, QString()); });

    PulseCapture::Callbacks callbacks;
    // Runs on the sound server's thread, the only place m_analyzer is used. Each block is copied
    // into bytes before posting because the analyzer's block reference is valid only during the
    // call.
    callbacks.samples = [this](std::span<const float> samples) {
        m_analyzer.Feed(samples, [this](const LevelAnalyzer::Block& block, int32_t loudness) {
            PostToObjectThread(this, [this, levels = LittleEndianBytes(block), loudness] {
                OnBlock(levels, loudness);
            });
        });
    };
    callbacks.ready = [this](const std::string& source) {
        PostToObjectThread(
            this, [this, source = QString::fromStdString(source)] { OnCaptureReady(source); });
    };
    callbacks.failed = [this](const std::string& reason) {
        PostToObjectThread(this,
                           [this, reason = QString::fromStdString(reason)] { Finish(1, reason); });
    };
    // The capture gets the analyzer's rate and hop, so the fragments it asks for are one block of
    // samples long.
    m_capture = std::make_unique<PulseCapture>(LevelAnalyzer::kSampleRate, LevelAnalyzer::kHop,
                                               std::move(callbacks));
    std::string captureError;
    if (!m_capture->Start(&captureError)) {
        *error = QString::fromStdString(captureError);
        return false;
    }
    m_connectTimer.start(kConnectTimeoutMs);
    return true;
}

void AudioCompanion::OnCaptureReady(const QString& source) {
    m_connectTimer.stop();
    // Ready is reported again each time the stream is remade for a new default output. That later
    // report must not publish a second time, and nothing happens after Finish.
    if (m_published || m_finished)
        return;
    // Checked once the sound server answered, so that a missing server is what is told first.
    const QString program = QString::fromUtf8(kProgramService);
    if (!m_bus.interface()->isServiceRegistered(program).value()) {
        Finish(1, QStringLiteral("ravo-tkl-rgb is not running (%1 has no owner on the session bus)")
                      .arg(program));
        return;
    }
    // Published only now, so that owning the name means the sound can be measured.
    if (!m_bus.registerObject(QString::fromUtf8(kObjectPath), this,
                              QDBusConnection::ExportScriptableSlots)) {
        Finish(1, QStringLiteral("cannot publish %1 on the session bus").arg(kObjectPath));
        return;
    }
    const auto reply = m_bus.interface()->registerService(
        QString::fromUtf8(kServiceName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    // Not getting the name, whether refused or queued, means another companion owns it; that ends
    // with code 0. The object registered just before is withdrawn so it does not stay exported.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        m_bus.unregisterObject(QString::fromUtf8(kObjectPath));
        Finish(0, QStringLiteral("another ravo-tkl-audio is already running"));
        return;
    }
    m_published = true;
    qCDebug(lcAudio) << "recording" << source;
}

// Unknown commands are ignored. For 6..8 the command picks the channel, so command 7 with value
// 128 calls SetChannelLimit(1, 128). Forgetting the sent colour makes the next colour step send
// even when the colour is unchanged.
void AudioCompanion::Command(int command, int value) {
    qCDebug(lcAudio) << "command" << command << value;
    switch (command) {
        case 0:
        case 1:
        case 3:
            SetSending(true);
            break;
        case 2:
        case 4:
            SetSending(false);
            break;
        case 5:
            SetSending(false);
            Finish(0, QString());
            break;
        case 6:
        case 7:
        case 8:
            m_colour.SetChannelLimit(command - 6, value);
            m_sentColour.reset();
            break;
        default:
            break;
    }
}

// Only data id 10 is taken. A wrong id or a wrong size leaves the colour unchanged and is answered
// with the InvalidBlock error.
void AudioCompanion::CopyData(int dataId, const QByteArray& data) {
    if (dataId != kGroupColourDataId) {
        Refuse(QStringLiteral("data id %1 is not taken here").arg(dataId));
        return;
    }
    if (!m_colour.SetGroupColour(std::as_bytes(std::span(data.constData(), data.size())))) {
        Refuse(QStringLiteral("the colour block has %1 bytes, not %2")
                   .arg(data.size())
                   .arg(MusicColour::kGroupBlockBytes));
        return;
    }
    m_sentColour.reset();
}

// Outside a bus call, or for a call that wants no reply, the refusal is silently dropped.
void AudioCompanion::Refuse(const QString& why) {
    if (calledFromDBus() && message().isReplyRequired())
        sendErrorReply(QString::fromUtf8(kInvalidBlock), why);
}

// A repeated start or stop does nothing. A real switch resets the silence and colour counters and
// corks or uncorks the capture stream, so no samples arrive while not sending.
void AudioCompanion::SetSending(bool sending) {
    if (sending == m_sending)
        return;
    m_sending = sending;
    m_silentBlocks = 0;
    m_blocksSinceColour = 0;
    m_sentColour.reset();
    if (m_capture)
        m_capture->SetRunning(sending);
}

// Blocks posted before sending stopped or before Finish can still arrive here; they are dropped.
void AudioCompanion::OnBlock(const QByteArray& levels, int32_t loudness) {
    if (!m_sending || m_finished)
        return;
    // A block is silent when every byte is 0. Up to 8 silent blocks in a row are still sent; from
    // the 9th on, none are sent until sound returns.
    const bool silent = std::all_of(levels.begin(), levels.end(), [](char b) { return b == 0; });
    m_silentBlocks = silent ? m_silentBlocks + 1 : 0;
    if (m_silentBlocks <= kSilentBlocksSent)
        SendToProgram(kLevelDataId, levels);

    // At 96 blocks a second, one colour every 3 blocks gives 32 colours a second. A colour is sent
    // only when it differs from the last one sent.
    if (++m_blocksSinceColour < kBlocksPerColour)
        return;
    m_blocksSinceColour = 0;
    const MusicColour::Block colour = m_colour.Compute(loudness);
    if (m_sentColour == colour)
        return;
    m_sentColour = colour;
    SendToProgram(kColourDataId, LittleEndianBytes(colour));
}

// With auto-start off, the bus never launches the program for this call; if the program is gone,
// the call simply fails.
void AudioCompanion::SendToProgram(int dataId, const QByteArray& data) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromUtf8(kProgramService), QString::fromUtf8(kProgramPath),
        QString::fromUtf8(kProgramInterface), QStringLiteral("CopyData"));
    call << dataId << data;
    call.setAutoStartService(false);
    // Sent without waiting: the program's answer is dropped when it arrives.
    m_bus.send(call);
}

// Guarded so that only the first caller's code and message count.
void AudioCompanion::Finish(int exitCode, const QString& message) {
    if (m_finished)
        return;
    m_finished = true;
    m_connectTimer.stop();
    if (m_published) {
        // Released without waiting for the bus (this may run inside a bus callback); the
        // object goes with the process, which ends next.
        QDBusMessage release = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
        release << QString::fromUtf8(kServiceName);
        m_bus.send(release);
        m_published = false;
    }
    emit Finished(exitCode, message);
}

}  // namespace ravo::audio
