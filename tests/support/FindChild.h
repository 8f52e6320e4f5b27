#pragma once
// Reaches a form's private control by its object name, failing loudly when it is not there.
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace veldrin::test {

// Forms keep their controls private; a test finds one by the name the form gives it. A
// missing or renamed control stops the test at once rather than crash it later.
template <class T>
T* Child(const QObject& owner, const char* name) {
    T* child = owner.findChild<T*>(QString::fromLatin1(name));
    if (!child) qFatal("%s has no %s named %s", owner.metaObject()->className(), T::staticMetaObject.className(), name);
    return child;
}

}  // namespace veldrin::test
