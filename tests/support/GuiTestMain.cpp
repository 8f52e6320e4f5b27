#include <QCoreApplication>
#include <QObject>
#include <QtGlobal>

#include "support/GuiTestSupport.h"

namespace veldrin::test {
namespace {

QtMessageHandler previous = nullptr;

// Two things the offscreen platform says about itself, never about the program: it cannot
// size windows, and it has no notification area to connect to.
bool AboutThePlatformOnly(const QString& message) {
    return message.contains(QStringLiteral("propagateSizeHints")) ||
           message.contains(QStringLiteral("QPlatformNativeInterface::systemTrayWindowChanged"));
}

void Quiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (AboutThePlatformOnly(message)) return;
    if (previous) previous(type, context, message);
}

// The test framework installs its own handler once it starts running the tests, after
// main() could install ours. So ours is put back in front before every event (a widget is
// polished, with an event, before its window exists), passing on to whatever handler the
// framework installed last.
class KeepQuietHandler : public QObject {
public:
    bool eventFilter(QObject*, QEvent*) override {
        QtMessageHandler current = qInstallMessageHandler(Quiet);
        if (current != Quiet) previous = current;
        return false;
    }
};

}  // namespace

void InstallQuietMessageHandler() {
    previous = qInstallMessageHandler(Quiet);
    static KeepQuietHandler keeper;
    QCoreApplication::instance()->installEventFilter(&keeper);
}

}  // namespace veldrin::test
