#pragma once

#include "app/toolkit/WindowUI.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

namespace ravo {

class CColorPaletteUI;

// The modal colour picker: a colour field ("Pallet"), twenty preset swatches
// ("color_option_" i), twenty favourites the user fills ("collect_color_option_" i), red,
// green and blue fields and the preview ("color_show_btn"), whose colour "okbtn" returns. The
// favourites and the last preset are kept in the palette file. UI thread only.
class CColorSelectWnd : public CWindowUI {
public:
    static constexpr int kClosedOk = 1;
    static constexpr int kClosedCancel = 0;
    static constexpr int kClosedWithoutPalette = 2;

    explicit CColorSelectWnd(QWidget* owner = nullptr);

    CDuiString GetWindowClassName() const override { return "ColorSelectWnd"; }
    CDuiString GetSkinFile() const override { return "XML\\Windows\\PalletDialog.xml"; }
    QWidget* CreateControl(const CDuiString& className, QWidget* parent) override;
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;

    // The palette file and its shipped default (the program's folders unless set before the
    // window opens).
    void SetPaletteFiles(const QString& userPath, const QString& defaultPath);

    // 48, 72, 96, 120, 144, 168 or 192; any other value uses 96. Returns the DPI used.
    int SetDpi(int dpi);
    // 0xAARRGGBB.
    void SetColour(uint32_t argb);
    void EnableSevenColour(bool enable);
    uint32_t GetResult() const { return m_result; }

    uint32_t CurrentColour() const { return m_colour; }
    int PresetIndex() const { return m_presetIndex; }
    int FavouriteIndex() const { return m_favouriteIndex; }

private:
    void OnWindowInit();
    void OnSelectChanged(QWidget* sender, const QString& name);
    void OnFieldLeft();
    void ShowCurrent();
    void ShowFields(uint32_t argb);
    void SelectInPalette(uint32_t argb);
    void SetSevenColour(bool on);
    void SavePresets();
    void SaveFavourites();
    void ApplyScale();

    QPointer<CColorPaletteUI> m_palette;
    uint32_t m_colour = 0xFFFF0000u;
    uint32_t m_result = 0;
    int m_presetIndex = 4;
    int m_favouriteIndex = 0;
    bool m_sevenColour = false;
    QString m_userFile;
    QString m_defaultFile;
};

// Opens the picker modally over `owner` on `colour` and returns the chosen colour, or false when
// the user cancelled (or the window could not be built). UI thread only.
bool PickColour(QWidget* owner, uint32_t colour, int dpi, uint32_t* chosen);

// Called with each picker once its modal loop runs (tests answer it through this); an empty
// function removes it.
using ColourPickerObserver = std::function<void(CColorSelectWnd& window)>;
void SetColourPickerObserver(ColourPickerObserver observer);

}  // namespace ravo
