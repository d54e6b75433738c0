#pragma once

#include "app/music/MusicSettings.h"

#include <QByteArray>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QDBusServiceWatcher;

namespace ravo {

class CMessageBus;
class CNorvexUSBDevice;

// The companion's end of the music link on the session bus.
namespace audiolink {
inline constexpr const char* kCompanionService = "org.ravo.TklRgb.AudioRecord";
inline constexpr const char* kCompanionPath = "/org/ravo/TklRgb/AudioRecord";
inline constexpr const char* kCompanionInterface = "org.ravo.TklRgb.AudioRecord";
inline constexpr const char* kLinkInterface = "org.ravo.TklRgb.AudioLink";
inline constexpr const char* kInvalidBlockError = "org.ravo.TklRgb.Error.InvalidBlock";
inline constexpr const char* kCompanionProgram = "ravo-tkl-audio";
inline constexpr const char* kCompanionVariable = "RAVO_TKL_AUDIO_COMPANION";

inline constexpr int kLevelBlockId = 1;
inline constexpr int kColourBlockId = 2;
inline constexpr int kMusicColourId = 10;
inline constexpr size_t kLevelValues = 500;
inline constexpr size_t kColourValues = 6;
inline constexpr int kLevelBlockBytes = 2000;
inline constexpr int kColourBlockBytes = 24;
inline constexpr int kMusicColourBytes = 40;

// Commands: greeting and start, shutdown, the three slider colours.
inline constexpr int kGreet = 0;
inline constexpr int kStartCommands[] = {kGreet, 3, 1};
inline constexpr int kStopCommands[] = {2, 4, 5};
inline constexpr int kSliderCommand = 6;  // + 0 red, 1 green, 2 blue

// The 40-byte colour block: red, green, blue of the active group as little-endian int32, the
// rest zero; a green of 0 goes as 1.
QByteArray MusicColourBlock(const MusicSet& set);
}  // namespace audiolink

// Reduces each 500-value level block to the 25 music levels: the change of every value since
// the block before, four of each five summed into the running level and divided by 4. Every
// third block the levels are due for the keyboard.
class MusicLevelSmoother {
public:
    using LevelBlock = std::array<int32_t, audiolink::kLevelValues>;

    // True when the keyboard gets the levels now (FeedBlock then holds them).
    bool Receive(const LevelBlock& block);
    // 500 values: the 25 music levels, then zeros.
    const LevelBlock& FeedBlock() const { return m_feed; }
    const std::array<int32_t, 25>& Levels() const { return m_levels; }
    int BlockCounter() const { return m_counter; }

private:
    LevelBlock m_previous{};
    LevelBlock m_feed{};
    std::array<int32_t, 25> m_levels{};
    int m_counter = 0;
};

// org.ravo.TklRgb.AudioLink on the program's object: the companion's data blocks.
class CMusicLinkAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.ravo.TklRgb.AudioLink")

public:
    // Returns an empty text when the block was taken, else why it was refused.
    using Handler = std::function<QString(int dataId, const QByteArray& data)>;
    CMusicLinkAdaptor(CMessageBus* bus, Handler handler);

public Q_SLOTS:
    void CopyData(int dataId, const QByteArray& data, const QDBusMessage& message);

private:
    CMessageBus* m_bus;
    Handler m_handler;
};

// The main window's side of the music link: finds and starts the companion, sends it the
// commands and the group colour without ever waiting on it, takes its blocks (UI thread) and
// feeds the first keyboard. Everything does nothing without a session bus.
class CMusicLink : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<CNorvexUSBDevice*()> firstKeyboard;
        std::function<void(const QString& languageKey)> notice;  // told once when start fails
    };
    explicit CMusicLink(Hooks hooks, QObject* parent = nullptr);
    ~CMusicLink() override;

    // Publishes the AudioLink interface on the bus's object and follows the companion's name.
    void Attach(CMessageBus* bus);
    bool CompanionPresent() const { return m_present; }

    // Looks the companion up; when found, the start (greet, once) or shutdown commands in
    // order. A companion that appears later is greeted when it takes its name. The shutdown is
    // flushed to the bus before returning.
    void Greet();
    void Dismiss();
    // Slider command 6, 7 or 8 with its value, when the companion is known.
    void SendSlider(int colour, int value);
    // The active group's colour, when the companion is known.
    void ApplyMusicColour(const MusicSet& set);
    // Starts the companion when its name has no owner and no start is already under way.
    void EnsureCompanion();

    // A data block from the companion; an empty text when taken, else the reason it was refused.
    QString TakeBlock(int dataId, const QByteArray& data);
    // The keyboard just attached: it gets the last colour block, so mode 30 is not dark.
    void FeedNewKeyboard(CNorvexUSBDevice* keyboard);

    const MusicLevelSmoother& Smoother() const { return m_smoother; }
    const std::array<int32_t, audiolink::kColourValues>& ColourBlock() const { return m_colour; }
    int StartsAttempted() const { return m_starts; }

private:
    void SendCommand(int command, int value);
    QDBusConnection Connection() const;
    void OnCompanionRegistered();

    Hooks m_hooks;
    QPointer<CMessageBus> m_bus;
    QPointer<CMusicLinkAdaptor> m_adaptor;
    QPointer<QDBusServiceWatcher> m_watcher;
    MusicLevelSmoother m_smoother;
    std::array<int32_t, audiolink::kColourValues> m_colour{};
    bool m_haveColour = false;
    bool m_present = false;
    bool m_greetWanted = false;  // from start-up until shutdown: greet the companion
    bool m_greeted = false;      // the start-up greeting went out (or found nobody)
    bool m_startFailureTold = false;
    QElapsedTimer m_startedAt;  // a start under way; not repeated for a while
    int m_starts = 0;
};

}  // namespace ravo
