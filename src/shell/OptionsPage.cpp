// The Options page: initial view mode, start minimised, project file, user name, Auto save
// and the date form of the shared files.
#include "shell/OptionsPage.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "plan/ProjectFile.h"
#include "plan/SharedDateForm.h"
#include "plan/SharedPaths.h"
#include "plan/UserPrompts.h"
#include "platform/HelpTopic.h"
#include "platform/QtConvert.h"
#include "state/AppState.h"

namespace veldrin {
namespace {

// Both spellings of the suffix are listed because name filters can be case-sensitive on some
// platforms. The filter for a new file needs only the lower-case one, which matches the default
// suffix set in CreateNewPrjFileClick.
const QString kProjectFilter = QStringLiteral("Project Files (*.txt *.TXT);;All files (*)");
const QString kNewProjectFilter = QStringLiteral("Project files (*.txt);;All files (*)");
constexpr int kViewModeHelpTopic = 22;
constexpr int kFileManagementHelpTopic = 21;

}  // namespace

// Builds the whole page in code. Every widget gets a Qt parent, which deletes it, so the members
// are plain pointers. The state and the prompts are kept by reference and must outlive the page.
OptionsPage::OptionsPage(AppState& state, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent), state_(state), prompts_(prompts) {
    setObjectName(QStringLiteral("OptionsPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    outer->addWidget(options);
    auto* grid = new QGridLayout(options);

    radioGroup1_ = new QGroupBox(QStringLiteral("Initial view mode"), options);
    auto* radios = new QGridLayout(radioGroup1_);
    const char* items[4] = {"One week", "Two week", "One month", "Three monts"};
    // The index i is also the number RadioGroup1ItemIndex returns, so the order of the texts
    // matters. i % 2 is the row and i / 2 the column: item 2, "One month", lands in row 0, column
    // 1.
    for (size_t i = 0; i < 4; ++i) {
        radioItems_[i] = new QRadioButton(QString::fromLatin1(items[i]), radioGroup1_);
        // Two columns, filled top to bottom.
        radios->addWidget(radioItems_[i], static_cast<int>(i % 2), static_cast<int>(i / 2));
    }
    // Radio buttons with the same parent exclude each other, so checking one is enough to clear
    // the rest.
    radioItems_[2]->setChecked(true);
    SetHelpTopic(radioGroup1_, kViewModeHelpTopic);
    grid->addWidget(radioGroup1_, 0, 0);

    auto* misc = new QGroupBox(QStringLiteral("Misc"), options);
    auto* miscLayout = new QVBoxLayout(misc);
    checkBox2_ = new QCheckBox(QStringLiteral("Start"), misc);
    miscLayout->addWidget(checkBox2_);
    miscLayout->addWidget(new QLabel(QStringLiteral("minimized"), misc));
    miscLayout->addStretch();
    grid->addWidget(misc, 0, 1);
    // clicked, unlike toggled, is not emitted by setChecked, so only a real click asks the main
    // window to save the settings.
    connect(checkBox2_, &QCheckBox::clicked, this, &OptionsPage::StartMinimizedClicked);

    auto* files = new QGroupBox(QStringLiteral("File management"), options);
    auto* filesLayout = new QGridLayout(files);
    filesLayout->addWidget(new QLabel(QStringLiteral("Location of shared project file:"), files), 0, 0, 1, 2);
    edit9_ = new QLineEdit(files);
    edit9_->setObjectName(QStringLiteral("Edit9"));
    edit9_->setReadOnly(true);
    edit9_->setToolTip(QStringLiteral("Double click to browse for project data file"));
    // QLineEdit has no signal for a double click, so the field's events pass through eventFilter
    // first.
    edit9_->installEventFilter(this);
    SetHelpTopic(edit9_, kFileManagementHelpTopic);
    filesLayout->addWidget(edit9_, 1, 0);
    createNewPrjFile_ = new QPushButton(QStringLiteral("New"), files);
    createNewPrjFile_->setObjectName(QStringLiteral("CreateNewPrjFile"));
    createNewPrjFile_->setToolTip(QStringLiteral("Create an empty project file"));
    filesLayout->addWidget(createNewPrjFile_, 1, 1);
    connect(createNewPrjFile_, &QPushButton::clicked, this, &OptionsPage::CreateNewPrjFileClick);

    filesLayout->addWidget(new QLabel(QStringLiteral("User name:"), files), 2, 0, 1, 2);
    edit10_ = new QLineEdit(files);
    edit10_->setObjectName(QStringLiteral("Edit10"));
    SetHelpTopic(edit10_, kFileManagementHelpTopic);
    filesLayout->addWidget(edit10_, 3, 0, 1, 2);
    // textChanged fires for setText as well as for typing, and ShowUserName relies on that to
    // reach the state.
    connect(edit10_, &QLineEdit::textChanged, this, &OptionsPage::Edit10Change);

    checkBox1_ = new QCheckBox(QStringLiteral("Auto save"), files);
    // Checked before the connect below, so that building the page does not write state_.AutoSave.
    checkBox1_->setChecked(true);
    SetHelpTopic(checkBox1_, kFileManagementHelpTopic);
    filesLayout->addWidget(checkBox1_, 4, 0, 1, 2);
    connect(checkBox1_, &QCheckBox::toggled, this, &OptionsPage::CheckBox1Click);

    auto* dateFormLabel = new QLabel(QString::fromLatin1(kSharedDateFormLabel), files);
    sharedDateForm_ = new QLineEdit(files);
    sharedDateForm_->setObjectName(QStringLiteral("SharedDateForm"));
    sharedDateForm_->setPlaceholderText(QStringLiteral("regional short date"));
    sharedDateForm_->setToolTip(QStringLiteral(
        "Leave empty when every member of the team uses the same regional settings. When they differ, "
        "every member enters the same form here, such as dd.MM.yyyy or MM/dd/yy."));
    dateFormLabel->setBuddy(sharedDateForm_);
    SetHelpTopic(sharedDateForm_, kFileManagementHelpTopic);
    filesLayout->addWidget(dateFormLabel, 5, 0);
    filesLayout->addWidget(sharedDateForm_, 5, 1);
    // editingFinished comes on Enter or when the focus leaves, so a half-typed form is not checked
    // at every key.
    connect(sharedDateForm_, &QLineEdit::editingFinished, this, &OptionsPage::SharedDateFormEditingFinished);
    grid->addWidget(files, 1, 0, 1, 2);
    // The empty row 2 takes the spare height and keeps the groups at the top.
    grid->setRowStretch(2, 1);
}

int OptionsPage::RadioGroup1ItemIndex() const {
    for (size_t i = 0; i < radioItems_.size(); ++i)
        if (radioItems_[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

// An index outside 0 to 3 is ignored and the earlier choice stays, so -1 does not clear the group.
void OptionsPage::SetRadioGroup1ItemIndex(int index) {
    if (index >= 0 && index < static_cast<int>(radioItems_.size()))
        radioItems_[static_cast<size_t>(index)]->setChecked(true);
}

std::string OptionsPage::ProjectFile() const { return FromQt(edit9_->text()); }

// Read-only stops typing, not setText. The browse and "New" handlers only emit the path, so the
// field changes when someone calls this.
void OptionsPage::ShowProjectFile(const std::string& path) { edit9_->setText(ToQt(path)); }

bool OptionsPage::StartMinimized() const { return checkBox2_->isChecked(); }

void OptionsPage::SetStartMinimized(bool on) {
    QSignalBlocker quiet(checkBox2_);
    checkBox2_->setChecked(on);
}

void OptionsPage::SetAutoSave(bool on) {
    // Without the blocker, toggled would run CheckBox1Click and write the state. The caller
    // therefore sets state_.AutoSave itself.
    QSignalBlocker quiet(checkBox1_);
    checkBox1_->setChecked(on);
}

// setText does not emit editingFinished, so the form is neither checked nor stored in the state
// here.
void OptionsPage::ShowSharedDateForm(const std::string& form) { sharedDateForm_->setText(ToQt(form)); }

// When the field already holds this name, textChanged stays silent and neither the state nor the
// listeners are touched.
void OptionsPage::ShowUserName(const std::string& name) { edit10_->setText(ToQt(name)); }

// Runs at every keystroke, with the text untrimmed. The state is written before the signal so that
// listeners read the new name.
void OptionsPage::Edit10Change(const QString& text) {
    state_.UserName = FromQt(text);
    emit UserNameChanged();
}

void OptionsPage::CheckBox1Click() { state_.AutoSave = checkBox1_->isChecked(); }

void OptionsPage::SharedDateFormEditingFinished() {
    const std::string form = FromQt(sharedDateForm_->text().trimmed());
    // The signal also comes when the field is left unchanged. Stopping here spares the listeners
    // needless work; spaces around the same form count as no change.
    if (form == state_.SharedDateForm) return;
    std::string problem;
    // An empty form goes through this check too. On failure, problem holds the text shown to the
    // user.
    if (!SharedDateRegional(state_.Regional, form, &problem)) {
        prompts_.ShowMessage(problem, MessageIcon::Warning);
        QSignalBlocker quiet(sharedDateForm_);
        // The state still has the last accepted form. With the field equal to it again, the next
        // editingFinished ends at the comparison above.
        sharedDateForm_->setText(ToQt(state_.SharedDateForm));
        return;
    }
    state_.SharedDateForm = form;
    emit SharedDateFormChanged();
}

// RunFileDialog must have been assigned, since calling an empty std::function throws. The loop
// ends only with a cancelled dialog, which changes nothing, or with an accepted file.
void OptionsPage::Edit9DblClick() {
    FileDialogRequest request;
    request.Mode = FileDialogRequest::Kind::Open;
    request.Title = QStringLiteral("Choose a Veldrin data file");
    request.Filter = kProjectFilter;
    request.DefaultSuffix = QStringLiteral("txt");
    for (;;) {
        std::optional<QString> chosen = RunFileDialog(request);
        if (!chosen) return;
        // Resolved first, so that the header check and the signal use the same path.
        std::string path = ResolveChosenPath(FromQt(*chosen));
        if (!HasProjectFileHeader(path, HeaderCheck::CaseSensitive)) {
            prompts_.ShowMessage(kNotAVeldrinFile, MessageIcon::None);
            continue;
        }
        emit ProjectFileChosen(path);
        return;
    }
}

void OptionsPage::CreateNewPrjFileClick() {
    FileDialogRequest request;
    request.Mode = FileDialogRequest::Kind::Save;
    request.Title = QStringLiteral("Create a new Veldrin data file");
    request.Filter = kNewProjectFilter;
    request.DefaultSuffix = QStringLiteral("txt");
    for (;;) {
        std::optional<QString> chosen = RunFileDialog(request);
        if (!chosen) return;
        std::string path = ResolveChosenPath(FromQt(*chosen));
        // A failed creation asks again with the same request. ProjectFileChosen is emitted only
        // once the file has been created.
        if (!CreateEmptyProjectFile(path).Ok) {
            prompts_.ShowMessage(kUnableToCreateFile, MessageIcon::None);
            continue;
        }
        emit ProjectFileChosen(path);
        return;
    }
}

bool OptionsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit9_ && event->type() == QEvent::MouseButtonDblClick) {
        Edit9DblClick();
        // True keeps the event from the field, which would otherwise select text on a double
        // click.
        return true;
    }
    // The field is read-only: Enter is the keyboard's double click on it.
    if (watched == edit9_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Enter is the numeric pad's key and arrives with KeypadModifier, so that bit is
        // masked out. Ctrl+Enter keeps ControlModifier, fails the test and goes on to the field.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            Edit9DblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace veldrin
