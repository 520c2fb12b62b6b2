// The fit dialog docked beside the fit window, typed into through the X
// server as a user works in it: Strg+S, Strg+O and Strg+M act on the fit
// window, and the question Strg+O opens ("Neues Fit-Modell laden: aktuelles
// Modell speichern?") takes the keyboard: Escape, Return and the access
// letters answer it, not the dialog behind it.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "xroad/XRoadSteps.h"

namespace ORV_UNITY_ID {

namespace {

using xroad::Window;
using xroad::XSession;

class XFitDialogKeys : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.Ready()) << "X server or window manager did not start"; }
    void TearDown() override
    {
        if (HasFailure())
            x.ReportFailure("fit_keys", testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // A fresh program with a measured decay named on its command line,
    // imported; Strg+Shift+F opens a fit window on it and Strg+M, the
    // Gauss curve of "Fitmodell auswählen" chosen by keys, gives it a model:
    // the fit dialog docks beside it. Returns the fit dialog.
    Window FitWindowWithDialog()
    {
        const std::string data = xroad::WriteTwoColumns(x.Dir() + "/abklingen.txt");
        if (!x.Start({data}) || !xroad::AnswerStartImport(x))
            return {};
        x.WaitActive("^Orvanex");
        x.Key("ctrl+shift+f");
        if (!x.WaitMainTitle(".") || !x.WaitActive("^Orvanex"))
            return {};
        before_ = x.Windows();
        x.Key("ctrl+m");
        if (!x.WaitActive("^Fitmodell auswählen$"))
            return {};
        x.Key("Down");
        x.Key("Down");
        x.Key("Return");
        // The dialog: a window of the program that was not there before.
        Window dialog;
        xroad::WaitUntil([&] {
            for (const Window& w : x.Windows())
                if (IsNew(w) && !w.title.empty() && w.title.rfind("Fitmodell", 0) != 0)
                    dialog = w;
            return !dialog.id.empty();
        });
        return dialog;
    }
    bool IsNew(const Window& w) const
    {
        for (const Window& b : before_)
            if (b.id == w.id)
                return false;
        return true;
    }
    bool Shown(const Window& w) const
    {
        for (const Window& s : x.Windows())
            if (s.id == w.id)
                return true;
        return false;
    }
    // The user clicks into the dialog's first value and presses keys there.
    void WorkInDialog(const Window& dialog)
    {
        ASSERT_TRUE(x.Activate(dialog.id)) << "the fit dialog does not take the focus";
    }
    // Strg+O in the dialog: the question opens above it, active, a window of
    // its own (its caption is the fit window's title, as the dialog's is).
    Window AskByStrgO(const Window& dialog)
    {
        WorkInDialog(dialog);
        x.Key("ctrl+o");
        Window question;
        xroad::WaitUntil([&] {
            const Window a = x.Active();
            if (!a.id.empty() && a.id != dialog.id && a.title.rfind("Orvanex", 0) != 0)
                question = a;
            return !question.id.empty();
        }, 15);
        return question;
    }

    // The user clicks into the dialog's first parameter value.
    void ClickFirstValue(const Window& dialog)
    {
        const std::vector<int> g = x.Geometry(dialog.id);
        x.Click(dialog.id, g[2] * 2 / 3, 102);
    }
    // In the save dialog: the path typed, Return; the comment the program
    // proposes for the file (its title is the file's name), Return.
    void SaveAs(const std::string& path)
    {
        x.Key("ctrl+a");
        x.Type(path);
        x.Key("Return");
        EXPECT_TRUE(xroad::AnswerWithReturn(x, "\\.fmo$")) << "no comment asked for; active: " << x.ActiveTitle();
    }

    // The text of the field with the focus, as the user selects it with
    // End and Shift+Pos1: X's primary selection then holds it.
    std::string FocusedFieldText()
    {
        x.Key("End");
        x.Key("shift+Home");
        std::string text;
        xroad::WaitUntil([&] {
            text = xroad::Capture({"xclip", "-selection", "primary", "-o"}, x.Env(), nullptr, 10);
            return !text.empty();
        }, 10);
        x.Key("End");
        return text;
    }

    XSession x;
    std::vector<Window> before_;
};

}  // namespace

