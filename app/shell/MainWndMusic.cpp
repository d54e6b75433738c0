// The main window's music lighting: the companion link, the music groups and their window.
#include "app/music/MusicLink.h"
#include "app/music/MusicWnd.h"
#include "app/shell/MainWnd.h"
#include "app/shell/MessageBus.h"
#include "app/toolkit/ControlOps.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "profile/DataFolders.h"

#include <QAbstractSlider>
#include <QLoggingCategory>

namespace ravo {

namespace {
// Only warnings and worse from this category are logged unless the logging rules turn on lower
// levels.
Q_LOGGING_CATEGORY(lcMusic, "ravo.music", QtWarningMsg)

constexpr uint8_t kMusicMode = 29;
// With the music mode above, this is one of the two lighting modes of the first keyboard for which
// CheckMusicCompanion starts the companion.
constexpr uint8_t kExternalColourMode = 30;
// The same file name is joined to both the user data folder and the program data folder when the
// groups file is built.
constexpr const char* kAudioFileName = "AudioFile.json";
}  // namespace

// Must run before SetMessageBus, LoadMusicGroups and the other music methods, because they
// dereference m_musicLink without a check.
void CMainWnd::SetUpMusic() {
    m_musicLink = std::make_unique<CMusicLink>(CMusicLink::Hooks{
        [this] { return FirstKeyboard(); },
        [this](const QString& key) { ShowDeviceNotice(key); },
    });
    using A = NotifyAction;
    m_router.Bind(A::OpenMusicWindow, [this](const RoutedNotify&) { OpenMusicWindow(); });
    m_router.Bind(A::AudioRgbSlider, [this](const RoutedNotify& n) {
        static constexpr const char* kLabels[3] = {"R_light_label", "G_light_label",
                                                   "B_light_label"};
        static constexpr const char* kLetters[3] = {"R", "G", "B"};
        // An arg1 outside 0..2 is pulled to the nearest end, so 5 uses the blue label and letter,
        // and -1 the red ones.
        const int colour = std::clamp(n.arg1, 0, 2);
        const auto* slider = qobject_cast<const QAbstractSlider*>(n.control);
        // A sender that is not a slider has no value, so nothing is sent and the label is left as
        // it is.
        if (slider == nullptr)
            return;
        m_musicLink->SendSlider(colour, slider->value());
        // A green slider at 128, for example, sends (1, 128) and sets the label to "G 128".
        ui::SetText(FindControl(kLabels[colour]),
                    QStringLiteral("%1 %2").arg(kLetters[colour]).arg(slider->value()));
    });
}

void CMainWnd::SetMessageBus(CMessageBus* bus) {
    m_bus = bus;
    m_musicLink->Attach(bus);
}

// The groups are read again on each call, and the colour is given to the link but not sent to a
// device.
void CMainWnd::LoadMusicGroups() {
    m_audioFile = std::make_unique<AudioFile>(UserDataFolder() + kAudioFileName,
                                              ProgramDataFolder() + kAudioFileName);
    m_audioFile->Load();
    // The companion is not known yet at start: nothing goes out here.
    m_musicLink->ApplyMusicColour(ReadMusicSet(m_audioFile->Section()));
}

// Devices are tried in the order ConnectedDeviceObjects gives; the result is null when no keyboard
// is connected.
CNorvexUSBDevice* CMainWnd::FirstKeyboard() const {
    for (CNorvexUSBDevice* device : ConnectedDeviceObjects()) {
        if (dynamic_cast<CNorvexKeyboardDevice*>(device) != nullptr)
            return device;
    }
    return nullptr;
}

void CMainWnd::CheckMusicCompanion() {
    if (m_shutDown || m_musicLink->CompanionPresent())
        return;
    const auto* keyboard = dynamic_cast<const CNorvexKeyboardDevice*>(FirstKeyboard());
    if (keyboard == nullptr)
        return;
    const uint8_t mode = keyboard->LightCopy().mode;
    // Any other mode leaves the companion as it is.
    if (mode == kMusicMode || mode == kExternalColourMode)
        m_musicLink->EnsureCompanion();
}

void CMainWnd::OnKeyboardArrived() {
    // The keyboard handed over may be null when none is connected.
    m_musicLink->FeedNewKeyboard(FirstKeyboard());
    CheckMusicCompanion();
}

void CMainWnd::OpenMusicWindow() {
    // Does nothing while a music window is open, or before LoadMusicGroups has created the groups
    // file.
    if (OpenMusicWindowInstance() != nullptr || !m_audioFile)
        return;
    m_musicLink->EnsureCompanion();
    MusicSet set = ReadMusicSet(m_audioFile->Section());
    // Only a result of 1 goes on; any other result leaves the link, the stored groups and the file
    // as they were.
    if (ravo::OpenMusicWindow(this, Dpi(), set) != 1)
        return;
    m_musicLink->ApplyMusicColour(set);
    StoreMusicSet(m_audioFile->Section(), set);
    QString error;
    // A failed save leaves the new colour applied to the link although the file keeps the old
    // groups.
    if (!m_audioFile->Save(&error)) {
        qCWarning(lcMusic) << "music groups not saved:" << error;
        ShowDeviceNotice(QStringLiteral("music_groups_not_saved"));
    }
}

// Does nothing before LoadMusicGroups; a failure shows the same notice as a failed save.
void CMainWnd::ResetAudioFile() {
    if (!m_audioFile)
        return;
    QString error;
    if (!m_audioFile->Reset(&error)) {
        qCWarning(lcMusic) << "music groups not reset:" << error;
        ShowDeviceNotice(QStringLiteral("music_groups_not_saved"));
    }
}

}  // namespace ravo
