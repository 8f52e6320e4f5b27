#pragma once
// The notification-area icon and the hiding of the program to it.
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QSystemTrayIcon>
#include <array>
#include <functional>
#include <memory>

class QMenu;
class QTimer;
class QWidget;

namespace veldrin {

class TTrayIcon;

// The notification area as the icon sees it: registering, changing and removing it.
class TrayShell {
public:
    virtual ~TrayShell() = default;
    virtual bool Available() const = 0;
    virtual void Add(const QIcon& icon, const QString& tip) = 0;
    virtual void Modify(const QIcon& icon, const QString& tip) = 0;
    virtual void Delete() = 0;
};

enum class TrayButton { Left = 0, Right = 1, Middle = 2 };

// The pending-click timers, one per button; each reports back through TimerElapsed.
class TrayClickTimers {
public:
    virtual ~TrayClickTimers() = default;
    virtual void Start(TrayButton button, int milliseconds) = 0;
    virtual void Stop(TrayButton button) = 0;
};

// The program's icon in the notification area. A single click is reported only when its
// 250 ms pending timer runs out, so that a double click of the same button in time can
// cancel it; a slower double click comes after the single click.
class TTrayIcon : public QObject {
    Q_OBJECT
public:
    using TTrayMouseEvent = std::function<void(TTrayIcon* sender, int x, int y)>;
    static constexpr int kMaxHint = 63;
    static constexpr int kClickDelayMs = 250;

    // Without a shell or timers of its own it uses QSystemTrayIcon and QTimer.
    explicit TTrayIcon(QObject* owner = nullptr, std::unique_ptr<TrayShell> shell = nullptr,
                       std::unique_ptr<TrayClickTimers> timers = nullptr);
    ~TTrayIcon() override;

    QIcon Icon() const { return icon_; }
    void SetIcon(const QIcon& icon);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint);
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
    bool Added() const { return added_; }
    bool ShellAvailable() const { return shell_->Available(); }

    TTrayMouseEvent OnLeftClick, OnLeftDblClick, OnRightClick, OnRightDblClick, OnMiddleClick,
        OnMiddleDblClick, OnMouseMove;
    std::function<void(TTrayIcon* sender)> OnChange;
    // Where an error raised by a handler goes; a message box unless replaced.
    std::function<void(const QString& error)> ShowError;
    // The cursor's current position; replaced by tests.
    std::function<QPoint()> CursorPos;

    // What the notification area reports about the mouse on the icon.
    void ButtonDown(TrayButton button);
    void DoubleClick(TrayButton button);
    void MouseMove();
    void TimerElapsed(TrayButton button);

public slots:
    void Activated(QSystemTrayIcon::ActivationReason reason);

private:
    void Update();
    void BringApplicationForward();
    void Report(const TTrayMouseEvent& handler, QPoint at);

    std::unique_ptr<TrayShell> shell_;
    std::unique_ptr<TrayClickTimers> timers_;
    QIcon icon_;
    bool visible_ = false;
    QString hint_;
    QMenu* popupMenu_ = nullptr;
    bool added_ = false;
    QPoint saved_;
};

// Hides the program to the notification area: no window and no task-bar entry, only the
// icon. Where the desktop has no notification area, the window is minimised the ordinary
// way instead, so that it can always be brought back.
void MinimizeToTray(QWidget& window, TTrayIcon& tray);
// Brings the window back from the notification area, restored and active.
void RestoreFromTray(QWidget& window, TTrayIcon& tray);

}  // namespace veldrin
