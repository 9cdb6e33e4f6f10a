/*
 * Works the exclusion editor window with key presses and mouse clicks, then checks which list
 * reached the settings. Each test builds a ShellBed, has its controller open the editor with
 * editExclusions, and binds a window to that editor before presenting it. Typed text goes into the
 * editor at once, but the stored list changes only through the save button.
 */
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "qt/exclusion_editor_window.h"
#include "shell_bed.h"

using namespace tolva;
using tolva::qt::testing::ShellBed;

namespace {

// Types the text into the focused widget as key presses: Latin letters one key each, other
// characters (CJK) as text events of their own, line feeds as Return.
void typeText(QWidget* widget, const QString& text) {
    // A QChar is one UTF-16 unit, so a character beyond the basic plane would be split into two
    // events. The texts typed here contain none.
    for (const QChar character : text) {
        if (character == '\n') {
            QTest::keyClick(widget, Qt::Key_Return);
        } else if (character.unicode() < 0x80) {
            QTest::keyClicks(widget, QString(character));
        } else {
            QTest::sendKeyEvent(QTest::KeyAction::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
        }
    }
}

// Reads the list from the preferences below the settings. A key that was not stored gives an empty
// list too, so the result does not tell "not saved" from "saved empty".
std::vector<std::string> storedList(ShellBed& bed) {
    return bed.settings()
        .defaults()
        .stringArray(app::SettingsStore::kExcludedBundleIDsKey)
        .value_or(std::vector<std::string>{});
}

}  // namespace

class ExclusionEditorWindowTest : public QObject {
    Q_OBJECT

private slots:
    void savesWhatWasTypedCjkIncluded() {
        // The bed comes before the window so that it is destroyed after it: the window is bound to
        // an editor that the bed's controller hands out.
        ShellBed bed;
        bed.settings().setStringArray(app::SettingsStore::kExcludedBundleIDsKey, {"org.gnome.Terminal"});
        bed.controller().editExclusions();
        qt::ExclusionEditorWindow window([] {});
        window.bind(*bed.controller().exclusions());
        window.present();
        QCOMPARE(window.textArea()->toPlainText(), QString("org.gnome.Terminal"));

        window.textArea()->setFocus();
        // Without this the new lines could land before the stored entry instead of after it.
        window.textArea()->moveCursor(QTextCursor::End);
        typeText(window.textArea(), "\n  xterm \n# 筆記\n\n漢字.App\norg.gnome.Terminal");
        QTest::mouseClick(window.saveButton(), Qt::LeftButton);

        // The blanks around xterm are trimmed, the line starting with # and the empty line are
        // dropped, and the second org.gnome.Terminal is left out as a repeat. Three entries
        // remain, in the order of their first appearance.
        QCOMPARE(storedList(bed), (std::vector<std::string>{"org.gnome.Terminal", "xterm", "漢字.App"}));
        QVERIFY(!bed.controller().exclusions()->isVisible());
    }

    void closingWithoutSavingDiscardsTheEdits() {
        ShellBed bed;
        bed.controller().editExclusions();
        app::ExclusionEditor& editor = *bed.controller().exclusions();
        qt::ExclusionEditorWindow window([] {});
        window.bind(editor);
        window.present();
        window.textArea()->setFocus();
        typeText(window.textArea(), "com.example.未存");
        // The editor already holds the typed text although nothing has been saved, so closing
        // really has something to discard.
        QCOMPARE(editor.text(), std::string("com.example.未存"));

        QTest::mouseClick(window.closeButton(), Qt::LeftButton);
        QVERIFY(storedList(bed).empty());
        // The window is not bound again; its first binding has to bring in the editor's new text.
        bed.controller().editExclusions();  // shown again: the stored list, the edits gone
        QCOMPARE(window.textArea()->toPlainText(), QString());
    }

    void addFrontOffersTheApplicationThatWasInFront() {
        ShellBed bed;
        sim::SimApplication& terminal = bed.desktop().workspace().addApplication("org.gnome.Terminal", "Terminal");
        bed.desktop().workspace().activate(terminal);
        bed.desktop().settle();  // the activation notice reaches the controller
        bed.controller().editExclusions();
        qt::ExclusionEditorWindow window([] {});
        window.bind(*bed.controller().exclusions());
        window.present();
        QCOMPARE(window.addFrontButton()->toolTip(), QString("org.gnome.Terminal"));

        QTest::mouseClick(window.addFrontButton(), Qt::LeftButton);
        // The second click finds the entry already in the list and must not add it twice.
        QTest::mouseClick(window.addFrontButton(), Qt::LeftButton);
        QCOMPARE(window.textArea()->toPlainText(), QString("org.gnome.Terminal"));
        QVERIFY(storedList(bed).empty());  // only saving stores
        QTest::mouseClick(window.saveButton(), Qt::LeftButton);
        QCOMPARE(storedList(bed), (std::vector<std::string>{"org.gnome.Terminal"}));
    }

    void titleBarCloseIsReported() {
        ShellBed bed;
        bed.controller().editExclusions();
        int closed = 0;
        qt::ExclusionEditorWindow window([&closed] { ++closed; });
        window.bind(*bed.controller().exclusions());
        window.present();
        // close() returns true when the window accepted the close event, the same event a title
        // bar button sends.
        QVERIFY(window.close());
        QCOMPARE(closed, 1);
    }
};

QTEST_MAIN(ExclusionEditorWindowTest)
#include "exclusion_editor_window_test.moc"
