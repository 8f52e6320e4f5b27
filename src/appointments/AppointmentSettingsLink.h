#pragma once
// The reminder options and list column widths of the Appointments page, as the settings see them.
#include <array>
#include <string>

namespace veldrin {

// The list's column widths before the user set any.
inline constexpr std::array<int, 3> kDefaultColumnWidths{140, 80, 125};

// The controls of the Appointments page that the settings mirror. The page provides
// them once it exists; until then the main window keeps the values itself, so that a
// start and a close never wipe out what the user chose there.
class AppointmentSettingsLink {
public:
    virtual ~AppointmentSettingsLink() = default;
    virtual bool DisplayMessage() const = 0;
    virtual void SetDisplayMessage(bool on) = 0;
    virtual bool PlaySound() const = 0;
    virtual void SetPlaySound(bool on) = 0;
    virtual std::string SoundToPlay() const = 0;
    virtual void SetSoundToPlay(const std::string& path) = 0;
    virtual std::array<int, 3> ColumnWidths() const = 0;
    virtual void SetColumnWidths(const std::array<int, 3>& widths) = 0;
};

}  // namespace veldrin
