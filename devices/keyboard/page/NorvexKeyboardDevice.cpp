/*
 * Runs the keyboard's device page. It reads key tables and the light record from the keyboard over
 * m_link, builds key maps from them, and loads the profile and applies it to the software
 * lighting. It writes key tables, macros and light records back, and copies the lighting frame
 * onto the key buttons at the screen's refresh rate. m_lightLock guards m_deviceProfileNumber and
 * m_lightRecord, because HandleSyncCode and the getters may run off the object thread. OnAttached
 * fixes the start order: key tables, then profile, then light record, then page, then light
 * thread. Picture updates go SetLight, PictureFrameReady, ShowNewFrame, RefreshPicture, and the
 * m_pictureRequested flag lets only one hand-over be pending at a time.
 */
#include "devices/keyboard/page/NorvexKeyboardDevice.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"
#include "app/toolkit/WindowUI.h"
#include "device/protocol/KeyboardCommands.h"
#include "device/protocol/KeyboardSequences.h"
#include "devices/common/model/LightChoice.h"
#include "devices/common/page/DeviceNotices.h"
#include "devices/common/page/PowerDisplay.h"
#include "devices/keyboard/model/KeyCodeTable.h"
#include "devices/keyboard/model/KeyPositionStore.h"
#include "devices/keyboard/model/KeyTableComposer.h"
#include "devices/keyboard/model/KeyboardFrame.h"
#include "devices/keyboard/model/KeyboardSyncCode.h"
#include "devices/keyboard/model/MacroAssignments.h"
#include "devices/keyboard/model/MacroSource.h"
#include "devices/keyboard/page/KeyboardLighting.h"
#include "panels/DeviceKeyButtonUI.h"
#include "panels/DeviceProfileUI.h"
#include "panels/KeySetControlUI.h"
#include "panels/LightControlUI.h"
#include "panels/MacroControlUI.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"
#include "profile/ProfileList.h"
#include "threads/ObjectThread.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace ravo {

Q_DECLARE_LOGGING_CATEGORY(lcDevices)

namespace {

// Unpacks the three audio-light words and copies the audio mode, background and foreground colours
// into the effect engine's look. Any nonzero sevenColor value turns seven-colour on.
effects::MusicLook MusicLookOf(const AudioLightWords& words) {
    const AudioLightSettings a = AudioLightSettingsFromWords(words);
    effects::MusicLook look;
    look.audioMode = a.audioMode;
    look.background = {a.bkRed, a.bkGreen, a.bkBlue};
    look.foreground = {a.fgRed, a.fgGreen, a.fgBlue};
    look.sevenColour = a.sevenColor != 0;
    return look;
}

// Each numbered option group has four controls with suffixes 0 to 3. Setters fall back to 0 for
// other values, and readers return -1 when none is selected.
constexpr int kOptionCount = 4;
// When this was the last listener code, OnResync reloads the profile file as well as the light
// record.
constexpr uint32_t kCodeProfilesChanged = 0x402;
// Key index of the Fn button, which SetFunctionPage enables or disables.
constexpr int kFnKey = 110;
constexpr int kCustomLightsMode = 20;
constexpr int kRippleMode = 24;
// Each failed frame send blocks OutputFrame's calling thread for 200 ms before it returns.
constexpr auto kFailedFramePause = std::chrono::milliseconds(200);

// Field-for-field conversion from the byte form (type, p1, p2) to KeyCode. ToBytes below is its
// inverse.
KeyCode ToKeyCode(const KeyCodeBytes& c) {
    return {c.type, c.p1, c.p2};
}

KeyCodeBytes ToBytes(const KeyCode& c) {
    return {c.type, c.param1, c.param2};
}

}  // namespace

// m_lighting holds a reference back to this device, so it is created here and stopped in the
// destructor before the device goes away.
CNorvexKeyboardDevice::CNorvexKeyboardDevice(QWidget* parent)
    : CNorvexUSBDevice(parent), m_lighting(std::make_unique<KeyboardLighting>(*this)) {
    m_deviceKind = 1;
    m_profile.SetDefaultPath(DefaultProfilePathFor("keyboard"));
    // The single-shot timer lets ShowNewFrame postpone a refresh until a full picture period has
    // passed; its timeout runs RefreshPicture.
    m_pictureTimer.setTimerType(Qt::PreciseTimer);
    m_pictureTimer.setSingleShot(true);
    connect(&m_pictureTimer, &QTimer::timeout, this, [this] { RefreshPicture(); });
}

// The worker threads are stopped first so none of them runs against a device being torn down. Then
// the notifier added in BuildPage is removed.
CNorvexKeyboardDevice::~CNorvexKeyboardDevice() {
    StopWorkerThreads();
    if (CWindowUI* window = ui::OwnerWindow(this)) {
        window->RemoveNotifier(this);
    }
}

int CNorvexKeyboardDevice::BuildPage() {
    // Registers with the owner window before the page is built; the destructor removes this
    // registration.
    if (CWindowUI* window = ui::OwnerWindow(this)) {
        window->AddNotifier(this);
    }
    return BuildDevicePage();
}

