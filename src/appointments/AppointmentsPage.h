#pragma once
// The "Appointments" page: the appointment list, its buttons and the reminder options.
#include <QIcon>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "appointments/AppointmentSettingsLink.h"
#include "appointments/AppointmentUnit.h"
#include "appointments/Reminder.h"
#include "plan/Clock.h"
#include "plan/UserPrompts.h"
#include "platform/FileDialogs.h"
#include "state/AppState.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace veldrin {

class ReminderSound;
class TDateForm;
class TrayFlasher;
class TTrayIcon;

// The "Appointments" page: the list of the appointment table, the buttons that edit it
// through TAppointmentForm, the reminder options and the reminder check. The flashing
// and the sound of a due reminder are their own small classes.
class AppointmentsPage : public QWidget, public AppointmentSettingsLink {
    Q_OBJECT
public:
    // The tray icon flashes with the reminders; window gets the flashing icon too.
    AppointmentsPage(AppState& state, UserPrompts& prompts, const Clock& clock, TTrayIcon& tray,
                     QWidget* window, QWidget* parent = nullptr);
    ~AppointmentsPage() override;

    // Starts the reminder checks: the first 5 seconds from now, then every minute.
    void StartReminders();

    // Reads Appoint.txt at start-up, writes it after every change.
    void LoadAppointments();
    void SaveAppointments();

    // The editor, made once and reused; CreateDialogs makes it with the other dialogs.
    void CreateDialogs();
    TAppointmentForm& AppointmentForm();
    // The date picker behind a double click on the editor's date; without one the page
    // makes its own at the first double click.
    void SetDatePicker(TDateForm* picker) { datePicker_ = picker; }

    // AppointmentSettingsLink
    bool DisplayMessage() const override;
    void SetDisplayMessage(bool on) override;
    bool PlaySound() const override;
    void SetPlaySound(bool on) override;
    std::string SoundToPlay() const override;
    void SetSoundToPlay(const std::string& path) override;
    std::array<int, 3> ColumnWidths() const override;
    void SetColumnWidths(const std::array<int, 3>& widths) override;

    // Seams the tests replace: the file dialog and the playing of a sound file.
    std::function<std::optional<QString>(QWidget*, const FileDialogRequest&)> RunFileDialog =
        veldrin::RunFileDialog;
    // Unless replaced it plays through the page's ReminderSound, every failure ignored.
    std::function<void(const QString& file)> PlaySoundFile;
    // Where a due reminder is also told to the desktop; empty sends nothing.
    std::function<void(const TAppointment&)> NotifyDesktop;

    QGroupBox* ManagementGroup = nullptr;     // "Management:", around the three buttons
    QPushButton* AddAppointment = nullptr;    // "Add"
    QPushButton* ModifyAppointment = nullptr; // "Modify", on the selected row
    QPushButton* DeleteAppointment = nullptr; // "Delete", on the selected row
    QGroupBox* NotificationGroup = nullptr;   // "Notification:", around the reminder options
    QCheckBox* DisplayMessageBox = nullptr;   // "Display message" (and only then the sound)
    QCheckBox* PlaySoundCheckBox = nullptr;   // "Play sound" with the message
    QLineEdit* SoundToPlayEdit = nullptr;     // the sound file's path; a double click browses for it
    QTreeWidget* AppointMentList = nullptr;   // the appointments: date, time, description
    QMenu* PopupMenu1 = nullptr;              // the list's context menu
    QAction* Addnewappointment1 = nullptr;    // "Add new appointment" (Insert)
    QAction* Modifyappointment1 = nullptr;    // "Modify appointment"
    QAction* Deleteappointment1 = nullptr;    // "Delete appointment" (Delete)
    QAction* Skipnextoccurrence1 = nullptr;   // "Skip next occurrence" of a repeating one
    // The reminder check: 5 seconds after the start, then every minute.
    QTimer* AppointTimer = nullptr;
    // The flasher's timer, which it owns; on while the icons flash.
    QTimer* AnimateTrayiconTimer = nullptr;

    TrayFlasher& Flasher() { return *flasher_; }
    // The row pictures 0 (past), 1 (later today) and 2 (a later day).
    const std::array<QIcon, 3>& RowPictures() const { return rowPictures_; }

public slots:
    void AddAppointmentClick();
    void ModifyAppointmentClick();
    void DeleteAppointmentClick();
    // Leaves the selected repeating appointment's next occurrence out; nothing for another.
    void SkipNextOccurrenceClick();
    void UpdateAppointments();
    void AppointTimerTimer();
    void StopReminderAlert();
    void SoundToPlayDblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Effects;
    void AppointMentListKeyPress(int character);
    int SelectedRow() const;
    void WidenColumnsToContent();
    // The editor's fields as an appointment's moment and warn time; the field that does not
    // convert (the user told why) or Field::None.
    TAppointmentForm::Field ReadForm(const TAppointmentForm::Result& answer, double& when, double& warn,
                                     RepeatRule& repeat);
    TAppointmentForm::Check CheckOnOk(bool onlyWhenEdited);

    AppState& state_;
    UserPrompts& prompts_;
    const Clock& clock_;
    TAppointmentForm* form_ = nullptr;
    TDateForm* datePicker_ = nullptr;
    std::array<QIcon, 3> rowPictures_;
    TrayFlasher* flasher_;
    std::unique_ptr<ReminderSound> sound_;
};

}  // namespace veldrin
