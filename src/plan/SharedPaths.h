#pragma once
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

}  // namespace veldrin
