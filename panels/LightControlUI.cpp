/*
 * Implements the lighting panel of a device page. Child controls are found by name through Part,
 * which caches them in m_parts. Show writes a LightSettings into the controls, and LayOut then
 * enables, shows or hides the mode-dependent areas: the keyboard style uses the LayoutOfMode
 * table, and the mouse pad style uses the fixed rules of LayOutPad. Colour fields are parsed with
 * LeadingNumber and kept to 0..255. Music lighting keeps the last AudioLightSettings in m_audio,
 * so ReadAudio starts from it and returns the result to it.
 */
#include "panels/LightControlUI.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"
#include "panels/ColorPaletteUI.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>

#include <algorithm>

namespace ravo {

namespace {

// Row height given to each mode list item as its size hint; only the height is used, since the
// width is 0.
constexpr int kItemHeight = 30;

// How one mode lays the keyboard's panel out. 'Y' enabled, 'N' disabled, '-' as the first step
// left it.
struct ModeLayout {
    // 'Y' or 'N' only in practice: LayOut passes `multiColour == 'Y'` straight to
    // EnableMultiColour, so a '-' here would disable the check box.
    char multiColour = 'N';
    // A '-' here makes LayOut skip EnableColour, leaving the colour fields and palette as the
    // previous layout left them, because LayOut does not reset them first.
    char colour = 'N';
    char direction = 'N';
    char brightness = 'N';
    char speed = 'N';
    bool colourAreaOff = false;  // "light_color_layout" disabled
    bool rgbOff = false;         // "deng_rgb_layout" disabled
    bool sameMode = false;       // the same-mode button may show
    bool speedHidden = false;
    bool subModes = false;
    bool customGroups = false;
    bool music = false;
    const char* forwardText = nullptr;  // direction texts of "deng_FXL_check", "deng_FXR_check"
    const char* backwardText = nullptr;
};

// The brace lists fill the first five flags in order (multiColour, colour, direction, brightness,
// speed), and every later field keeps its default. A mode not listed, such as 0, 19, anything
// above 30 or a negative number, falls to the default and gets everything disabled with no extras.
// For example, mode 12 gives multicolour and colour 'N', direction '-' (left enabled), brightness
// and speed 'Y', the RGB area disabled, and the vertical direction texts.
ModeLayout LayoutOfMode(int mode) {
    ModeLayout m;
    switch (mode) {
        case 1:
        case 2:
            return {'Y', 'Y', '-', 'Y', 'Y'};
        case 3:
        case 24:
            m = {'Y', 'Y', '-', 'Y', 'Y'};
            m.forwardText = "light_set_clockwise_text";
            m.backwardText = "light_set_anticlockwise_text";
            return m;
        case 4:
            m = {'N', 'N', 'N', 'Y', 'Y'};
            m.colourAreaOff = true;
            m.sameMode = true;
            return m;
        case 5:
        case 23:
            m = {'Y', 'Y', 'N', 'Y', 'Y'};
            m.sameMode = true;
            return m;
        case 6:
            m = {'Y', 'Y', 'N', 'Y', 'N'};
            m.sameMode = true;
            return m;
        case 7:
        case 8:
        case 9:
        case 10:
        case 13:
        case 14:
        case 15:
        case 22:
        case 25:
            return {'Y', 'Y', 'N', 'Y', 'Y'};
        case 11:
        case 26:
            m = {'N', 'N', 'N', 'Y', 'Y'};
            m.colourAreaOff = true;
            return m;
        case 12:
            m = {'N', 'N', '-', 'Y', 'Y'};
            m.rgbOff = true;
            m.forwardText = "light_set_down_to_up_text";
            m.backwardText = "light_set_up_to_down_text";
            return m;
        case 16:
            return {'Y', 'Y', 'N', 'Y', 'N'};
        case 17:
            m = {'N', 'N', 'N', 'Y', 'Y'};
            m.speedHidden = true;
            m.subModes = true;
            m.colourAreaOff = true;
            return m;
        case 18:
            m = {'N', 'N', 'Y', 'Y', 'N'};
            m.colourAreaOff = true;
            m.forwardText = "light_set_outside_to_inside_text";
            m.backwardText = "light_set_inside_to_outside_text";
            return m;
        case 20:
            m = {'N', 'Y', 'N', 'Y', 'N'};
            m.speedHidden = true;
            m.customGroups = true;
            return m;
        case 21:
            m = {'Y', 'Y', '-', 'Y', 'Y'};
            m.forwardText = "light_set_up_to_down_text";
            m.backwardText = "light_set_down_to_up_text";
            return m;
        case 27:
            return {'N', 'N', 'N', 'Y', 'Y'};
        // Only the same-mode flag is set; all five areas stay 'N', so this mode disables
        // everything but may still show the same-mode button.
        case 28:
            m.sameMode = true;
            return m;
        case 29:
            m = {'Y', 'Y', '-', 'Y', 'N'};
            m.speedHidden = true;
            m.music = true;
            return m;
        case 30:
            m = {'N', 'N', 'N', 'Y', 'N'};
            m.colourAreaOff = true;
            return m;
        default:
            return m;
    }
}

// A '-' flag leaves the widget's enabled state untouched.
void Apply(QWidget* w, char flag) {
    if (flag != '-')
        ui::SetEnabled(w, flag == 'Y');
}

// Packs an opaque colour; for example (255, 128, 0) gives 0xFFFF8000.
quint32 Argb(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

}  // namespace

CLightControlUI::CLightControlUI(QWidget* parent) : CControlT<QWidget>(parent) {}

// The QPointer becomes null when the widget is deleted or was never found, and either case
// triggers a fresh lookup. A name that cannot be found is therefore searched for again on each
// call and returns null. The const_cast is needed because the lookup runs from const getters, with
// m_parts marked mutable.
QWidget* CLightControlUI::Part(const char* name) const {
    const QString key = QString::fromLatin1(name);
    auto it = m_parts.find(key);
    if (it == m_parts.end() || it.value() == nullptr) {
        QWidget* found = ui::FindControl(const_cast<CLightControlUI*>(this), key);
        it = m_parts.insert(key, found);
    }
    return it.value();
}

// Items are matched by their "%[key]" form, so items already translated no longer match and are
// left as they are on later calls. Combo boxes that are absent are skipped.
void CLightControlUI::TranslateListItems() {
    for (const char* name : {"light_combo_ZZCCmodeSelect", "light_combo_custommodeSelect",
                             "light_combo_audiomodeSelect"}) {
        auto* combo = qobject_cast<QComboBox*>(Part(name));
        if (combo == nullptr)
            continue;
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            // mid(2, size - 3) drops the leading "%[" and the trailing "]"; for example, "%[abc]"
            // has size 6, and mid(2, 3) gives "abc".
            if (text.startsWith(QLatin1String("%[")) && text.endsWith(u']'))
                combo->setItemText(
                    i,
                    CResourceManager::Instance().GetText(text.mid(2, text.size() - 3)).GetData());
        }
    }
}

void CLightControlUI::SetModes(const std::vector<QString>& names, const std::vector<int>& visible,
                               int brightnessMaximum, int speedMaximum) {
    TranslateListItems();
    auto* combo = qobject_cast<QComboBox*>(Part("light_combo_modeSelect"));
    if (combo != nullptr) {
        // Clearing and refilling would otherwise emit selection changes. The previous blocking
        // state is restored rather than simply unblocking, so a caller that had already blocked
        // signals keeps them blocked.
        const bool was = combo->blockSignals(true);
        combo->clear();
        for (size_t i = 0; i < names.size(); ++i) {
            const int index = ui::AddItem(combo, names[i], true);
            combo->setItemData(index, QSize(0, kItemHeight), Qt::SizeHintRole);
            // Names past the end of `visible` count as hidden.
            const bool shown = i < visible.size() && visible[i] != 0;
            if (auto* view = qobject_cast<QListView*>(combo->view()))
                view->setRowHidden(index, !shown);
            // Disabled as well, so arrow keys and the wheel pass over it.
            if (auto* model = qobject_cast<QStandardItemModel*>(combo->model())) {
                if (QStandardItem* item = model->item(index))
                    item->setEnabled(shown);
            }
        }
        combo->blockSignals(was);
    }
    // Both sliders always start at 0; a maximum from the caller sets only the upper end.
    ui::SetRange(Part("deng_light_slider"), 0, brightnessMaximum);
    ui::SetRange(Part("deng_speed_slider"), 0, speedMaximum);
}

int CLightControlUI::ModeCount() const {
    auto* combo = qobject_cast<QComboBox*>(Part("light_combo_modeSelect"));
    return combo != nullptr ? combo->count() : 0;
}

// The mode is a list position. If the view is not a QListView, rows cannot be checked for hiding,
// so every in-range position counts as offered.
bool CLightControlUI::IsModeOffered(int mode) const {
    auto* combo = qobject_cast<QComboBox*>(Part("light_combo_modeSelect"));
    if (combo == nullptr || mode < 0 || mode >= combo->count())
        return false;
    auto* view = qobject_cast<QListView*>(combo->view());
    return view == nullptr || !view->isRowHidden(mode);
}

void CLightControlUI::SetSameModeAllowed(bool allowed) {
    m_sameModeAllowed = allowed;
    // Re-lays out the selected mode so the same-mode button follows the new permission at once.
    LayOut(SelectedMode());
}

// SelectMode already lays out the mode. The final LayOut runs again for s.mode after the colour,
// direction and sub-mode values are written.
void CLightControlUI::Show(const LightSettings& s) {
    SelectMode(s.mode);
    SetBrightness(s.brightness);
    SetSpeed(s.speed);
    ShowColour(s.red, s.green, s.blue);
    SetMulticolour(s.multiColor != 0);
    SelectSubMode(s.zzccLedMode);
    SetDirection(s.direction);
    LayOut(s.mode);
}

void CLightControlUI::SelectMode(int mode) {
    ui::SelectItem(Part("light_combo_modeSelect"), mode, false);
    LayOut(mode);
}

int CLightControlUI::SelectedMode() const {
    return ui::GetCurSel(Part("light_combo_modeSelect"));
}

// For the keyboard, the first step resets the shared areas to a base state: the main areas
// enabled, the extra selectors and same-mode button hidden, the left/right direction texts, and
// the normal colour tab. The mode's table entry then adjusts that base. For example, mode 29
// enables multicolour and colour, leaves direction enabled ('-'), enables brightness, disables and
// hides speed, shows the music selector and switches to the music colour tab.
void CLightControlUI::LayOut(int mode) {
    if (m_layoutStyle == kMousePadStyle) {
        LayOutPad(mode);
        return;
    }
    if (m_layoutStyle != kKeyboardStyle)
        return;  // the other device kinds' pages lay themselves out
    ui::SetEnabled(Part("deng_rgb_layout"), true);
    ui::SetEnabled(Part("deng_fx_layout"), true);
    ui::SetEnabled(Part("light_color_layout"), true);
    ui::SetEnabled(Part("lighteffect_layout"), true);
    ui::SetVisible(Part("lightcustom_layout"), false);
    ui::SetVisible(Part("light_combo_ZZCCmodeSelectLayout"), false);
    ui::SetVisible(Part("light_combo_AudiomodeSelectLayout"), false);
    ui::SetVisible(Part("deng_same_mode"), false);
    ui::SetVisible(Part("deng_speed_layout"), true);
    ui::SetResourceText(Part("deng_FXL_check"), "light_set_right_to_left_text");
    ui::SetResourceText(Part("deng_FXR_check"), "light_set_left_to_right_text");
    ui::SelectTab(Part("light_color_tablayout"), kNormalColours);

    const ModeLayout m = LayoutOfMode(mode);
    EnableMultiColour(m.multiColour == 'Y');
    if (m.colour != '-')
        EnableColour(m.colour == 'Y');
    Apply(Part("deng_fx_layout"), m.direction);
    Apply(Part("deng_light_layout"), m.brightness);
    Apply(Part("deng_speed_layout"), m.speed);
    if (m.colourAreaOff)
        ui::SetEnabled(Part("light_color_layout"), false);
    if (m.rgbOff)
        ui::SetEnabled(Part("deng_rgb_layout"), false);
    if (m.speedHidden)
        ui::SetVisible(Part("deng_speed_layout"), false);
    ui::SetVisible(Part("light_combo_ZZCCmodeSelectLayout"), m.subModes);
    ui::SetVisible(Part("lightcustom_layout"), m.customGroups);
    ui::SetVisible(Part("light_combo_AudiomodeSelectLayout"), m.music);
    if (m.music)
        ui::SelectTab(Part("light_color_tablayout"), kMusicColours);
    if (m.forwardText != nullptr) {
        ui::SetResourceText(Part("deng_FXL_check"), m.forwardText);
        ui::SetResourceText(Part("deng_FXR_check"), m.backwardText);
    }
    // The button needs both the mode's flag and the panel-wide permission from SetSameModeAllowed.
    ui::SetVisible(Part("deng_same_mode"), m.sameMode && m_sameModeAllowed);
}

// Uses fixed rules instead of the table. Mode 8 (off) disables brightness and every colour
// control; modes 3 and 8 hide and disable speed; mode 1 disables colour. For example, mode 2
// (breathe) enables brightness, speed, direction, colour and multicolour, and shows the same-mode
// button if it is allowed.
void CLightControlUI::LayOutPad(int mode) {
    const bool off = mode == 8;
    const bool still = mode == 3 || off;
    const bool wheelOnly = mode == 1;  // the spectrum takes no colour
    ui::SetVisible(Part("lightcustom_layout"), false);
    ui::SetVisible(Part("light_combo_ZZCCmodeSelectLayout"), false);
    ui::SetVisible(Part("light_combo_AudiomodeSelectLayout"), false);
    ui::SelectTab(Part("light_color_tablayout"), kNormalColours);
    ui::SetResourceText(Part("deng_FXL_check"), "light_set_right_to_left_text");
    ui::SetResourceText(Part("deng_FXR_check"), "light_set_left_to_right_text");
    ui::SetEnabled(Part("lighteffect_layout"), true);
    ui::SetEnabled(Part("deng_light_layout"), !off);
    ui::SetVisible(Part("deng_speed_layout"), !still);
    ui::SetEnabled(Part("deng_speed_layout"), !still);
    // Direction applies only to wave, breathe and the two chases.
    ui::SetEnabled(Part("deng_fx_layout"), mode == 0 || mode == 6 || mode == 7 || mode == 2);
    ui::SetEnabled(Part("light_color_layout"), !off && !wheelOnly);
    ui::SetEnabled(Part("deng_rgb_layout"), !off && !wheelOnly);
    EnableMultiColour(!off && !wheelOnly && !still);
    EnableColour(!off && !wheelOnly);
    // The effects every device can show: breathe, static, flash, spectrum, off.
    const bool common = mode == 1 || mode == 2 || mode == 3 || mode == 4 || mode == 8;
    ui::SetVisible(Part("deng_same_mode"), common && m_sameModeAllowed);
}

void CLightControlUI::EnableMultiColour(bool on) {
    ui::SetEnabled(Part("deng_7color_check"), on);
}

void CLightControlUI::EnableColour(bool on) {
    ui::SetEnabled(Part("deng_color_layout"), on);
    ui::SetEnabled(Part("colorpallet_layout"), on);
}

void CLightControlUI::SetBrightness(int value) {
    ui::SetValue(Part("deng_light_slider"), value);
}

int CLightControlUI::Brightness() const {
    return ui::GetValue(Part("deng_light_slider"));
}

void CLightControlUI::SetSpeed(int value) {
    ui::SetValue(Part("deng_speed_slider"), value);
}

int CLightControlUI::Speed() const {
    return ui::GetValue(Part("deng_speed_slider"));
}

namespace {

const char* const kColourFields[3] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
const char* const kAudioColourFields[3] = {"deng_audioedit_R", "deng_audioedit_G",
                                           "deng_audioedit_B"};

}  // namespace

// Components outside 0..2 are ignored, so no field is written.
void CLightControlUI::SetColourText(int component, const QString& text) {
    if (component >= 0 && component < 3)
        ui::SetText(Part(kColourFields[component]), text);
}

QString CLightControlUI::ColourText(int component) const {
    if (component < 0 || component >= 3)
        return {};
    return ui::GetText(Part(kColourFields[component])).GetData();
}

// Reads an optional sign and the digits after it. For example, " -12ab" trims to "-12ab" and gives
// -12. Empty text, a lone sign or a leading letter gives 0. Each step caps the value at 1000000,
// so "99999999" gives 1000000 and the int conversion cannot overflow.
int CLightControlUI::LeadingNumber(const QString& text) {
    // A sign and the digits that follow it; what comes after them is not part of the number.
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < t.size() && t[i].isDigit(); ++i) {
        value = std::min<long long>(value * 10 + t[i].digitValue(), 1000000);
    }
    return static_cast<int>(negative ? -value : value);
}

