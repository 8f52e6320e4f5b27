#pragma once
#include <QApplication>
#include <QTest>

namespace veldrin::test {

// Lets real warnings through but drops the one the offscreen platform prints for every
// window it cannot size, which says nothing about the program.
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
