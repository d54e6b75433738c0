/*
 * Checks the shipped udev rule file against the support table: the file is read whole from the
 * source tree, and each table row's exact rule line, with the uaccess tag, must occur somewhere in
 * its text.
 */
#include "device/discovery/DeviceCatalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace ravo {
namespace {

// Every supported vendor/product pair gets access through the shipped udev rule.
TEST(UdevRuleTest, CoversEverySupportedDevice) {
    const std::string root = RAVO_SOURCE_DIR;
    std::ifstream in(root + "/packaging/60-ravo-tkl-rgb.rules");
    ASSERT_TRUE(in) << "rule file missing";
    std::stringstream text;
    text << in.rdbuf();
    const std::string rules = text.str();
    for (const DeviceSupportEntry& row : SupportTable()) {
        char line[128];
        // %04x gives four zero-padded lower-case hex digits, so a vendor id 0x4d8 is searched as
        // "04d8"; other case or spacing in the rule file would not be found.
        std::snprintf(line, sizeof line,
                      "ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\", TAG+=\"uaccess\"",
                      row.vendorId, row.productId);
        EXPECT_NE(rules.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace ravo
