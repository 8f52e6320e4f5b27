/*
 * Drives the category list page and its editor the way a user would, then compares the widgets,
 * the state in memory and the text of the category file. Each test builds its own Fixture, so it
 * starts with an empty data directory and the default entries. The editor's modal loop and the
 * colour dialog are replaced by callbacks: the test body runs while the editor is open, and
 * colours come from a queue filled beforehand. A confirmed change goes from the editor into
 * state.Catagories and the list, and on to the file when AutoSave is on.
 */
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <deque>

#include "categories/CategoriesPage.h"
#include "categories/CategoryFile.h"
#include "categories/ColorProperties.h"
#include "plan/AtomicFile.h"
#include "support/FakeDesktop.h"
#include "support/FindChild.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"

using namespace veldrin;

namespace {

// Members are destroyed in reverse order, so owner takes the page down while the state, lock and
// desktop it was built with still exist. Keep owner declared below them.
struct Fixture {
    test::TempDir dir;
    test::FakeDesktop desktop;
    SharedFileLock lock{desktop, desktop};
    AppState state;
    CategoriesPage* page = nullptr;
    std::unique_ptr<CategoriesPage> owner;
    std::deque<std::optional<std::int32_t>> colours;  // the colour dialog's answers
    int editorRuns = 0;

    // The data directory goes into both the state and the lock before the page is built, so all of
    // them work on the same catagor.txt.
    Fixture() {
        state.DataDir = dir.Path();
        lock.SetDataDir(dir.Path());
        owner = std::make_unique<CategoriesPage>(state, lock, desktop);
        page = owner.get();
        // Takes one answer per opening of the colour dialog; nullopt stands for a cancelled
        // dialog. The queue must not be empty here, because front() on an empty deque is
        // undefined, so a test queues one answer for each opening it expects.
        page->Editor()->PickColor = [this](QWidget*, std::int32_t) {
            auto answer = colours.front();
            colours.pop_front();
            return answer;
        };
        // The rows have to exist before Edit or SwatchPixel can address one by number.
        page->DrawCatagories();
    }
    std::string File() const { return dir.File("catagor.txt"); }
    // Opens the editor on a row through the list and lets `act` work it, as the user would.
    void Edit(int row, const std::function<void(TForm2&)>& act) {
        TForm2& editor = *page->Editor();
        // Stands in for the modal loop. It borrows editor and act by reference, so it is good only
        // until Edit returns; opening the editor again takes another call of Edit or a new
        // RunModal.
        editor.RunModal = [&] {
            ++editorRuns;
            editor.show();
            act(editor);
            // Hides the editor even when act left it open. The result is read afterwards and is
            // whatever the buttons or keys in act set.
            editor.hide();
            return editor.result();
        };
        // The double-click handler takes no row, so the row must be made current first.
        page->ListView1()->setCurrentRow(row);
        page->ListView1DblClick();
    }
    // Renders the row's icon at 16 by 16, so x and y run from 0 to 15. The row must exist, as
    // item() gives null for others.
    QColor SwatchPixel(int row, int x, int y) {
        QImage image = page->ListView1()->item(row)->icon().pixmap(16, 16).toImage();
        return QColor(image.pixel(x, y));
    }
};

}  // namespace

class CategoriesPageTest : public QObject {
    Q_OBJECT
private slots:
    void ListShowsFiftyEntriesWithTheirSwatches() {
        Fixture f;
        QListWidget* list = f.page->ListView1();
        QCOMPARE(list->count(), 50);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Programming"));
        QCOMPARE(list->item(3)->text(), QStringLiteral("Betatesting"));
        QCOMPARE(list->item(49)->text(), QStringLiteral("<empty>"));
        const QColor window = f.page->palette().color(QPalette::Base);
        // The swatch is a set of nested squares: a black frame at 0 and 15, a ring in the list's
        // background colour at 1 and 14, a second black frame at 2 and 13, and the category colour
        // from 3 to 12. Sampling opposite corners catches a swatch that is shifted or of the wrong
        // size.
        struct Pixel {
            int x, y;
            QColor colour;
        } pixels[] = {{0, 0, Qt::black}, {15, 15, Qt::black}, {1, 1, window}, {14, 8, window},
                      {2, 2, Qt::black}, {13, 13, Qt::black}, {3, 3, QColor(255, 0, 0)}, {12, 12, QColor(255, 0, 0)}};
        for (const Pixel& p : pixels) QCOMPARE(f.SwatchPixel(0, p.x, p.y), p.colour);
        QCOMPARE(f.SwatchPixel(3, 8, 8), QColor(0, 0, 128));
        QCOMPARE(f.SwatchPixel(4, 8, 8), QColor(0, 255, 0));
        QCOMPARE(f.SwatchPixel(49, 8, 8), QColor(0xE1, 0x1E, 0));
    }

