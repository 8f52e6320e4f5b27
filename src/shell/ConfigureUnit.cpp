// The first-run wizard: the user's name, the project file's place and the first settings.
#include "shell/ConfigureUnit.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "dialogs/DialogPlacement.h"
#include "plan/FileStamp.h"
#include "plan/ProjectFile.h"
#include "plan/SharedPaths.h"
#include "platform/QtConvert.h"
#include "platform/ProgramIcon.h"
#include "shell/Settings.h"

namespace veldrin {
namespace {

// Leads a new user through four stacked pages and stores the answers at the end. The constructor
// builds the pages and one row of buttons shared by them; the button slots move the page index and
// then call ChangePage, which fits the buttons to the page now shown. The answers live in the two
// edit fields until Finish, when WriteFirstSettings hands them to the settings. Leaving the
// location page goes through TakeLocation, which can hold the user there. That step and the browse
// dialog may create a project file before Finish, and quitting later does not remove it.
QTextEdit* ReadOnlyText(const QStringList& paragraphs, QWidget* parent) {
    auto* text = new QTextEdit(parent);
    text->setReadOnly(true);
    text->setLineWrapMode(QTextEdit::WidgetWidth);
    // Each entry becomes a line of its own and an empty one a blank line: {"A", "", "B"} gives
    // "A", a gap, then "B".
    text->setPlainText(paragraphs.join(u'\n'));
    return text;
}

}  // namespace

// Settings and prompts are held by reference, so both must outlive the dialog. The application
// directory is only kept here for WriteFirstSettings.
TInitiateForm::TInitiateForm(SettingsStore& settings, std::string appDir, UserPrompts& prompts,
                             QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      settings_(settings),
      appDir_(std::move(appDir)),
      prompts_(prompts) {
    setWindowTitle(QStringLiteral("Configuring Veldrin"));
    setModal(true);
    resize(447, 353);

    auto* outer = new QVBoxLayout(this);
    auto* welcome = new QLabel(QStringLiteral("Welcome to Veldrin"), this);
    QFont bold = welcome->font();
    bold.setBold(true);
    welcome->setFont(bold);
    outer->addWidget(welcome);

    auto* middle = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture->setPixmap(ProgramIcon().pixmap(96, 96));
    picture->setAlignment(Qt::AlignCenter);
    picture->setFixedWidth(120);
    middle->addWidget(picture);

    // The order of the addWidget calls below fixes the page numbers: 0 greeting, 1 name, 2
    // location, 3 finish. ChangePage and NextButtonClick test for these numbers, so a page added
    // or moved means changing them too.
    notebook_ = new QStackedWidget(this);
    notebook_->setObjectName(QStringLiteral("Notebook1"));

    auto* page0 = new QWidget(notebook_);
    auto* layout0 = new QVBoxLayout(page0);
    // The index in texts_ is the page number. Page 1 has no such text, so texts_[1] stays null and
    // PageText(1) returns null.
    texts_[0] = ReadOnlyText({QStringLiteral("To begin organizing your projects, you need to answer a few questions."),
                              QString(), QStringLiteral("Click Next to begin.")},
                             page0);
    layout0->addWidget(texts_[0]);
    notebook_->addWidget(page0);

    auto* page1 = new QWidget(notebook_);
    auto* layout1 = new QVBoxLayout(page1);
    layout1->addWidget(new QLabel(QStringLiteral("Enter your name:"), page1));
    edit1_ = new QLineEdit(page1);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    layout1->addWidget(edit1_);
    layout1->addStretch();
    notebook_->addWidget(page1);
    // textChanged also fires when code sets the field, so the Next button follows the name however
    // it gets there.
    connect(edit1_, &QLineEdit::textChanged, this, &TInitiateForm::Edit1Change);

    auto* page2 = new QWidget(notebook_);
    auto* layout2 = new QVBoxLayout(page2);
    layout2->addWidget(new QLabel(QStringLiteral("Specify location of project data file:"), page2));
    auto* browseRow = new QHBoxLayout;
    edit2_ = new QLineEdit(page2);
    edit2_->setObjectName(QStringLiteral("Edit2"));
    browseRow->addWidget(edit2_);
    button3_ = new QPushButton(QStringLiteral("&Browse"), page2);
    browseRow->addWidget(button3_);
    layout2->addLayout(browseRow);
    // Said here, beside the field, so that the user mends the path on this page.
    locationProblem_ = new QLabel(page2);
    locationProblem_->setObjectName(QStringLiteral("LocationProblem"));
    locationProblem_->setWordWrap(true);
    locationProblem_->setStyleSheet(QStringLiteral("color: #b00000;"));
    locationProblem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    locationProblem_->hide();
    layout2->addWidget(locationProblem_);
    // textEdited fires for the user's typing but not for setText. A message thus goes away at the
    // first keystroke, while code that fills the field has to hide the label itself, as
    // Button3Click does.
    connect(edit2_, &QLineEdit::textEdited, this, [this] { locationProblem_->hide(); });
    texts_[2] = ReadOnlyText(
        {QStringLiteral("Single user usage:"),
         QStringLiteral("If you are using Veldrin in a single user environment, simply click Next and the "
                        "data file will reside in the application directory."),
         QString(), QStringLiteral("Multiple user usage:"),
         QStringLiteral("In a multiuser environment you must specify a shared directory for the project data "
                        "file. If the project data file already exist, simply click on it using the browse "
                        "button."),
         QString(), QStringLiteral("Members with other regional settings:"),
         QStringLiteral("The shared files hold dates in the regional short date form, so a team whose members "
                        "write dates in different forms (day/month/year beside month/day/year) picks one: every "
                        "member enters the same \"Date form of the shared files\" on the Options page, such as "
                        "dd.MM.yyyy, before the plan is shared. A team with the same settings leaves it empty.")},
        page2);
    texts_[2]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout2->addWidget(texts_[2]);
    notebook_->addWidget(page2);
    connect(button3_, &QPushButton::clicked, this, &TInitiateForm::Button3Click);

    auto* page3 = new QWidget(notebook_);
    auto* layout3 = new QVBoxLayout(page3);
    texts_[3] = ReadOnlyText({QStringLiteral("Congratulations - Veldrin has now been configured."), QString(),
                              QStringLiteral("Click Finish to begin organizing your projects.")},
                             page3);
    layout3->addWidget(texts_[3]);
    notebook_->addWidget(page3);

    middle->addWidget(notebook_, 1);
    outer->addLayout(middle, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);

    auto* buttons = new QHBoxLayout;
    button2_ = new QPushButton(QStringLiteral("Quit"), this);
    button1_ = new QPushButton(QStringLiteral("< Back"), this);
    nextButton_ = new QPushButton(QStringLiteral("Next >"), this);
    nextButton_->setObjectName(QStringLiteral("NextButton"));
    // Enter in one of the edit fields presses this button, as long as it is enabled.
    nextButton_->setDefault(true);
    buttons->addWidget(button2_);
    buttons->addStretch();
    buttons->addWidget(button1_);
    buttons->addWidget(nextButton_);
    outer->addLayout(buttons);
    connect(button2_, &QPushButton::clicked, this, &TInitiateForm::Button2Click);
    connect(button1_, &QPushButton::clicked, this, &TInitiateForm::Button1Click);
    connect(nextButton_, &QPushButton::clicked, this, &TInitiateForm::NextButtonClick);

    // ChangePage is not run for the first page, so Back is shut by hand here.
    notebook_->setCurrentIndex(0);
    button1_->setEnabled(false);

    // Without a parent there is no screen to take from it, so the primary one serves.
    CentreOnScreen(*this, parent ? parent->screen() : QApplication::primaryScreen());
}

int TInitiateForm::PageIndex() const { return notebook_->currentIndex(); }

// Must run after the index has changed, since it reads the new page. Each case sets only what a
// move from a neighbouring page can have altered: pages 2 and 3 are reached through page 1, so
// Back is already enabled there, and the caption "Finish" set on page 3 is undone on page 2.
void TInitiateForm::ChangePage() {
    switch (PageIndex()) {
        case 0:
            button1_->setEnabled(false);
            // Coming back here from an empty name page must not leave the way forward shut.
            nextButton_->setEnabled(true);
            break;
        case 1:
            button1_->setEnabled(true);
            edit1_->setFocus();
            // Page 0 has enabled Next regardless of the name, so the state is worked out afresh:
            // shut on a first visit, open when the user comes back to a name already typed.
            nextButton_->setEnabled(!edit1_->text().isEmpty());
            break;
        case 2: nextButton_->setText(QStringLiteral("Next >")); break;
        case 3: nextButton_->setText(QStringLiteral("Finish")); break;
        default: break;
    }
}

void TInitiateForm::Edit1Change(const QString& text) { nextButton_->setEnabled(!text.isEmpty()); }

void TInitiateForm::NextButtonClick() {
    // The check comes before the index moves, so a refused location leaves the page and its
    // buttons as they were.
    if (PageIndex() == 2 && !TakeLocation()) return;
    if (PageIndex() == 3) {
        WriteFirstSettings();
        // Set before accept(), so that whatever reacts to the dialog's acceptance already finds
        // Finished() true.
        finished_ = true;
        accept();
        return;
    }
    notebook_->setCurrentIndex(PageIndex() + 1);
    ChangePage();
}

// The slot is public and can be called on page 0, where the guard keeps the index from falling
// below zero. Going back checks nothing: a typed location is looked at only on the way forward.
void TInitiateForm::Button1Click() {
    if (PageIndex() > 0) notebook_->setCurrentIndex(PageIndex() - 1);
    ChangePage();
}

// Leaves finished_ false and writes no settings.
void TInitiateForm::Button2Click() { reject(); }

// ProjectFileInLocation tells the two cases apart: text that comes back unchanged is a file path
// or empty and is only checked, while a changed result is the project file inside a typed
// directory and is created if missing.
bool TInitiateForm::TakeLocation() {
    const std::string typed = FromQt(edit2_->text());
    const std::string file = ProjectFileInLocation(typed);
    if (file == typed) {
        // A file, or nothing: the plan starts empty there, if its directory lets it.
        const std::string problem = ProjectFileLocationProblem(file);
        // An empty problem text means the location will do; the file itself is not created on this
        // path.
        if (problem.empty()) return true;
        locationProblem_->setText(ToQt(problem));
        locationProblem_->show();
        edit2_->setFocus();
        // With the whole path selected, the next keystroke replaces it and also hides the message.
        edit2_->selectAll();
        return false;
    }
    // A file already there is kept as it is, so a member joining a shared directory does not empty
    // the team's plan.
    if (!FileExists(file)) {
        WriteOutcome created = CreateEmptyProjectFile(file);
        if (!created.Ok) {
            prompts_.ShowMessage("Unable to create the project file " + file + ": " + created.Error +
                                     ".\rChoose a directory you may write to, or leave the field empty for a "
                                     "project file of your own.",
                                 MessageIcon::Warning);
            return false;
        }
    }
    // The field now names the file instead of the directory, and it is this text that
    // WriteFirstSettings stores.
    edit2_->setText(ToQt(file));
    return true;
}

void TInitiateForm::Button3Click() {
    // A save-style dialog, so that a name not there yet can be typed: the team's first
    // member starts the file that the others then pick.
    FileDialogRequest request;
    request.Mode = FileDialogRequest::Kind::Save;
    request.Title = QStringLiteral("Choose or create a Veldrin data file");
    request.Filter = QStringLiteral("Project Files (*.txt *.TXT);;All files (*)");
    request.DefaultSuffix = QStringLiteral("txt");
    // Where the typed path points, else the user's documents: never the directory the
    // program happened to be started from.
    const QFileInfo typed(edit2_->text());
    // With "/data/plan/Team.txt" typed and "/data/plan" present, the dialog opens in "/data/plan";
    // a typed directory that exists opens itself. A relative path, or one whose parent directory
    // is missing, falls back to the documents.
    request.InitialDirectory = !edit2_->text().isEmpty() && typed.isAbsolute() && typed.absoluteDir().exists()
                                   ? (typed.isDir() ? typed.absoluteFilePath() : typed.absolutePath())
                                   : UserDocumentsDirectory();
    // A file that cannot be created or is not a project file brings the dialog up again with the
    // same request; only a usable choice or a cancel ends the loop.
    for (;;) {
        // This is the replaceable member, not the free function of the same name that it defaults
        // to.
        std::optional<QString> chosen = RunFileDialog(this, request);
        // Cancelled: the field and any message beside it stay as they were.
        if (!chosen) return;
        // A link is resolved here, once; in the data directory nothing is read through one.
        const std::string path = ResolveChosenPath(FromQt(*chosen));
        // A missing file is created and needs no header check; an existing one is never created
        // anew, but must carry the project file header to be taken.
        if (!FileExists(path)) {
            if (!CreateEmptyProjectFile(path).Ok) {
                prompts_.ShowMessage(kUnableToCreateFile, MessageIcon::None);
                continue;
            }
        } else if (!HasProjectFileHeader(path, HeaderCheck::AnyCase)) {
            prompts_.ShowMessage(kNotAVeldrinFile, MessageIcon::None);
            continue;
        }
        edit2_->setText(ToQt(path));
        locationProblem_->hide();
        return;
    }
}

void TInitiateForm::WriteFirstSettings() {
    // The veldrin:: qualifier is needed: inside the class the member of the same name hides the
    // free function. The location may be empty here, as TakeLocation can let an empty field
    // through. A failed save only shows a warning, and NextButtonClick still accepts the dialog.
    veldrin::WriteFirstSettings(settings_, FromQt(edit1_->text()), FromQt(edit2_->text()), appDir_);
    // This start goes on with the values in memory; the next one would ask again.
    if (!settings_.Flush())
        prompts_.ShowMessage(SettingsNotSavedMessage(settings_.Location()), MessageIcon::Warning);
}

}  // namespace veldrin
