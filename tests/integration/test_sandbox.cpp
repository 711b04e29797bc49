// Web content in WebKit's bubblewrap sandbox: the web process has a mount
// namespace of its own, in which the user's files are not there. Where
// the sandbox cannot start, the program still runs and says so.
#include <unistd.h>

#include "harness/web_process.hpp"
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view unsandboxed_warning =
    "Attention : le bac à sable des pages web ne peut pas démarrer sur ce système (";

std::string mount_namespace(const std::string& process) {
  std::error_code error;
  return fs::read_symlink("/proc/" + process + "/ns/mnt", error).string();
}

class SandboxIntegration : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    secret = home->home() / "secret.txt";
    write_file(secret, "ne pas lire");
    trusted->serve("/app", trusted_page("t.report({ who: 'app' });"));
  }

  fs::path secret;
};

TEST_F(SandboxIntegration, WebProcessSeesNoneOfTheUsersFiles) {
  start_program(trusted->url("/app"));
  ASSERT_TRUE(await_report("app"));
  if (program_output().find(unsandboxed_warning) != std::string::npos) {
    GTEST_SKIP() << "the sandbox cannot start on this machine: " << program_output();
  }
  const auto web_process = web_process_of(program->pid());
  ASSERT_TRUE(web_process) << "no WebKitWebProcess under the program";

  const std::string own = mount_namespace("self");
  ASSERT_FALSE(own.empty());
  EXPECT_NE(mount_namespace(std::to_string(*web_process)), own) << "the web process shares the program's mounts";
  // Its file system, as it sees it: the system is there, the home's files are not.
  const fs::path its_root = "/proc/" + std::to_string(*web_process) + "/root";
  EXPECT_TRUE(fs::exists(its_root / "usr/lib"));
  ASSERT_TRUE(fs::exists(secret));
  EXPECT_FALSE(fs::exists(its_root / secret.relative_path())) << "the web process can reach " << secret;
  EXPECT_FALSE(fs::exists(its_root / home->work().relative_path())) << "nor the program's current folder";
}

// A bwrap that fails as it does where namespaces are not allowed: WebKit
// alone would end the whole program at the first page.
TEST_F(SandboxIntegration, ProgramStillRunsWhereTheSandboxCannotStart) {
  if (geteuid() != 0) GTEST_SKIP() << "replacing bwrap in a mount namespace of the test's own needs root";
  const fs::path failing_bwrap = home->root() / "bwrap";
  write_file(failing_bwrap,
             "#!/bin/sh\necho 'bwrap: No permissions to create new namespace, likely because the kernel does not "
             "allow non-privileged user namespaces.' >&2\nexit 1\n");
  fs::permissions(failing_bwrap, fs::perms::owner_all);
  const std::string replace_bwrap = "mount --bind '" + failing_bwrap.string() + "' /usr/bin/bwrap && exec \"$0\"";
  start_program(trusted->url("/app"), real_program(), {}, {"unshare", "--mount", "sh", "-c", replace_bwrap});
  ASSERT_TRUE(await_report("app")) << program_output();
  EXPECT_NE(program_output().find(std::string(unsandboxed_warning) +
                                  "bwrap: No permissions to create new namespace, likely because the kernel does not "
                                  "allow non-privileged user namespaces.) ; les pages s'exécutent sans bac à sable.\n"),
            std::string::npos)
      << program_output();
  const auto web_process = web_process_of(program->pid());
  ASSERT_TRUE(web_process);
  EXPECT_TRUE(fs::exists(fs::path("/proc/" + std::to_string(*web_process) + "/root") / secret.relative_path()))
      << "the web process runs unsandboxed, so it sees the home's files";
}

}  // namespace
}  // namespace brindlex::integration