int CLightControlUI::TakeColourField(int component) {
    if (component < 0 || component >= 3)
        return 0;
    // For example, "300" becomes 255, "-5" becomes 0, and "12ab" is rewritten as "12".
    const int value = std::clamp(LeadingNumber(ColourText(component)), 0, 255);
    SetColourText(component, QString::number(value));
    return value;
}

int CLightControlUI::TakeAudioColourField(int component) {
    if (component < 0 || component >= 3)
        return 0;
    QWidget* field = Part(kAudioColourFields[component]);
    const int value = std::clamp(LeadingNumber(ui::GetText(field).GetData()), 0, 255);
    ui::SetText(field, QString::number(value));
    return value;
}

void CLightControlUI::SetPaletteColour(quint32 argb) {
    if (auto* palette = dynamic_cast<CColorPaletteUI*>(Part("deng_Color_Pallet")))
        palette->SetSelectedColour(argb);
    // The button's background is forced opaque by setting the alpha byte, while the palette
    // receives the value as passed.
    ui::SetBkColor(Part("deng_colordp_btn"), argb | 0xFF000000u);
}

quint32 CLightControlUI::PaletteColour() const {
    auto* palette = dynamic_cast<CColorPaletteUI*>(Part("deng_Color_Pallet"));
    // Opaque black stands in when the palette control is absent.
    return palette != nullptr ? palette->SelectedColour() : 0xFF000000u;
}

