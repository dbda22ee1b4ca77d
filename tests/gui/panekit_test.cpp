/*
 * Tests of the panekit helpers: gettext translations of FLTK's button labels, the home directory
 * lookup, the OK/Cancel row, the edit popup menus of fields and editors, message box handlers,
 * modal loops, the file name dialog, icons, menu groups, the dock and the fullscreen toggle. Tests
 * that change global state (environment, locale, FLTK's label pointers, alert and question
 * handlers) restore it before they end, so later tests start from the defaults. Tests needing a
 * window skip through REQUIRE_DISPLAY when no X display opens. Modal loops are driven by FLTK
 * timeouts that act on the open window and then close it, so the call under test returns.
 */
#include "offscreen.h"
#include "event_wait.h"
#include "right_click.h"

#include <FL/Fl_Input.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Toggle_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "gui/panekit/dock_pack.h"
#include "gui/panekit/edit_menus.h"
#include "gui/panekit/exit_confirmation.h"
#include "gui/panekit/file_select_widget.h"
#include "gui/panekit/fullscreen_toggle.h"
#include "gui/panekit/home_directory.h"
#include "gui/panekit/library_icons.h"
#include "gui/panekit/menu_group.h"
#include "gui/panekit/message_boxes.h"
#include "gui/panekit/modal_exec.h"
#include "gui/panekit/ok_cancel_group.h"
#include "gui/panekit/translations.h"

