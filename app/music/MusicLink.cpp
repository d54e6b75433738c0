/*
 * Connects the program to a companion process over D-Bus. CMusicLink checks whether the
 * companion's name has an owner and starts the companion when needed. It greets and dismisses the
 * companion with command lists and sends it sliders and music colour blocks without waiting for
 * replies. CMusicLinkAdaptor receives CopyData blocks from the companion and passes them to
 * TakeBlock. Level blocks go through MusicLevelSmoother, which releases a feed on every third
 * block to the first keyboard. Colour blocks are stored and given to the first keyboard and to any
 * keyboard added later. Attach has to run before anything can be sent. Greet may be called
 * earlier, because Attach repeats it. m_present is kept up to date by the service watcher and by
 * explicit owner queries.
 */
#include "app/music/MusicLink.h"

#include "app/shell/MessageBus.h"
#include "devices/common/page/NorvexUSBDevice.h"

#include <QCoreApplication>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ravo {

// With a threshold of warnings, the "started" info line stays hidden unless the category is
// enabled.
Q_LOGGING_CATEGORY(lcMusicLink, "ravo.audiolink", QtWarningMsg)

namespace {

// A companion that was just started gets this long to take its name before another start.
constexpr qint64 kStartGraceMs = 5000;

// The bus daemon answers at once; a stuck daemon holds the window at most this long.
constexpr int kDaemonTimeoutMs = 1000;

// "Finding the capture window": whether the companion's name has an owner.
bool CompanionOnBus(const QDBusConnection& bus) {
    // This is a blocking call to the bus daemon. An error reply or a timeout counts as no owner.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QString::fromUtf8(audiolink::kCompanionService);
    const QDBusMessage reply = bus.call(ask, QDBus::Block, kDaemonTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

// The function reads N little-endian int32 values from the start of data, so data must hold at
// least 4·N bytes. TakeBlock checks the exact size before calling it.
template <size_t N>
void ReadInts(const QByteArray& data, std::array<int32_t, N>& out) {
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    for (size_t i = 0; i < N; ++i)
        out[i] = qFromLittleEndian<qint32>(bytes + 4 * i);
}

}  // namespace

// An out-of-range active index is clamped to the last group. The first 12 bytes receive the three
// values and the rest stays zero. A middle value of 0 is sent as 1, so {10, 0, 5} becomes 10, 1,
// 5.
QByteArray audiolink::MusicColourBlock(const MusicSet& set) {
    QByteArray block(kMusicColourBytes, '\0');
    const auto& rgb = set.levels[std::min<size_t>(set.active, kMusicGroups - 1)];
    const int32_t values[3] = {rgb[0], rgb[1] == 0 ? 1 : rgb[1], rgb[2]};
    for (size_t i = 0; i < 3; ++i)
        qToLittleEndian<qint32>(values[i], reinterpret_cast<uchar*>(block.data()) + 4 * i);
    return block;
}

// --- smoothing ---

bool MusicLevelSmoother::Receive(const LevelBlock& block) {
    // Each value's absolute change from the previous block is computed. Level j adds the changes
    // at 5j to 5j+3 (every fifth value is skipped) to its old value and divides by 4. For example,
    // level 100 with changes 10, 20, 30 and 40 gives (100 + 100) / 4 = 50.
    ++m_counter;
    // Differences of two int32 reach 2^32 and four of them more: wide sums, clamped.
    std::array<int64_t, audiolink::kLevelValues> change{};
    for (size_t i = 0; i < block.size(); ++i)
        change[i] = std::llabs(static_cast<int64_t>(block[i]) - m_previous[i]);
    m_previous = block;
    for (size_t j = 0; j < m_levels.size(); ++j) {
        const int64_t sum = static_cast<int64_t>(m_levels[j]) + change[5 * j] + change[5 * j + 1] +
                            change[5 * j + 2] + change[5 * j + 3];
        m_levels[j] = static_cast<int32_t>(
            std::clamp<int64_t>(sum / 4, 0, std::numeric_limits<int32_t>::max()));
    }
    // The counter runs 1, 2, 3: only the third call copies the levels to the feed, returns true
    // and starts counting again.
    if (m_counter < 3)
        return false;
    m_counter = 0;
    std::copy(m_levels.begin(), m_levels.end(), m_feed.begin());
    return true;
}

// --- adaptor ---

CMusicLinkAdaptor::CMusicLinkAdaptor(CMessageBus* bus, Handler handler)
    : QDBusAbstractAdaptor(bus), m_bus(bus), m_handler(std::move(handler)) {}

// An empty string from the handler accepts the block. Any other text refuses it, and without a
// handler the text is "not listening". A refusal marks the reply as delayed and answers with an
// error named kInvalidBlockError that carries the text.
void CMusicLinkAdaptor::CopyData(int dataId, const QByteArray& data, const QDBusMessage& message) {
    const QString refused = m_handler ? m_handler(dataId, data) : QStringLiteral("not listening");
    if (refused.isEmpty())
        return;
    message.setDelayedReply(true);
    m_bus->Connection().send(
        message.createErrorReply(QString::fromUtf8(audiolink::kInvalidBlockError), refused));
}

// --- link ---

CMusicLink::CMusicLink(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) {}

// The adaptor's parent is the bus, not the link, so it is deleted here so that it does not outlive
// the link. When it is already gone the pointer is null and the delete does nothing.
CMusicLink::~CMusicLink() {
    delete m_adaptor.data();
}

QDBusConnection CMusicLink::Connection() const {
    return m_bus ? m_bus->Connection() : QDBusConnection(QString());
}

// The old adaptor and watcher are removed first, so attaching again never leaves two of them. A
// null or disconnected bus is still stored, but nothing is set up for it. The watcher's parent is
// the link.
void CMusicLink::Attach(CMessageBus* bus) {
    delete m_adaptor.data();
    delete m_watcher.data();
    m_bus = bus;
    if (bus == nullptr || !bus->Connection().isConnected())
        return;
    m_adaptor = new CMusicLinkAdaptor(
        bus, [this](int id, const QByteArray& data) { return TakeBlock(id, data); });
    m_watcher =
        new QDBusServiceWatcher(QString::fromUtf8(audiolink::kCompanionService), bus->Connection(),
                                QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
            [this] { OnCompanionRegistered(); });
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { m_present = false; });
    // The window's start-up greeting came before the bus.
    if (m_greetWanted)
        Greet();
}

// Resetting the start clock means a later EnsureCompanion is not held back by the grace period.
void CMusicLink::OnCompanionRegistered() {
    m_present = true;
    m_startedAt.invalidate();
    // A companion that appears after the start-up greeting is greeted when it arrives.
    if (m_greetWanted) {
        for (int command : audiolink::kStartCommands)
            SendCommand(command, 0);
    }
}

// m_greeted is set only once a connected bus exists, so a call made before Attach is repeated by
// Attach. If the companion is absent at that point, the greeting comes through
// OnCompanionRegistered because m_greetWanted stays set.
void CMusicLink::Greet() {
    m_greetWanted = true;
    if (m_greeted)
        return;
    const QDBusConnection bus = Connection();
    if (!bus.isConnected())
        return;
    m_greeted = true;
    m_present = CompanionOnBus(bus);
    if (!m_present)
        return;
    for (int command : audiolink::kStartCommands)
        SendCommand(command, 0);
}

// Clearing m_greetWanted first means a companion that registers later is not greeted.
void CMusicLink::Dismiss() {
    QDBusConnection bus = Connection();
    m_greetWanted = false;
    if (!bus.isConnected())
        return;
    m_present = CompanionOnBus(bus);
    if (!m_present)
        return;
    for (int command : audiolink::kStopCommands)
        SendCommand(command, 0);
    // The bus keeps the order of one sender's messages: once it has answered this question
    // it has the three commands, even when the program ends right after.
    CompanionOnBus(bus);
}

// Colours 0 to 2 map to three consecutive commands starting at kSliderCommand. Any other colour is
// ignored.
void CMusicLink::SendSlider(int colour, int value) {
    if (m_present && colour >= 0 && colour < 3)
        SendCommand(audiolink::kSliderCommand + colour, value);
}

void CMusicLink::ApplyMusicColour(const MusicSet& set) {
    if (!m_present)
        return;
    // Auto-start is off, so the bus never launches the companion for this call.
    QDBusMessage call =
        QDBusMessage::createMethodCall(audiolink::kCompanionService, audiolink::kCompanionPath,
                                       audiolink::kCompanionInterface, QStringLiteral("CopyData"));
    call << audiolink::kMusicColourId << audiolink::MusicColourBlock(set);
    call.setAutoStartService(false);
    Connection().send(call);
}

// This does not check m_present: callers decide whether the companion is there.
void CMusicLink::SendCommand(int command, int value) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(audiolink::kCompanionService, audiolink::kCompanionPath,
                                       audiolink::kCompanionInterface, QStringLiteral("Command"));
    call << command << value;
    call.setAutoStartService(false);
    // No reply is awaited: the companion never holds up the window.
    Connection().send(call);
}

