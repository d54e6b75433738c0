/*
 * Implements the modal colour picker window and the PickColour entry point. The window keeps the
 * current colour in m_colour and keeps the palette, the preview button and the red, green and blue
 * fields in step through Notify. Notify dispatches window init, selection changes, palette picks,
 * a field losing focus and button clicks. Presets and favourites are loaded from the palette file
 * through ColourOptionFile and saved back when selections change. PickColour builds the window,
 * applies DPI and colour, runs it modally and returns the preview's colour only on OK. A
 * process-wide observer, when set, runs once the modal loop starts.
 */
#include "panels/ColorSelectWnd.h"

#include "app/toolkit/ControlOps.h"
#include "panels/ColorPaletteUI.h"
#include "profile/ColourOptionFile.h"
#include "profile/DataFolders.h"
#include "profile/TextRoutines.h"

#include <QLoggingCategory>
#include <QTimer>

#include <array>

namespace ravo {

namespace {

Q_LOGGING_CATEGORY(lcColourPicker, "ravo.colourpicker")

constexpr int kBaseWidth = 800;
constexpr int kBaseHeight = 572;
constexpr std::array kAcceptedDpi{48, 72, 96, 120, 144, 168, 192};
constexpr char kPresetPrefix[] = "color_option_";
constexpr char kFavouritePrefix[] = "collect_color_option_";
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr char kSevenColourImage[] = "common/base1.png";

// A function-local static made on first use, shared by SetColourPickerObserver and PickColour.
ColourPickerObserver& Observer() {
    static ColourPickerObserver observer;
    return observer;
}

// The decimal value of a colour field: text up to the first non-digit, 0 when none; above 255
// becomes 255.
int FieldByte(QWidget* field, bool* changed) {
    // For example, "12a" gives 12 and changed, "" gives 0, "1000" has four digits and so gives
    // 255, and "07" gives 7 and changed, since "7" differs. changed tells the caller to rewrite
    // the field.
    const QString text = ui::GetText(field).GetData().trimmed();
    int digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    int value = digits == 0 ? 0 : (digits > 3 ? 256 : text.left(digits).toInt());
    if (value > 255)
        value = 255;
    *changed = text != QString::number(value);
    return value;
}

}  // namespace

// Defaults to the program's folders; SetPaletteFiles can override them before the window opens.
CColorSelectWnd::CColorSelectWnd(QWidget* owner) : CWindowUI(owner) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    m_userFile = UserDataFolder() + kColourOptionFile;
    m_defaultFile = ProgramDataFolder() + kColourOptionFile;
}

// Only the palette class name, in any case, is built here; other names get null.
QWidget* CColorSelectWnd::CreateControl(const CDuiString& className, QWidget* parent) {
    if (className.GetData().compare(CColorPaletteUI::kClassName, Qt::CaseInsensitive) == 0)
        return new CColorPaletteUI(parent);
    return nullptr;
}

void CColorSelectWnd::SetPaletteFiles(const QString& userPath, const QString& defaultPath) {
    m_userFile = userPath;
    m_defaultFile = defaultPath;
}

void CColorSelectWnd::InitWindow() {
    // The cast gives null if "Pallet" is missing or of another class; every later use checks for
    // null.
    m_palette = dynamic_cast<CColorPaletteUI*>(FindControl("Pallet"));
}

// An unchanged DPI returns at once without a resize. An unlisted value such as 110 falls back to
// CDpi::kDefault.
int CColorSelectWnd::SetDpi(int dpi) {
    if (dpi == Dpi().GetDPI())
        return dpi;
    if (std::find(kAcceptedDpi.begin(), kAcceptedDpi.end(), dpi) == kAcceptedDpi.end()) {
        qCDebug(lcColourPicker) << "SET_WND DPI SET ERROR" << dpi;
        dpi = CDpi::kDefault;
    }
    Dpi().SetDPI(dpi);
    ApplyScale();
    return dpi;
}

void CColorSelectWnd::ApplyScale() {
    resize(Dpi().Scale(QSize(kBaseWidth, kBaseHeight)));
}

// Clearing the background image first drops any seven-colour picture, so the plain colour shows.
void CColorSelectWnd::SetColour(uint32_t argb) {
    QWidget* show = FindControl("color_show_btn");
    ui::SetBkImage(show, "");
    ui::SetBkColor(show, argb);
    SelectInPalette(argb);
    m_colour = argb;
    ShowFields(argb);
}

void CColorSelectWnd::EnableSevenColour(bool enable) {
    QWidget* option = FindControl("7color");
    ui::SetEnabled(option, enable);
    ui::SetVisible(FindControl("7color_layout"), enable);
    if (!enable)
        ui::SetSelected(option, false, false);
}

void CColorSelectWnd::SelectInPalette(uint32_t argb) {
    if (m_palette != nullptr)
        m_palette->SetSelectedColour(argb);
}