int CNorvexKeyboardDevice::BuildDevicePage() {
    // Without a loaded page layout the base class builds the page. Without the key-light container
    // nothing is bound and 0 is returned.
    if (m_pageLayout.IsEmpty()) {
        return CNorvexUSBDevice::BuildPage();
    }
    QWidget* container = ui::FindControl(this, "keyboard_device_key_light");
    if (container == nullptr) {
        return 0;
    }
    // Binds only the children whose control class is the key-button class; other children are
    // passed over.
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        CControlUI* c = ui::AsControl(w);
        if (c != nullptr && c->GetClass() == CDeviceKeyButtonUI::kClassName) {
            BindButton(w, true);
        }
    }
    // The first container found is kept, and later rebuilds do not replace it.
    if (m_keyLightContainer == nullptr) {
        m_keyLightContainer = container;
    }
    // The profile, lighting, macro and key panels bind themselves here once the page has them.
    m_profilePanel = ui::FindControl(this, "DeviceProfileItem");
    BindProfilePanel(1);
    m_lightPanel = ui::FindControl(this, "LightControlItem");
    m_macroPanel = ui::FindControl(this, "MacroControlItem");
    m_keyPanel = ui::FindControl(this, "KeySetControlItem");
    if (auto* macros = dynamic_cast<CMacroControlUI*>(m_macroPanel.data())) {
        macros->SetMacroFolder(UserFolder().GetData());
        macros->LoadMacroList();
    }
    // ReloadNameLists must run before SetModes, because it fills m_defaultLightNames and
    // m_defaultLightVisible.
    if (CLightControlUI* panel = LightPanel()) {
        panel->SetLayoutStyle(CLightControlUI::kKeyboardStyle);
        ReloadNameLists();
        panel->SetModes(m_defaultLightNames, m_defaultLightVisible, kTopLightLevel, kTopLightLevel);
    }
    if (auto* keys = dynamic_cast<CKeySetControlUI*>(m_keyPanel.data())) {
        keys->FindControls();
        keys->SetLayoutStyle(CKeySetControlUI::kKeyboardStyle);
        // The lighting branch above has already reloaded the lists when a light panel exists; the
        // key panel still needs the macro names.
        if (m_lightPanel == nullptr) {
            ReloadNameLists();
        }
        keys->SetMacroNames(m_macroNames);
    }
    // The key panel stays hidden until SelectKey shows it for a chosen key.
    if (m_keyPanel != nullptr) {
        ui::SetVisible(m_keyPanel, false);
    }
    return 1;
}

// --- Reading the keyboard ---------------------------------------------------------------

void CNorvexKeyboardDevice::ReadKeyTables() {
    if (!m_link.IsOpen()) {
        return;
    }
    // The info block, key table and LED map are read into locals. The members change together only
    // after the whole read succeeds, so the maps never mix two reads.
    std::array<uint8_t, 34> info{};
    KeyTableImage table{};
    KeyTableImage leds{};
    const int32_t r = keyboard::ReadEverything(m_link, info, table, leds);
    if (r != kCommandOk) {
        // A refused key count or a failed read keeps the maps of the last good read.
        qCWarning(lcDevices) << "reading the key tables failed:" << r;
        return;
    }
    m_deviceInfo = info;
    m_keyTableImage = table;
    m_ledMapImage = leds;
    BuildKeyMaps();
}

// Passes each assignment's current code, in list order, along with the device's key count and the
// key-position store path. The builder can then place remapped keys by their present codes.
void CNorvexKeyboardDevice::BuildKeyMaps() {
    std::vector<KeyCodeBytes> assigned;
    assigned.reserve(m_assignments.size());
    for (const KeyListEntry& e : m_assignments) {
        assigned.push_back(ToBytes(e.current.code));
    }
    const QString store = QString(UserFolder().GetData()) + kKeyPositionsFile;
    BuildKeyMapWithStore(m_keyMap, m_keyTableImage, m_ledMapImage,
                         m_deviceInfo[keyboard::kDeviceInfoKeyCount], assigned, store);
    // The first map found with the profile's keys is the one to keep to.
    if (!m_assignments.empty() && !QFileInfo::exists(store)) {
        RememberKeyPositions();
    }
    // Cached copies of the position and LED maps, taken after the builder has finished.
    m_keyPositionMap = m_keyMap.PositionMap();
    m_ledMap = m_keyMap.LedMap();
}

// A failed save is only logged. The maps in memory stay in use, and the store is written again
// after the next successful key-table write.
void CNorvexKeyboardDevice::RememberKeyPositions() {
    QString error;
    if (!SaveKeyPositions(m_keyMap, QString(UserFolder().GetData()) + kKeyPositionsFile, &error)) {
        qCWarning(lcDevices) << "key positions not kept:" << error;
    }
}

int CNorvexKeyboardDevice::ReadLightRecord() {
    // Lighting sync is turned off first. The current light copy and profile number are then saved
    // under the lock as m_previousLightBlock.
    m_link.SetLightingSync(false);
    const LightSettings previous = LightCopy();
    {
        std::lock_guard lock(m_lightLock);
        m_previousLightBlock = {m_deviceProfileNumber, previous};
    }
    LightRecord record{};
    uint8_t profile = 0;
    bool read = false;
    if (m_link.IsOpen()) {
        read = keyboard::ReadLightRecord(m_link, record, &profile) == kCommandOk;
    }
    {
        std::lock_guard lock(m_lightLock);
        // A failed read keeps the previous record and profile number, but they still go through
        // normalisation. Local copies are taken under the lock and used outside it.
        if (read) {
            m_deviceProfileNumber = profile;
            m_lightRecord = record;
        }
        NormaliseReadRecord(m_lightRecord, m_deviceProfileNumber, m_modeValues);
        record = m_lightRecord;
        profile = m_deviceProfileNumber;
    }
    const LightSettings copy = LightCopyFromRecord(record);
    ApplyLightCopy(copy, m_lightSettings);
    // The lighting restarts its mode only when the mode changed or is the custom-lights mode. For
    // any other unchanged mode it keeps running.
    m_lighting->Apply(m_lightSettings, copy,
                      copy.mode != previous.mode || copy.mode == kCustomLightsMode);
    ApplyRecordFlags(record, m_system);
    m_profile.SetSystemStages(m_system);
    m_profile.SetLightInfo(m_lightSettings);
    SaveProfile();
    // Returns the profile number in effect; after a failed read this is the earlier one. The save
    // result does not change the return value.
    return profile;
}

