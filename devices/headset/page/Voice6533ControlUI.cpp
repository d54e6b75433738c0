/*
 * Implements the two headset panels as thin views over named child controls. Each getter or setter
 * finds a child by its layout name through a per-panel cache, then reads or writes it through the
 * toolkit helpers. When the child is missing, a setter does nothing and a getter returns -1, 0,
 * false or an empty string. The combo box is edited with its signals blocked, so showing state
 * does not set off its handlers. ShowTexts links the two volume sliders to their level labels
 * once, and RegisterHeadsetControls lets layouts create both panels.
 */
#include "devices/headset/page/Voice6533ControlUI.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace ravo {

namespace {

// Option and slider names are these prefixes plus a 1-based number; for example, band index 2 is
// the slider "6533_eq_hz_slider_3".
const QString kEqOption = QStringLiteral("6533_eq_option_");
const QString kBandSlider = QStringLiteral("6533_eq_hz_slider_");
// The loops below only visit names numbered 1 up to these counts, so options beyond them are never
// cleared, read or selected.
constexpr int kEqOptions = 13;
constexpr int kVoices = 4;

// A name that is not cached, or whose QPointer has gone null because the widget was destroyed, is
// searched again from root. The result is cached even when it is null, so a control that is
// missing is searched for again on every call.
QWidget* FindPart(QWidget* root, QHash<QString, QPointer<QWidget>>& parts, const QString& name) {
    auto it = parts.find(name);
    if (it == parts.end() || it.value() == nullptr)
        it = parts.insert(name, ui::FindControl(root, name));
    return it.value();
}

// The label is shown only while the feature is unavailable. Its text is replaced only when a key
// is given, so an empty key keeps whatever text the label already had.
void ShowReason(QWidget* label, bool available, const QString& reasonKey) {
    if (label == nullptr)
        return;
    if (!available && !reasonKey.isEmpty())
        ui::SetResourceText(label, reasonKey);
    ui::SetVisible(label, !available);
}

}  // namespace

CVoice6533ControlUI::CVoice6533ControlUI(QWidget* parent) : CControlT<QWidget>(parent) {}

QWidget* CVoice6533ControlUI::Part(const QString& name) const {
    // The cache is mutable and the search root must be a non-const widget, so const getters can
    // still fill the cache.
    return FindPart(const_cast<CVoice6533ControlUI*>(this), m_parts, name);
}

void CVoice6533ControlUI::SelectEqOption(int type) {
    // Every option is cleared before one is selected, so at most one stays selected. An
    // out-of-range type such as 0 leaves none selected.
    for (int i = 1; i <= kEqOptions; ++i)
        if (QWidget* option = Part(kEqOption + QString::number(i)))
            ui::SetSelected(option, false, false);
    if (type >= 1 && type <= kEqOptions)
        if (QWidget* option = Part(kEqOption + QString::number(type)))
            ui::SetSelected(option, true, false);
}

int CVoice6533ControlUI::SelectedEqOption() const {
    // Returns the lowest-numbered selected option. It returns 0 when nothing is selected or no
    // option exists.
    for (int i = 1; i <= kEqOptions; ++i) {
        QWidget* option = Part(kEqOption + QString::number(i));
        if (option != nullptr && ui::IsSelected(option))
            return i;
    }
    return 0;
}

void CVoice6533ControlUI::SetUserEqArea(bool enabled) {
    if (QWidget* area = Part(QStringLiteral("custom_eq_option_layout")))
        ui::SetEnabled(area, enabled);
}

bool CVoice6533ControlUI::UserEqAreaEnabled() const {
    QWidget* area = Part(QStringLiteral("custom_eq_option_layout"));
    return area != nullptr && ui::IsEnabled(area);
}

int CVoice6533ControlUI::Band(int band) const {
    // Band indexes 0..9 map to slider names 1..10; for example, band 9 is "6533_eq_hz_slider_10".
    QWidget* slider = Part(kBandSlider + QString::number(band + 1));
    return slider != nullptr ? ui::GetValue(slider) : -1;
}

