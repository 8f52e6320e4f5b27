/*
 * Follows date and time forms from a QLocale into the program's own settings and on to written
 * text. ConvertQtPattern translates the pattern letters, RegionalFromLocale fills
 * RegionalSettings, and DateText, FormatDateTime and EditMask work from those. The rule behind
 * most cases is that a date the program writes must read back as the same day. Slots ending in
 * _data supply the rows for the slot of the same name. The last test also changes the environment
 * of the process, so it saves the old values first and puts them back.
 */
#include <QObject>
#include <QTest>

#include "appointments/Appointments.h"
#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "platform/EditMask.h"
#include "platform/QtRegional.h"
#include "shell/HovedForm.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;

class QtRegionalTest : public QObject {
    Q_OBJECT
private slots:
    void convertsQtPatternLetters_data() {
        QTest::addColumn<QString>("qt");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("ours");
        // Qt writes months with M and minutes with m. The program's forms use m for months and n
        // for minutes, so here M becomes m and in the time rows below mm becomes nn.
        QTest::newRow("us short date") << "M/d/yy" << "/" << "m/d/yy";
        // The locale's separator becomes a plain / in the form; the real character is kept apart,
        // in DateSeparator.
        QTest::newRow("german") << "dd.MM.yyyy" << "." << "dd/mm/yyyy";
        QTest::newRow("iso") << "yyyy-MM-dd" << "-" << "yyyy/mm/dd";
        QTest::newRow("long date") << "dddd, MMMM d, yyyy" << "" << "dddd, mmmm d, yyyy";
        // Literal words change from single to double quotes, and letters inside them are not
        // converted.
        QTest::newRow("quoted word") << "d 'de' MMMM 'de' yyyy" << "" << "d \"de\" mmmm \"de\" yyyy";
        QTest::newRow("24h time") << "HH:mm:ss" << ":" << "hh:nn:ss";
        // AP becomes ampm, and the zone letter t is dropped together with the blank before it.
        QTest::newRow("12h time with zone") << "h:mm:ss AP t" << ":" << "h:nn:ss ampm";
    }
    void convertsQtPatternLetters() {
        QFETCH(QString, qt);
        QFETCH(QString, separator);
        QFETCH(QString, ours);
        // An empty column turns into a null QChar, which stands for a pattern without a separator
        // to replace.
        QChar sep = separator.isEmpty() ? QChar() : separator[0];
        char letter = sep == u':' ? ':' : '/';
        QCOMPARE(QString::fromStdString(ConvertQtPattern(qt, sep, letter)), ours);
    }

