// The catagor.txt reader on hostile bytes. The table it reads must write out and read back
// as the same table, every entry whole.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "categories/CategoryFile.h"
#include "FuzzText.h"

using namespace veldrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CategoryTable read;
    ParseCategoryFile(std::string_view(reinterpret_cast<const char*>(data), size), read);
    for (int i = 0; i < kCategoryCount; ++i) read[i].Name = fuzz::AsWritten(read[i].Name);
    const std::string written = FormatCategoryFile(read);
    CategoryTable reread;
    CategoryParse again = ParseCategoryFile(written, reread);
    if (again.BadLine || again.EntriesRead != kCategoriesRead) std::abort();  // refuses its own file
    if (!(reread == read)) std::abort();                                     // an entry changed
    if (FormatCategoryFile(reread) != written) std::abort();
    return 0;
}
