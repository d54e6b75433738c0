/*
 * Checks RouteOfHookMessage against a table of hook message names. Each name must yield the
 * expected receiver. Where a receiver is set, it must also yield the place the captured input
 * goes: appended, before, after or replacing.
 */
#include "app/shell/HookRouting.h"

#include <gtest/gtest.h>

namespace ravo {
namespace {

TEST(HookRouting, EachMessageReachesItsReceiverAndPlace) {
    using R = HookReceiver;
    using P = HookPlace;
    struct Case {
        const char* name;
        R receiver;
        P place;
    };
    const Case cases[] = {
        {"WM_HOOK_KEY_SINGLEKEY_MSG", R::KeyCapture, P::Append},
        {"WM_HOOK_KEY_HITKEY_MSG", R::None, P::Append},
        {"WM_HOOK_KEY_KBMACRO_MSG", R::MacroKey, P::Append},
        {"WM_HOOK_KEY_KBMACROPREVIOUS_MSG", R::MacroKey, P::Before},
        {"WM_HOOK_KEY_KBMACROLATER_MSG", R::MacroKey, P::After},
        {"WM_HOOK_KEY_KBMACROSINGLE_MSG", R::MacroKey, P::Replace},
        {"WM_HOOK_KEY_MSMACRO_MSG", R::MacroMouse, P::Append},
        {"WM_HOOK_KEY_MSMACROPREVIOUS_MSG", R::MacroMouse, P::Before},
        {"WM_HOOK_KEY_MSMACROLATER_MSG", R::MacroMouse, P::After},
        {"WM_HOOK_KEY_MSMACROSINGLE_MSG", R::MacroMouse, P::Replace},
        {"WM_HOOK_MOU_MSMACRO_MSG", R::None, P::Append},
        {"UWM_MOUSEMOVE_USER_MSG", R::None, P::Append},
    };
    // Names are converted from Latin-1, as the table holds plain ASCII text.
    for (const Case& c : cases) {
        const HookRoute route = RouteOfHookMessage(QString::fromLatin1(c.name));
        EXPECT_EQ(route.receiver, c.receiver) << c.name;
        // Routes with receiver None have their place left unchecked, so only routed messages must
        // match the table's place.
        if (c.receiver != R::None) {
            EXPECT_EQ(route.place, c.place) << c.name;
        }
    }
}

}  // namespace
}  // namespace ravo