uint8_t CNorvexKeyboardDevice::DeviceProfileNumber() const {
    // Both getters copy the value under m_lightLock, so callers on other threads get a value that
    // is not half-written.
    std::lock_guard lock(m_lightLock);
    return m_deviceProfileNumber;
}

LightRecord CNorvexKeyboardDevice::LightRecordBlock() const {
    std::lock_guard lock(m_lightLock);
    return m_lightRecord;
}

LightSettings CNorvexKeyboardDevice::LightCopy() const {
    return m_lighting->Effects().GetLightCopy();
}

void CNorvexKeyboardDevice::HandleSyncCode(uint32_t code) {
    if (!m_link.IsOpen()) {
        return;
    }
    // Codes that do not apply, and any code while the link is closed, change nothing. Otherwise
    // the profile number, and the record's profile nibble when one is carried, are updated under
    // the lock.
    const SyncCodeEffect effect = InterpretSyncCode(code);
    if (!effect.applies) {
        return;
    }
    {
        std::lock_guard lock(m_lightLock);
        m_deviceProfileNumber = effect.profile;
        if (effect.hasNibble) {
            m_lightRecord[light_record::kProfileNibble] = effect.nibble;
        }
    }
    // The page refresh touches widgets, so it is handed to the object thread.
    RunOnObjectThread(this, [this] { RefreshPage(); });
}

// --- Attach and resync ----------------------------------------------------------------------

void CNorvexKeyboardDevice::OnAttached() {
    // Key tables first, because ReloadProfile's BuildKeyMaps uses the fresh table images. The
    // light record comes after the profile, so the keyboard's record overwrites the profile's
    // light settings on the page.
    ReadKeyTables();
    ReloadProfile();
    ReadLightRecord();
    RefreshPage();
    StartLightThread();
}

void CNorvexKeyboardDevice::ReapplyAfterResume() {
    if (!m_link.IsOpen()) {
        return;
    }
    uint8_t profile = 0;
    {
        std::lock_guard lock(m_lightLock);
        profile = m_deviceProfileNumber;
    }
    // The keyboard may have lost or changed its lighting while asleep: the profile wins.
    WriteLightRecord(profile, profile, 0, 0, 0);
    // ApplyProfile then brings the software lighting back into line with the profile just written.
    ApplyProfile();
    RefreshPage();
}

void CNorvexKeyboardDevice::OnResync() {
    ReadLightRecord();
    if (m_lastListenerCode.load() == kCodeProfilesChanged) {
        ReloadProfile();
    }
    RefreshPage();
}

int CNorvexKeyboardDevice::IsReceiverLinkOnline() {
    // Turns the receiver check into 1 or 0 for callers that expect an int.
    return keyboard::IsReceiverOnline(m_link) ? 1 : 0;
}

void CNorvexKeyboardDevice::PollStatus() {
    // Skipped while the link is closed or polling is suspended by a nonzero counter. A failed read
    // leaves the display as it was.
    if (!m_link.IsOpen() || m_statusPollSuspended != 0) {
        return;
    }
    std::array<uint8_t, 6> status{};
    if (keyboard::ReadPowerStatus(m_link, status) != kCommandOk) {
        return;
    }
    // The six status bytes go only to a display that implements IPowerDisplay.
    if (auto* display = dynamic_cast<IPowerDisplay*>(m_powerDisplay.data())) {
        display->SetPowerStatus(status.data(), static_cast<int>(status.size()));
    }
}

// --- Profile ----------------------------------------------------------------------------------

void CNorvexKeyboardDevice::SetProfilePaths() {
    PointProfileAtFiles(m_profile);
}

CDuiString CNorvexKeyboardDevice::GetProfilePath() {
    return m_profile.GetProfilePath();
}

bool CNorvexKeyboardDevice::SaveProfile() {
    // Returns whether the profile file was written; ApplySystemOptions stops before writing the
    // light record when this fails.
    return SaveProfileFile(m_profile);
}

void CNorvexKeyboardDevice::SetLightSetIndex(int index) {
    CNorvexUSBDevice::SetLightSetIndex(index);
    // The profile's device index is reset to 0 after every light-set change.
    m_profile.SetDeviceIndex(0);
}

void CNorvexKeyboardDevice::SetLightSettings(const LightSettings& settings) {
    CNorvexUSBDevice::SetLightSettings(settings);
    m_profile.SetLightInfo(settings);
    // The steps read colour and direction from the settings; the mode changes with ApplyProfile.
    m_lighting->Effects().SetSettings(settings);
}

void CNorvexKeyboardDevice::SetAudioLightSettings(uint32_t word0, uint32_t word1, uint32_t word2) {
    CNorvexUSBDevice::SetAudioLightSettings(word0, word1, word2);
    m_profile.SetAudioLightInfo(word0, word1, word2);
    // The look is built from m_audioLightSettings, not directly from the three words passed in.
    m_lighting->Effects().SetMusicLook(MusicLookOf(m_audioLightSettings));
}

void CNorvexKeyboardDevice::FeedAudioLevels(const int32_t* levels, int count) {
    // A negative count is treated as zero levels. The same clamp applies to external colours
    // below.
    m_lighting->Effects().FeedAudioLevels(levels, static_cast<size_t>(std::max(count, 0)));
}

void CNorvexKeyboardDevice::FeedExternalColour(const int32_t* values, int count) {
    m_lighting->Effects().FeedExternalColour(values, static_cast<size_t>(std::max(count, 0)));
}

