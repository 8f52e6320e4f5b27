#pragma once
// Paths of the data directory: a path's directory and name, opening a shared file safely, new files' bits.
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

#include <string>

namespace veldrin {

// The directory of the project file: everything before the last "/", the root keeping
// its "/", and an empty text for a bare file name.
std::string DataDirOf(const std::string& projectFile);

// The file name after the last "/": how a message names a file beside its line number.
std::string BaseNameOf(const std::string& path);

// A shared file of the data directory. An empty data directory means the working
// directory (where a bare project file name is found too), never the file system root.
std::string SharedFilePath(const std::string& dataDir, const std::string& name);

// The directory a file path lies in, "." for a bare name: the form the system calls take.
std::string DirectoryOf(const std::string& path);

// The project file the user chose or the settings named, with every link on the way
// resolved, once. From then on the data directory is a real directory and nothing in it
// is opened through a link, so a link a team member plants there cannot redirect a save.
// A file not yet there keeps its name in the resolved directory; what cannot be resolved
// at all (a directory that is gone) stays as given.
std::string ResolveChosenPath(const std::string& path);

// The permission bits a new file gets in a directory: read and write for every class of
// user that may write the directory, read for a class that may only read it. So whoever
// may change the directory may also take the lock and save the files, whatever the
// creator's umask.
mode_t ModeFollowingDirectory(mode_t directoryMode);

// Gives a file this copy has just created in dir the directory's group (where the
// directory is not setgid, a new file gets the creator's own group, which the other
// members need not be in) and the bits that follow the directory. Best effort: a creator
// outside the directory's group keeps its own group.
void FollowDirectory(int fd, const struct stat& dir);

// Makes the user's own data directory (and what is missing above it) when it is not there:
// the directory itself 0700, since what Veldrin keeps there (unsaved edits, appointments,
// copies of the plan) is no teammate's to read. An existing directory is left as it is.
bool MakePersonalDirectory(const std::string& path);

// True when path names a symbolic link, whether or not it leads anywhere: for readers that
// must report a link at a shared file's place rather than take it for a missing file.
bool IsSymbolicLink(const std::string& path);

// Opens a file of the data directory without following a link in its last component.
// With create, a missing file is made (exclusively, so a link planted in between is never
// followed either) with the bits and group that follow the directory. Returns the
// descriptor, or -1 with the errno in err; a link gives ELOOP, anything but a plain file
// EISDIR or EINVAL.
int OpenSharedFile(const std::string& path, int accessFlags, bool create, int& err);

// The errno this program's own checks give: a file with a second name in the file system
// (a hard link) that would be rewritten in place, and a file larger than Veldrin ever
// writes for its kind. Neither errno is one the calls used here give for other reasons.
inline constexpr int kHasOtherLinks = EMLINK;
inline constexpr int kLargerThanWritten = EOVERFLOW;

// True when the open file has no other name than the one it was opened by. A file with
// another name is never rewritten in place, truncated or appended to: a teammate who
// linked the lock file or the usage file to the plan would have the plan changed by it.
bool HasSingleLink(int fd);

// The system's reason for a failure, worded for the user where the system's own words
// would mislead (a refused link reads "Too many levels of symbolic links").
std::string FileErrorReason(int err);

}  // namespace veldrin