void CVoice6533ControlUI::SetBand(int band, int value) {
    if (QWidget* slider = Part(kBandSlider + QString::number(band + 1)))
        ui::SetValue(slider, value);
}

bool CVoice6533ControlUI::MicInOn() const {
    QWidget* option = Part(QStringLiteral("6533_MicIn_option"));
    return option != nullptr && ui::IsSelected(option);
}

void CVoice6533ControlUI::SetMicInOn(bool on) {
    if (QWidget* option = Part(QStringLiteral("6533_MicIn_option")))
        ui::SetSelected(option, on, false);
}

int CVoice6533ControlUI::MicInLevel() const {
    QWidget* slider = Part(QStringLiteral("6533_MicIn_slider"));
    return slider != nullptr ? ui::GetValue(slider) : -1;
}

// The figure is set directly as well as the slider, so it is right even before ShowTexts has
// linked the two.
void CVoice6533ControlUI::SetMicInLevel(int level) {
    if (QWidget* slider = Part(QStringLiteral("6533_MicIn_slider")))
        ui::SetValue(slider, level);
    if (auto* figure = qobject_cast<QLabel*>(Part(QStringLiteral("6533_MicIn_value"))))
        figure->setNum(level);
}

bool CVoice6533ControlUI::MonitorOn() const {
    QWidget* option = Part(QStringLiteral("6533_MicMoniter_option"));
    return option != nullptr && ui::IsSelected(option);
}

void CVoice6533ControlUI::SetMonitorOn(bool on) {
    if (QWidget* option = Part(QStringLiteral("6533_MicMoniter_option")))
        ui::SetSelected(option, on, false);
}

int CVoice6533ControlUI::MonitorLevel() const {
    QWidget* slider = Part(QStringLiteral("6533_MicMoniter_slider"));
    return slider != nullptr ? ui::GetValue(slider) : -1;
}

void CVoice6533ControlUI::SetMonitorLevel(int level) {
    if (QWidget* slider = Part(QStringLiteral("6533_MicMoniter_slider")))
        ui::SetValue(slider, level);
    if (auto* figure = qobject_cast<QLabel*>(Part(QStringLiteral("6533_MicMoniter_value"))))
        figure->setNum(level);
}

QString CVoice6533ControlUI::NewEqName() const {
    QWidget* edit = Part(QStringLiteral("custom_eq_name_edit"));
    // A missing edit gives the same empty string as an empty field.
    return edit != nullptr ? ui::GetText(edit).GetData() : QString();
}

void CVoice6533ControlUI::ClearNewEqName() {
    if (QWidget* edit = Part(QStringLiteral("custom_eq_name_edit")))
        ui::SetText(edit, QString());
}

void CVoice6533ControlUI::AddUserEq(const QString& name) {
    if (QWidget* combo = Part(QStringLiteral("custom_eq_name_combo")))
        ui::AddItem(combo, name);
}

void CVoice6533ControlUI::RemoveUserEq(int index) {
    auto* combo = qobject_cast<QComboBox*>(Part(QStringLiteral("custom_eq_name_combo")));
    // An index outside the list is ignored.
    if (combo == nullptr || index < 0 || index >= combo->count())
        return;
    // Signals are blocked while the item is removed and the selection is dropped to -1, so neither
    // change reaches the combo's handlers. The earlier blocking state is restored afterwards, so
    // an outer block still holds.
    const bool was = combo->blockSignals(true);
    combo->removeItem(index);
    combo->setCurrentIndex(-1);
    combo->blockSignals(was);
}

void CVoice6533ControlUI::ClearUserEqs() {
    if (auto* combo = qobject_cast<QComboBox*>(Part(QStringLiteral("custom_eq_name_combo")))) {
        const bool was = combo->blockSignals(true);
        combo->clear();
        combo->blockSignals(was);
    }
}

void CVoice6533ControlUI::SelectUserEq(int index) {
    if (QWidget* combo = Part(QStringLiteral("custom_eq_name_combo")))
        ui::SelectItem(combo, index < UserEqCount() ? index : -1, false);
}

int CVoice6533ControlUI::SelectedUserEq() const {
    QWidget* combo = Part(QStringLiteral("custom_eq_name_combo"));
    return combo != nullptr ? ui::GetCurSel(combo) : -1;
}

