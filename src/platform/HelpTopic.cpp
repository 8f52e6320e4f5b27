// Which topic of the user guide F1 opens on a control, set by the page that builds it.
#include "platform/HelpTopic.h"

#include <QVariant>
#include <QWidget>

namespace veldrin {
namespace {

// A dynamic property, so that a page marks its controls without knowing who reads them.
const char* const kHelpTopicProperty = "veldrinHelpTopic";

}  // namespace

void SetHelpTopic(QWidget* control, int topic) { control->setProperty(kHelpTopicProperty, topic); }

std::optional<int> HelpTopicAt(const QWidget* control, const QWidget* stop) {
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        const QVariant topic = w->property(kHelpTopicProperty);
        if (topic.isValid()) return topic.toInt();
        if (w == stop) break;
    }
    return std::nullopt;
}

}  // namespace veldrin