void CLightControlUI::ShowColour(uint8_t red, uint8_t green, uint8_t blue) {
    SetColourText(0, QString::number(red));
    SetColourText(1, QString::number(green));
    SetColourText(2, QString::number(blue));
    SetPaletteColour(Argb(red, green, blue));
}

// Swatches are looked up by their numbered name on each call, not cached through Part; a missing
// swatch gives 0.
quint32 CLightControlUI::SwatchColour(int n) const {
    QWidget* swatch = ui::FindControl(const_cast<CLightControlUI*>(this),
                                      CDuiString::FormatText("color_option_%d", n));
    return swatch != nullptr ? ui::GetBkColor(swatch) : 0;
}

void CLightControlUI::SetMulticolour(bool on) {
    ui::SetSelected(Part("deng_7color_check"), on, false);
}

bool CLightControlUI::Multicolour() const {
    return ui::IsSelected(Part("deng_7color_check"));
}

// The two direction checks act as a pair: a nonzero flag selects "deng_FXL_check" and zero selects
// "deng_FXR_check".
void CLightControlUI::SetDirection(int flag) {
    ui::SetSelected(Part("deng_FXL_check"), flag != 0, false);
    ui::SetSelected(Part("deng_FXR_check"), flag == 0, false);
}

int CLightControlUI::Direction() const {
    // Returns 1 only when the left check is selected; if neither is selected, it reads as 0.
    return ui::IsSelected(Part("deng_FXL_check")) ? 1 : 0;
}

