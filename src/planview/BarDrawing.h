#pragma once
// Drawing the date line and the bars of the plan view on any canvas.
#include <string>

#include "plan/CategoryTable.h"
#include "plan/Plan.h"
#include "planview/Canvas.h"
#include "planview/ViewState.h"

namespace veldrin {

// Everything a bar is drawn from; nothing is cached between draws.
struct BarScene {
    const Plan& ThePlan;
    const CategoryTable& Catagories;
    const ViewState& View;
    double Today = 0;  // today's day number; its fraction is ignored
    Rgb WindowColor = kWhite;
};

// The strip of day numbers above the bars, over the whole canvas.
void DrawTimeLine(Canvas& canvas, const ViewState& view, Rgb buttonFace);

// One bar over the whole canvas. In the all-projects view `project` names the project; in
// the single-project view `process` names a process of the current project. An index
// outside the plan (-1 for an empty row) draws the bare grid.
void DrawOneBar(Canvas& canvas, const BarScene& scene, int project, int process);

// The white box that marks the days being edited, from start to end, drawn over a bar.
void DrawBox(Canvas& canvas, const ViewState& view, double start, double end);

// The text of row r's name box: the item's name, empty for an empty row.
std::string RowName(const ViewState& view, const Plan& plan, int row);

}  // namespace veldrin
