/*
 * Checks how the mount holding a path is picked from a mount table given as text, and what the
 * user is told when locks on it may not reach other machines. MountHolding supplies the mount that
 * LocalLocksWarningText describes. LocalLocksWarning takes just a directory, so its test depends
 * on the machine it runs on.
 */
#include <gtest/gtest.h>

#include "plan/MountKind.h"
#include "support/TempDir.h"

using namespace veldrin;

namespace {

// Laid out as Linux writes /proc/self/mountinfo: the mount point is the fifth field, and the type
// and source follow the lone dash. A space inside a path is written \040, so the fourth mount
// point reads back as "/srv/plan team".
const char* kMountinfo =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "28 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 28 0:40 / /srv/plan rw,nosuid,nodev,relatime shared:7 - fuse.sshfs ann@server:/plans rw,user_id=1000\n"
    "41 28 0:41 / /srv/plan\\040team rw - nfs4 server:/team rw\n"
    "42 40 0:42 / /srv/plan/inner rw - cifs //server/inner rw\n";

}  // namespace

TEST(MountHolding, FindsTheMountThatHoldsAPath) {
    struct Case {
        const char* path;
        const char* mountPoint;
        const char* type;
    } cases[] = {
        {"/srv/plan", "/srv/plan", "fuse.sshfs"},
        {"/srv/plan/Projects.txt", "/srv/plan", "fuse.sshfs"},
        {"/srv/planning", "/", "ext4"},  // a prefix of the name is not the directory
        {"/srv/plan team/x", "/srv/plan team", "nfs4"},
        {"/srv/plan/inner/x", "/srv/plan/inner", "cifs"},
        {"/home/ann", "/", "ext4"},
    };
    // The deepest mount wins: /srv/plan/inner/x lies under three of the mounts and must give the
    // cifs one.
    for (const Case& c : cases) {
        std::optional<MountInfo> mount = MountHolding(c.path, kMountinfo);
        ASSERT_TRUE(mount) << c.path;
        EXPECT_EQ(mount->MountPoint, c.mountPoint) << c.path;
        EXPECT_EQ(mount->Type, c.type) << c.path;
    }
    EXPECT_EQ(MountHolding("/srv/plan", kMountinfo)->Source, "ann@server:/plans");
}

TEST(LocalLocksWarning, NamesTheMountAndWhatItMeans) {
    const std::string text = LocalLocksWarningText("/srv/plan", *MountHolding("/srv/plan", kMountinfo));
    EXPECT_NE(text.find("ann@server:/plans (fuse.sshfs, mounted at /srv/plan)"), std::string::npos) << text;
    EXPECT_NE(text.find("do not see them"), std::string::npos) << text;
    EXPECT_NE(text.find("README"), std::string::npos) << text;
}

TEST(LocalLocksWarning, SilentOnALocalDisk) {
    test::TempDir dir;
    // The temporary directory is a local file system on every machine the tests run on.
    EXPECT_FALSE(LocalLocksWarning(dir.Path()));
}
