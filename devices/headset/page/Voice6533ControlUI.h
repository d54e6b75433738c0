#pragma once

#include "app/toolkit/ControlFactory.h"
#include "app/toolkit/ControlUI.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace ravo {

// The headset's voice panel ("Voice6533ControlItem"): equaliser presets 1..13 (13 a user
// preset), the ten band sliders, the user-preset list with its name field, and the microphone
// and monitor channels. It only shows and reads its controls; selections it makes do not
// notify. UI thread.
class CVoice6533ControlUI : public CControlT<QWidget> {
public:
    static constexpr const char* kClassName = "Voice6533Control";
    static constexpr int kBandCount = 10;
    static constexpr int kUserEqType = 13;
    static constexpr int kMaxUserEqs = 20;

    explicit CVoice6533ControlUI(QWidget* parent = nullptr);
    CDuiString GetClass() const override { return kClassName; }

    // Options 1..13; any other value selects none. SelectedEqOption is 0 for none.
    void SelectEqOption(int type);
    int SelectedEqOption() const;
    void SetUserEqArea(bool enabled);
    bool UserEqAreaEnabled() const;

    // Band i (0..9); -1 when the slider is missing.
    int Band(int band) const;
    void SetBand(int band, int value);

    bool MicInOn() const;
    void SetMicInOn(bool on);
    int MicInLevel() const;
    void SetMicInLevel(int level);
    bool MonitorOn() const;
    void SetMonitorOn(bool on);
    int MonitorLevel() const;
    void SetMonitorLevel(int level);

    QString NewEqName() const;
    void ClearNewEqName();
    void AddUserEq(const QString& name);
    void RemoveUserEq(int index);
    void ClearUserEqs();
    void SelectUserEq(int index);
    int SelectedUserEq() const;
    int UserEqCount() const;
    QString UserEqName(int index) const;

    // Without an audio library every control is disabled and `reasonKey` (a language key)
    // says why; with one, the controls are enabled and the reason hidden.
    void SetAudioAvailable(bool available, const QString& reasonKey = {});
    // Texts the layout cannot carry (the name field's hint), in the current language; and the
    // level figures beside the two volume sliders, which follow them from now on.
    void ShowTexts();

private:
    QWidget* Part(const QString& name) const;
    mutable QHash<QString, QPointer<QWidget>> m_parts;
    bool m_levelsFollowed = false;
};

// The headset's voice-changer panel ("MagicControlItem"): on/off and voices 1..4.
class CMagicControlUI : public CControlT<QWidget> {
public:
    static constexpr const char* kClassName = "MagicControl";

    explicit CMagicControlUI(QWidget* parent = nullptr);
    CDuiString GetClass() const override { return kClassName; }

    void ShowEnable(bool enabled);
    bool IsEnabled() const;
    // Voices 1..4; any other value selects none.
    void SelectOption(int voice);
    // Where the system has no voice changer the panel is disabled with `reasonKey` shown.
    void SetAvailable(bool available, const QString& reasonKey = {});

private:
    QWidget* Part(const QString& name) const;
    mutable QHash<QString, QPointer<QWidget>> m_parts;
};

void RegisterHeadsetControls(CControlFactory& factory);

}  // namespace ravo
