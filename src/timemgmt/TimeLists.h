#pragma once
// The time projects and time categories lists: their order and their file forms.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "state/TimeLists.h"

namespace veldrin {

inline constexpr const char* kTimeProjectsFileName = "TimePrjs.txt";
inline constexpr const char* kTimeCategoriesFileName = "TimeTypes.txt";

// Name order of both lists: ASCII A-Z lowered, then plain unsigned byte order. Nothing
// outside A-Z is folded, so "_x" comes before every letter.
bool TimeNameLess(std::string_view a, std::string_view b);

// Stable: names equal after lowering keep the order they had.
void SortTimeProjects(TimeProjectList& list);
void SortTimeCategories(std::vector<std::string>& list);

// The files as bytes, lines ended by CR LF.
std::string FormatTimeProjects(const TimeProjectList& list);
std::string FormatTimeCategories(const std::vector<std::string>& list);

// Positional readers: marker lines are skipped by place, never compared. A project
// file cut short inside a record still yields that record, its missing texts empty.
void ParseTimeProjects(std::string_view bytes, TimeProjectList& into);
void ParseTimeCategories(std::string_view bytes, std::vector<std::string>& into);

}  // namespace veldrin
