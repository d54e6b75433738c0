/*
 * Turns the lighting panel's notifications into changes on the shown device. Most handlers read
 * one value from the panel, put it in a LightChange and call Commit, which stores the merged
 * settings, saves and applies the profile and writes the light record. Colour handlers go through
 * CommitColour, which then redraws the panel's colour from the device. Music lighting is stored
 * and applied through the three audio words without a record. OnSameMode spreads the shown
 * device's effect to every open connected device and then calls the hook so the synchronised
 * painting can run.
 */
#include "app/actions/LightingActions.h"

#include "app/actions/SyncLighting.h"
#include "app/toolkit/ControlOps.h"
#include "devices/common/page/NorvexUSBDevice.h"
#include "panels/DeviceKeyButtonUI.h"
#include "panels/LightControlUI.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

namespace ravo {

// Debug lines of each commit are hidden unless the category is enabled; warnings show by default.
Q_LOGGING_CATEGORY(lcLighting, "ravo.lighting", QtWarningMsg)

namespace {

// The mouse's record carries the screen size (the other devices ignore it).
QSize ScreenSize() {
    // Without a primary screen the result is a default QSize, whose width and height are both -1.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().size() : QSize();
}
int ScreenWidth() {
    return ScreenSize().width();
}
int ScreenHeight() {
    return ScreenSize().height();
}

// Key clicks and picture selections paint custom colours only on this function page.
constexpr int kLightingPage = 1;
// Picture selections paint keys only while the keyboard is in this lighting mode.
constexpr int kCustomLightsMode = 20;

// Device kinds 1 and 9 are the only ones that take custom key painting.
bool IsKeyboard(const CNorvexUSBDevice* device) {
    return device->GetDeviceKind() == 1 || device->GetDeviceKind() == 9;
}

// A tab or option that lost its selection reports as well; only the selected one counts.
bool Deselected(const RoutedNotify& n) {
    // A sender that is not a widget counts as selected, so its action goes on.
    auto* option = qobject_cast<QWidget*>(n.control);
    return option != nullptr && !ui::IsSelected(option);
}

// The colour is read as 0xAARRGGBB. For 0xFF102030 the helpers give red 0x10, green 0x20 and blue
// 0x30, and the byte casts drop alpha and higher bits.
uint8_t Red(quint32 argb) {
    return static_cast<uint8_t>(argb >> 16);
}
uint8_t Green(quint32 argb) {
    return static_cast<uint8_t>(argb >> 8);
}
uint8_t Blue(quint32 argb) {
    return static_cast<uint8_t>(argb);
}

}  // namespace

LightingActions::LightingActions(NotifyRouter& router, CurrentDevice current,
                                 ConnectedDevices connected)
    : m_current(std::move(current)), m_connected(std::move(connected)) {
    // Binding in the constructor lets the handlers capture this. The router must not call them
    // after this object is destroyed.
    Bind(router);
}

CLightControlUI* LightingActions::Panel() const {
    CNorvexUSBDevice* device = m_current();
    // Returns null when no device is shown or the device has no light panel. The handlers use this
    // as their guard.
    return device != nullptr ? device->LightPanel() : nullptr;
}

bool LightingActions::Commit(const LightChange& change) {
    CNorvexUSBDevice* device = m_current();
    if (device == nullptr)
        return false;
    const LightSettings settings = ApplyLightChange(device->GetLightSettings(), change);
    // Turning sync off hands this device back from the synchronised painting before its own
    // settings are written.
    device->Link().SetLightingSync(false);
    device->SetLightSettings(settings);
    // The record is written even when saving fails. The result is true only when both the save and
    // the record (which must return 1) succeed.
    const bool saved = device->SaveProfile();
    device->ApplyProfile();
    // The screen size travels in the record; devices other than the mouse ignore it.
    const int written = device->WriteLightRecord(0, 0, 1, ScreenWidth(), ScreenHeight());
    qCDebug(lcLighting) << "lighting mode" << settings.mode << "saved" << saved << "record"
                        << written;
    return saved && written == 1;
}

void LightingActions::CommitColour(uint8_t red, uint8_t green, uint8_t blue) {
    LightChange change;
    change.colour = {red, green, blue};
    // The commit's result is not checked. The panel is redrawn from the device's settings
    // afterwards, not from the arguments.
    Commit(change);
    if (CLightControlUI* panel = Panel()) {
        // Panel() returned a panel from the same lookup, so m_current() is a device here.
        const LightSettings s = m_current()->GetLightSettings();
        panel->ShowColour(s.red, s.green, s.blue);
        panel->SetMulticolour(s.multiColor != 0);
    }
}

void LightingActions::Bind(NotifyRouter& router) {
    using A = NotifyAction;
    router.Bind(A::LightModeSelected, [this](const RoutedNotify&) {
        CLightControlUI* panel = Panel();
        if (panel == nullptr)
            return;
        const int mode = panel->SelectedMode();
        // Nothing is saved for a refused mode.
        if (!panel->IsModeOffered(mode)) {
            // A mode the list does not offer is not taken; the list shows the device's mode.
            panel->SelectMode(m_current()->GetLightSettings().mode);
            return;
        }
        // The panel lays out the controls for the new mode before the change is committed.
        panel->LayOut(mode);
        LightChange change;
        change.mode = mode;
        Commit(change);
    });
    router.Bind(A::LightBrightness, [this](const RoutedNotify&) {
        if (CLightControlUI* panel = Panel()) {
            LightChange change;
            change.brightness = panel->Brightness();
            Commit(change);
        }
    });
    router.Bind(A::LightSpeed, [this](const RoutedNotify&) {
        if (CLightControlUI* panel = Panel()) {
            LightChange change;
            change.speed = panel->Speed();
            Commit(change);
        }
    });
    router.Bind(A::LightDirection, [this](const RoutedNotify& n) {
        CLightControlUI* panel = Panel();
        // A direction option that lost its selection is ignored, so a change commits once.
        if (panel == nullptr || Deselected(n))
            return;
        LightChange change;
        change.direction = panel->Direction();
        Commit(change);
    });
    router.Bind(A::LightMulticolour, [this](const RoutedNotify&) {
        if (CLightControlUI* panel = Panel()) {
            LightChange change;
            change.multiColour = panel->Multicolour() ? 1 : 0;
            Commit(change);
        }
    });
    router.Bind(A::LightColourPicked, [this](const RoutedNotify&) {
        if (CLightControlUI* panel = Panel()) {
            const quint32 c = panel->PaletteColour();
            CommitColour(Red(c), Green(c), Blue(c));
        }
    });
    router.Bind(A::ColourSwatch, [this](const RoutedNotify& n) {
        if (CLightControlUI* panel = Panel()) {
            const quint32 c = panel->SwatchColour(n.number);
            CommitColour(Red(c), Green(c), Blue(c));
        }
    });
    router.Bind(A::LightColourEdited, [this](const RoutedNotify& n) {
        CLightControlUI* panel = Panel();
        if (panel == nullptr)
            return;
        LightSettings s = m_current()->GetLightSettings();
        uint8_t* components[3] = {&s.red, &s.green, &s.blue};
        // arg1 picks red, green or blue as 0, 1 or 2. Values outside that range are clamped, so 5
        // edits blue.
        uint8_t& component = *components[std::clamp(n.arg1, 0, 2)];
        // The cast keeps the low 8 bits, so a typed 300 becomes 44.
        const auto typed = static_cast<uint8_t>(panel->TakeColourField(n.arg1));
        // Leaving a field unchanged (focus moving on) sends nothing.
        if (typed == component && s.multiColor == 0)
            return;
        // With multicolour on, even an unchanged value is committed.
        component = typed;
        CommitColour(s.red, s.green, s.blue);
    });
    router.Bind(A::LightSubModeSelected, [this](const RoutedNotify&) {
        if (CLightControlUI* panel = Panel()) {
            LightChange change;
            change.subMode = panel->SelectedSubMode();
            Commit(change);
        }
    });
    router.Bind(A::CustomLightGroupSelected, [this](const RoutedNotify&) {
        CNorvexUSBDevice* device = m_current();
        CLightControlUI* panel = Panel();
        // A negative group means none is selected, and nothing is written.
        if (panel == nullptr || panel->SelectedCustomGroup() < 0)
            return;
        // The keyboard shows the page its record names: the record follows the group.
        if (device->SelectCustomGroup(panel->SelectedCustomGroup()))
            device->WriteLightRecord(0, 0, 1, ScreenWidth(), ScreenHeight());
    });
    router.Bind(A::CustomPaintAll, [this](const RoutedNotify&) {
        if (CNorvexUSBDevice* device = m_current())
            device->FillCustomLights(1);
    });
    router.Bind(A::CustomPaintOff, [this](const RoutedNotify&) {
        if (CNorvexUSBDevice* device = m_current())
            device->FillCustomLights(0);
    });
    router.Bind(A::PictureKeysSelected, [this](const RoutedNotify& n) {
        // A sender that is not a widget gives null, which OnPictureKeysSelected rejects.
        OnPictureKeysSelected(qobject_cast<QWidget*>(n.control));
    });
    router.Bind(A::SameModeAllDevices, [this](const RoutedNotify&) { OnSameMode(); });

    // A music mode or multicolour change takes the colour button's colour along. Choosing which
    // colour to edit does not.
    router.Bind(A::MusicModeSelected, [this](const RoutedNotify&) { StoreMusic(true); });
    router.Bind(A::MusicMulticolour, [this](const RoutedNotify&) { StoreMusic(true); });
    router.Bind(A::MusicColourTarget, [this](const RoutedNotify& n) {
        if (!Deselected(n))
            StoreMusic(false);
    });
    router.Bind(A::MusicColourPicked, [this](const RoutedNotify&) {
        if (CLightControlUI* panel = Panel()) {
            const quint32 c = panel->AudioPaletteColour();
            // SetMusicColour puts the colour into the foreground or the background, depending on
            // the panel's colour type.
            SetMusicColour(Red(c), Green(c), Blue(c));
        }
    });
    router.Bind(A::MusicColourSwatch, [this](const RoutedNotify& n) {
        if (CLightControlUI* panel = Panel()) {
            const quint32 c = panel->AudioSwatchColour(n.number);
            SetMusicColour(Red(c), Green(c), Blue(c));
        }
    });
    router.Bind(A::MusicColourEdited, [this](const RoutedNotify& n) {
        CLightControlUI* panel = Panel();
        if (panel == nullptr)
            return;
        const AudioLightSettings a = panel->AudioShown();
        // A nonzero colour type edits the foreground colour. The two components not typed in keep
        // the values the panel shows.
        const bool foreground = a.colorType != 0;
        uint8_t rgb[3] = {foreground ? a.fgRed : a.bkRed, foreground ? a.fgGreen : a.bkGreen,
                          foreground ? a.fgBlue : a.bkBlue};
        // The component index is clamped as for the main colour fields, and the typed value is cut
        // to 8 bits.
        rgb[std::clamp(n.arg1, 0, 2)] = static_cast<uint8_t>(panel->TakeAudioColourField(n.arg1));
        SetMusicColour(rgb[0], rgb[1], rgb[2]);
    });
    router.Bind(A::MusicBackgroundOff, [this](const RoutedNotify&) {
        CNorvexUSBDevice* device = m_current();
        CLightControlUI* panel = Panel();
        if (panel == nullptr)
            return;
        AudioLightSettings a = panel->ReadAudio(false);
        // Only the background is zeroed; the foreground colour and the other audio fields keep
        // what the panel read.
        a.bkRed = a.bkGreen = a.bkBlue = 0;
        const AudioLightWords w = AudioLightSettingsToWords(a);
        device->SetAudioLightSettings(w.word0, w.word1, w.word2);
        device->SaveProfile();
        device->ApplyProfile();
    });
}

bool LightingActions::OnKeyClicked(int key) {
    CNorvexUSBDevice* device = m_current();
    // False lets the caller treat the click some other way. Unlike picture selections, a single
    // click does not require the custom lights mode.
    if (device == nullptr || device->GetFunctionPage() != kLightingPage || !IsKeyboard(device))
        return false;
    device->PaintCustomKeys({key});
    return true;
}

void LightingActions::OnPictureKeysSelected(QWidget* picture) {
    CNorvexUSBDevice* device = m_current();
    if (device == nullptr || picture == nullptr || device->GetFunctionPage() != kLightingPage ||
        !IsKeyboard(device) || device->GetLightSettings().mode != kCustomLightsMode)
        return;
    std::vector<int> keys;
    // Keys are checked in index order from 0 to GetKeyCount() - 1. Only selected buttons placed in
    // the reporting picture are painted.
    for (int key = 0; key < device->GetKeyCount(); ++key) {
        CDeviceKeyButtonUI* button = device->KeyButton(key);
        if (button != nullptr && button->parentWidget() == picture && button->IsSelected()) {
            keys.push_back(key);
            // The drag's marks end with the painting.
            button->SetSelected(false);
            button->update();
        }
    }
    // An empty selection sends nothing to the device.
    if (!keys.empty())
        device->PaintCustomKeys(keys);
}

void LightingActions::RefreshSameModeAllowed() {
    const std::vector<CNorvexUSBDevice*> devices = m_connected();
    // The button is allowed only with two or more connected devices. Every connected panel gets
    // the same answer.
    const bool allowed = devices.size() >= 2;
    for (CNorvexUSBDevice* device : devices) {
        if (CLightControlUI* panel = device->LightPanel())
            panel->SetSameModeAllowed(allowed);
    }
}

void LightingActions::OnSameMode() {
    CNorvexUSBDevice* current = m_current();
    if (current == nullptr)
        return;
    const LightSettings settings = current->GetLightSettings();
    // By device kind, whether the device is reached by cable or through its receiver.
    const int effect = CommonEffectOfMode(current->GetDeviceKind(), settings.mode);
    // A negative effect means the shown mode has no shared counterpart, and no device is changed.
    if (effect < 0)
        return;
    // The effect and settings are stored before any device is flagged for synchronised painting.
    SyncLightingStore::Instance().Store(effect, settings);
    // Each device takes its own mode for the effect; then its own steps are held still and the
    // synchronised lighting worker paints all of them together.
    for (CNorvexUSBDevice* device : m_connected()) {
        // Closed devices and devices with no mode for the effect are skipped, so the spread may
        // reach only some devices.
        if (!device->Link().IsOpen())
            continue;
        const int mode = ModeOfCommonEffect(device->GetDeviceKind(), effect);
        if (mode < 0)
            continue;
        // Each device, the shown one included, gets the shown device's settings with only the mode
        // replaced.
        LightSettings own = settings;
        own.mode = static_cast<uint8_t>(mode);
        if (CLightControlUI* panel = device->LightPanel())
            panel->Show(own);
        device->SetLightSettings(own);
        device->SaveProfile();
        device->ApplyProfile();
        device->WriteLightRecord(0, 0, 1, ScreenWidth(), ScreenHeight());
        // Last: reading or applying the record gives the lights back to the device.
        device->Link().SetLightingSync(true);
    }
    // The hook runs once after the loop, even when no device was flagged.
    if (m_sameModeHook)
        m_sameModeHook();
}

void LightingActions::StoreMusic(bool takeColour) {
    CNorvexUSBDevice* device = m_current();
    if (device == nullptr || device->LightPanel() == nullptr)
        return;
    // takeColour is passed as 1 or 0. The three audio words are stored, saved and applied; no
    // light record is written.
    const AudioLightWords w = device->ReadAudioLightSettings(takeColour ? 1 : 0);
    device->SetAudioLightSettings(w.word0, w.word1, w.word2);
    device->SaveProfile();
    device->ApplyProfile();
}

void LightingActions::SetMusicColour(uint8_t red, uint8_t green, uint8_t blue) {
    CNorvexUSBDevice* device = m_current();
    CLightControlUI* panel = Panel();
    if (panel == nullptr)
        return;
    AudioLightSettings a = panel->ReadAudio(false);
    // A foreground colour also clears sevenColor; a background colour leaves it unchanged.
    if (a.colorType != 0) {
        a.fgRed = red;
        a.fgGreen = green;
        a.fgBlue = blue;
        a.sevenColor = 0;
    } else {
        a.bkRed = red;
        a.bkGreen = green;
        a.bkBlue = blue;
    }
    const AudioLightWords w = AudioLightSettingsToWords(a);
    device->SetAudioLightSettings(w.word0, w.word1, w.word2);
    device->SaveProfile();
    device->ApplyProfile();
}

}  // namespace ravo
