/*
 * Maps a hook message name to its receiver and insertion place, using an exact, case-sensitive
 * match against a fixed table of nine rows.
 */
#include "app/shell/HookRouting.h"

#include <array>

namespace ravo {

HookRoute RouteOfHookMessage(const QString& name) {
    struct Row {
        const char* name;
        HookRoute route;
    };
    using R = HookReceiver;
    using P = HookPlace;
    // Each macro receiver has an Append, Before, After and Replace message; the single-key capture
    // has only Append.
    static constexpr std::array<Row, 9> kRows = {{
        {"WM_HOOK_KEY_SINGLEKEY_MSG", {R::KeyCapture, P::Append}},
        {"WM_HOOK_KEY_KBMACRO_MSG", {R::MacroKey, P::Append}},
        {"WM_HOOK_KEY_KBMACROPREVIOUS_MSG", {R::MacroKey, P::Before}},
        {"WM_HOOK_KEY_KBMACROLATER_MSG", {R::MacroKey, P::After}},
        {"WM_HOOK_KEY_KBMACROSINGLE_MSG", {R::MacroKey, P::Replace}},
        {"WM_HOOK_KEY_MSMACRO_MSG", {R::MacroMouse, P::Append}},
        {"WM_HOOK_KEY_MSMACROPREVIOUS_MSG", {R::MacroMouse, P::Before}},
        {"WM_HOOK_KEY_MSMACROLATER_MSG", {R::MacroMouse, P::After}},
        {"WM_HOOK_KEY_MSMACROSINGLE_MSG", {R::MacroMouse, P::Replace}},
    }};
    for (const Row& row : kRows) {
        if (name == QLatin1String(row.name))
            return row.route;
    }
    // An unknown name returns a default-constructed HookRoute.
    return {};
}

}  // namespace ravo