    void localeGivesWorkingSettings() {
        RegionalSettings us = RegionalFromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(QString::fromStdString(us.ShortDateFormat), QStringLiteral("m/d/yy"));
        QCOMPARE(QString::fromStdString(us.DateSeparator), QStringLiteral("/"));
        QCOMPARE(QString::fromStdString(us.TimeAMString), QStringLiteral("AM"));
        // Index 0 is Sunday, while QLocale counts from Monday as 1 to Sunday as 7.
        QCOMPARE(QString::fromStdString(us.LongDayNames[0]), QStringLiteral("Sunday"));
        us.ShortDateFormat = AdjustDatePattern(us.ShortDateFormat);
        // The form "ddddd" writes the date in ShortDateFormat, so this also shows that the
        // adjusted pattern still works.
        QCOMPARE(QString::fromStdString(FormatDateTime("ddddd", 35430, us)), QStringLiteral("12/31/96"));

        RegionalSettings de = RegionalFromLocale(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(QString::fromStdString(de.DateSeparator), QStringLiteral("."));
        // Whatever the locale, a written date reads back.
        DateText dates(de, 2026);
        // A day above 12 cannot pass as a month, so mixing up day and month on the way back would
        // show.
        double d = *EncodeDate(2026, 12, 21);
        // A failed parse becomes -1, which differs from d, so it fails the comparison instead of
        // reading an empty optional.
        QCOMPARE(dates.Parse(dates.Format(d)).value_or(-1), d);
        QCOMPARE(QString::fromStdString(FormatDateTime("mmmm", d, de)), QStringLiteral("Dezember"));
    }

    void twentyFourHourLocalesLeaveNoDesignatorSlot_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("designator");
        QTest::newRow("en_US") << "en_US" << true;
        QTest::newRow("fr_FR") << "fr_FR" << false;
        QTest::newRow("de_DE") << "de_DE" << false;
        QTest::newRow("en_GB") << "en_GB" << false;
    }
    void twentyFourHourLocalesLeaveNoDesignatorSlot() {
        QFETCH(QString, locale);
        QFETCH(bool, designator);
        RegionalSettings r = RegionalFromLocale(QLocale(locale));
        // A true result means the time field has room for AM or PM. It is false for the three
        // locales here with a 24-hour clock, British English among them.
        QCOMPARE(TimeFieldHasDesignator(r), designator);
        // The field's text fills every slot of its mask: "14:30" in five, "2:30 PM" with the letters.
        const double afternoon = 14.5 / 24.0;
        const std::string text = TimeFieldText(afternoon, r);
        if (designator) {
            const QString shown = QString::fromStdString(text);
            // Just the two ends are compared, which leaves open what character stands between the
            // time and the letters.
            QVERIFY2(shown.startsWith(QStringLiteral("2:30")) && shown.endsWith(QStringLiteral("PM")), qPrintable(shown));
        } else {
            QCOMPARE(QString::fromStdString(text), QStringLiteral("14:30"));
            // With no PM text, the short time form "t" has nothing to add after 14:30.
            QVERIFY(r.TimePMString.empty());
            QCOMPARE(QString::fromStdString(FormatDateTime("t", afternoon, r)), QStringLiteral("14:30"));
        }
    }