TEST_F(XFitDialogKeys, TheQuestionOfStrgOTakesTheKeysBeforeTheDialogBehindIt)
{
    const Window dialog = FitWindowWithDialog();
    ASSERT_FALSE(dialog.id.empty()) << "no fit dialog beside the fit window";
    x.Shot("fit_keys", "01_docked_dialog");

    // The question opens above the dialog and active. The user clicks into
    // the dialog's first value beside it (where the typing was), then
    // presses Escape: the question is answered ("Abbrechen"), no file is
    // asked for, and the dialog behind stays.
    Window question = AskByStrgO(dialog);
    ASSERT_FALSE(question.id.empty()) << "the question is not the active window; active: " << x.ActiveTitle();
    x.Shot("fit_keys", "02_question");
    ClickFirstValue(dialog);
    x.Key("Escape");
    EXPECT_TRUE(xroad::WaitUntil([&] { return !Shown(question); }, 10)) << "Escape left the question open";
    EXPECT_TRUE(Shown(dialog)) << "Escape closed the dialog behind the question";
    EXPECT_TRUE(x.Find("^Fitmodell laden").id.empty()) << "Escape answered the question with a file dialog";
    if (Shown(question) || !Shown(dialog))
        return;

    // Alt+N ("&Nein"): not saved, the file to load is asked for.
    question = AskByStrgO(dialog);
    ASSERT_FALSE(question.id.empty()) << "active: " << x.ActiveTitle();
    x.Key("alt+n");
    EXPECT_TRUE(x.WaitActive("^Fitmodell laden \\(\\*\\.fmo\\)$")) << "active: " << x.ActiveTitle();
    x.Shot("fit_keys", "03_load_after_nein");
    x.Key("Escape");
    EXPECT_TRUE(x.WaitGone("^Fitmodell laden"));
    ASSERT_TRUE(Shown(dialog));

    // Return ("&Ja", the default): the model is saved first, into the file
    // typed into the save dialog, with the comment proposed; then the file
    // to load is asked for.
    question = AskByStrgO(dialog);
    ASSERT_FALSE(question.id.empty()) << "active: " << x.ActiveTitle();
    x.Key("Return");
    ASSERT_TRUE(x.WaitActive("^Fitmodell speichern \\(\\*\\.fmo\\)$")) << "active: " << x.ActiveTitle();
    const std::string saved = x.Dir() + "/gauss.fmo";
    SaveAs(saved);
    EXPECT_TRUE(x.WaitActive("^Fitmodell laden \\(\\*\\.fmo\\)$")) << "active: " << x.ActiveTitle();
    EXPECT_TRUE(xroad::WaitUntil([&] { return std::filesystem::exists(saved); }));
    x.Key("Escape");
    EXPECT_TRUE(x.WaitGone("^Fitmodell laden"));
    EXPECT_TRUE(Shown(dialog));
    EXPECT_TRUE(x.ProgramRunning());
}

// Strg+S and Strg+M typed in the docked dialog act on the fit window: its
// save dialog, and "Fitparameter", which closes the dialog.
TEST_F(XFitDialogKeys, StrgSAndStrgMActOnTheFitWindow)
{
    const Window dialog = FitWindowWithDialog();
    ASSERT_FALSE(dialog.id.empty()) << "no fit dialog beside the fit window";
    WorkInDialog(dialog);
    x.Key("ctrl+s");
    ASSERT_TRUE(x.WaitActive("^Fitmodell speichern \\(\\*\\.fmo\\)$")) << "active: " << x.ActiveTitle();
    const std::string saved = x.Dir() + "/modell.fmo";
    SaveAs(saved);
    EXPECT_TRUE(x.WaitGone("^Fitmodell speichern"));
    EXPECT_TRUE(xroad::WaitUntil([&] { return std::filesystem::exists(saved); }));
    ASSERT_TRUE(Shown(dialog));
    WorkInDialog(dialog);
    x.Key("ctrl+m");
    EXPECT_TRUE(xroad::WaitUntil([&] { return !Shown(dialog); })) << "Strg+M left the dialog open";
    EXPECT_TRUE(x.ProgramRunning());
}

// Strg+Z pressed in the dialog's first parameter value, where the click put
// the focus, takes the typed digit back and then stops at the value the
// field opened with.
TEST_F(XFitDialogKeys, StrgZInAValueStopsAtTheValueItOpenedWith)
{
    ASSERT_TRUE(xroad::OnPath("xclip")) << "xclip reads the X selection here; ./build.sh installs it";
    const Window dialog = FitWindowWithDialog();
    ASSERT_FALSE(dialog.id.empty()) << "no fit dialog beside the fit window";
    WorkInDialog(dialog);
    ClickFirstValue(dialog);
    const std::string opened = FocusedFieldText();
    ASSERT_FALSE(opened.empty()) << "the click put the focus in no field with a value";
    x.Type("7");
    EXPECT_EQ(FocusedFieldText(), opened + "7");
    for (int i = 0; i < 3; ++i) {
        x.Key("ctrl+z");
        EXPECT_EQ(FocusedFieldText(), opened) << "after Strg+Z number " << i + 1;
    }
    x.Shot("fit_keys", "04_value_after_undo");
    EXPECT_TRUE(Shown(dialog));
    EXPECT_TRUE(x.ProgramRunning());
}

}  // namespace ORV_UNITY_ID
