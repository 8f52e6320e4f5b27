#pragma once
#include <QApplication>
#include <QTest>

namespace veldrin::test {

// Lets real warnings through but drops the ones the offscreen platform prints about itself
// (windows it cannot size, the notification area it does not have).
void InstallQuietMessageHandler();

}  // namespace veldrin::test

#define VELDRIN_GUI_TEST_MAIN(TestClass)                                   \
    int main(int argc, char** argv) {                                      \
        QApplication app(argc, argv);                                      \
        QApplication::setOrganizationName(QStringLiteral("Quillmere"));    \
        QApplication::setApplicationName(QStringLiteral("Veldrin"));       \
        QApplication::setQuitOnLastWindowClosed(false);                    \
        veldrin::test::InstallQuietMessageHandler();                       \
        TestClass tc;                                                      \
        return QTest::qExec(&tc, argc, argv);                              \
    }
