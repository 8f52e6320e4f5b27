#pragma once
// Which topic of the user guide F1 opens on a control, set by the page that builds it.
#include <optional>

class QWidget;

namespace veldrin {

// F1 on this control, or on anything inside it, opens this topic of the user guide.
void SetHelpTopic(QWidget* control, int topic);

// The topic of the nearest of control and its parents that has one, looking no further
// up than stop (stop itself included); nullopt when none has.
std::optional<int> HelpTopicAt(const QWidget* control, const QWidget* stop = nullptr);

}  // namespace veldrin