void CLightControlUI::SelectSubMode(int position) {
    ui::SelectItem(Part("light_combo_ZZCCmodeSelect"), position, false);
}

int CLightControlUI::SelectedSubMode() const {
    return ui::GetCurSel(Part("light_combo_ZZCCmodeSelect"));
}

void CLightControlUI::SelectCustomGroup(int position) {
    ui::SelectItem(Part("light_combo_custommodeSelect"), position, false);
}

int CLightControlUI::SelectedCustomGroup() const {
    return ui::GetCurSel(Part("light_combo_custommodeSelect"));
}

// --- music lighting ---------------------------------------------------------------------

void CLightControlUI::ShowAudio(const AudioLightSettings& a) {
    // A copy is kept so that ReadAudio can carry over the fields it does not read back from the
    // controls.
    m_audio = a;
    ui::SelectItem(Part("light_combo_audiomodeSelect"), a.audioMode, false);
    const bool foreground = a.colorType != 0;
    ui::SetSelected(Part("audio_FgColor_check"), foreground, false);
    ui::SetSelected(Part("audio_BkColor_check"), !foreground, false);
    // The seven-colour option applies only to the foreground colour, so it is disabled when the
    // background is shown.
    ui::SetEnabled(Part("deng_7audiocolor_check"), foreground);
    if (foreground) {
        ui::SetSelected(Part("deng_7audiocolor_check"), a.sevenColor != 0, false);
        ShowAudioColour(a.fgRed, a.fgGreen, a.fgBlue);
    } else {
        ShowAudioColour(a.bkRed, a.bkGreen, a.bkBlue);
    }
    // Audio mode 3 takes no colour, so both colour areas are disabled for it.
    const bool colourUsed = a.audioMode != 3;
    ui::SetEnabled(Part("light_audiocolor_layout"), colourUsed);
    ui::SetEnabled(Part("audiocolorpallet_layout"), colourUsed);
}