int CNorvexKeyboardDevice::ReloadProfile() {
    SetProfilePaths();
    m_profile.LoadSection(m_profile.GetProfilePath());
    // The key list must be loaded before BuildKeyMaps, which places keys by the codes it holds.
    m_assignments = m_profile.GetKeyList();
    // Keys the profile remaps are found in the key table by what they do now.
    BuildKeyMaps();
    ApplyProfile();
    // m_system is taken from the profile after ApplyProfile; this function always returns 1.
    m_system = m_profile.GetSystemStages();
    RefreshKeyTexts();
    return 1;
}

bool CNorvexKeyboardDevice::RestoreDefaultProfile() {
    // The shipped defaults are only read; the user's profile file takes them.
    if (!m_profile.LoadDefaultSection()) {
        // When the defaults cannot be loaded, the method reports the failure and returns false
        // before touching the saved file or the members.
        ReportFailure(kNoticeProfileSaveFailed, "defaults not restored: " + m_profile.LastError());
        return false;
    }
    if (!m_profile.SaveProfile()) {
        ReportFailure(kNoticeProfileSaveFailed, "defaults not saved: " + m_profile.LastError());
        // The profile stays what its file holds.
        ReloadProfile();
        return false;
    }
    // The members change only after the defaults are saved, so they always match the file on disk.
    m_assignments = m_profile.GetKeyList();
    ApplyProfile();
    m_system = m_profile.GetSystemStages();
    RefreshPage();
    RefreshKeyTexts();
    return true;
}

int CNorvexKeyboardDevice::ApplyProfile() {
    // The profile's light and audio settings replace the members, and the music look is rebuilt
    // from the converted words.
    m_lightSettings = m_profile.GetLightInfo();
    m_audioLightSettings = AudioLightSettingsToWords(m_profile.GetAudioLightInfo());
    m_lighting->Effects().SetMusicLook(MusicLookOf(m_audioLightSettings));

    const LightSettings previous = LightCopy();
    LightSettings copy = previous;  // the direction is not taken here
    copy.mode = m_lightSettings.mode;
    copy.brightness = m_lightSettings.brightness;
    copy.speed = m_lightSettings.speed;
    copy.multiColor = m_lightSettings.multiColor;
    copy.red = m_lightSettings.red;
    copy.green = m_lightSettings.green;
    copy.blue = m_lightSettings.blue;
    // As in ReadLightRecord, the mode restarts only when it changed or is the custom-lights mode.
    m_lighting->Apply(m_lightSettings, copy,
                      copy.mode != previous.mode || copy.mode == kCustomLightsMode);
    // After the mode's start: the ripple starts from hue 0, every mode from phase 0.
    const bool ripple = copy.mode == kRippleMode;
    // Runs after Apply, so the hue and phase reset is not undone by the mode's own start.
    m_lighting->Effects().Mutate([ripple](effects::EffectEngine& engine) {
        if (ripple) {
            engine.State().hue.fill(0);
        }
        engine.State().phase = 0;
    });
    // The light list is loaded from its own file each time, and the lighting then takes the new
    // lists.
    m_profile.LoadLightList(m_profile.GetLightListPath());
    // Per-light overrides and the light sequence, each replaced under its own lock.
    m_lighting->ReloadLists();
    return 1;
}

bool CNorvexKeyboardDevice::OpenListener(const std::string& path, int kind) {
    return m_lighting->Listeners().OpenListener(path, kind);
}

void CNorvexKeyboardDevice::CloseListener(int kind) {
    m_lighting->Listeners().CloseListener(kind);
}

bool CNorvexKeyboardDevice::ReopenListener(const std::string& path, int kind) {
    return m_lighting->Listeners().ReopenListener(path, kind);
}

void CNorvexKeyboardDevice::StartLightThread() {
    m_lighting->StartLightThread();
}

void CNorvexKeyboardDevice::StopWorkerThreads() {
    m_lighting->StopWorkerThreads();
}

void CNorvexKeyboardDevice::ReloadNameLists() {
    // Macro names come from the user folder's macro library. The light names are loaded
    // afterwards, filling the mode lists used by the panels and by light-record encoding.
    MacroSource macros(UserFolder().GetData());
    macros.Load();
    m_macroNames.assign(macros.Names().begin(), macros.Names().end());

    LoadLightNames(true);
}

// --- Keys and macros -------------------------------------------------------------------------

std::vector<KeyAssignmentPair> CNorvexKeyboardDevice::PairsOf(
    const std::vector<KeyListEntry>& list) {
    // Pairs each entry's current code with its default code, keeping the list's order and length
    // so index i still means key i.
    std::vector<KeyAssignmentPair> pairs;
    pairs.reserve(list.size());
    for (const KeyListEntry& e : list) {
        pairs.push_back({ToBytes(e.current.code), ToBytes(e.defaults.code)});
    }
    return pairs;
}

std::vector<int> CNorvexKeyboardDevice::CollectAssignedMacros() {
    MacroSource macros(UserFolder().GetData());
    macros.Load();
    // The macro count from the library tells the collector which macro numbers exist.
    return ravo::CollectAssignedMacros(PairsOf(m_assignments), m_keyMap, macros.Count());
}

// Returns 0 when the link is closed, the command's error code when the write fails, and 1 on
// success. Key positions are stored only after a write that succeeded.
int CNorvexKeyboardDevice::WriteKeyTable(int profileNumber, std::vector<KeyListEntry> assignments) {
    if (!m_link.IsOpen()) {
        return 0;
    }
    MacroSource macros(UserFolder().GetData());
    macros.Load();
    std::vector<KeyAssignmentPair> pairs = PairsOf(assignments);
    const int32_t r = keyboard::WriteKeyTable(
        m_link, static_cast<uint32_t>(std::max(profileNumber, 0)),
        [&](std::span<const uint8_t, 34> info, std::span<uint8_t, 512> image) {
            KeyTableImage composed{};
            // The composer uses the key count from the info block the write command hands over,
            // not the cached m_deviceInfo.
            const int bytes = ComposeKeyTable(m_keyTableImage, info[keyboard::kDeviceInfoKeyCount],
                                              m_keyMap, pairs, macros.Count(), composed);
            std::copy(composed.begin(), composed.end(), image.begin());
            // The callback reports the number of bytes used; a negative result from the composer
            // is reported as 0.
            return static_cast<size_t>(std::max(bytes, 0));
        });
    if (r != kCommandOk) {
        ReportFailure(kNoticeDeviceWriteFailed, QString("key table not written: %1").arg(r));
        return r;
    }
    RememberKeyPositions();
    return 1;
}

