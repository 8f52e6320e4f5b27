// The catagor.txt reader on hostile bytes. The table it reads must write out and read back
// as the same table, every entry whole.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "categories/CatagoryFile.h"
#include "FuzzText.h"

using namespace veldrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CategoryTable read;
    ParseCatagoryFile(std::string_view(reinterpret_cast<const char*>(data), size), read);
    for (int i = 0; i < kCatagoryCount; ++i) read[i].Name = fuzz::AsWritten(read[i].Name);
    const std::string written = FormatCatagoryFile(read);
    CategoryTable reread;
    CatagoryParse again = ParseCatagoryFile(written, reread);
    if (again.BadLine || again.EntriesRead != kCatagoriesRead) std::abort();  // refuses its own file
    if (!(reread == read)) std::abort();                                     // an entry changed
    if (FormatCatagoryFile(reread) != written) std::abort();
    return 0;
}
