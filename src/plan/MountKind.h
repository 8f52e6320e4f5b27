#pragma once
// Whether the data directory lies on a file system whose locks stay on this machine.
#include <optional>
#include <string>

namespace veldrin {

// A mount as /proc/self/mountinfo lists it.
struct MountInfo {
    std::string MountPoint;
    std::string Type;    // "fuse.sshfs", "nfs4", "cifs", ...
    std::string Source;  // "ann@server:/plans"
};

// The mount that holds path (the longest mount point that is a prefix of it), read from
// the text of /proc/self/mountinfo; mount points there escape blanks as \040.
std::optional<MountInfo> MountHolding(const std::string& path, const std::string& mountinfo);

// The warning for a data directory on a FUSE mount (sshfs and the like), whose locks do not
// reach the other machines; nullopt elsewhere. Asks the file system with statfs.
std::optional<std::string> LocalLocksWarning(const std::string& dataDir);
std::string LocalLocksWarningText(const std::string& dataDir, const MountInfo& mount);

}  // namespace veldrin