int CNorvexKeyboardDevice::WriteCurrentKeyTable(int profileNumber) {
    return WriteKeyTable(profileNumber, m_assignments);
}

int CNorvexKeyboardDevice::WriteMacros(const std::vector<int>& macroIndices) {
    // No indices means nothing is sent, and 0 is returned.
    if (macroIndices.empty()) {
        return 0;
    }
    MacroSource macros(UserFolder().GetData());
    std::vector<std::vector<MacroEventBytes>> events;
    if (!macros.Load() || !macros.LoadEvents(macroIndices, events)) {
        // Keys that play these macros would point at memory the keyboard never got.
        ReportFailure(kNoticeDeviceWriteFailed, "macros not written: the library cannot be read");
        return kMacroTransferFailed;
    }
    std::vector<size_t> counts;
    for (const auto& m : events) {
        counts.push_back(m.size());
    }
    const size_t total = MacroImageSize(counts);
    // Capacity is the device's macro unit count times the bytes per unit. Any positive overflow
    // from MacroOverflow is returned as is, and nothing is written.
    const size_t capacity =
        size_t{m_deviceInfo[keyboard::kDeviceInfoMacroUnits]} * keyboard::kMacroUnitBytes;
    if (const int over = MacroOverflow(total, capacity); over > 0) {
        return over;
    }
    std::vector<uint8_t> image;
    if (!BuildMacroImage(events, image)) {
        // An image that cannot be built returns -1, distinct from kMacroTransferFailed.
        return -1;
    }
    // The keyboard's macro memory is read again before the image goes out.
    const int32_t r = keyboard::WriteMacros(m_link, image);
    // Positive results from the write command are returned unchanged. Other nonzero results are
    // reported and become kMacroTransferFailed, and 0 means success.
    if (r > 0) {
        return r;
    }
    if (r != 0) {
        ReportFailure(kNoticeDeviceWriteFailed, QString("macros not written: %1").arg(r));
        return kMacroTransferFailed;
    }
    return 0;
}

void CNorvexKeyboardDevice::RepairMacroAssignments() {
    // Names are reloaded first, so the repair checks assignments against the macro count the
    // library has now.
    ReloadNameLists();
    std::vector<KeyAssignmentPair> pairs = PairsOf(m_assignments);
    const bool changed = ravo::RepairMacroAssignments(pairs, static_cast<int>(m_macroNames.size()));
    if (changed) {
        // Repaired codes are copied back by index, which relies on PairsOf keeping the order of
        // m_assignments.
        for (size_t i = 0; i < pairs.size(); ++i) {
            m_assignments[i].current.code = ToKeyCode(pairs[i].current);
        }
        m_profile.SetKeyList(m_assignments);
    }
    ReloadNameLists();
    if (changed) {
        RefreshKeyTexts();
    }
}

void CNorvexKeyboardDevice::OnMacroKeyEvent(HookPlace place, unsigned keyMessage,
                                            HookKeyRecord key) {
    // Key events recorded by the hook go to the macro panel only when it exists; mouse events
    // below are handled the same way.
    if (auto* macros = dynamic_cast<CMacroControlUI*>(m_macroPanel.data())) {
        macros->RecordKeyEvent(MacroPositionOf(place), keyMessage, key);
    }
}

void CNorvexKeyboardDevice::OnMacroMouseEvent(HookPlace place, unsigned mouseMessage,
                                              HookMouseRecord mouse) {
    if (auto* macros = dynamic_cast<CMacroControlUI*>(m_macroPanel.data())) {
        macros->RecordMouseEvent(MacroPositionOf(place), mouseMessage, mouse);
    }
}

void CNorvexKeyboardDevice::SelectKey(int key) {
    CNorvexUSBDevice::SelectKey(key);
    auto* keys = dynamic_cast<CKeySetControlUI*>(m_keyPanel.data());
    // Only an index within the assignment list fills the panel. The panel is shown for any key,
    // though.
    if (keys != nullptr && key >= 0 && static_cast<size_t>(key) < m_assignments.size()) {
        keys->ShowEntry(m_assignments[static_cast<size_t>(key)]);
    }
    if (m_keyPanel != nullptr) {
        ui::SetVisible(m_keyPanel, true);
    }
}

bool CNorvexKeyboardDevice::SelectCustomGroup(int group) {
    // Negative groups are refused. The group is stored as one byte, so only the low eight bits are
    // kept: 257 becomes 1.
    if (group < 0) {
        return false;
    }
    // The group is the page the keyboard shows in mode 20 and the one painting stores into.
    m_lightSettings.customGroup = static_cast<uint8_t>(group);
    SetLightSettings(m_lightSettings);
    const bool sent = m_lighting->ShowCustomGroup(group);
    // The profile is saved whether or not the group reached the keyboard; a failed send is only
    // reported.
    SaveProfile();
    if (!sent) {
        ReportFailure(kNoticeDeviceWriteFailed, "custom colours not written");
    }
    return sent;
}

