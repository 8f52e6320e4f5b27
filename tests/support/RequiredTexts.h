#pragma once
// Compares the texts a form must show in one pass, so that one run names every wrong one.
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace veldrin::test {

struct RequiredText {
    const char* What;  // the control and which of its texts, for the failure message
    QString Shown;
    QString Required;
};

// A caption as it shows: the "&" that marks its mnemonic dropped, "&&" one "&".
inline QString ShownText(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

// The letter a caption's mnemonic gives (upper case), or none.
inline QChar MnemonicOf(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1].toUpper();
        ++i;
    }
    return {};
}

// The rows whose shown text is not the required one, each as: what: "shown", not "required".
inline QStringList WrongTexts(std::initializer_list<RequiredText> texts) {
    QStringList wrong;
    for (const RequiredText& t : texts)
        if (t.Shown != t.Required)
            wrong << QStringLiteral("%1: \"%2\", not \"%3\"").arg(QString::fromLatin1(t.What), t.Shown, t.Required);
    return wrong;
}

}  // namespace veldrin::test

// Every text of the table as required; a failure lists all that are not.
#define VELDRIN_REQUIRE_TEXTS(...)                                                          \
    do {                                                                                    \
        const QStringList wrongTexts = ::veldrin::test::WrongTexts({__VA_ARGS__});          \
        QVERIFY2(wrongTexts.isEmpty(), qPrintable(QLatin1Char('\n') + wrongTexts.join(QLatin1Char('\n')))); \
    } while (false)
