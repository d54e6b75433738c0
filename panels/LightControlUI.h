#pragma once

#include "app/toolkit/ControlFactory.h"
#include "app/toolkit/ControlUI.h"
#include "profile/LightSettings.h"
#include "profile/ProfileRecords.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace ravo {

// The lighting panel of a device page ("LightControlItem"): the device's modes, brightness,
// speed, direction, single colour or colour cycle, the custom colour groups of mode 20 and the
// music lighting colours. It shows what it is given and enables only the controls the chosen
// mode uses; it never talks to a device: the main window reads its controls after each change
// and the device object stores, applies and sends the result.
class CLightControlUI : public CControlT<QWidget> {
public:
    static constexpr const char* kClassName = "LightControl";
    static constexpr int kKeyboardStyle = 1;
    static constexpr int kMousePadStyle = 3;
    // Music colour page of "light_color_tablayout".
    static constexpr int kNormalColours = 0;
    static constexpr int kMusicColours = 1;

    explicit CLightControlUI(QWidget* parent = nullptr);

    CDuiString GetClass() const override { return kClassName; }

    // The mode list: one item per name (a language key), hidden where `visible` is 0; hidden
    // items keep their place, so positions stay mode numbers.
    void SetModes(const std::vector<QString>& names, const std::vector<int>& visible,
                  int brightnessMaximum, int speedMaximum);
    int ModeCount() const;
    bool IsModeOffered(int mode) const;
    void SetLayoutStyle(int style) { m_layoutStyle = style; }
    int LayoutStyle() const { return m_layoutStyle; }
    // Two or more devices connected: the same-mode button may show.
    void SetSameModeAllowed(bool allowed);
    bool SameModeAllowed() const { return m_sameModeAllowed; }

    void Show(const LightSettings& settings);
    void ShowAudio(const AudioLightSettings& settings);
    // The music controls as settings; with `takeColour` the colour button's colour becomes the
    // edited colour.
    AudioLightSettings ReadAudio(bool takeColour);

    void SelectMode(int mode);
    int SelectedMode() const;
    void LayOut(int mode);
    // The mouse pad's modes: 0 wave, 1 spectrum, 2 breathe, 3 static, 4 flash, 6 and 7 chases,
    // 8 off.
    void LayOutPad(int mode);

    void SetBrightness(int value);
    int Brightness() const;
    void SetSpeed(int value);
    int Speed() const;
    // component: 0 red, 1 green, 2 blue.
    void SetColourText(int component, const QString& text);
    QString ColourText(int component) const;
    // The field's value as a colour component (leading decimal number, 0 when empty, kept to
    // 0..255); the field is rewritten with the value it stands for.
    int TakeColourField(int component);
    int TakeAudioColourField(int component);
    // 0xFF000000 + R << 16 + G << 8 + B.
    void SetPaletteColour(quint32 argb);
    quint32 PaletteColour() const;
    void ShowColour(uint8_t red, uint8_t green, uint8_t blue);
    quint32 SwatchColour(int n) const;
    void SetMulticolour(bool on);
    bool Multicolour() const;
    void SetDirection(int flag);
    int Direction() const;
    void SelectSubMode(int position);
    int SelectedSubMode() const;
    void SelectCustomGroup(int position);
    int SelectedCustomGroup() const;

    quint32 AudioSwatchColour(int n) const;
    quint32 AudioPaletteColour() const;
    QString AudioColourText(int component) const;
    void ShowAudioColour(uint8_t red, uint8_t green, uint8_t blue);
    const AudioLightSettings& AudioShown() const { return m_audio; }

    // The control of this panel with that name (looked up once).
    QWidget* Part(const char* name) const;

private:
    // List items of the layout written as "%[key]" show the language's text.
    void TranslateListItems();
    void EnableMultiColour(bool on);
    void EnableColour(bool on);
    static int LeadingNumber(const QString& text);

    int m_layoutStyle = kKeyboardStyle;
    bool m_sameModeAllowed = false;
    AudioLightSettings m_audio{};
    mutable QHash<QString, QPointer<QWidget>> m_parts;
};

// Registers the lighting panel and its colour field with the control factory, under their
// layout names ("LightControl", "ColorPalette") and class names.
void RegisterLightControls(CControlFactory& factory = CControlFactory::Instance());

}  // namespace ravo
