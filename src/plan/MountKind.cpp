// Which file system the data directory lies on, and the warning for one whose locks stay on this machine.
#include "plan/MountKind.h"

#include <sys/vfs.h>

#include <climits>
#include <cstdlib>

#include <sstream>

#include "plan/FileStamp.h"

namespace veldrin {
namespace {

// Finds out whether a directory lies on a FUSE mount and words the warning for it.
// LocalLocksWarning asks statfs first and returns at once for other file systems, so the mount
// table is read only when a warning is already due. MountHolding then searches that table for the
// mount's type, source and mount point, which serve only to fill in the text.
constexpr long kFuseSuperMagic = 0x65735546;

// Turns a backslash and three octal digits into the byte they give: "\040" is 4 * 8 = 32, a blank.
// Anything else, such as a backslash with fewer than three characters after it, is copied as it
// stands.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Matches whole path parts: "/mnt/a" holds "/mnt/a" and "/mnt/a/b" but not "/mnt/ab", because a
// slash must follow the prefix. The root has its own case, as its prefix already ends in that
// slash.
bool Under(const std::string& path, const std::string& mountPoint) {
    if (mountPoint == "/") return !path.empty() && path[0] == '/';
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

}  // namespace

std::optional<MountInfo> MountHolding(const std::string& path, const std::string& mountinfo) {
    std::optional<MountInfo> best;
    std::istringstream lines(mountinfo);
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root mountpoint options [optional fields...] - type source super
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, options, field;
        if (!(fields >> id >> parent >> device >> root >> mountPoint >> options)) continue;
        // The number of optional fields varies, so they are skipped up to the lone "-". Without
        // one the line runs out, the next read fails and the line is dropped.
        while (fields >> field && field != "-") {
        }
        MountInfo mount;
        if (!(fields >> mount.Type >> mount.Source)) continue;
        // Decoded only after the line is split; a blank restored earlier would have cut the field
        // in two.
        mount.MountPoint = Unescape(mountPoint);
        mount.Source = Unescape(mount.Source);
        if (!Under(path, mount.MountPoint)) continue;
        // Later lines are mounted over earlier ones at the same point.
        if (!best || mount.MountPoint.size() >= best->MountPoint.size()) best = mount;
    }
    return best;
}

std::string LocalLocksWarningText(const std::string& dataDir, const MountInfo& mount) {
    return "The data directory " + dataDir + " lies on " + mount.Source + " (" + mount.Type + ", mounted at " +
           mount.MountPoint +
           "). Locks on such a mount stay on this machine: copies of the program on other machines do not see "
           "them, and two members saving at the same moment can lose each other's changes.\rFor a team, share "
           "the data directory on a local disk of one machine, on NFS or on an SMB share (see \"Sharing the "
           "data directory\" in the README). Working alone on this mount is safe.";
}

std::optional<std::string> LocalLocksWarning(const std::string& dataDir) {
    const std::string dir = dataDir.empty() ? "." : dataDir;
    struct statfs fs {};
    // A failing statfs, as for a directory that does not exist, gives no warning.
    if (::statfs(dir.c_str(), &fs) != 0 || static_cast<long>(fs.f_type) != kFuseSuperMagic) return std::nullopt;
    std::string mountinfo, reason;
    // These values stay in the text when the table cannot be read or has no mount that holds the
    // path.
    MountInfo mount{dir, "fuse", dir};
    char resolved[4096];
    // The table lists absolute mount points, so "." or a path through a link must be resolved
    // before prefixes are compared. If that fails, the path is tried as given.
    const std::string absolute = ::realpath(dir.c_str(), resolved) ? std::string(resolved) : dir;
    if (ReadFileWithReason("/proc/self/mountinfo", mountinfo, reason))
        if (std::optional<MountInfo> found = MountHolding(absolute, mountinfo)) mount = *found;
    return LocalLocksWarningText(dataDir, mount);
}

}  // namespace veldrin
