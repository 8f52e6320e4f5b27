// Drawing the date line and the bars of the plan view on any canvas.
#include "planview/BarDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "plan/DayNumber.h"
#include "planview/ViewGeometry.h"

namespace veldrin {
namespace {

// Paints the plan view's date line, its bars and the box round the edited days. For a bar, the
// events of each process are first reduced to one colour per shown day, then the cells are drawn
// left to right from that, with today's frame laid over its own cell. The limit here sizes the
// per-day arrays, and ShownDays holds the day loops to it, so a larger ViewDays cannot index past
// them.
constexpr int kMaxViewDays = 93;

// The colour of each shown day for one process: the first event in stored order that
// covers the day, found by walking each event's shown days once instead of asking every
// event about every day.
struct DayFill {
    // Left uninitialised, so an entry may be read only where Set is true for the same day.
    std::array<std::int32_t, kMaxViewDays> Color;
    std::array<bool, kMaxViewDays> Set;
};

void FillDays(const Process& process, const BarScene& scene, int days, DayFill& fill) {
    fill.Set.fill(false);
    const double first = scene.View.FirstDate;
    int events = std::clamp(process.NrEvents, 0, kEventSlots);
    for (int e = 0; e < events; ++e) {
        const Event& event = process.Events[static_cast<size_t>(e)];
        // Day k is covered when Start <= First + k < End + 1; done in doubles so that
        // far-off or broken dates cannot overflow an int.
        double from = std::ceil(event.StartDate - first);
        // With FirstDate 100, an event from 102 to 104 gives from 2 and to 5, so days 2, 3 and 4
        // are covered.
        double to = std::ceil(event.EndDate + 1 - first);
        // Written with negations so that a NaN date, which fails every comparison, is skipped too.
        // What passes is cut to 0..days before the casts to int.
        if (!(from < days) || !(to > 0)) continue;
        int kFrom = from < 0 ? 0 : static_cast<int>(from);
        int kTo = to > days ? days : static_cast<int>(to);
        std::int32_t color = scene.Catagories.ColorFor(event.Catagory);
        for (int k = kFrom; k < kTo; ++k) {
            // A day already taken keeps its colour, which is what gives the earlier event
            // precedence.
            if (fill.Set[static_cast<size_t>(k)]) continue;
            fill.Set[static_cast<size_t>(k)] = true;
            fill.Color[static_cast<size_t>(k)] = color;
        }
    }
}

int ShownDays(const ViewState& view) { return std::clamp(view.ViewDays, 0, kMaxViewDays); }

// The frame takes columns x to x + pitch, so its right edge is the next cell's left edge. With
// pitch 10 and x -1 the fill covers columns 0 to 8 and the shared line is column 9.
void DrawCell(Canvas& canvas, int x, int pitch, Rgb fill) {
    const int h = canvas.Height();
    canvas.FillRect(x + 1, 1, x + pitch, h - 1, fill);
    canvas.FrameRect(x, 0, x + pitch + 1, h, kBlack);
}

// Two pixels thick, reaching one column into the fill on each side. The next cell repaints only
// the shared column, in black again, so the frame survives it.
void DrawTodayFrame(Canvas& canvas, int x, int pitch) {
    canvas.FrameRect(x, 1, x + pitch + 1, canvas.Height() - 1, kBlack, 2);
}

int TodayColumnIndex(const BarScene& scene, int days) {
    // Compared as a double before the cast, so a far-off date gives -1, which matches no column.
    double k = std::floor(scene.Today) - scene.View.FirstDate;
    return k >= 0 && k < days ? static_cast<int>(k) : -1;
}

const Project* ShownProject(const BarScene& scene, int index) {
    return index >= 0 && index < scene.ThePlan.NrProjects && index < kProjectSlots
               ? &scene.ThePlan.Projects[static_cast<size_t>(index)]
               : nullptr;
}

void DrawSingleProjectBar(Canvas& canvas, const BarScene& scene, int process) {
    const int days = ShownDays(scene.View);
    const int pitch = DayPitch(canvas.Width(), scene.View.ViewDays);
    const int today = TodayColumnIndex(scene, days);
    DayFill fill;
    // FillDays does not run for an empty row, and the loop below still reads Set for each shown
    // day.
    fill.Set.fill(false);
    const Project* project = ShownProject(scene, scene.View.CurrentProject);
    if (project && process >= 0 && process < project->NrProcesses && process < kProcessSlots)
        FillDays(project->Processes[static_cast<size_t>(process)], scene, days, fill);
    // Starting at -1 puts the first cell's left edge outside the canvas.
    int x = -1;
    for (int k = 0; k < days; ++k, x += pitch) {
        size_t i = static_cast<size_t>(k);
        DrawCell(canvas, x, pitch, fill.Set[i] ? RgbOfColor(fill.Color[i]) : scene.WindowColor);
        if (k == today) DrawTodayFrame(canvas, x, pitch);
    }
}

void DrawAllProjectsBar(Canvas& canvas, const BarScene& scene, int projectIndex) {
    const int days = ShownDays(scene.View);
    const int pitch = DayPitch(canvas.Width(), scene.View.ViewDays);
    const int today = TodayColumnIndex(scene, days);
    const int h = canvas.Height();
    const Project* project = ShownProject(scene, projectIndex);
    const int processes = project ? std::clamp(project->NrProcesses, 0, kProcessSlots) : 0;

    // Only the first `processes` entries are ever filled, and the loops below read no others.
    std::array<DayFill, kProcessSlots> fills;
    for (int q = 0; q < processes; ++q) FillDays(project->Processes[static_cast<size_t>(q)], scene, days, fills[static_cast<size_t>(q)]);

    std::array<std::int32_t, kProcessSlots> dayColours;
    int x = -1;
    for (int k = 0; k < days; ++k, x += pitch) {
        size_t i = static_cast<size_t>(k);
        // Counts the processes with an event on this day and packs their colours to the front of
        // dayColours, so idle processes take no band.
        int n = 0;
        for (int q = 0; q < processes; ++q)
            if (fills[static_cast<size_t>(q)].Set[i]) dayColours[static_cast<size_t>(n++)] = fills[static_cast<size_t>(q)].Color[i];
        if (n == 0) {
            DrawCell(canvas, x, pitch, scene.WindowColor);
        } else {
            canvas.FrameRect(x, 0, x + pitch + 1, h, kBlack);
            // Bands of equal height, first process on top; the last may run past the
            // cell's bottom and is cut there.
            int band = (h - 1 + n - 1) / n;
            // Row 0 belongs to the cell's frame. With h 20 and n 3 the band is 7 high, so bands
            // start at rows 1, 8 and 15 and the last would end at row 21, beyond the bottom row
            // 19.
            int y = 1;
            for (int c = 0; c < n; ++c, y += band) {
                canvas.FillRect(x + 1, y, x + pitch, y + band - 1, RgbOfColor(dayColours[static_cast<size_t>(c)]));
                // The last row of each band is its black separator, which is why the colour above
                // stops one row short.
                canvas.FillRect(x + 1, y + band - 1, x + pitch, y + band, kBlack);
            }
        }
        // Has to follow the bands, which would otherwise paint over it.
        if (k == today) DrawTodayFrame(canvas, x, pitch);
    }
    // The right edge of this frame falls just outside the bar.
    canvas.FrameRect(0, 0, canvas.Width() + 1, h, kBlack);
}

}  // namespace

void DrawTimeLine(Canvas& canvas, const ViewState& view, Rgb buttonFace) {
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height(), buttonFace);
    // Set before the loop because the labels are centred by their measured width.
    canvas.SetFont("Arial", 6);
    const int days = ShownDays(view);
    int counter = 0;
    for (int k = 0; k < days; ++k) {
        // The 93-day view has room for every third number only: the third shown day first.
        if (view.ViewDays == 93) {
            // Labels fall on k = 2, 5, 8 and so on up to 92, 31 in all.
            if (++counter < 3) continue;
            counter = 0;
        }
        double day = view.FirstDate + k;
        std::string label = std::to_string(DecodeDate(day).Day);
        int centre = DateLabelCentre(k, canvas.Width(), view.ViewDays);
        canvas.Text(centre - canvas.TextWidth(label) / 2, 0, label, DayOfWeek(day) == 1 ? kSundayRed : kBlack);
    }
}