// 0xFF336699 shows as 51, 102 and 153.
void CColorSelectWnd::ShowFields(uint32_t argb) {
    ui::SetText(FindControl("color_edit_r"), QString::number((argb >> 16) & 0xFF));
    ui::SetText(FindControl("color_edit_g"), QString::number((argb >> 8) & 0xFF));
    ui::SetText(FindControl("color_edit_b"), QString::number(argb & 0xFF));
}

void CColorSelectWnd::SetSevenColour(bool on) {
    m_sevenColour = on;
    ui::SetBkImage(FindControl("color_show_btn"), on ? kSevenColourImage : "");
}

// A file error is only logged, and the window still opens. All preset selections are cleared. A
// stored favourite is painted white and shows its colour only when its user data is "1".
// m_favouriteIndex is -1, so no favourite gets filled until the user chooses one.
void CColorSelectWnd::OnWindowInit() {
    ColourOptionFile file(m_userFile, m_defaultFile);
    QString error;
    const Json::Value doc = file.Open(&error);
    if (!error.isEmpty())
        qCInfo(lcColourPicker) << error;
    SetColour(m_colour);
    ui::SetSelected(FindControl("7color"), false, false);
    SetSevenColour(false);
    // Without a stored index, the preset index keeps its default of 4.
    if (ColourOptionFile::HasPresetIndex(doc))
        m_presetIndex = ColourOptionFile::PresetIndex(doc);
    for (int i = 0; i < kColourSwatchCount; ++i)
        ui::SetSelected(FindControl(kPresetPrefix + QString::number(i)), false, false);
    const auto favourites = ColourOptionFile::Favourites(doc);
    for (int i = 0; i < kColourSwatchCount; ++i) {
        QWidget* swatch = FindControl(kFavouritePrefix + QString::number(i));
        ui::SetSelected(swatch, false, false);
        const FavouriteSwatch& f = favourites[static_cast<size_t>(i)];
        if (swatch == nullptr || !f.stored)
            continue;
        ui::SetBkColor(swatch, kWhite);
        ui::SetUserData(swatch, f.userData);
        if (f.userData.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0)
            ui::SetBkColor(swatch, f.colour);
    }
    m_favouriteIndex = -1;
}

// Colours are read back from the swatches themselves; a failed save is only logged.
void CColorSelectWnd::SavePresets() {
    std::array<uint32_t, kColourSwatchCount> colours{};
    for (int i = 0; i < kColourSwatchCount; ++i)
        colours[static_cast<size_t>(i)] =
            ui::GetBkColor(FindControl(kPresetPrefix + QString::number(i)));
    QString error;
    if (!ColourOptionFile(m_userFile, m_defaultFile).SavePresets(colours, m_presetIndex, &error))
        qCWarning(lcColourPicker) << error;
}

void CColorSelectWnd::SaveFavourites() {
    std::array<uint32_t, kColourSwatchCount> colours{};
    std::array<QString, kColourSwatchCount> marks{};
    for (int i = 0; i < kColourSwatchCount; ++i) {
        QWidget* swatch = FindControl(kFavouritePrefix + QString::number(i));
        colours[static_cast<size_t>(i)] = ui::GetBkColor(swatch);
        marks[static_cast<size_t>(i)] = ui::GetUserData(swatch).GetData();
    }
    QString error;
    if (!ColourOptionFile(m_userFile, m_defaultFile)
             .SaveFavourites(colours, marks, m_favouriteIndex, &error))
        qCWarning(lcColourPicker) << error;
}

// If the chosen favourite is still selected, the current colour goes into it, is marked "1" and is
// saved. The preview then takes the colour, and seven-colour mode is switched off.
void CColorSelectWnd::ShowCurrent() {
    QWidget* favourite = m_favouriteIndex >= 0
                             ? FindControl(kFavouritePrefix + QString::number(m_favouriteIndex))
                             : nullptr;
    if (favourite != nullptr && ui::IsSelected(favourite)) {
        ui::SetBkColor(favourite, m_colour);
        ui::SetUserData(favourite, "1");
        SaveFavourites();
    }
    ui::SetBkColor(FindControl("color_show_btn"), m_colour);
    ui::SetSelected(FindControl("7color"), false, false);
    SetSevenColour(false);
}

