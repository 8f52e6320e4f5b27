// The time project dialog: adds or changes a time project and saves TimePrjs.txt.
#include "timemgmt/AddTimeProjectUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "timemgmt/TimeListMerge.h"
#include "plan/SharedSave.h"
#include "platform/QtConvert.h"
#include "platform/StatusFeedback.h"
#include "timemgmt/TimeListFiles.h"
#include "timemgmt/TimeRates.h"
#include "timemgmt/TimeTextRules.h"

namespace veldrin {
TAddTimeProjectForm::TAddTimeProjectForm(AppState& state, SharedFileLock& lock, UserPrompts& prompts,
                                         QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      state_(state), lock_(lock), prompts_(prompts) {
    setObjectName(QStringLiteral("AddTimeProjectForm"));
    setWindowTitle(QString::fromLatin1(kAddProjectCaption));
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget(PageControl1);
    PageControl1->addTab(TabSheet1, QStringLiteral("Properties"));

    Label7 = new QLabel(QStringLiteral("Project name:"), TabSheet1);
    Edit1 = new QLineEdit(TabSheet1);
    Label6 = new QLabel(QStringLiteral("Client:"), TabSheet1);
    Edit2 = new QLineEdit(TabSheet1);
    Label9 = new QLabel(QStringLiteral("Project ID:"), TabSheet1);
    Edit4 = new QLineEdit(TabSheet1);
    Edit4->setMaximumWidth(120);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Label7->setBuddy(Edit1);
    Label6->setBuddy(Edit2);
    Label9->setBuddy(Edit4);

    RateLabel = new QLabel(QStringLiteral("Rate:"), TabSheet1);
    RateEdit = new QLineEdit(TabSheet1);
    RateEdit->setObjectName(QStringLiteral("RateEdit"));
    RateEdit->setPlaceholderText(QStringLiteral("85.50 EUR"));
    RateEdit->setToolTip(QStringLiteral("Money per chargeable hour and its currency; empty for none"));
    RateEdit->setMaximumWidth(160);
    RateLabel->setBuddy(RateEdit);
    ClientRateLabel = new QLabel(QStringLiteral("Client rate:"), TabSheet1);
    ClientRateEdit = new QLineEdit(TabSheet1);
    ClientRateEdit->setObjectName(QStringLiteral("ClientRateEdit"));
    ClientRateEdit->setToolTip(QStringLiteral("The client's rate, for its projects without a rate of their own"));
    ClientRateEdit->setMaximumWidth(160);
    ClientRateLabel->setBuddy(ClientRateEdit);

    auto* grid = new QGridLayout(TabSheet1);
    grid->addWidget(Label7, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label6, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Label9, 2, 0);
    grid->addWidget(Edit4, 2, 1, Qt::AlignLeft);
    grid->addWidget(RateLabel, 3, 0);
    grid->addWidget(RateEdit, 3, 1, Qt::AlignLeft);
    grid->addWidget(ClientRateLabel, 4, 0);
    grid->addWidget(ClientRateEdit, 4, 1, Qt::AlignLeft);

    OK = new QPushButton(QStringLiteral("&OK"), this);
    Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    OK->setObjectName(QStringLiteral("OK"));
    Cancel->setObjectName(QStringLiteral("Cancel"));
    OK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit4);
    setTabOrder(Edit4, RateEdit);
    setTabOrder(RateEdit, ClientRateEdit);
    setTabOrder(ClientRateEdit, OK);
    setTabOrder(OK, Cancel);

    connect(OK, &QPushButton::clicked, this, &TAddTimeProjectForm::OKClick);
    // Escape rejects a dialog, which is what Cancel does.
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TAddTimeProjectForm::Open(Mode mode, int modifyIndex, const Values& values) {
    mode_ = mode;
    modifyIndex_ = modifyIndex;
    const bool modifying = mode == Mode::Modify;
    OK->setText(modifying ? QStringLiteral("&Modify") : QStringLiteral("&OK"));
    setWindowTitle(QString::fromLatin1(modifying ? kModifyProjectCaption : kAddProjectCaption));
    if (modifying) {
        Edit1->setText(values.Name);
        Edit2->setText(values.Client);
        Edit4->setText(values.ProjectId);
    }
    // The rates as the table holds them now; another user's may have come in since.
    const TimeProjectList& list = state_.TimeManagement.Projects;
    const auto at = static_cast<size_t>(modifyIndex);
    if (modifying && modifyIndex >= 0 && at < list.Size()) {
        RateEdit->setText(ToQt(RateText(state_.TimeRates.Find(ProjectRateKey(list.Names[at])))));
        ClientRateEdit->setText(ToQt(RateText(state_.TimeRates.Find(ClientRateKey(list.Clients[at])))));
    }
    return RunModal ? RunModal() : exec();
}

void TAddTimeProjectForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The project name first, not the tab of the page control that comes first in the chain.
    Edit1->setFocus();
}

void TAddTimeProjectForm::OKClick() {
    TimeProjectList& list = state_.TimeManagement.Projects;
    const bool modifying = mode_ == Mode::Modify;
    const auto at = static_cast<size_t>(modifyIndex_);
    const bool known = modifying && modifyIndex_ >= 0 && at < list.Size();
    // Texts the user left as they were keep their bytes; new ones take the file's encoding.
    const TextEncoding encoding = state_.Shared.TimeProjects.Encoding;
    std::string texts[3];
    const QLineEdit* fields[3] = {Edit1, Edit2, Edit4};
    const std::string originals[3] = {known ? list.Names[at] : "", known ? list.Clients[at] : "",
                                      known ? list.PrjIds[at] : ""};
    for (int i = 0; i < 3; ++i) {
        std::optional<std::string> stored = FromQtAs(fields[i]->text(), originals[i], encoding);
        if (!stored) {
            prompts_.ShowMessage(CannotStoreMessage(FromQt(fields[i]->text()), kTimeProjectsFileName),
                                 MessageIcon::Warning);
            return;
        }
        texts[i] = *stored;
    }
    const std::string& name = texts[0];
    const std::string& client = texts[1];
    const std::string& prjId = texts[2];
    if (!AllTimeProjectFieldsFilled(name, client, prjId)) {
        prompts_.ShowMessage(kFillInAllFields);
        return;
    }
    if (std::string problem = TimeProjectTextProblem(name, client, prjId); !problem.empty()) {
        prompts_.ShowMessage(problem, MessageIcon::Warning);
        return;
    }
    // Both rates are read before anything changes, so a slip in one leaves all as it was.
    const RateTextReading projectRate = ReadRateText(FromQt(RateEdit->text()), "The rate");
    const RateTextReading clientRate = ReadRateText(FromQt(ClientRateEdit->text()), "The client rate");
    for (const RateTextReading* reading : {&projectRate, &clientRate}) {
        if (reading->Problem.empty()) continue;
        prompts_.ShowMessage(reading->Problem, MessageIcon::Warning);
        (reading == &projectRate ? RateEdit : ClientRateEdit)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Such a name would read back as a client's rate, of another project's client.
    if (projectRate.Rate && name.rfind(kClientRatePrefix, 0) == 0) {
        prompts_.ShowMessage("The time project \"" + name + "\" cannot have a rate of its own: a name that begins with \"" +
                                 kClientRatePrefix +
                                 "\" stands for a client in the rates file. Rename the project, or give its client a rate.",
                             MessageIcon::Warning);
        RateEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::string oldName = known ? list.Names[at] : std::string();
    const std::string oldClient = known ? list.Clients[at] : std::string();
    if (modifying) {
        if (modifyIndex_ >= 0) list.Replace(static_cast<size_t>(modifyIndex_), name, client, prjId);
    } else {
        list.Append(name, client, prjId);
    }
    SaveTimeProjects(false);

    TimeRateTable& rates = state_.TimeRates;
    const TimeRateTable before = rates;
    if (known || projectRate.Rate) rates.Set(ProjectRateKey(name), projectRate.Rate);
    // A renamed project takes its rate along, unless another project still has the old name.
    if (known && oldName != name &&
        std::find(list.Names.begin(), list.Names.end(), oldName) == list.Names.end())
        rates.Set(ProjectRateKey(oldName), std::nullopt);
    // The client's rate is shared by all its projects: changed only where the user touched
    // it, or where the project moved to another client with the rate shown in the field.
    if (ClientRateEdit->isModified() || (known && oldClient != client && clientRate.Rate))
        rates.Set(ClientRateKey(client), clientRate.Rate);
    if (!(rates == before)) SaveTimeRates();
    accept();
}

void TAddTimeProjectForm::SaveTimeProjects(bool force) {
    // Every edit of the list ends in a save: the kept copy of unsaved edits looks again.
    ++state_.EditGeneration;
    bool reloaded = false;
    SharedFileSave save = TimeProjectsSave(state_.TimeManagement, state_.DataDir, lock_, state_.Shared.TimeProjects,
                                           state_.Shared.TimeCategories);
    save.LoadTheirs = [&, loadTheirs = save.LoadTheirs] {
        loadTheirs();
        for (const std::string& message : {state_.Shared.TimeProjects.ReadError, state_.Shared.TimeCategories.ReadError})
            if (!message.empty()) prompts_.ShowMessage(std::string(kErrorInProjectsDataFile) + "\r" + message);
        reloaded = true;
    };
    int theirChanges = -1;
    save.OnConflict =
        MergingStep(MergeableTimeProjects(save.Path, state_.TimeManagement.Projects, state_.TimeProjectBase),
                    state_.Shared.TimeProjects, lock_, ResolveConflicts, prompts_,
                    [&theirChanges](int changes) { theirChanges = changes; });
    SaveResult saved = ShowSaveFeedback(
        parentWidget(), SaveShared(state_.Shared.TimeProjects, save, force, state_.AutoSave, lock_, prompts_), save.Path);
    // Written, the file was read back, so the lists in memory are the files.
    if (saved.Written) {
        state_.TimeProjectBase = state_.TimeManagement.Projects;
        if (!state_.Shared.TimeCategories.Unsaved) state_.TimeCategoryBase = state_.TimeManagement.Catagories;
    }
    if (ListsChanged) ListsChanged(saved.Written || reloaded);
    if (theirChanges >= 0 && Merged) Merged(theirChanges, saved.Written);
}

void TAddTimeProjectForm::SaveTimeRates() {
    ++state_.EditGeneration;
    SharedFileSave save = TimeRatesSave(state_.TimeRates, state_.DataDir, lock_, state_.Shared.TimeRates);
    int theirChanges = -1;
    save.OnConflict = MergingStep(MergeableTimeRates(save.Path, state_.TimeRates, state_.TimeRateBase),
                                  state_.Shared.TimeRates, lock_, ResolveConflicts, prompts_,
                                  [&theirChanges](int changes) { theirChanges = changes; });
    // A rate goes down at once, as a usage record does: the amounts of the whole team's
    // totals depend on it, and a rate kept back would price their hours differently.
    const SaveResult saved = ShowSaveFeedback(
        parentWidget(), SaveShared(state_.Shared.TimeRates, save, true, state_.AutoSave, lock_, prompts_), save.Path);
    if (saved.Written) state_.TimeRateBase = state_.TimeRates;
    if (theirChanges >= 0 && Merged) Merged(theirChanges, saved.Written);
}

void TAddTimeProjectForm::FormDeactivate() {
    Edit1->clear();
    Edit2->clear();
    Edit4->clear();
    RateEdit->clear();
    ClientRateEdit->clear();
}

// The fields are emptied when the dialog closes, not whenever it loses the activation:
// the message box over it for an empty field takes the activation too, and emptying then
// would throw away what the user typed.
void TAddTimeProjectForm::done(int result) {
    QDialog::done(result);
    FormDeactivate();
}

}  // namespace veldrin