bool CNorvexKeyboardDevice::FillCustomLights(int flag) {
    // Custom-colour writes go through the lighting object, and the device only reports a failed
    // send. PaintCustomKeys below works the same way.
    const bool sent = m_lighting->FillCustomLights(flag);
    if (!sent) {
        ReportFailure(kNoticeDeviceWriteFailed, "custom colours not written");
    }
    return sent;
}

bool CNorvexKeyboardDevice::PaintCustomKeys(const std::vector<int>& keys) {
    const bool sent = m_lighting->PaintCustomKeys(keys);
    if (!sent) {
        ReportFailure(kNoticeDeviceWriteFailed, "custom colours not written");
    }
    return sent;
}

CKeySetControlUI* CNorvexKeyboardDevice::KeyPanel() const {
    // Null when the key panel is missing or is not a key-set control.
    return dynamic_cast<CKeySetControlUI*>(m_keyPanel.data());
}

void CNorvexKeyboardDevice::SetKeyAssignment(uint32_t word0, uint32_t word1, uint32_t word2) {
    // Ignored when no key is selected or the selection is past the end of the list.
    if (m_selectedKey < 0 || static_cast<size_t>(m_selectedKey) >= m_assignments.size()) {
        return;
    }
    const uint32_t words[3] = {word0, word1, word2};
    // Copies the three 32-bit words over the selected entry's bytes, which requires the entry to
    // be exactly twelve bytes; the assert stops the build otherwise.
    static_assert(sizeof(words) == sizeof(KeyListEntry));
    std::memcpy(&m_assignments[static_cast<size_t>(m_selectedKey)], words, sizeof(words));
    m_profile.SetKeyList(m_assignments);
}

void CNorvexKeyboardDevice::SetAssignments(const std::vector<KeyListEntry>& list) {
    m_assignments = list;
    m_profile.SetKeyList(m_assignments);
}

void CNorvexKeyboardDevice::SetSecondAssignments(const std::vector<KeyListEntry>& list) {
    m_secondAssignments = list;
    m_profile.SetSecondKeyList(m_secondAssignments);
}

// --- Frame output ------------------------------------------------------------------------------

bool CNorvexKeyboardDevice::ModeIsDeviceDriven(int mode) {
    // True only for modes 7, 8, 9, 16, 17, 18 and 20; every other mode gives false.
    switch (mode) {
        case 7:
        case 8:
        case 9:
        case 16:
        case 17:
        case 18:
        case 20:
            return true;
        default:
            return false;
    }
}

void CNorvexKeyboardDevice::OutputFrame() {
    // With lighting control off neither the picture nor the keyboard is updated.
    if (m_lightingControl.load() == 0) {
        return;
    }
    // The picture is refreshed before the send check, so it follows the frame even when no output
    // is wanted.
    RefreshPicture();
    if (!m_lighting->FrameOutputWanted()) {
        return;
    }
    uint64_t generation = 0;
    if (!m_lighting->SendFrame(generation)) {
        std::this_thread::sleep_for(kFailedFramePause);
    }
}

void CNorvexKeyboardDevice::SetLight(int index, LightEntry entry) {
    // Negative indices are ignored. Otherwise the light is published, the writer is told the frame
    // changed, and a picture update is requested.
    if (index >= 0) {
        m_lighting->Effects().SetPublishedLight(static_cast<size_t>(index), entry);
        m_lighting->Writer().FrameChanged();
        PictureFrameReady();
    }
}

LightEntry CNorvexKeyboardDevice::GetLight(int index) const {
    LightEntry entry{};
    m_lighting->Effects().ReadFrame([&](const effects::LightBuffer& lights) {
        // An out-of-range index leaves the value-initialised entry, so callers get an all-zero
        // light rather than an error.
        if (index >= 0 && static_cast<size_t>(index) < lights.size()) {
            entry = lights[static_cast<size_t>(index)];
        }
    });
    return entry;
}

void CNorvexKeyboardDevice::RefreshPicture() {
    // Frames published from here on ask for the next refresh.
    m_pictureRequested.store(false);
    // With lighting control off the picture keeps the colours it has.
    if (m_lightingControl.load() == 0) {
        return;
    }
    const effects::SoftwareLighting& lighting = m_lighting->Effects();
    // Once a picture has been shown, an unchanged frame generation means there is nothing new to
    // copy.
    if (m_pictureShown && lighting.FrameGeneration() == m_pictureGeneration) {
        return;
    }
    m_pictureGeneration = lighting.CopyFrame(m_pictureLights);
    m_pictureShown = true;
    m_pictureClock.start();
    // Only as many buttons as both lists have are updated; hidden buttons keep their colour until
    // a later refresh.
    const size_t count = std::min(m_pictureLights.size(), m_lightButtons.size());
    for (size_t i = 0; i < count; ++i) {
        CDeviceKeyButtonUI* button = m_lightButtons[i];
        if (button != nullptr && button->isVisible()) {
            const LightEntry& e = m_pictureLights[i];
            button->SetLightColour(PackPreviewColour(e), e.brightness, true);
        }
    }
}

void CNorvexKeyboardDevice::PictureFrameReady() {
    // One hand-over at a time; the picture takes the newest frame when it runs.
    if (!m_pictureVisible.load(std::memory_order_acquire) || m_pictureRequested.exchange(true)) {
        return;
    }
    PostToObjectThread(this, [this] { ShowNewFrame(); });
}

void CNorvexKeyboardDevice::ShowNewFrame() {
    // While hidden, the pending request is cleared so a later frame can post again after the page
    // is shown.
    if (!m_pictureVisible.load()) {
        m_pictureRequested.store(false);
        return;
    }
    // A running timer already holds a refresh for this period.
    if (m_pictureTimer.isActive()) {
        return;
    }
    // At most once per screen refresh: a frame that comes sooner waits for the next one, and
    // the frames published meanwhile post nothing (the request stays set until the refresh).
    const qint64 since = m_pictureClock.isValid() ? m_pictureClock.elapsed() : m_picturePeriodMs;
    if (since < m_picturePeriodMs) {
        m_pictureTimer.start(static_cast<int>(m_picturePeriodMs - since));
        return;
    }
    RefreshPicture();
}