void CLightControlUI::ShowAudioColour(uint8_t red, uint8_t green, uint8_t blue) {
    ui::SetText(Part("deng_audioedit_R"), QString::number(red));
    ui::SetText(Part("deng_audioedit_G"), QString::number(green));
    ui::SetText(Part("deng_audioedit_B"), QString::number(blue));
    const quint32 argb = Argb(red, green, blue);
    if (auto* palette = dynamic_cast<CColorPaletteUI*>(Part("deng_audioColor_Pallet")))
        palette->SetSelectedColour(argb);
    ui::SetBkColor(Part("deng_audiocolordp_btn"), argb);
}

// The colour type is resolved from both checks and the previous type. Background alone gives 0 and
// foreground alone gives 1. With both checked, the newly checked one wins: a previous 1 gives 0,
// and a previous 0 gives 1. With neither checked, the type is 1.
AudioLightSettings CLightControlUI::ReadAudio(bool takeColour) {
    AudioLightSettings a = m_audio;
    a.audioMode =
        static_cast<uint8_t>(std::max(0, ui::GetCurSel(Part("light_combo_audiomodeSelect"))));
    a.sevenColor = ui::IsSelected(Part("deng_7audiocolor_check")) ? 1 : 0;
    const bool background = ui::IsSelected(Part("audio_BkColor_check"));
    const bool foreground = ui::IsSelected(Part("audio_FgColor_check"));
    a.colorType = background && (m_audio.colorType == 1 || !foreground) ? 0 : 1;
    // The button's colour is split into its red, green and blue bytes and stored in the background
    // or foreground slots according to the type just resolved.
    if (takeColour) {
        const quint32 c = ui::GetBkColor(Part("deng_audiocolordp_btn"));
        const auto r = static_cast<uint8_t>(c >> 16);
        const auto g = static_cast<uint8_t>(c >> 8);
        const auto b = static_cast<uint8_t>(c);
        if (a.colorType == 0) {
            a.bkRed = r;
            a.bkGreen = g;
            a.bkBlue = b;
        } else {
            a.fgRed = r;
            a.fgGreen = g;
            a.fgBlue = b;
        }
    }
    // Stored back so that the next read resolves the two checks against this result.
    m_audio = a;
    return a;
}