int CVoice6533ControlUI::UserEqCount() const {
    auto* combo = qobject_cast<QComboBox*>(Part(QStringLiteral("custom_eq_name_combo")));
    return combo != nullptr ? combo->count() : 0;
}

QString CVoice6533ControlUI::UserEqName(int index) const {
    auto* combo = qobject_cast<QComboBox*>(Part(QStringLiteral("custom_eq_name_combo")));
    return combo != nullptr ? combo->itemText(index) : QString();
}

void CVoice6533ControlUI::SetAudioAvailable(bool available, const QString& reasonKey) {
    if (QWidget* controls = Part(QStringLiteral("voice_controls_layout")))
        ui::SetEnabled(controls, available);
    ShowReason(Part(QStringLiteral("voice_unavailable_text")), available, reasonKey);
}

void CVoice6533ControlUI::ShowTexts() {
    if (auto* edit = qobject_cast<QLineEdit*>(Part(QStringLiteral("custom_eq_name_edit"))))
        edit->setPlaceholderText(
            CResourceManager::Instance().GetText(QStringLiteral("headset_eq_name_hint")).GetData());
    // The flag is set as soon as any slider and figure pair is linked, so later calls skip the
    // loop and no signal is connected twice.
    if (m_levelsFollowed)
        return;
    for (const char* name : {"6533_MicIn", "6533_MicMoniter"}) {
        auto* slider =
            qobject_cast<QSlider*>(Part(QLatin1String(name) + QStringLiteral("_slider")));
        auto* figure = qobject_cast<QLabel*>(Part(QLatin1String(name) + QStringLiteral("_value")));
        if (slider == nullptr || figure == nullptr)
            continue;
        m_levelsFollowed = true;
        // The figure takes the slider's current value first, because valueChanged only reports
        // later changes.
        figure->setNum(slider->value());
        // qOverload picks the int overload of QLabel::setNum to match the signal.
        connect(slider, &QSlider::valueChanged, figure, qOverload<int>(&QLabel::setNum));
    }
}

CMagicControlUI::CMagicControlUI(QWidget* parent) : CControlT<QWidget>(parent) {}

QWidget* CMagicControlUI::Part(const QString& name) const {
    return FindPart(const_cast<CMagicControlUI*>(this), m_parts, name);
}

// The voice options are enabled only while the changer is shown as on.
void CMagicControlUI::ShowEnable(bool enabled) {
    if (QWidget* option = Part(QStringLiteral("magic_enable_option")))
        ui::SetSelected(option, enabled, false);
    if (QWidget* options = Part(QStringLiteral("magic_option_layout")))
        ui::SetEnabled(options, enabled);
}

bool CMagicControlUI::IsEnabled() const {
    QWidget* option = Part(QStringLiteral("magic_enable_option"));
    return option != nullptr && ui::IsSelected(option);
}

void CMagicControlUI::SelectOption(int voice) {
    // The given voice is selected and every other one is cleared; a voice outside 1..4 leaves all
    // of them cleared.
    for (int i = 1; i <= kVoices; ++i)
        if (QWidget* option = Part(QStringLiteral("magic_option_") + QString::number(i)))
            ui::SetSelected(option, i == voice, false);
}

void CMagicControlUI::SetAvailable(bool available, const QString& reasonKey) {
    if (QWidget* controls = Part(QStringLiteral("magic_controls_layout")))
        ui::SetEnabled(controls, available);
    ShowReason(Part(QStringLiteral("magic_unavailable_text")), available, reasonKey);
}

// Each panel is registered under its short class name and under its full C++ class name, so a
// layout may use either one.
void RegisterHeadsetControls(CControlFactory& factory) {
    factory.RegisterControl<CVoice6533ControlUI>(CVoice6533ControlUI::kClassName);
    factory.RegisterControl<CVoice6533ControlUI>("CVoice6533ControlUI");
    factory.RegisterControl<CMagicControlUI>(CMagicControlUI::kClassName);
    factory.RegisterControl<CMagicControlUI>("CMagicControlUI");
}

}  // namespace ravo
