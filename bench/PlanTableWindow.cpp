// The floor the real program's start is measured against (StartupGuiBench): the least Qt
// Widgets program that does what the start does for the eye. It reads the same plan
// through the same reader and shows a table of its events with their project and process
// names, under a menu bar and a status bar, linking the same Qt modules. Ends after its
// first paint when VELDRIN_EXIT_AFTER_FIRST_PAINT is set, the same way the program does.
#include <QAbstractTableModel>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "plan/DateText.h"
#include "plan/ProjectFile.h"
#include "plan/SharedFileLock.h"
#include "shell/FirstPaintExit.h"
#include "support/SilentDesktop.h"

using namespace veldrin;

namespace {

class EventTable : public QAbstractTableModel {
public:
    EventTable(const Plan& plan, const DateText& dates) : plan_(plan), dates_(dates) {
        for (int p = 0; p < plan.NrProjects; ++p)
            for (int q = 0; q < plan.Projects[p].NrProcesses; ++q)
                for (int e = 0; e < plan.Projects[p].Processes[q].NrEvents; ++e) events_.push_back({p, q, e});
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(events_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        const Where& w = events_[static_cast<size_t>(index.row())];
        const Project& project = plan_.Projects[w.P];
        const Process& process = project.Processes[w.Q];
        const Event& event = process.Events[w.E];
        switch (index.column()) {
            case 0: return QString::fromStdString(project.Name);
            case 1: return QString::fromStdString(process.Name);
            case 2: return QString::fromStdString(std::string(event.Description));
            case 3: return QString::fromStdString(dates_.Format(event.StartDate));
            default: return QString::fromStdString(dates_.Format(event.EndDate));
        }
    }

private:
    struct Where {
        int P, Q, E;
    };
    const Plan& plan_;
    const DateText& dates_;
    std::vector<Where> events_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    FirstPaintExit::InstallIfAsked(app);
    const char* file = std::getenv("VELDRIN_BENCH_PLAN");
    if (!file) return 2;
    RegionalSettings regional = RegionalSettings::EnUs();
    regional.ShortDateFormat = AdjustDatePattern(regional.ShortDateFormat);
    DateText dates(regional, 2026);
    test::SilentDesktop ui;
    SharedFileLock lock(ui, ui);
    const std::string path = file;
    lock.SetDataDir(path.substr(0, path.rfind('/')));
    auto plan = std::make_unique<Plan>();
    if (ReadProjects(*plan, path, lock, dates).Status != ReadProjectsResult::Status::Read) return 3;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Plan"));
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&File"));
    menu->addAction(QStringLiteral("Reload"));
    menu->addAction(QStringLiteral("Save"));
    window.menuBar()->addMenu(QStringLiteral("&View"))->addAction(QStringLiteral("Scale 100%"));
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("Contents"));
    for (const char* text : {"Current view: All projects", "", "Todays date"})
        window.statusBar()->addWidget(new QLabel(QString::fromLatin1(text)), 1);
    EventTable model(*plan, dates);
    auto* table = new QTableView(&window);
    table->setModel(&model);
    window.setCentralWidget(table);
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