// Within 5 s of the last start attempt the function only returns. The clock starts even when the
// launch fails, so a failed start is tried again at most once every 5 s. The program path comes
// from the environment variable, or else from the application's own folder. The failure notice is
// shown only once for the life of the link.
void CMusicLink::EnsureCompanion() {
    const QDBusConnection bus = Connection();
    if (!bus.isConnected() || m_present)
        return;
    if (m_startedAt.isValid() && m_startedAt.elapsed() < kStartGraceMs)
        return;
    if (CompanionOnBus(bus)) {
        OnCompanionRegistered();
        return;
    }
    QString program = qEnvironmentVariable(audiolink::kCompanionVariable);
    if (program.isEmpty())
        program = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                  QString::fromUtf8(audiolink::kCompanionProgram);
    ++m_starts;
    m_startedAt.start();
    const QFileInfo info(program);
    if (info.isFile() && info.isExecutable() && QProcess::startDetached(program, {})) {
        qCInfo(lcMusicLink) << "started" << program;
        return;
    }
    qCWarning(lcMusicLink) << "cannot start the music companion" << program;
    if (!m_startFailureTold && m_hooks.notice) {
        m_startFailureTold = true;
        m_hooks.notice(QStringLiteral("music_companion_missing"));
    }
}

QString CMusicLink::TakeBlock(int dataId, const QByteArray& data) {
    // The exact size check keeps ReadInts within the data.
    if (dataId == audiolink::kLevelBlockId) {
        if (data.size() != audiolink::kLevelBlockBytes)
            return QStringLiteral("a level block has %1 bytes, not %2")
                .arg(data.size())
                .arg(audiolink::kLevelBlockBytes);
        MusicLevelSmoother::LevelBlock block;
        ReadInts(data, block);
        // Levels reach the keyboard only on the blocks where the smoother releases a feed.
        if (m_smoother.Receive(block)) {
            // Without a keyboard the levels go nowhere.
            if (CNorvexUSBDevice* keyboard =
                    m_hooks.firstKeyboard ? m_hooks.firstKeyboard() : nullptr)
                keyboard->FeedAudioLevels(m_smoother.FeedBlock().data(),
                                          static_cast<int>(audiolink::kLevelValues));
        }
        return {};
    }
    if (dataId == audiolink::kColourBlockId) {
        if (data.size() != audiolink::kColourBlockBytes)
            return QStringLiteral("a colour block has %1 bytes, not %2")
                .arg(data.size())
                .arg(audiolink::kColourBlockBytes);
        // The colour is stored even when there is no keyboard, so FeedNewKeyboard can pass it on
        // later.
        ReadInts(data, m_colour);
        m_haveColour = true;
        if (CNorvexUSBDevice* keyboard = m_hooks.firstKeyboard ? m_hooks.firstKeyboard() : nullptr)
            keyboard->FeedExternalColour(m_colour.data(), static_cast<int>(m_colour.size()));
        return {};
    }
    return QStringLiteral("unknown data id %1").arg(dataId);
}

// Does nothing until the first colour block has arrived.
void CMusicLink::FeedNewKeyboard(CNorvexUSBDevice* keyboard) {
    if (keyboard != nullptr && m_haveColour)
        keyboard->FeedExternalColour(m_colour.data(), static_cast<int>(m_colour.size()));
}

}  // namespace ravo