    void everyLocalesShortDateReadsBackThroughItsField() {
        // The short date form is the date form of the shared files and of every typed date
        // field: whatever the desktop's locale, what it writes must read back, also from the
        // field's text. The C locale's own form names the month ("d MMM yyyy").
        QStringList broken;
        QList<QLocale> locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory);
        // The C locale goes in front so that it is covered whatever the list from Qt holds.
        locales.prepend(QLocale::c());
        const double day = *EncodeDate(2026, 12, 21);
        for (const QLocale& locale : locales) {
            RegionalSettings r = RegionalFromLocale(locale);
            r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);
            const DateText dates(r, 2026);
            const EditMask mask(DateEditMask(r), r);
            const std::string written = dates.Format(day);
            // The written date goes into the mask's cells and comes out again, as it would in a
            // date field; a mask with too few or wrong slots would change the text here.
            const std::string field = mask.TextOf(mask.CellsFromText(written));
            // Comparing optionals makes a failed parse count as a mismatch. Failures are
            // collected, so one run names all the locales that break, not just the first.
            if (dates.Parse(written) != std::optional<double>(day) || dates.Parse(field) != std::optional<double>(day))
                broken << locale.name() + " " + locale.dateFormat(QLocale::ShortFormat) + " -> " +
                              QString::fromStdString(written) + " / " + QString::fromStdString(field);
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));

        const RegionalSettings c = RegionalFromLocale(QLocale::c());
        // RegionalFromLocale makes this replacement itself, since AdjustDatePattern is not called
        // here.
        QCOMPARE(QString::fromStdString(c.ShortDateFormat), QStringLiteral("m/d/yy"));
        QCOMPARE(QString::fromStdString(c.DateSeparator), QStringLiteral("/"));
        // A locale whose form reads back keeps it as it is.
        const RegionalSettings gb = RegionalFromLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QCOMPARE(QString::fromStdString(gb.ShortDateFormat), QStringLiteral("dd/mm/yyyy"));
    }

    // The date form is the one of LC_TIME (unless LC_ALL says otherwise), whatever LANG is.
    void pickersAndNumbersFollowTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<char>("mark");
        // The picker form stays in Qt's letters, with a capital M for months, because it is handed
        // to QDate. Its year has four digits even where the locale's short form has two.
        QTest::newRow("en_US") << "en_US" << "M/d/yyyy" << '.';
        QTest::newRow("de_DE") << "de_DE" << "dd.MM.yyyy" << ',';
        QTest::newRow("fr_FR") << "fr_FR" << "dd/MM/yyyy" << ',';
        QTest::newRow("nb_NO") << "nb_NO" << "dd.MM.yyyy" << ',';
    }
    void pickersAndNumbersFollowTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, picker);
        QFETCH(char, mark);
        const QLocale l(locale);
        QCOMPARE(PickerDateFormat(l), picker);
        QCOMPARE(DecimalMarkOf(l), mark);
        // The picker's form reads back the date it shows, in the year given in full.
        const QDate date(2027, 3, 9);
        // With a two-digit year QDate would read 27 as 1927, and the date would not come back.
        QCOMPARE(QDate::fromString(date.toString(PickerDateFormat(l)), PickerDateFormat(l)), date);
    }

    void dateFormFollowsLcTimeNotLang() {
        struct Case {
            const char* lcAll;
            const char* lcTime;
            const char* lang;
            const char* shortDate;
            const char* separator;
        } cases[] = {
            {"", "de_DE.UTF-8", "C.UTF-8", "dd/mm/yy", "."},
            {"", "C", "en_US.UTF-8", "m/d/yy", "/"},
            {"", "POSIX", "de_DE.UTF-8", "m/d/yy", "/"},
            {"", "en_GB.UTF-8@euro", "en_US.UTF-8", "dd/mm/yyyy", "/"},
            {"de_DE.UTF-8", "en_US.UTF-8", "C", "dd/mm/yy", "."},
            {"", "", "en_GB.UTF-8", "dd/mm/yyyy", "/"},
        };
        // The first value that is not empty decides, in the order LC_ALL, LC_TIME, LANG. "C" and
        // "POSIX" count as values, so they give m/d/yy even with a German LANG. The encoding and a
        // modifier such as @euro do not affect the result.
        for (const Case& c : cases) {
            const RegionalSettings r = RegionalFromLocale(TimeLocaleFrom(
                QString::fromLatin1(c.lcAll), QString::fromLatin1(c.lcTime), QString::fromLatin1(c.lang)));
            QCOMPARE(QString::fromStdString(r.ShortDateFormat), QString::fromLatin1(c.shortDate));
            QCOMPARE(QString::fromStdString(r.DateSeparator), QString::fromLatin1(c.separator));
        }

        // And the main window takes it from the environment the program was started in.
        const QByteArray oldAll = qgetenv("LC_ALL"), oldTime = qgetenv("LC_TIME"), oldLang = qgetenv("LANG");
        // LC_ALL would outrank LC_TIME, so it has to go. With LANG set to C, the German form can
        // come from LC_TIME alone.
        qunsetenv("LC_ALL");
        qputenv("LC_TIME", "de_DE.UTF-8");
        qputenv("LANG", "C.UTF-8");
        {
            // The window is created after the variables are set, because it takes its regional
            // settings when it is built.
            TForm1 window;
            QCOMPARE(QString::fromStdString(window.State().Regional.DateSeparator), QStringLiteral("."));
            // The form dd/mm/yy with "." put in for each / gives 31.12.26.
            QCOMPARE(window.State().Dates->Format(*EncodeDate(2026, 12, 31)), std::string("31.12.26"));
        }
        qputenv("LC_ALL", oldAll);
        qputenv("LC_TIME", oldTime);
        qputenv("LANG", oldLang);
        // qgetenv returns an empty array for a variable that is not set, so an empty old value is
        // treated as unset and the variable is removed again.
        if (oldAll.isEmpty()) qunsetenv("LC_ALL");
        if (oldTime.isEmpty()) qunsetenv("LC_TIME");
    }
};

VELDRIN_GUI_TEST_MAIN(QtRegionalTest)
#include "QtRegionalTest.moc"
