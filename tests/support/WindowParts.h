#pragma once
// Reaches the main window's menu items and status-bar parts by their object names.
#include <QAction>
#include <QByteArray>
#include <QLabel>
#include <QWidget>
#include <QtGlobal>

namespace veldrin::test {

// The main window's menu item of this object name ("Reload1", "Undo1", ...). A missing one
// ends the test at once rather than crash it later on a null pointer.
inline QAction* MenuAction(const QWidget& window, const char* name) {
    auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
    if (!action) qFatal("the main window has no menu item %s", name);
    return action;
}

// The mark of edits that are only in memory, in the main window's status bar.
inline QLabel* UnsavedMark(const QWidget& window) {
    auto* mark = window.findChild<QLabel*>(QStringLiteral("UnsavedMark"));
    if (!mark) qFatal("the main window has no mark of unsaved edits");
    return mark;
}

}  // namespace veldrin::test
