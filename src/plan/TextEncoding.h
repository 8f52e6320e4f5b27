#pragma once
// Texts keep their bytes: shared files written by older copies hold single-byte text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

// The encoding a file's texts are in: UTF-8 when every byte of it is valid UTF-8 (plain
// ASCII too), otherwise the single-byte Windows-1252 that older copies wrote.
enum class TextEncoding { Utf8, SingleByte };

bool IsValidUtf8(std::string_view bytes);
TextEncoding EncodingOf(std::string_view fileBytes);

// Windows-1252 and UTF-8, one to one: the five bytes that code page leaves undefined go to
// and come from U+0081, U+008D, U+008F, U+0090 and U+009D, so every byte comes back.
std::string Windows1252ToUtf8(std::string_view bytes);
// nullopt when a character has no byte in Windows-1252.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

// A stored text as UTF-8 for the screen: as it is where it is valid UTF-8, read as
// Windows-1252 otherwise.
std::string ShownText(std::string_view bytes);

// What to store for a text shown from original and now reading shown (UTF-8): the original
// bytes when it was not changed (whatever their encoding), else the new text in the file's
// encoding; nullopt when that encoding cannot hold one of its characters.
std::optional<std::string> StoredText(std::string_view shown, std::string_view original, TextEncoding encoding);

// Splits UTF-8 text into its characters (code points); a broken sequence counts as one byte.
std::vector<std::string> SplitCharacters(std::string_view text);

// "'Ł' cannot be stored in Projects.txt, which holds single-byte (Windows-1252) text. ..."
std::string CannotStoreMessage(std::string_view shown, const std::string& fileName);

}  // namespace veldrin
