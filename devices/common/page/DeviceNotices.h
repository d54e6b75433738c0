#pragma once

// Where a device object tells the user that something asked of it failed: a device write that
// the device did not take, a profile that could not be saved. The main window shows a short
// notice; the text is a language key.

class QString;

namespace ravo {

class IDeviceNotices {
public:
    virtual ~IDeviceNotices() = default;
    virtual void ShowDeviceNotice(const QString& languageKey) = 0;
};

// Language keys of the notices.
inline constexpr char kNoticeDeviceWriteFailed[] = "message_text_device_write_failed";
inline constexpr char kNoticeProfileSaveFailed[] = "message_text_profile_save_failed";
inline constexpr char kNoticeLightModesMissing[] = "message_text_light_modes_missing";
inline constexpr char kNoticeKeyCaptureFailed[] = "message_text_key_capture_failed";
inline constexpr char kNoticeKeyWriteFailed[] = "message_text_key_write_failed";
// A format text: %1 is how many macro events do not fit.
inline constexpr char kNoticeMacrosTooLarge[] = "message_text_macros_too_large";

}  // namespace ravo