// Works like SwatchColour for the music swatches, looked up as "audiocolor_option_n" on each call.
quint32 CLightControlUI::AudioSwatchColour(int n) const {
    QWidget* swatch = ui::FindControl(const_cast<CLightControlUI*>(this),
                                      CDuiString::FormatText("audiocolor_option_%d", n));
    return swatch != nullptr ? ui::GetBkColor(swatch) : 0;
}

quint32 CLightControlUI::AudioPaletteColour() const {
    auto* palette = dynamic_cast<CColorPaletteUI*>(Part("deng_audioColor_Pallet"));
    return palette != nullptr ? palette->SelectedColour() : 0xFF000000u;
}

QString CLightControlUI::AudioColourText(int component) const {
    if (component < 0 || component >= 3)
        return {};
    return ui::GetText(Part(kAudioColourFields[component])).GetData();
}

// Each class is registered under both its layout name and its class name, so a layout using either
// tag creates the same control.
void RegisterLightControls(CControlFactory& factory) {
    factory.RegisterControl<CLightControlUI>(CLightControlUI::kClassName);
    factory.RegisterControl<CLightControlUI>("CLightControlUI");
    factory.RegisterControl<CColorPaletteUI>(CColorPaletteUI::kClassName);
    factory.RegisterControl<CColorPaletteUI>("CColorPaletteUI");
}

}  // namespace ravo