void CColorSelectWnd::OnSelectChanged(QWidget* sender, const QString& name) {
    if (name == QLatin1String("7color")) {
        SetSevenColour(ui::IsSelected(sender));
        return;
    }
    // The option that loses its selection reports too; only the chosen one acts.
    if (!ui::IsSelected(sender))
        return;
    // "color_option_7" splits into its prefix and 7; names out of range are ignored.
    const NumberedName n = SplitNumberedName(name);
    if (!n.ok || n.number < 0 || n.number >= kColourSwatchCount)
        return;
    // The preset index is saved before the colour is read. ShowCurrent may also write the colour
    // into a favourite that is still selected.
    if (n.prefix == QLatin1String(kPresetPrefix)) {
        m_presetIndex = n.number;
        SavePresets();
        m_colour = ui::GetBkColor(sender);
        SelectInPalette(m_colour);
        ShowCurrent();
        ShowFields(m_colour);
    } else if (n.prefix == QLatin1String(kFavouritePrefix)) {
        m_favouriteIndex = n.number;
        // An unfilled favourite only records its index here; ShowCurrent fills it later.
        if (ui::GetUserData(sender).GetData() != QLatin1String("1"))
            return;  // the next colour picked fills it
        SaveFavourites();
        const uint32_t colour = ui::GetBkColor(sender);
        ui::SetBkColor(FindControl("color_show_btn"), colour);
        ui::SetSelected(FindControl("7color"), false, false);
        SetSevenColour(false);
        SelectInPalette(colour);
        ShowFields(colour);
    }
}

void CColorSelectWnd::OnFieldLeft() {
    std::array<int, 3> bytes{};
    const std::array<const char*, 3> names{"color_edit_r", "color_edit_g", "color_edit_b"};
    for (size_t i = 0; i < names.size(); ++i) {
        QWidget* field = FindControl(names[i]);
        bool changed = false;
        bytes[i] = FieldByte(field, &changed);
        if (changed)
            ui::SetText(field, QString::number(bytes[i]));
    }
    // Each byte is at most 255, so the shifts fit; 255, 128 and 0 give 0xFFFF8000.
    m_colour = 0xFF000000u | static_cast<uint32_t>(bytes[0] << 16) |
               static_cast<uint32_t>(bytes[1] << 8) | static_cast<uint32_t>(bytes[2]);
    SelectInPalette(m_colour);
    ShowCurrent();
}

void CColorSelectWnd::Notify(TNotifyUI& msg) {
    const QString name = msg.SenderName().GetData();
    if (msg.Is(notify::kWindowInit)) {
        OnWindowInit();
    } else if (msg.Is(notify::kSelectChanged)) {
        OnSelectChanged(msg.pSender, name);
    } else if (msg.Is(notify::kColorChanged) && name == QLatin1String("Pallet")) {
        if (m_palette != nullptr)
            m_colour = m_palette->SelectedColour();
        ShowCurrent();
        ShowFields(m_colour);
    } else if (msg.Is(notify::kKillFocus) &&
               (name == QLatin1String("color_edit_r") || name == QLatin1String("color_edit_g") ||
                name == QLatin1String("color_edit_b"))) {
        OnFieldLeft();
    } else if (msg.Is(notify::kClick)) {
        if (name == QLatin1String("closebtn") || name == QLatin1String("laterbtn")) {
            Close(kClosedCancel);
        } else if (name == QLatin1String("minbtn")) {
            showMinimized();
        } else if (name == QLatin1String("okbtn")) {
            // Without a palette, m_result stays unchanged and PickColour returns false.
            if (m_palette == nullptr) {
                Close(kClosedWithoutPalette);
                return;
            }
            // The result comes from the preview's background, which every path above keeps in
            // step.
            m_colour = ui::GetBkColor(FindControl("color_show_btn"));
            m_result = m_colour;
            Close(kClosedOk);
        }
    }
}

bool PickColour(QWidget* owner, uint32_t colour, int dpi, uint32_t* chosen) {
    // The QPointer becomes null if the window is destroyed during the modal loop; that case is
    // checked afterwards.
    QPointer<CColorSelectWnd> window = new CColorSelectWnd(owner);
    QString error;
    if (!window->Create(owner, "PalletDialog", 0, 0, kBaseWidth, kBaseHeight, &error)) {
        qCWarning(lcColourPicker) << "colour picker:" << error;
        delete window.data();
        return false;
    }
    window->SetDpi(dpi);
    window->SetColour(colour);
    window->EnableSevenColour(false);
    window->CenterWindow();
    // The observer is copied, so a later change does not affect this window. A zero-delay single
    // shot runs once the modal loop handles events. It is tied to the window, so it is dropped if
    // the window goes first.
    if (ColourPickerObserver observer = Observer()) {
        QTimer::singleShot(0, window.data(), [window, observer] {
            if (window != nullptr)
                observer(*window);
        });
    }
    const int result = window->ShowModal();
    // A window destroyed while modal counts as cancelled.
    if (window == nullptr)
        return false;
    const uint32_t picked = window->GetResult();
    // The result is read before the deferred delete.
    window->deleteLater();
    if (result != CColorSelectWnd::kClosedOk)
        return false;
    if (chosen)
        *chosen = picked;
    return true;
}

// An empty function makes the check in PickColour false, so no observer runs.
void SetColourPickerObserver(ColourPickerObserver observer) {
    Observer() = std::move(observer);
}

}  // namespace ravo
