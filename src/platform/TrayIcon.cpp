// The notification-area icon and the hiding of the program to it.
#include "platform/TrayIcon.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <exception>

namespace veldrin {

namespace {

// Keeps the program's icon in the notification area and turns the presses reported there into
// click events. The two classes here are the default backing, built on Qt's tray icon and timers.
// Setters change the kept state and then call Update, which brings the notification area into line
// with it. A press saves the cursor position and starts that button's timer; the single click is
// reported when the timer runs out, unless a double click stops it first. Mouse handlers run
// through Report, which passes their errors to ShowError.
class QtTrayShell : public TrayShell {
public:
    explicit QtTrayShell(TTrayIcon& owner) {
        // With the owner as receiver, Qt drops the connection when either side is destroyed.
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &owner, &TTrayIcon::Activated);
    }
    bool Available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void Add(const QIcon& icon, const QString& tip) override {
        Modify(icon, tip);
        icon_.show();
    }
    void Modify(const QIcon& icon, const QString& tip) override {
        icon_.setIcon(icon);
        icon_.setToolTip(tip);
    }
    void Delete() override { icon_.hide(); }

private:
    QSystemTrayIcon icon_;
};

class QtClickTimers : public TrayClickTimers {
public:
    explicit QtClickTimers(TTrayIcon& owner) {
        // k runs through the values of TrayButton, so a button's number is also its index in
        // timers_; another button needs a longer loop and array.
        for (int k = 0; k < 3; ++k) {
            // The owner is the parent and deletes the timers; timers_ only points at them.
            auto* timer = new QTimer(&owner);
            timer->setSingleShot(true);
            auto button = static_cast<TrayButton>(k);
            QObject::connect(timer, &QTimer::timeout, &owner,
                             [&owner, button] { owner.TimerElapsed(button); });
            timers_[static_cast<size_t>(k)] = timer;
        }
    }
    void Start(TrayButton button, int milliseconds) override {
        // Starting a running timer begins its time anew.
        timers_[static_cast<size_t>(button)]->start(milliseconds);
    }
    void Stop(TrayButton button) override { timers_[static_cast<size_t>(button)]->stop(); }

private:
    std::array<QTimer*, 3> timers_{};
};

// Cuts by UTF-16 units: with 64 units and a high surrogate at index 62, n goes from 63 to 62.
QString CutHint(const QString& hint) {
    if (hint.size() <= TTrayIcon::kMaxHint) return hint;
    qsizetype n = TTrayIcon::kMaxHint;
    // Never leave half of a character made of two UTF-16 units.
    if (hint.at(n - 1).isHighSurrogate()) --n;
    return hint.left(n);
}

}  // namespace

TTrayIcon::TTrayIcon(QObject* owner, std::unique_ptr<TrayShell> shell,
                     std::unique_ptr<TrayClickTimers> timers)
    : QObject(owner), shell_(std::move(shell)), timers_(std::move(timers)) {
    // The defaults connect to this object, so they are made in the body, once its QObject base
    // exists.
    if (!shell_) shell_ = std::make_unique<QtTrayShell>(*this);
    if (!timers_) timers_ = std::make_unique<QtClickTimers>(*this);
    CursorPos = [] { return QCursor::pos(); };
    ShowError = [](const QString& error) {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), error);
    };
}

TTrayIcon::~TTrayIcon() {
    if (added_) shell_->Delete();
}

void TTrayIcon::SetIcon(const QIcon& icon) {
    icon_ = icon;
    Update();
}

void TTrayIcon::SetVisible(bool visible) {
    visible_ = visible;
    Update();
}

void TTrayIcon::SetHint(const QString& hint) {
    hint_ = CutHint(hint);
    Update();
}

// visible_ is what was asked for, added_ what the shell has been told; comparing them gives one
// Add, then Modify, then one Delete. OnChange runs after each call, even when nothing differed,
// and a setter called from it enters here again.
void TTrayIcon::Update() {
    if (visible_) {
        if (added_) {
            shell_->Modify(icon_, hint_);
        } else {
            shell_->Add(icon_, hint_);
            added_ = true;
        }
    } else if (added_) {
        shell_->Delete();
        added_ = false;
    }
    if (OnChange) OnChange(this);
}

void TTrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
    // The notification area reports a press of the left button as a trigger and a second
    // one in quick succession as a double click; right and middle come as presses only.
    switch (reason) {
        case QSystemTrayIcon::Trigger: ButtonDown(TrayButton::Left); break;
        case QSystemTrayIcon::DoubleClick: DoubleClick(TrayButton::Left); break;
        case QSystemTrayIcon::Context: ButtonDown(TrayButton::Right); break;
        case QSystemTrayIcon::MiddleClick: ButtonDown(TrayButton::Middle); break;
        case QSystemTrayIcon::Unknown: break;
    }
}

void TTrayIcon::ButtonDown(TrayButton button) {
    BringApplicationForward();
    // A press of one button drops the click still waiting for another.
    for (TrayButton other : {TrayButton::Left, TrayButton::Right, TrayButton::Middle})
        if (other != button) timers_->Stop(other);
    // The cursor may move on while the timer runs, so the place is taken at the press.
    saved_ = CursorPos();
    timers_->Start(button, kClickDelayMs);
}

void TTrayIcon::DoubleClick(TrayButton button) {
    BringApplicationForward();
    timers_->Stop(button);
    switch (button) {
        case TrayButton::Left: Report(OnLeftDblClick, saved_); break;
        case TrayButton::Right: Report(OnRightDblClick, CursorPos()); break;
        case TrayButton::Middle: Report(OnMiddleDblClick, CursorPos()); break;
    }
}

void TTrayIcon::MouseMove() { Report(OnMouseMove, CursorPos()); }

void TTrayIcon::TimerElapsed(TrayButton button) {
    timers_->Stop(button);
    switch (button) {
        case TrayButton::Left:
            // popup returns at once, so OnLeftClick runs while the menu is open.
            if (popupMenu_) popupMenu_->popup(saved_);
            Report(OnLeftClick, saved_);
            break;
        case TrayButton::Right: Report(OnRightClick, saved_); break;
        case TrayButton::Middle: Report(OnMiddleClick, CursorPos()); break;
    }
}

void TTrayIcon::BringApplicationForward() {
    if (QWidget* active = QApplication::activeWindow()) {
        active->raise();
        active->activateWindow();
    }
}

void TTrayIcon::Report(const TTrayMouseEvent& handler, QPoint at) {
    if (!handler) return;
    // A failing handler must not end the icon's message handling.
    try {
        handler(this, at.x(), at.y());
    } catch (const std::exception& e) {
        if (ShowError) ShowError(QString::fromUtf8(e.what()));
    }
}

void MinimizeToTray(QWidget& window, TTrayIcon& tray) {
    // The icon goes up before the window is hidden, so there is something to bring it back with.
    tray.SetVisible(true);
    if (!tray.ShellAvailable()) {
        if (!window.isMinimized()) window.showMinimized();
        return;
    }
    window.hide();
}

void RestoreFromTray(QWidget& window, TTrayIcon& tray) {
    tray.SetVisible(true);
    window.show();
    // Only the minimised flag is cleared, so a maximised window comes back maximised.
    if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
}

}  // namespace veldrin
