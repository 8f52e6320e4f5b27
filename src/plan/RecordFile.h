#pragma once
// Small records beside the shared files (who saved last), replaced whole without a flush to the disk.
#include <string>
#include <string_view>

namespace veldrin {

// Replaces a small record file by a temporary renamed over it, with the old record's
// group and bits (a new one's follow its directory). Not flushed: a record only tells
// who saved, carries the stamp of the file it describes, and one a crash lost or left
// stale no longer matches that file, so it is not believed. Where the directory refuses
// the rename, the record goes through the whole-file save instead. False on failure.
bool ReplaceRecordFile(const std::string& path, std::string_view bytes);

}  // namespace veldrin
