// Who wrote a shared file last, and when: the record beside it and the text that says so.
#include "plan/LastSave.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <vector>

#include "plan/AtomicFile.h"
#include "plan/LockHolder.h"
#include "plan/PlainText.h"
#include "plan/RecordFile.h"
#include "plan/TextLines.h"

namespace veldrin {
namespace {

// The record is read by line position: this header, the user, the save time, the stamp's seconds,
// nanoseconds, size and hash, then optionally the marker below and the date form. RecordLastSave
// and LastSaveOf must keep the same order.
constexpr std::string_view kHeader = "[Last save]";
constexpr std::string_view kDateFormMarker = "[Date form]";

// The whole text must be one number in range: "120" gives 120, while "", "12x" and " 12" give
// nullopt.
std::optional<std::int64_t> NumberOf(std::string_view text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void AppendLine(std::string& out, std::string_view text) {
    AppendAsOneLine(out, text);
    out += "\r\n";
}

// The account's full name where it has one, else its login name.
std::string AccountName(uid_t uid) {
    // The strings in entry point into this buffer, so they are copied out before it goes. An
    // account that is not found, or whose data does not fit, is named by its numeric id.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::to_string(uid);
    std::string gecos = found->pw_gecos ? found->pw_gecos : "";
    // The full name ends at the first comma: "Ann Tester,Room 4" gives "Ann Tester". Without a
    // comma, find returns npos and substr keeps everything.
    gecos = gecos.substr(0, gecos.find(','));
    return gecos.empty() ? found->pw_name : gecos;
}

}  // namespace

std::string LastSavePath(const std::string& file) { return file + ".who"; }

void RecordLastSave(const std::string& file, const std::string& user, const FileStamp& stamp,
                    const std::string& dateForm) {
    std::string out;
    AppendLine(out, kHeader);
    AppendLine(out, user);
    AppendLine(out, std::to_string(static_cast<long long>(std::time(nullptr))));
    AppendLine(out, std::to_string(stamp.Seconds));
    AppendLine(out, std::to_string(stamp.Nanoseconds));
    AppendLine(out, std::to_string(stamp.Size));
    AppendLine(out, std::to_string(stamp.Hash));
    if (!dateForm.empty()) {
        AppendLine(out, kDateFormMarker);
        AppendLine(out, dateForm);
    }
    // Written after every save: no flush of its own, see WriteRecordFile.
    [[maybe_unused]] bool ignored = WriteRecordFile(LastSavePath(file), out);
}

std::optional<LastSaveInfo> LastSaveOf(const std::string& file) {
    const std::optional<FileStamp> now = StampOf(file);
    if (!now) return std::nullopt;
    return LastSaveOf(file, *now);
}

std::optional<LastSaveInfo> LastSaveOf(const std::string& file, const FileStamp& now) {
    // A record without its final line end may be cut short inside a number that would still parse,
    // so it is passed over.
    if (const std::optional<std::string> bytes = ReadRecordFile(LastSavePath(file));
        bytes && !bytes->empty() && bytes->back() == '\n') {
        LineReader in(*bytes);
        if (in.Next() == kHeader) {
            LastSaveInfo info;
            info.User = in.Next();
            const auto at = NumberOf(in.Next());
            const auto seconds = NumberOf(in.Next());
            const auto nanoseconds = NumberOf(in.Next());
            const auto size = NumberOf(in.Next());
            const std::string_view hashText = in.Next();
            std::uint64_t hash = 0;
            // The hash uses all 64 unsigned bits; NumberOf reads a signed value and would refuse
            // any hash above 9223372036854775807.
            const auto [end, error] = std::from_chars(hashText.data(), hashText.data() + hashText.size(), hash);
            const bool hashOk = !hashText.empty() && error == std::errc() && end == hashText.data() + hashText.size();
            // One differing stamp field means the file has changed since the record was written,
            // so its user and date form no longer apply and the file's owner is named below.
            if (at && seconds && nanoseconds && size && hashOk &&
                FileStamp{*seconds, *nanoseconds, *size, hash} == now) {
                info.At = static_cast<std::time_t>(*at);
                if (in.Next() == kDateFormMarker) info.DateForm = std::string(in.Next());
                return info;
            }
        }
    }
    // This answer leaves DateForm empty, since the file system cannot tell it.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    LastSaveInfo owner;
    owner.User = AccountName(st.st_uid);
    owner.At = st.st_mtime;
    return owner;
}

std::string LastSavedText(const LastSaveInfo& info) {
    std::string text =
        "Last saved by " + (info.User.empty() ? std::string("an unnamed user") : EscapedForDisplay(info.User));
    // "14:02" and its terminator take 6 of the 8 bytes. If the time cannot be converted, the text
    // ends after the name.
    std::tm local{};
    char clock[8] = {};
    if (::localtime_r(&info.At, &local) && std::strftime(clock, sizeof clock, "%H:%M", &local))
        text += std::string(" at ") + clock;
    return text;
}

}  // namespace veldrin
