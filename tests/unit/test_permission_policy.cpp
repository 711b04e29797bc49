/*
 * Checks is_permission_granted for each pairing of the three permissions and three page classes
 * listed. Clipboard reading is granted to the trusted server and to embedded pages, notifications
 * to the trusted server alone, and anything else to no page.
 */
#include "shell/permission_policy.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace brindlex {
namespace {

struct PermissionCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  Permission permission;
  PageClass page;
  bool granted;
};

class PermissionDecision : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionDecision, FollowsThePagesOrigin) {
  const auto& c = GetParam();
  EXPECT_EQ(is_permission_granted(c.permission, c.page), c.granted);
}

// Three permissions by three page classes make nine rows; a new value in either needs its own
// rows, since nothing here notices a missing pairing.
INSTANTIATE_TEST_SUITE_P(
    Pages, PermissionDecision,
    ::testing::Values(
        PermissionCase{"ClipboardToTheServer", Permission::clipboard_read, PageClass::trusted_server, true},
        PermissionCase{"ClipboardToBuiltInPages", Permission::clipboard_read, PageClass::embedded, true},
        PermissionCase{"NoClipboardToOthers", Permission::clipboard_read, PageClass::other, false},
        PermissionCase{"NotificationsToTheServer", Permission::notifications, PageClass::trusted_server, true},
        PermissionCase{"NoNotificationsFromBuiltInPages", Permission::notifications, PageClass::embedded, false},
        PermissionCase{"NoNotificationsToOthers", Permission::notifications, PageClass::other, false},
        PermissionCase{"NothingElseForTheServer", Permission::other, PageClass::trusted_server, false},
        PermissionCase{"NothingElseForBuiltInPages", Permission::other, PageClass::embedded, false},
        PermissionCase{"NothingElseForOthers", Permission::other, PageClass::other, false}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace brindlex
