// The desktop interfaces of plan/ (UserPrompts, WaitUi, Clock) on Qt.
#include "platform/QtDesktop.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <algorithm>

#include "platform/QtConvert.h"
#include "platform/SignalWatch.h"

namespace veldrin {
namespace {

QMessageBox::Icon IconOf(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Error: return QMessageBox::Critical;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A carriage return starts a new line in these texts, as a line feed does.
QString BoxText(const std::string& text) {
    QString s = ToQt(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

int RunBox(QWidget* parent, const std::string& text, MessageIcon icon,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(IconOf(icon), QGuiApplication::applicationDisplayName(), BoxText(text), buttons,
                    parent);
    box.setDefaultButton(defaultButton);
    // Messages quote names and lines from the shared files, which any member may write:
    // never read as markup.
    box.setTextFormat(Qt::PlainText);
    // Modal to the main window and what belongs to it, not to the whole program: the
    // notification-area icon is a window of its own, and it must still take the click that
    // brings the window back while a box (a reminder, say) waits for its answer.
    if (parent) box.setWindowModality(Qt::WindowModal);
    return box.exec();
}

}  // namespace

void QtDesktop::ShowMessage(const std::string& text, MessageIcon icon) {
    RunBox(parent_, text, icon, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtDesktop::AskYesNo(const std::string& text, MessageIcon icon) {
    return RunBox(parent_, text, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

Answer QtDesktop::AskYesNoCancel(const std::string& text, MessageIcon icon) {
    int r = RunBox(parent_, text, icon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                   QMessageBox::Yes);
    if (r == QMessageBox::Yes) return Answer::Yes;
    if (r == QMessageBox::No) return Answer::No;
    return Answer::Cancel;
}

int QtDesktop::AskChoice(const std::string& text, MessageIcon icon, const std::vector<std::string>& buttons,
                         int defaultButton) {
    QMessageBox box(IconOf(icon), QGuiApplication::applicationDisplayName(), BoxText(text), QMessageBox::NoButton,
                    parent_);
    std::vector<QAbstractButton*> made;
    for (const std::string& caption : buttons) made.push_back(box.addButton(ToQt(caption), QMessageBox::ActionRole));
    if (defaultButton >= 0 && defaultButton < static_cast<int>(made.size()))
        box.setDefaultButton(static_cast<QPushButton*>(made[static_cast<size_t>(defaultButton)]));
    // Esc and the title bar's close are the last button's, as No is in a Yes/No box.
    if (!made.empty()) box.setEscapeButton(made.back());
    if (parent_) box.setWindowModality(Qt::WindowModal);
    box.exec();
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i]) return static_cast<int>(i);
    return -1;
}

std::optional<std::string> QtDesktop::AskText(const std::string& caption, const std::string& prompt,
                                              const std::string& initial) {
    bool ok = false;
    QString text = QInputDialog::getText(parent_, ToQt(caption), ToQt(prompt), QLineEdit::Normal,
                                         ToQt(initial), &ok);
    if (!ok) return std::nullopt;
    return FromQt(text);
}

void QtDesktop::Pause(int milliseconds) {
    // In short slices, so that an end of the program asked for meanwhile is not kept
    // waiting for the rest of the pause.
    constexpr int kSliceMs = 50;
    for (int left = milliseconds; left > 0 && !Ending(); left -= kSliceMs)
        QThread::msleep(static_cast<unsigned long>(std::min(left, kSliceMs)));
}

bool QtDesktop::Ending() const { return SignalWatch::EndRequested(); }

void QtDesktop::ProcessEvents() { QCoreApplication::processEvents(); }

std::string QtDesktop::StatusText() const { return status_ ? FromQt(status_->text()) : std::string(); }

void QtDesktop::SetStatusText(const std::string& text) {
    if (!status_) return;
    // Who holds the lock, as a file any member may write says it: never markup.
    status_->setTextFormat(Qt::PlainText);
    status_->setText(ToQt(text));
}

void QtDesktop::SetPointer(PointerShape shape) {
    // Normal clears every override, also one set by someone else: a wait that ends must
    // never leave the hourglass behind.
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    if (shape == PointerShape::AppStarting) QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    if (shape == PointerShape::Busy) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

double QtDesktop::Now() const { return DayNumberOf(QDateTime::currentDateTime()); }

}  // namespace veldrin
