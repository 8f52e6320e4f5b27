// The category table: the built-in entries every load starts from.
#include "plan/CategoryTable.h"

namespace veldrin {

CatagoryEntry DefaultCategory(int index) {
    switch (index) {
    case 0: return {"Programming", 255};
    case 1: return {"Graphics", 16711680};
    case 2: return {"Debugging", 16776960};
    case 3: return {"Betatesting", 8388608};
    default: {
        // From pure green at 4 towards red at 50, five steps per entry.
        int k = index - 4;
        return {"<empty>", ColorOfRgb(5 * k, 255 - 5 * k, 0)};
    }
    }
}

void CategoryTable::SetDefaults() {
    for (int i = 0; i < kCategoryCount; ++i) entries_[static_cast<size_t>(i)] = DefaultCategory(i);
}

}  // namespace veldrin
