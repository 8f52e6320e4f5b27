#pragma once
// The plan drawn on a printer, a PDF or an image, as the Projects page shows it.
#include <QString>
#include <functional>

#include "plan/CategoryTable.h"
#include "plan/Plan.h"
#include "planview/ViewState.h"
#include "plan/RegionalSettings.h"

class QPaintDevice;
class QPainter;

namespace veldrin {

inline constexpr const char* kPlanPrintJobTitle = "Veldrin - Plan";

// What the printed plan is drawn from: the plan and the view as the Projects page shows them.
struct PlanPrintSource {
    const Plan& ThePlan;
    const CategoryTable& Catagories;
    const ViewState& View;
    const RegionalSettings& Regional;
    double Today = 0;
};

// Draws every page on the device; newPage is called between pages and may refuse (a
// printer that failed), which ends the drawing. Returns the pages drawn.
int PaintPlan(QPainter& painter, QPaintDevice& device, const PlanPrintSource& source,
              const std::function<bool()>& newPage);

// The plan as a PDF file, A4 landscape; an empty text on success, else the reason.
QString WritePlanPdf(const QString& path, const PlanPrintSource& source);

// The plan as one PNG picture holding every row and day; an empty text on success.
QString WritePlanPng(const QString& path, const PlanPrintSource& source);

}  // namespace veldrin