    void EditorShowsTheEntryAndAColourChangeWritesTheNameToo() {
        Fixture f;
        f.colours.push_back(ColorOfRgb(10, 20, 30));
        // A failed QCOMPARE in this callback returns from the lambda only; Edit still hides the
        // editor and the checks after it run too.
        f.Edit(2, [&](TForm2& editor) {
            QCOMPARE(editor.windowTitle(), QStringLiteral("Modify catagory"));
            QCOMPARE(test::Child<QLineEdit>(editor, "Edit1")->text(), QStringLiteral("Debugging"));
            QCOMPARE(test::Child<QLabel>(editor, "Image1")->pixmap().toImage().pixelColor(60, 9), QColor(0, 255, 255));
            test::Child<QPushButton>(editor, "ChangeColor")->click();
            // The preview follows the picked colour at once, before OK is pressed.
            QCOMPARE(test::Child<QLabel>(editor, "Image1")->pixmap().toImage().pixelColor(60, 9), QColor(10, 20, 30));
            test::Child<QPushButton>(editor, "Button1")->click();
        });
        // Only the colour was touched, so the name must come through the save unchanged.
        QCOMPARE(f.state.Catagories[2], (CatagoryEntry{"Debugging", ColorOfRgb(10, 20, 30)}));
        QCOMPARE(test::ReadFile(f.File()), FormatCategoryFile(f.state.Catagories));
        // After a save the remembered stamp equals that of the file on disk, which shows that the
        // state knows the version it just wrote.
        QVERIFY(f.state.Shared.Catagories.Stamp == StampOf(f.File()));
        QCOMPARE(f.SwatchPixel(2, 8, 8), QColor(10, 20, 30));
    }

    void KeyboardOnlyTheNameHasTheFocusAndEnterAfterAColourIsOk() {
        Fixture f;
        f.colours.push_back(ColorOfRgb(1, 2, 3));
        bool accepted = false;
        f.Edit(4, [&](TForm2& editor) {
            // Keyboard focus is only reported for widgets in the active window, so this wait has
            // to come before the focus check and the typing.
            QVERIFY(QTest::qWaitForWindowActive(&editor));
            QVERIFY(test::Child<QLineEdit>(editor, "Edit1")->hasFocus());
            // Typing replaces the name at once.
            QTest::keyClicks(test::Child<QLineEdit>(editor, "Edit1"), "Testing");
            QCOMPARE(test::Child<QLineEdit>(editor, "Edit1")->text(), QStringLiteral("Testing"));
            // To the colour button and through the colour dialog by keys, then Enter.
            test::Child<QPushButton>(editor, "ChangeColor")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(test::Child<QPushButton>(editor, "ChangeColor"), Qt::Key_Space);
            QCOMPARE(test::Child<QLabel>(editor, "Image1")->pixmap().toImage().pixelColor(60, 9), QColor(1, 2, 3));
            // Return goes to whatever widget has the focus, not to a named button. If it pressed
            // the colour button again, the picker would ask an empty queue for a colour.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Recorded inside the callback, since Edit hides the editor afterwards and isVisible()
            // would then prove nothing.
            accepted = editor.result() == QDialog::Accepted && !editor.isVisible();
        });
        QVERIFY(f.colours.empty());  // the colour dialog came up once, not again on Enter
        QVERIFY(accepted);
        QCOMPARE(f.state.Catagories[4], (CatagoryEntry{"Testing", ColorOfRgb(1, 2, 3)}));
    }

    void TypedNameIsStoredAndOkWithoutChangesWritesNothing() {
        Fixture f;
        f.Edit(0, [](TForm2& editor) { test::Child<QPushButton>(editor, "Button1")->click(); });
        // Shows that the editor really opened, so the absent file below means that OK wrote
        // nothing, not that nothing happened.
        QCOMPARE(f.editorRuns, 1);
        QVERIFY(!FileExists(f.File()));

        f.Edit(5, [](TForm2& editor) {
            test::Child<QLineEdit>(editor, "Edit1")->clear();
            QTest::keyClicks(test::Child<QLineEdit>(editor, "Edit1"), "Review");
            test::Child<QPushButton>(editor, "Button1")->click();
        });
        QCOMPARE(f.state.Catagories[5].Name, std::string("Review"));
        // Changing the name alone leaves the default colour of the entry in place.
        QCOMPARE(f.state.Catagories[5].Color, DefaultCategory(5).Color);
        QCOMPARE(f.page->ListView1()->item(5)->text(), QStringLiteral("Review"));
        QVERIFY(FileExists(f.File()));
    }

    void CancelAndACancelledColourDialogChangeNothing() {
        Fixture f;
        // An empty answer means the colour dialog was cancelled; the preview must keep the entry's
        // own blue.
        f.colours.push_back(std::nullopt);
        f.Edit(1, [](TForm2& editor) {
            test::Child<QPushButton>(editor, "ChangeColor")->click();
            QCOMPARE(test::Child<QLabel>(editor, "Image1")->pixmap().toImage().pixelColor(60, 9), QColor(0, 0, 255));
            // Gives Escape a changed name to discard; without it the test could not tell Cancel
            // from an OK without changes.
            QTest::keyClicks(test::Child<QLineEdit>(editor, "Edit1"), "xyz");
            QTest::keyClick(&editor, Qt::Key_Escape);
        });
        QCOMPARE(f.state.Catagories[1], DefaultCategory(1));
        QVERIFY(!FileExists(f.File()));
    }

