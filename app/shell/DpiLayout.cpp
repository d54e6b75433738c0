/*
 * Picks the layout scale from the monitor size, allows only seven DPI values, and builds the main
 * window's font table.
 */
#include "app/shell/DpiLayout.h"

#include <QLoggingCategory>

namespace ravo {

Q_LOGGING_CATEGORY(lcDpi, "ravo.dpi", QtWarningMsg)

int ChooseLayoutDpi(int monitorWidth, int monitorHeight) {
    // Both sizes must be strictly larger: 1920 x 1080 gives 144, but 1500 x 1000 gives 96.
    return SanitizeDpi(monitorWidth > 1500 && monitorHeight > 960 ? 144 : 96);
}

int SanitizeDpi(int dpi) {
    switch (dpi) {
        case 48:
        case 72:
        case 96:
        case 120:
        case 144:
        case 168:
        case 192:
            return dpi;
        default:
            qCDebug(lcDpi) << "MAIN_WND DPI SET ERROR";
            return 96;
    }
}

std::vector<FontSpec> MainFontTable() {
    std::vector<FontSpec> fonts = {{0, 15}, {-1, 14}, {1, 14, false, true}};
    const int sizes[] = {18, 30, 16, 20, 22, 14, 12, 11, 10, 28};
    // Ids 2 to 11 take the sizes in order, so id 2 is 18 and id 11 is 28.
    for (int i = 0; i < 10; ++i)
        fonts.push_back({2 + i, sizes[i]});
    fonts.push_back({50, 18, true});
    fonts.push_back({51, 7, true});
    return fonts;
}

}  // namespace ravo
