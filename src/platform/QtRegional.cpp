// The regional settings built from the Qt locale the user chose.
#include "platform/QtRegional.h"

#include "platform/QtConvert.h"
#include "platform/ShortDateChoice.h"

namespace veldrin {

QChar FirstSeparator(const QString& p) {
    bool quoted = false;
    for (QChar c : p) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter() && !c.isSpace()) return c;
    }
    return QChar();
}

std::string ConvertQtPattern(const QString& p, QChar separator, char separatorLetter) {
    QString out;
    auto literal = [&](const QString& text) {
        if (text.isEmpty()) return;
        out += u'"';
        out += text;
        out += u'"';
    };
    int i = 0;
    const int n = static_cast<int>(p.size());
    while (i < n) {
        QChar c = p[i];
        int run = 1;
        while (i + run < n && p[i + run] == c) ++run;
        if (c == u'\'') {
            // '' is a quote character; otherwise a quoted text up to the next quote.
            if (run >= 2) {
                literal(QStringLiteral("'"));
                i += 2;
                continue;
            }
            int end = static_cast<int>(p.indexOf(u'\'', i + 1));
            if (end < 0) end = n;
            literal(p.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (!separator.isNull() && c == separator) {
            out += QString(run, QChar::fromLatin1(separatorLetter));
        } else if (c == u'M') {
            out += QString(run, u'm');
        } else if (c == u'm') {
            out += QString(run, u'n');
        } else if (c == u'H') {
            out += QString(run, u'h');
        } else if (c == u'd' || c == u'y' || c == u'h' || c == u's' || c == u'z') {
            out += QString(run, c);
        } else if (c == u'A' || c == u'a') {
            // "AP", "ap", "A" and "a" are all the morning/afternoon designator.
            out += QStringLiteral("ampm");
            if (i + run < n && (p[i + run] == u'P' || p[i + run] == u'p')) ++run;
        } else if (c == u't') {
            // Time zones have no place in these texts.
        } else if (c.isLetter() || c == u'/' || c == u':' || c == u'"') {
            literal(QString(run, c));
        } else {
            out += QString(run, c);
        }
        i += run;
    }
    return FromQt(out.trimmed());
}

QLocale TimeLocaleFrom(const QString& lcAll, const QString& lcTime, const QString& lang) {
    QString name = !lcAll.isEmpty() ? lcAll : !lcTime.isEmpty() ? lcTime : lang;
    // "de_DE.UTF-8@euro" names the locale de_DE; the code set and modifier say nothing of
    // how dates are written.
    name = name.section(u'@', 0, 0).section(u'.', 0, 0);
    if (name.isEmpty() || name == QStringLiteral("C") || name == QStringLiteral("POSIX")) return QLocale::c();
    QLocale locale(name);
    // A name Qt does not know gives the C locale as well, which is what the C library does.
    return locale;
}

QLocale TimeLocale() {
    return TimeLocaleFrom(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_TIME"),
                          qEnvironmentVariable("LANG"));
}

QLocale NumberLocale() {
    return TimeLocaleFrom(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_NUMERIC"),
                          qEnvironmentVariable("LANG"));
}

char DecimalMarkOf(const QLocale& locale) {
    const QString mark = locale.decimalPoint();
    return mark.size() == 1 && mark.at(0).unicode() < 0x80 ? static_cast<char>(mark.at(0).unicode()) : '.';
}

QString PickerDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy"))) format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

RegionalSettings RegionalFromLocale(const QLocale& locale) {
    RegionalSettings r;
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    QChar dateSep = FirstSeparator(shortDate);
    QChar timeSep = FirstSeparator(shortTime);
    if (!dateSep.isNull()) r.DateSeparator = FromQt(QString(dateSep));
    if (!timeSep.isNull()) r.TimeSeparator = FromQt(QString(timeSep));
    r.ShortDateFormat = ConvertQtPattern(shortDate, dateSep, '/');
    ChooseShortDate(r, FromQt(shortDate), locale.language() == QLocale::C);
    r.LongDateFormat = ConvertQtPattern(locale.dateFormat(QLocale::LongFormat), QChar(), '/');
    r.ShortTimeFormat = ConvertQtPattern(shortTime, timeSep, ':');
    r.LongTimeFormat = ConvertQtPattern(locale.timeFormat(QLocale::LongFormat), timeSep, ':');
    // A locale that tells the time on a 24-hour clock has no morning designator in use,
    // whatever name it keeps for one (French keeps "AM"): the time fields then leave no
    // slot for it.
    const bool twelveHours = shortTime.contains(QLatin1Char('a'), Qt::CaseInsensitive) ||
                             locale.timeFormat(QLocale::LongFormat).contains(QLatin1Char('a'), Qt::CaseInsensitive);
    r.TimeAMString = twelveHours ? FromQt(locale.amText()) : std::string();
    r.TimePMString = twelveHours ? FromQt(locale.pmText()) : std::string();
    for (int m = 1; m <= 12; ++m) {
        r.LongMonthNames[m - 1] = FromQt(locale.monthName(m, QLocale::LongFormat));
        r.ShortMonthNames[m - 1] = FromQt(locale.monthName(m, QLocale::ShortFormat));
    }
    // Qt counts Monday as 1 and Sunday as 7; the program counts from Sunday.
    for (int d = 0; d < 7; ++d) {
        int qtDay = d == 0 ? 7 : d;
        r.LongDayNames[d] = FromQt(locale.dayName(qtDay, QLocale::LongFormat));
        r.ShortDayNames[d] = FromQt(locale.dayName(qtDay, QLocale::ShortFormat));
    }
    return r;
}

}  // namespace veldrin