    void WithAutoSaveOffTheListChangesButTheFileDoesNot() {
        Fixture f;
        f.state.AutoSave = false;
        f.colours.push_back(ColorOfRgb(1, 2, 3));
        f.Edit(0, [](TForm2& editor) {
            test::Child<QPushButton>(editor, "ChangeColor")->click();
            test::Child<QPushButton>(editor, "Button1")->click();
        });
        QCOMPARE(f.SwatchPixel(0, 8, 8), QColor(1, 2, 3));
        QVERIFY(!FileExists(f.File()));
        // Passing true writes the table although AutoSave is still off, so the change made above
        // was kept in memory.
        f.page->Editor()->SaveCatagories(true);
        QCOMPARE(test::ReadFile(f.File()), FormatCategoryFile(f.state.Catagories));
    }

    void NoSelectionOpensNothing() {
        Fixture f;
        f.page->ListView1()->clearSelection();
        // clearSelection() leaves the current item as it is, so that has to be reset separately
        // for the page to have no row at all.
        f.page->ListView1()->setCurrentItem(nullptr);
        f.page->Editor()->RunModal = [&] {
            ++f.editorRuns;
            return 0;
        };
        f.page->ListView1DblClick();
        QCOMPARE(f.editorRuns, 0);
    }

    void AFailedSaveIsReported() {
        Fixture f;
        f.colours.push_back(ColorOfRgb(9, 9, 9));
        // Makes the write fail as on a full disk. The edit has to end in a single message that
        // names the file.
        f.state.Shared.Catagories.Faults.FailWriteWithErrno = ENOSPC;
        f.Edit(0, [](TForm2& editor) {
            test::Child<QPushButton>(editor, "ChangeColor")->click();
            test::Child<QPushButton>(editor, "Button1")->click();
        });
        f.state.Shared.Catagories.Faults = {};
        QCOMPARE(f.desktop.Messages.size(), size_t(1));
        QVERIFY(f.desktop.Messages[0].Text.find(f.File()) != std::string::npos);
        // No read or write of the file has succeeded in this fixture, so there is no stamp to
        // remember.
        QVERIFY(!f.state.Shared.Catagories.Stamp);
    }

    void ABrokenFileIsReportedOnceAndLoadsAsFarAsItGoes() {
        Fixture f;
        // The first pair is complete, while the second has "red" where a number belongs. Alpha
        // therefore loads into row 0, and row 2, which the file never reaches, keeps its default
        // name.
        test::WriteFile(f.File(), "[Catagories]\r\nAlpha\r\n42\r\nBeta\r\nred\r\n");
        f.page->InitCatagories();
        f.page->DrawCatagories();
        QCOMPARE(f.desktop.Messages.size(), size_t(1));
        QVERIFY(f.desktop.Messages[0].Text.find(f.File()) != std::string::npos);
        QCOMPARE(f.page->ListView1()->item(0)->text(), QStringLiteral("Alpha"));
        QCOMPARE(f.page->ListView1()->item(2)->text(), QStringLiteral("Debugging"));
        // The stamp is taken even though the file could only be read in part.
        QVERIFY(f.state.Shared.Catagories.Stamp == StampOf(f.File()));
    }

    // Another user's save since this copy read the file is merged in, entry by entry: their
    // new name and this copy's new colour both reach the file, unasked.
    void AnotherUsersSaveIsMergedIn() {
        Fixture f;
        test::WriteFile(f.File(), FormatCategoryFile(CategoryTable()));
        f.page->InitCatagories();
        CategoryTable theirs;
        theirs[7].Name = "Theirs";
        // The extra line end must be gone in the last file comparison, because the save writes the
        // whole table afresh instead of patching the text.
        test::WriteFile(f.File(), FormatCategoryFile(theirs) + "\r\n");  // saved by another copy since
        f.colours.push_back(ColorOfRgb(4, 4, 4));
        f.Edit(0, [](TForm2& editor) {
            test::Child<QPushButton>(editor, "ChangeColor")->click();
            test::Child<QPushButton>(editor, "Button1")->click();
        });
        QVERIFY(f.desktop.Questions.empty());
        QCOMPARE(f.state.Catagories[7].Name, std::string("Theirs"));
        QCOMPARE(f.state.Catagories[0].Color, ColorOfRgb(4, 4, 4));
        // The merged entry has to show in the list as well, although only row 0 was edited.
        QCOMPARE(f.page->ListView1()->item(7)->text(), QStringLiteral("Theirs"));
        QCOMPARE(test::ReadFile(f.File()), FormatCategoryFile(f.state.Catagories));
        QVERIFY(!f.state.Shared.Catagories.Unsaved);
    }
};

// The Q_OBJECT class is defined in a source file, so its moc output must be included after it; the
// test would not link otherwise.
VELDRIN_GUI_TEST_MAIN(CategoriesPageTest)
#include "CategoriesPageTest.moc"