void DrawOneBar(Canvas& canvas, const BarScene& scene, int project, int process) {
    if (scene.View.SingleProjectView)
        DrawSingleProjectBar(canvas, scene, process);
    else
        DrawAllProjectsBar(canvas, scene, project);
}

void DrawBox(Canvas& canvas, const ViewState& view, double start, double end) {
    const int days = ShownDays(view);
    const int pitch = DayPitch(canvas.Width(), view.ViewDays);
    int first = -1;
    int span = 0;
    // Finds the first shown day not before start, then counts days up to and including the first
    // that reaches end. With FirstDate 100, 102 to 104 gives first 2 and span 3. An end beyond the
    // view stops the box at the last shown day, and a start beyond it draws nothing.
    for (int k = 0; k < days; ++k) {
        double d = view.FirstDate + k;
        if (first < 0 && d >= start) first = k;
        if (first < 0) continue;
        ++span;
        if (d >= end) break;
    }
    if (first < 0) return;
    canvas.FrameRect(first * pitch, 1, (first + span) * pitch + 1, canvas.Height(), kWhite, 2);
}

std::string RowName(const ViewState& view, const Plan& plan, int row) {
    int item = ItemOfRow(view, plan, row);
    // The only check made before the item is used as an index below.
    if (item < 0) return {};
    if (!view.SingleProjectView) return plan.Projects[static_cast<size_t>(item)].Name;
    return plan.Projects[static_cast<size_t>(view.CurrentProject)].Processes[static_cast<size_t>(item)].Name;
}

}  // namespace veldrin
