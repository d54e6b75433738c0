#pragma once

// ravo-tkl-audio's link with the program on the session bus. The companion owns
// org.ravo.TklRgb.AudioRecord and takes the program's commands there (0, 3, 1 start sending;
// 2, 4 stop; 5 stop and leave; 6, 7, 8 the red, green, blue slider) and its group colour (data
// id 10). While sending it calls the program's CopyData with every level block (data id 1) and,
// when it changed, the colour block (data id 2), never waiting for an answer. It leaves when the
// program leaves the bus or the sound server fails.

#include "companion/LevelAnalyzer.h"
#include "companion/MusicColour.h"
#include "companion/PulseCapture.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class QDBusServiceWatcher;

namespace ravo::audio {

class AudioCompanion : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.ravo.TklRgb.AudioRecord")

public:
    static constexpr const char* kServiceName = "org.ravo.TklRgb.AudioRecord";
    static constexpr const char* kObjectPath = "/org/ravo/TklRgb/AudioRecord";
    static constexpr const char* kProgramService = "org.ravo.TklRgb";
    static constexpr const char* kProgramPath = "/org/ravo/TklRgb";
    static constexpr const char* kProgramInterface = "org.ravo.TklRgb.AudioLink";
    static constexpr int kLevelDataId = 1;
    static constexpr int kColourDataId = 2;
    static constexpr int kGroupColourDataId = 10;
    // The program hands the keyboard new levels with every third block: the colour follows at
    // the same pace.
    static constexpr int kBlocksPerColour = 3;
    // Silence is sent until the program's smoothing has settled at 0, then no more.
    static constexpr int kSilentBlocksSent = 8;
    static constexpr int kConnectTimeoutMs = 5000;

    explicit AudioCompanion(QDBusConnection bus, QObject* parent = nullptr);
    ~AudioCompanion() override;

    // Checks the bus and starts connecting to the sound server; false with the reason when
    // either cannot be. Once the server answers, the program must be on the bus; failures
    // from then on come as Finished.
    bool Start(QString* error);

public Q_SLOTS:
    Q_SCRIPTABLE void Command(int command, int value);
    Q_SCRIPTABLE void CopyData(int dataId, const QByteArray& data);

Q_SIGNALS:
    // The companion is done: dismissed or the program left (0), or it failed (`message`).
    void Finished(int exitCode, const QString& message);

private:
    void OnCaptureReady(const QString& source);
    void OnBlock(const QByteArray& levels, int32_t loudness);
    void SetSending(bool sending);
    void Finish(int exitCode, const QString& message);
    void SendToProgram(int dataId, const QByteArray& data);
    void Refuse(const QString& why);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_programWatcher = nullptr;
    QTimer m_connectTimer;
    // Used on the sound server's thread only (from the samples callback).
    LevelAnalyzer m_analyzer;
    std::unique_ptr<PulseCapture> m_capture;
    // The rest belongs to this object's thread.
    MusicColour m_colour;
    std::optional<MusicColour::Block> m_sentColour;
    bool m_published = false;
    bool m_sending = false;
    bool m_finished = false;
    int m_silentBlocks = 0;
    int m_blocksSinceColour = 0;
};

}  // namespace ravo::audio
