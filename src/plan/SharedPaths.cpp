#include "plan/SharedPaths.h"

namespace veldrin {

std::string DataDirOf(const std::string& projectFile) {
    size_t slash = projectFile.rfind('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return projectFile.substr(0, slash);
}

std::string SharedFilePath(const std::string& dataDir, const std::string& name) {
    if (dataDir.empty()) return name;
    if (dataDir.back() == '/') return dataDir + name;
    return dataDir + "/" + name;
}

std::string BaseNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace veldrin
