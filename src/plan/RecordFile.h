#pragma once
// Small records beside the shared files (who saved last), written after every save without a flush to the disk.
#include <string>
#include <string_view>

namespace veldrin {

// Writes a small record file of lines. Not flushed: a record only tells who saved, carries
// the stamp of the file it describes, and one a crash lost or left stale no longer matches
// that file, so it is not believed. Where the record is already there as a plain file with
// no second name, at least as long as bytes, it is written over in place and the rest of
// it filled with empty lines (which readers of records skip): a rename or a truncation
// makes the file system flush and journal far more than these few bytes. Else it is
// replaced by a temporary renamed over it, with the old record's group and bits (a new
// one's follow its directory), or through the whole-file save where the directory refuses
// the rename. False on failure.
bool WriteRecordFile(const std::string& path, std::string_view bytes);

}  // namespace veldrin
