#pragma once
// The plan view's rules on its state: the start, the scroll bars, the scale and the status text.
#include <cstdint>
#include <string>

#include "plan/Plan.h"
#include "plan/RegionalSettings.h"
#include "state/ViewState.h"

namespace veldrin {

inline constexpr int kRowCount = 8;
inline constexpr int kHorizontalScrollMin = -200;
inline constexpr int kHorizontalScrollMax = 200;
inline constexpr int kScrollSmallChange = 1;
inline constexpr int kScrollLargeChange = 7;

// The start of a run: the all-projects view from three days before today.
void PreparePlanView(ViewState& view, double today);

// "Today": three days before today, whatever the scroll bars say.
void TodayJump(ViewState& view, double today);

// The scale buttons step along 7, 14, 21, 31, 93 and stop at either end.
int NextViewDaysUp(int viewDays);
int NextViewDaysDown(int viewDays);

// The horizontal bar moves the view by the bar's own movement; its position is not the date.
void ScrollHorizontal(ViewState& view, int position);

// The vertical bar's position is the first row's item in the view at hand.
void ScrollVertical(ViewState& view, int position);

// The number of items the rows page through: projects, or the shown project's processes.
int ItemsInView(const ViewState& view, const Plan& plan);

// The vertical bar's maximum: the last position shows the empty slot after the last item,
// and up to eight items always allow one step.
int VerticalScrollMaximum(int items);

// The item (project or process index) row r shows, or -1 for an empty row.
int ItemOfRow(const ViewState& view, const Plan& plan, int row);

std::string ViewStatusText(const ViewState& view);

// The long date of a day as the status bar shows it.
std::string LongDateText(double day, const RegionalSettings& regional);

}  // namespace veldrin