void CNorvexKeyboardDevice::showEvent(QShowEvent* event) {
    CNorvexUSBDevice::showEvent(event);
    // The picture follows published frames while the page is shown, and costs nothing hidden.
    const QScreen* screen = this->screen();
    const qreal hz = screen != nullptr ? screen->refreshRate() : 60.0;
    m_picturePeriodMs = static_cast<int>(1000.0 / std::clamp(hz, 24.0, 240.0));
    m_pictureVisible.store(true);
    // Clearing m_pictureShown forces RefreshPicture to copy the frame even if its generation has
    // not changed.
    m_pictureShown = false;
    RefreshPicture();
}

void CNorvexKeyboardDevice::hideEvent(QHideEvent* event) {
    // After this, PictureFrameReady posts nothing, and any refresh the timer was holding is
    // dropped.
    m_pictureVisible.store(false);
    m_pictureTimer.stop();
    CNorvexUSBDevice::hideEvent(event);
}

// --- Page -----------------------------------------------------------------------------------

void CNorvexKeyboardDevice::SetFunctionPage(int page) {
    CNorvexUSBDevice::SetFunctionPage(page);
    // The Fn key is enabled on page 1 and disabled on page 2; other pages leave it as it was.
    if (CDeviceKeyButtonUI* fn = KeyButton(kFnKey)) {
        if (page == 1) {
            fn->setEnabled(true);
        } else if (page == 2) {
            fn->setEnabled(false);
        }
    }
}

void CNorvexKeyboardDevice::RefreshPage() {
    // Shows m_lightSettings and the audio settings on the lighting panel, then sets each system
    // control from the flags and values in m_system.
    if (CLightControlUI* panel = LightPanel()) {
        panel->Show(m_lightSettings);
        panel->ShowAudio(AudioLightSettingsFromWords(m_audioLightSettings));
    }
    SetWinLock(system_stage::WinFlag(m_system));
    SetWasd(system_stage::WFlag(m_system));
    SetKey6(system_stage::Key6Flag(m_system));
    SetRepeatRate(system_stage::Repeat(m_system));
    SetRepeatDelayOption(system_stage::RepeatDelay(m_system));
    // The repeat text input is cleared and its tooltip reset on every refresh.
    ClearRepeatInput();
    SetRepeatInputTip();
    SetPollingRateOption(system_stage::PollingRate(m_system));
}

void CNorvexKeyboardDevice::ReloadPageTexts() {
    RefreshPage();
    RefreshKeyTexts();
}

CDuiString CNorvexKeyboardDevice::Translate(const CDuiString& key) {
    // Sets the probe control's text to the key wrapped as %[key] and returns what the control then
    // holds. Without that control the resource manager's text is used.
    if (QWidget* probe = ui::FindControl(this, "text_test")) {
        ui::SetText(probe, QString("%[") + key.GetData() + "]");
        return ui::GetText(probe);
    }
    return CResourceManager::Instance().GetText(key);
}

void CNorvexKeyboardDevice::SelectNumberedOption(const char* prefix, int n) {
    // Values outside 0–3 select option 0. Every one of the four controls is set, so exactly one
    // ends up selected.
    if (n < 0 || n >= kOptionCount) {
        n = 0;
    }
    for (int i = 0; i < kOptionCount; ++i) {
        QWidget* option = ui::FindControl(this, CDuiString::FormatText("%s%d", prefix, i));
        ui::SetSelected(option, i == n, false);
    }
}

int CNorvexKeyboardDevice::SelectedNumberedOption(const char* prefix) const {
    auto* self = const_cast<CNorvexKeyboardDevice*>(this);
    // Returns the first selected index, or -1 when none is selected; ApplySystemOptions turns -1
    // into 0.
    for (int i = 0; i < kOptionCount; ++i) {
        if (ui::IsSelected(ui::FindControl(self, CDuiString::FormatText("%s%d", prefix, i)))) {
            return i;
        }
    }
    return -1;
}

void CNorvexKeyboardDevice::SetPollingRateOption(int n) {
    SelectNumberedOption("polling_rate_option_", n);
}

void CNorvexKeyboardDevice::SetRepeatDelayOption(int n) {
    if (n < 0 || n >= kOptionCount) {
        n = 0;
    }
    SelectNumberedOption("repeat_delay_check_", n);
    // The label shows n*250+250 ms: option 2 shows 750ms, and an out-of-range value shows 250ms.
    const QString text =
        Translate("Repeat_Delay_Time").GetData() + QString::number(n * 250 + 250) + "ms";
    ui::SetText(ui::FindControl(this, "repeat_delay_time_label1"), text);
}

void CNorvexKeyboardDevice::SetWinLock(int flag) {
    ui::SetSelected(ui::FindControl(this, "winlockflag_option"), flag != 0, false);
}

void CNorvexKeyboardDevice::SetWasd(int flag) {
    ui::SetSelected(ui::FindControl(this, "wflag_option"), flag != 0, false);
}

void CNorvexKeyboardDevice::SetKey6(int flag) {
    ui::SetSelected(ui::FindControl(this, "6flag_option"), flag != 0, false);
}

void CNorvexKeyboardDevice::SetRepeatRate(int value) {
    ui::SetValue(ui::FindControl(this, "repeat_rate_slider"), value);
}

void CNorvexKeyboardDevice::ClearRepeatInput() {
    ui::SetText(ui::FindControl(this, "repeat_input_richedit"), "");
}

