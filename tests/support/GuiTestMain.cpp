#include <QtGlobal>

#include "support/GuiTestSupport.h"

namespace veldrin::test {
namespace {

QtMessageHandler previous = nullptr;

void Quiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QStringLiteral("propagateSizeHints"))) return;
    if (previous) previous(type, context, message);
}

}  // namespace

void InstallQuietMessageHandler() { previous = qInstallMessageHandler(Quiet); }

}  // namespace veldrin::test
