// SPDX-License-Identifier: MIT
// The drive file named through a symbolic link in a sticky folder open to
// all: the link is followed only where it belongs to the user running the
// menu or to the folder's owner, as the kernel's protected_symlinks rule
// has it. Run as root and, in a child, as an ordinary user.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/files/safe_rewrite.h"
#include "host/host_calls.h"
#include "host/runtime_error.h"

namespace quill {
namespace {

namespace fs = std::filesystem;

constexpr uid_t ordinaryUser = 65534;  // nobody
constexpr uid_t plantingUser = 54321;  // a second user, no account needed
constexpr uid_t folderOwningUser = 54322;
constexpr std::string_view victimContent = "the user's own file\n";

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The drive file's rewrite as the menu makes it: create, the letter's line,
// finish. 0 or the run-time error number.
int rewriteDriveFile(const fs::path& path) {
    HostPath bound;
    if (!bound.assign(path.string())) {
        return -1;
    }
    SafeRewrite rewrite(hostCalls());
    if (const int failure = rewrite.begin(bound)) {
        return failure;
    }
    if (const int failure = rewrite.write("K\r\n", nullptr)) {
        return failure;
    }
    return rewrite.finish();
}

// The same as user, in a child process of its own.
int rewriteAs(uid_t user, const fs::path& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0) {
            std::_Exit(250);
        }
        std::_Exit(rewriteDriveFile(path));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct LinkCase {
    std::string_view label;
    mode_t folderMode;
    bool folderOwnedByFolderOwner;  // else by root
    enum class LinkOwner { follower, planter, folderOwner } linkOwner;
    int expected;  // 0: followed and written
};

class PlantedLink : public ::testing::TestWithParam<uid_t> {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root to lay out another user's link";
        }
        char pattern[] = "/tmp/quill-link-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        base_ = pattern;
        ::chmod(base_.c_str(), 0755);
    }
    void TearDown() override {
        if (!base_.empty()) {
            fs::remove_all(base_);
        }
    }

    fs::path base_;
};

TEST_P(PlantedLink, FollowedOnlyWhereTheKernelsRuleAllows) {
    const uid_t follower = GetParam();
    const LinkCase cases[] = {
        {"another user's link in a sticky folder open to all", 01777, false,
         LinkCase::LinkOwner::planter, ioError::accessDenied},
        {"the same in a sticky folder owned by a third user", 01777, true,
         LinkCase::LinkOwner::planter, ioError::accessDenied},
        {"the follower's own link there", 01777, false, LinkCase::LinkOwner::follower, 0},
        {"the folder owner's link there", 01777, true, LinkCase::LinkOwner::folderOwner, 0},
        {"another user's link in a folder open to all, not sticky", 0777, false,
         LinkCase::LinkOwner::planter, 0},
        {"another user's link in a sticky folder not open to all", 01775, false,
         LinkCase::LinkOwner::planter, 0},
    };
    int index = 0;
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (follower == 0 ? ", as root" : ", as a user"));
        const fs::path shared = base_ / ("shared" + std::to_string(index));
        const fs::path home = base_ / ("home" + std::to_string(index));
        ++index;
        ASSERT_TRUE(fs::create_directory(shared));
        ASSERT_TRUE(fs::create_directory(home));
        ASSERT_EQ(::chown(home.c_str(), follower, follower), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwnedByFolderOwner ? folderOwningUser : 0, 0), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const fs::path victim = home / "victim";
        {
            std::ofstream out(victim, std::ios::binary);
            out << victimContent;
        }
        ASSERT_EQ(::chown(victim.c_str(), follower, follower), 0);
        const fs::path link = shared / "CDDRIVE.CDI";
        fs::create_symlink(victim, link);
        const uid_t linkOwner = c.linkOwner == LinkCase::LinkOwner::follower  ? follower
                                : c.linkOwner == LinkCase::LinkOwner::planter ? plantingUser
                                                                              : folderOwningUser;
        ASSERT_EQ(::lchown(link.c_str(), linkOwner, linkOwner), 0);

        const int outcome = follower == 0 ? rewriteDriveFile(link) : rewriteAs(follower, link);
        EXPECT_EQ(outcome, c.expected);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(contentOf(victim), c.expected == 0 ? "K\r\n" : std::string(victimContent));
        // Nothing was left beside the victim or the link.
        EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1);
        EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(RootAndAUser, PlantedLink, ::testing::Values(uid_t{0}, ordinaryUser));

}  // namespace
}  // namespace quill
