#pragma once
// The category table: 51 named colours, the first 50 of them the user's to edit.
#include <array>
#include <cstdint>
#include <string>

namespace veldrin {

// One kind of work: its name and the colour its days are painted in. The colour is laid
// out 0x00BBGGRR (low byte red) and kept signed, because the file stores it as a signed
// decimal and a value read from a file must be written back unchanged.
struct CatagoryEntry {
    std::string Name;
    std::int32_t Color = 0;
    bool operator==(const CatagoryEntry&) const = default;
};

// The table has one entry more than the file gives back and the list shows: entry 50 is
// written and can be chosen for an event, but every load resets it to its default.
inline constexpr int kCategoryCount = 51;
inline constexpr int kCategoriesRead = 50;
inline constexpr int kCategoriesListed = 50;

// The colour of an event whose category number has no entry (a plan file written
// elsewhere may hold any byte there): a mid grey that none of the defaults uses.
inline constexpr std::int32_t kUnknownCategoryColor = 0x808080;

inline constexpr std::uint8_t RedOf(std::int32_t color) { return static_cast<std::uint8_t>(color & 0xFF); }
inline constexpr std::uint8_t GreenOf(std::int32_t color) { return static_cast<std::uint8_t>((color >> 8) & 0xFF); }
inline constexpr std::uint8_t BlueOf(std::int32_t color) { return static_cast<std::uint8_t>((color >> 16) & 0xFF); }
inline constexpr std::int32_t ColorOfRgb(int red, int green, int blue) {
    return static_cast<std::int32_t>((blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF));
}

// The built-in entry of an index 0 to 50.
CatagoryEntry DefaultCategory(int index);

class CategoryTable {
public:
    CategoryTable() { SetDefaults(); }
    void SetDefaults();

    // Indexes 0 to 50 only.
    CatagoryEntry& operator[](int index) { return entries_[static_cast<size_t>(index)]; }
    const CatagoryEntry& operator[](int index) const { return entries_[static_cast<size_t>(index)]; }
    static constexpr int Size() { return kCategoryCount; }

    // The colour an event of this category is drawn in; any number, in range or not.
    std::int32_t ColorFor(int catagory) const {
        return catagory >= 0 && catagory < kCategoryCount ? entries_[static_cast<size_t>(catagory)].Color
                                                           : kUnknownCategoryColor;
    }

    // The name the hint shows for a category number; empty when there is no entry.
    const std::string& NameFor(int catagory) const {
        static const std::string kNone;
        return catagory >= 0 && catagory < kCategoryCount ? entries_[static_cast<size_t>(catagory)].Name : kNone;
    }

    bool operator==(const CategoryTable&) const = default;

private:
    std::array<CatagoryEntry, kCategoryCount> entries_;
};

}  // namespace veldrin