void CNorvexKeyboardDevice::SetRepeatInputTip() {
    ui::SetToolTip(ui::FindControl(this, "repeat_input_richedit"), Translate("Repeat_input_text"));
}

int CNorvexKeyboardDevice::GetPollingRateOption() const {
    return SelectedNumberedOption("polling_rate_option_");
}

int CNorvexKeyboardDevice::GetRepeatDelayOption() const {
    return SelectedNumberedOption("repeat_delay_check_");
}

int CNorvexKeyboardDevice::GetWinLock() const {
    return ui::IsSelected(
               ui::FindControl(const_cast<CNorvexKeyboardDevice*>(this), "winlockflag_option"))
               ? 1
               : 0;
}

int CNorvexKeyboardDevice::GetWasd() const {
    return ui::IsSelected(ui::FindControl(const_cast<CNorvexKeyboardDevice*>(this), "wflag_option"))
               ? 1
               : 0;
}

int CNorvexKeyboardDevice::GetKey6() const {
    return ui::IsSelected(ui::FindControl(const_cast<CNorvexKeyboardDevice*>(this), "6flag_option"))
               ? 1
               : 0;
}

int CNorvexKeyboardDevice::GetRepeatRate() const {
    return ui::GetValue(
        ui::FindControl(const_cast<CNorvexKeyboardDevice*>(this), "repeat_rate_slider"));
}

// --- Key captions -----------------------------------------------------------------------------

CDuiString CNorvexKeyboardDevice::AssignmentText(const KeyCode& code) {
    // Checked in order: the all-zero 0x20 code and then an exact table row. Next, for type 0x20,
    // the code is built from modifier and key rows. Then macro codes whose index has a name;
    // anything else gets the close text.
    if (code.type == 0x20 && code.param1 == 0 && code.param2 == 0) {
        return Translate("close_text");
    }
    const int row = FindKeyCodeRow(code.type, code.param1, code.param2);
    if (row >= 0) {
        return Translate(KeyCodeTableRow(row).name);
    }
    if (code.type == 0x20) {
        // Modifiers, then the key: "Ctrl+Shift+A".
        CDuiString text;
        // Each of the first kModifierRowCount rows whose p1 bits are set in param1 adds its name
        // and a "+".
        for (int m = 0; m < kModifierRowCount; ++m) {
            const KeyCodeRow& mod = KeyCodeTableRow(m);
            if ((code.param1 & mod.p1) != 0) {
                text += Translate(mod.name).GetData() + QStringLiteral("+");
            }
        }
        // The key itself is looked up only among the rows after the modifier rows, with param1
        // zero.
        const int key = FindKeyCodeRow(0x20, 0, code.param2, kModifierRowCount);
        if (key >= 0) {
            return text + Translate(KeyCodeTableRow(key).name);
        }
        // With modifiers but no key, the trailing "+" is dropped, so "Ctrl+Shift+" becomes
        // "Ctrl+Shift".
        if (!text.IsEmpty()) {
            return text.Left(text.GetLength() - 1);
        }
    }
    if (IsMacroCode(ToBytes(code)) && code.param1 < m_macroNames.size()) {
        return m_macroNames[code.param1];
    }
    return Translate("close_text");
}

void CNorvexKeyboardDevice::RefreshKeyTexts() {
    // Works on a copy, so the loop does not run over m_assignments itself.
    const std::vector<KeyListEntry> list = m_assignments;
    for (size_t key = 0; key < list.size(); ++key) {
        SetKeyTip(static_cast<int>(key), AssignmentText(list[key].current.code));
    }
}

void CNorvexKeyboardDevice::SetKeyTip(int key, const CDuiString& text) {
    CDeviceKeyButtonUI* button = KeyButton(key);
    if (button == nullptr) {
        return;
    }
    // A key counts as remapped when its current text differs, ignoring case, from the text of its
    // default code. The tooltip shows the default name, a line break, then the Key_Set label and
    // the current text.
    const CDuiString title = AssignmentText(ToKeyCode(KeyboardDefaultCode(key)));
    button->SetRemapped(title.CompareNoCase(text) != 0);
    button->setToolTip(title.GetData() + "\n" + Translate("Key_Set").GetData() + text.GetData());
}

int CNorvexKeyboardDevice::WriteLightRecord(int profileNumber, int indexByte, int, int, int) {
    // The last three arguments are ignored. If the mode list is missing, the name lists are
    // reloaded once, since a page without a lighting panel has not loaded them.
    if (!CanEncodeLightRecord(m_modeValues)) {
        // A page without a lighting panel has not read the name lists yet.
        ReloadNameLists();
    }
    if (!CanEncodeLightRecord(m_modeValues)) {
        // Without the mode list the record would carry mode code 0, which nobody chose.
        ReportFailure(kNoticeLightModesMissing, "light record not written: no mode list in " +
                                                    QString(DefaultDataFolder().GetData()) +
                                                    "default_light.json");
        return 0;
    }
    // The record is encoded from the profile's light info and system stages, not from the live
    // m_lightSettings.
    const LightRecord record =
        EncodeLightRecord(m_profile.GetLightInfo(), m_profile.GetSystemStages(),
                          static_cast<uint8_t>(indexByte), m_modeValues);
    // Profile numbers outside 0–255 return 0 without writing. A failed write reports and returns
    // the command's code, and success returns 1.
    if (profileNumber < 0 || profileNumber > 0xFF) {
        return 0;
    }
    const int32_t r =
        keyboard::WriteLightRecord(m_link, record, static_cast<uint8_t>(profileNumber));
    if (r != kCommandOk) {
        ReportFailure(kNoticeDeviceWriteFailed, QString("light record not written: %1").arg(r));
        return r;
    }
    return 1;
}

}  // namespace ravo