namespace {

// Restores the environment, the locale and FLTK's button labels.
class TranslationsTest : public testing::Test {
protected:
    void SetUp() override {
        // Kept in this order: TearDown restores them by index 0 to 4.
        saved = {fl_ok, fl_cancel, fl_yes, fl_no, fl_close};
        const char* language = std::getenv("LANGUAGE");
        savedLanguage = language ? language : "";
        // An unset LANGUAGE and an empty one differ, so TearDown unsets it rather than setting it
        // to an empty string.
        hadLanguage = language != nullptr;
    }
    void TearDown() override {
        if (hadLanguage)
            setenv("LANGUAGE", savedLanguage.c_str(), 1);
        else
            unsetenv("LANGUAGE");
        // Whatever locale initTranslations chose, the next test starts in "C".
        std::setlocale(LC_ALL, "C");
        fl_ok = saved[0];
        fl_cancel = saved[1];
        fl_yes = saved[2];
        fl_no = saved[3];
        fl_close = saved[4];
    }
    std::string programPath() const {
        // The catalogues are looked up from the program's path, so the build directory comes from
        // KESTRIN_BINARY_DIR; without it the path is taken from the working folder.
        const char* dir = std::getenv("KESTRIN_BINARY_DIR");
        return std::string(dir ? dir : ".") + "/bin/test_gui";
    }
    std::vector<const char*> saved;
    std::string savedLanguage;
    bool hadLanguage = false;
};

TEST_F(TranslationsTest, PolishCatalogueTranslatesButtonsAndBothDomains) {
    setenv("LANG", "C.UTF-8", 1);
    setenv("LANGUAGE", "pl", 1);
    initTranslations("trickscope", programPath().c_str());
    EXPECT_STREQ(fl_cancel, "&Anuluj");
    EXPECT_STREQ(fl_yes, "&Tak");
    EXPECT_STREQ(fl_no, "&Nie");
    EXPECT_STREQ(fl_close, "&Zamknij") << "the alert box's button";
    EXPECT_STREQ(dgettext(panekitDomain, "Clear"), "Wyczyść");
    EXPECT_STREQ(gettext("Contract:"), "Kontrakt:");
    EXPECT_STREQ(textdomain(nullptr), "trickscope");
    // Messages are Polish but LC_NUMERIC stays "C", so numbers keep a decimal point.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(TranslationsTest, WithoutCatalogueTextsStayAsWritten) {
    setenv("LANG", "C.UTF-8", 1);
    setenv("LANGUAGE", "pl", 1);
    // No catalogue at this path: every label falls back to FLTK's English text with its &
    // accelerator.
    initTranslations("trickscope", "/nonexistent/trickscope");
    EXPECT_STREQ(fl_ok, "&OK");
    EXPECT_STREQ(fl_cancel, "&Cancel");
    EXPECT_STREQ(fl_close, "&Close");
    EXPECT_STREQ(dgettext(panekitDomain, "Cu&t"), "Cu&t");
}

TEST_F(TranslationsTest, NoProgramPathReadsTheFolderBesideTheWorkingFolder) {
    initTranslations("trickscope", nullptr);
    // bindtextdomain with a null folder only reports the binding; both domains point at the
    // relative "i18n".
    EXPECT_STREQ(bindtextdomain("trickscope", nullptr), "i18n");
    EXPECT_STREQ(bindtextdomain(panekitDomain, nullptr), "i18n");
    EXPECT_STREQ(fl_ok, "&OK");
}

TEST(HomeDirectory, PrefersHomeOverUserProfile) {
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    struct Case {
        const char* home;
        const char* profile;
        const char* expected;
    };
    const Case cases[] = {
        {"/home/a", "C:\\Users\\a", "/home/a"},
        {nullptr, "C:\\Users\\a", "C:\\Users\\a"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Set or unset, each variable matches the case exactly, since an unset HOME must fall
        // through to USERPROFILE.
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        c.profile ? setenv("USERPROFILE", c.profile, 1) : unsetenv("USERPROFILE");
        EXPECT_EQ(homeDirectory(), c.expected);
    }
    unsetenv("USERPROFILE");
    // When HOME was unset at the start, the last case has already left it unset.
    if (home) setenv("HOME", savedHome.c_str(), 1);
}

TEST(OKCancelGroup, ButtonsSitAtTheRightEnd) {
    // Building the row must not leave it as the current group, or widgets created next would land
    // inside it.
    Fl_Group* before = Fl_Group::current();
    OKCancelGroup row(5, 387, 420, 22);
    EXPECT_EQ(Fl_Group::current(), before);
    ASSERT_EQ(row.children(), 3);
    EXPECT_EQ(row.child(0), &row.spacer);
    EXPECT_EQ(row.child(1), &row.okButton);
    EXPECT_EQ(row.child(2), &row.cancelButton);
    // The cancel button's right edge is the row's: 5 + 420 = 425.
    EXPECT_EQ(row.cancelButton.x() + row.cancelButton.w(), 5 + 420);
    // Ok sits 5 pixels left of cancel.
    EXPECT_EQ(row.okButton.x() + row.okButton.w() + 5, row.cancelButton.x());
    EXPECT_EQ(row.okButton.w(), 80);
    EXPECT_EQ(row.okButton.h(), 22);
    EXPECT_STREQ(row.okButton.label(), fl_ok);
    EXPECT_STREQ(row.cancelButton.label(), fl_cancel);
    EXPECT_FALSE(row.spacer.visible());
    // The hidden spacer takes all extra width on a resize, so the buttons stay at the right end.
    EXPECT_EQ(row.resizable(), &row.spacer);
}

struct EditFixture : testing::Test {
    Fl_Window window{300, 200};
    Fl_Input input{10, 10, 200, 22};
    Fl_Input other{10, 40, 200, 22};
    Fl_Text_Buffer buffer;
    Fl_Text_Editor editor{10, 70, 200, 100};
    void SetUp() override {
        window.end();  // before a skip too: a window left open stays Fl_Group::current()
        REQUIRE_DISPLAY();
        editor.buffer(&buffer);
    }
    void TearDown() override { editor.buffer(nullptr); }
};

TEST_F(EditFixture, InputMenuLiesOverTheFieldWithSixItems) {
    Fl_Menu_Button* menu = attachInputEditMenu(&input);
    // The menu is the child right after the field and covers the same rectangle.
    EXPECT_EQ(window.find(menu), window.find(&input) + 1);
    EXPECT_EQ((std::vector<int>{menu->x(), menu->y(), menu->w(), menu->h()}),
              (std::vector<int>{10, 10, 200, 22}));
    // POPUP3 opens on the right button only, so a left press still reaches the field under the
    // menu.
    EXPECT_EQ(menu->type(), Fl_Menu_Button::POPUP3);
    const char* labels[] = {"Cu&t", "&Copy", "&Paste", "Delete", "Clear", "&Undo"};
    const int shortcuts[] = {FL_CTRL + 'x', FL_CTRL + 'c', FL_CTRL + 'v', FL_Delete, 0,
                             FL_CTRL + 'z'};
    // size() counts the terminating empty item as well.
    ASSERT_EQ(menu->size(), 7);  // six items and the terminator
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(menu->menu()[i].label(), labels[i]);
        EXPECT_EQ(menu->menu()[i].shortcut(), shortcuts[i]);
        EXPECT_EQ(menu->menu()[i].user_data(), &input);
    }
    Fl_Input loose(0, 0, 10, 10);
    window.remove(loose);
    // With the field in no group, the menu gets no parent, so nothing owns it and the test deletes
    // it.
    Fl_Menu_Button* alone = attachInputEditMenu(&loose);
    EXPECT_EQ(alone->parent(), nullptr);
    delete alone;
}

TEST_F(EditFixture, ShortcutsOnlyForTheFocusedField) {
    auto* menu = static_cast<EditPopupMenu*>(attachInputEditMenu(&input));
    input.value("abc");
    Fl::focus(&other);
    Fl::e_keysym = 'x';
    Fl::e_state = FL_CTRL;
    // Focus is on the other field, so the menu returns 0 and Ctrl+X is left for other widgets.
    EXPECT_EQ(static_cast<Fl_Widget*>(menu)->handle(FL_SHORTCUT), 0);
}

TEST_F(EditFixture, InputItems) {
    input.value("hello");
    // Positions 1 to 3 select "el" of "hello"; deleting it leaves "hlo".
    input.position(1, 3);
    inputDeleteCallback(nullptr, &input);
    EXPECT_STREQ(input.value(), "hlo");
    inputDeleteCallback(nullptr, &input);  // no selection: nothing happens
    EXPECT_STREQ(input.value(), "hlo");
    // One undo reverses the whole delete.
    inputUndoCallback(nullptr, &input);
    EXPECT_STREQ(input.value(), "hello");
    Fl::focus(&other);
    // Clear empties the field and hands it the focus, even though another field had it.
    inputClearCallback(nullptr, &input);
    EXPECT_STREQ(input.value(), "");
    EXPECT_EQ(Fl::focus(), &input);
}

TEST_F(EditFixture, EditorItems) {
    buffer.text("abc");
    editor.insert_position(1);
    // The cursor at 1 of "abc" is before 'b', so 'b' goes and "ac" remains.
    editorDeleteCallback(nullptr, &editor);  // no selection: the character after the cursor
    EXPECT_EQ(std::string(buffer.text()), "ac");
    buffer.select(0, 1);
    // The selection 0 to 1 of "ac" is 'a', leaving "c".
    editorDeleteCallback(nullptr, &editor);
    EXPECT_EQ(std::string(buffer.text()), "c");
    Fl::focus(&input);
    editorClearCallback(nullptr, &editor);
    EXPECT_EQ(std::string(buffer.text()), "");
    EXPECT_EQ(Fl::focus(), &editor);
    Fl_Menu_Button* menu = attachEditorEditMenu(&editor);
    EXPECT_EQ(menu->menu()[3].user_data(), &editor);
    // Unlike a field's menu, which is a sibling, the editor's menu lives inside the editor and
    // covers it whole.
    EXPECT_EQ(menu->parent(), &editor) << "the editor's own child";
    EXPECT_EQ((std::vector<int>{menu->x(), menu->y(), menu->w(), menu->h()}),
              (std::vector<int>{editor.x(), editor.y(), editor.w(), editor.h()}));
}

// Over the text and over the scroll bars, also after the window (and so the
// editor) has grown; a left press still goes to the editor.
TEST_F(EditFixture, RightClickInTheEditorOpensTheMenu) {
    buffer.text("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten");
    attachEditorEditMenu(&editor);
    // Resizable, so growing the window grows the editor and moves its scroll bars.
    window.resizable(&window);
    ASSERT_TRUE(showDrawn(window));
    for (const bool grown : {false, true}) {
        // From 300 x 200 to 450 x 400.
        if (grown) window.size(450, 400);
        ASSERT_TRUE(waitUntil([&] { return windowDrawn(window); }));
        // The points are computed inside the loop, from the editor's geometry after it has grown.
        const struct {
            const char* where;
            int x, y;
        } points[] = {
            {"the text", editor.x() + 20, editor.y() + 10},
            {"the far corner", editor.x() + editor.w() - 30, editor.y() + editor.h() - 30},
            {"the scroll bar", editor.x() + editor.w() - 5, editor.y() + editor.h() / 2},
        };
        for (const auto& p : points)
            EXPECT_TRUE(rightClickOpensMenu(window, p.x, p.y))
                << p.where << (grown ? " of the grown editor" : "");
    }
    window.hide();
}

TEST_F(EditFixture, CutAndPasteThroughTheClipboard) {
    REQUIRE_DISPLAY();
    input.value("hello");
    input.position(0, 2);
    // Positions 0 to 2 of "hello" are "he"; cutting them leaves "llo".
    inputCutCallback(nullptr, &input);
    EXPECT_STREQ(input.value(), "llo");
    other.value("");
    // The paste arrives later through the event loop, hence the window shown and the wait below.
    window.show();
    inputPasteCallback(nullptr, &other);
    EXPECT_TRUE(waitUntil([&] { return *other.value() != '\0'; })) << "the paste arrives";
    EXPECT_STREQ(other.value(), "he");
    window.hide();
}

TEST(MessageBoxes, HandlersSeeTheTextAsWritten) {
    std::vector<std::string> shown;
    AlertHandler old = setAlertHandler([&](const std::string& t) { shown.push_back(t); });
    // alertf formats its arguments printf-style before the handler sees the text.
    alertf("Dummy has %d, and declarer has %d cards.", 13, 12);
    alertText("Error in \"100%d\" at position 3: x@y");  // never a format
    setAlertHandler(old);
    EXPECT_EQ(shown, (std::vector<std::string>{"Dummy has 13, and declarer has 12 cards.",
                                               "Error in \"100%d\" at position 3: x@y"}));
}

TEST(MessageBoxes, FocusComesBackAfterTheBox) {
    REQUIRE_DISPLAY();
    Fl_Window window(100, 100);
    Fl_Input field(0, 0, 100, 20);
    window.end();
    Fl::focus(&field);
    // The handler drops the focus; alertText must give it back to the field afterwards.
    AlertHandler old = setAlertHandler([](const std::string&) { Fl::focus(nullptr); });
    alertText("x");
    setAlertHandler(old);
    EXPECT_EQ(Fl::focus(), &field);
}

TEST(MessageBoxes, ExitConfirmationAnsweredNo) {
    std::string asked;
    QuestionHandler old = setQuestionHandler([&](const std::string& t) {
        asked = t;
        return false;
    });
    // Answered No, confirmExit returns 0.
    EXPECT_EQ(confirmExit(), 0);
    setQuestionHandler(old);
    EXPECT_EQ(asked, "Are you sure you want to exit?");
}

TEST(ModalExec, ResultComesFromMakeExecReturnOrIsFalse) {
    REQUIRE_DISPLAY();
    struct Case {
        bool viaReturn, value, expected;
    };
    for (const Case& c : {Case{true, true, true}, Case{true, false, false},
                          Case{false, true, false}}) {
        Fl_Window dialog(120, 60, "modal");
        Fl_Button button(10, 10, 50, 20, "b");
        dialog.end();
        // A timeout callback is a captureless lambda turned into a function pointer, so the case
        // and the button reach it through statics.
        static const Case* current;
        static Fl_Button* target;
        current = &c;
        target = &button;
        Fl::add_timeout(0.05, [](void*) {
            if (current->viaReturn)
                makeExecReturn(target, current->value);
            else
                target->window()->hide();  // closed
        });
        // makeExecReturn with true gives true and with false gives false; a window just hidden
        // gives false.
        EXPECT_EQ(exec(dialog), c.expected);
        EXPECT_FALSE(dialog.shown());
    }
}

TEST(AskFileName, OkGivesTheTypedNameAndCancelNothing) {
    REQUIRE_DISPLAY();
    struct Case {
        const char* caption;
        bool ok;
        const char* typed;
        const char* expected;
        int height;
    };
    const Case cases[] = {
        {nullptr, true, "deals.pbn", "deals.pbn", 60},
        {"Pick a file", true, "x.lua", "x.lua", 100},
        {nullptr, false, "ignored", "", 60},
        {nullptr, true, "", "", 60},
    };
    for (const Case& c : cases) {
        // Statics for the same reason: the callback captures nothing.
        static const Case* current;
        static int seenHeight;
        current = &c;
        seenHeight = 0;
        Fl::add_timeout(0.05, [](void*) {
            Fl_Window* w = Fl::first_window();
            seenHeight = w->h();
            auto* file = dynamic_cast<FileSelectWidget*>(w->child(0));
            auto* buttons = dynamic_cast<OKCancelGroup*>(w->child(2));
            // When the layout is not as expected, closing the window lets askFileName return so
            // the test fails instead of hanging.
            if (!file || !buttons) return w->hide();
            file->input.value(current->typed);
            (current->ok ? buttons->okButton : buttons->cancelButton).do_callback();
        });
        // Cancel gives an empty name whatever was typed, and OK on an empty field gives an empty
        // name too.
        EXPECT_EQ(askFileName("title", "Choose", "*.pbn", "start.pbn", c.caption), c.expected)
            << (c.caption ? c.caption : "no caption");
        // A caption makes the dialog 100 pixels high instead of 60.
        EXPECT_EQ(seenHeight, c.height);
    }
}

TEST(FileSelectWidget, Layout) {
    FileSelectWidget file(5, 5, 290, 22, "Choose", "*.pbn", "start.pbn", nullptr);
    EXPECT_STREQ(file.input.value(), "start.pbn");
    // Field 266, gap 2, button 22: 266 + 2 + 22 = 290, the widget's full width.
    EXPECT_EQ(file.input.w(), 266);
    EXPECT_EQ(file.browseButton.x(), 5 + 268);
    EXPECT_EQ(file.browseButton.w(), 22);
    ASSERT_EQ(file.children(), 3);  // input, its edit menu, the button
    EXPECT_EQ(file.child(0), &file.input);
    EXPECT_EQ(file.child(2), &file.browseButton);
    EXPECT_EQ(file.resizable(), &file.input);
    EXPECT_EQ(file.browseButton.image(), libraryIcon("img_open"));
}

TEST(LibraryIcons, NineIconsOfTwelvePixels) {
    for (const char* name : {"img_new", "img_open", "img_save", "img_copy", "img_duplicate",
                             "img_delete", "img_edit", "img_clock", "img_help"}) {
        const Fl_Image* icon = libraryIcon(name);
        ASSERT_NE(icon, nullptr) << name;
        EXPECT_EQ(icon->w(), 12) << name;
        EXPECT_EQ(icon->h(), 12) << name;
        // A second lookup returns the same pointer, so icons are built once and kept.
        EXPECT_EQ(libraryIcon(name), icon);
    }
    EXPECT_EQ(libraryIcon("img_missing"), nullptr);
}

TEST(MenuGroup, CaptionOnTopPutsTheBarBelowIt) {
    REQUIRE_DISPLAY();
    MenuWithGroups row(0, 0, 400);
    MenuGroup top(&row, "File", true);
    MenuGroup bottom(&row, "Edit", false);
    EXPECT_EQ(row.children(), 2);
    // With the caption on top the group is the label's height plus 26.
    EXPECT_EQ(top.h(), top.labelsize() + 26);
    // The bar starts 2 pixels plus a label's height below the group's top; with the caption below,
    // only 2.
    EXPECT_EQ(top.menuBar.y() - top.y(), 2 + top.labelsize());
    EXPECT_EQ(bottom.menuBar.y() - bottom.y(), 2);
    EXPECT_EQ(top.labelfont() & FL_ITALIC, FL_ITALIC);
    const int before = top.fitWidth();
    top.addItem("&Open", FL_CTRL + 'o', nullptr, nullptr);
    const int one = top.w();
    top.addItem("&Save", 0, nullptr, nullptr);
    EXPECT_GT(one, before);
    EXPECT_GT(top.w(), one);
    // Each item widens the bar, and the group stays 4 pixels wider than its bar.
    EXPECT_EQ(top.w(), top.menuBar.w() + 4);
    top.addSubmenu("More", libraryIcon("img_help"));
    EXPECT_GT(top.menuBar.w() + 4, one);
    // The groups are stack objects not owned by the row, so they are taken out of it before any
    // destructor runs.
    row.remove(top);
    row.remove(bottom);
}

TEST(DockPack, InsertAtFrontTakesFullHeightAndShrinksTheFreeArea) {
    DockPack dock(0, 0, 400, 50);
    dock.end();
    Fl_Box a(0, 0, 30, 10), b(0, 0, 20, 10);
    // a takes x 0 to 30; b, inserted next, goes first in the child list but to the free area's
    // left edge at 30.
    dock.insertAtFront(&a);
    dock.insertAtFront(&b);
    EXPECT_EQ(dock.child(0), &b);
    EXPECT_EQ(a.h(), 50);
    EXPECT_EQ(b.x(), 30);
    // 30 + 20 used leaves the free area at x 50, 400 - 50 = 350 wide.
    EXPECT_EQ(dock.freeX(), 50);
    EXPECT_EQ(dock.freeW(), 350);
    dock.remove(a);
    dock.remove(b);
}

TEST(FullscreenToggle, TwoPressesRestoreTheWindow) {
    REQUIRE_DISPLAY();
    Fl_Window window(40, 30, 200, 100);
    Fl_Toggle_Button button(0, 0, 50, 20);
    window.end();
    ASSERT_TRUE(showDrawn(window));
    // The position is read after the window is shown, since it may differ from the requested 40,
    // 30.
    const int x = window.x(), y = window.y();
    toggleFullscreenCallback(&button, nullptr);
    EXPECT_EQ(button.value(), 1);
    // Each toggle is drawn before the next, so the second acts on a window that is already
    // fullscreen.
    ASSERT_TRUE(waitUntil([&] { return windowDrawn(window); }));
    toggleFullscreenCallback(&button, nullptr);
    EXPECT_EQ(button.value(), 0);
    ASSERT_TRUE(waitUntil([&] { return windowDrawn(window); }));
    EXPECT_EQ((std::vector<int>{window.x(), window.y(), window.w(), window.h()}),
              (std::vector<int>{x, y, 200, 100}));
    window.hide();
}

}  // namespace
