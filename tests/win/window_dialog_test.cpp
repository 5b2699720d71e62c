#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/window_base_win.h"
#include "resources/resource_ids.h"
#include "tests/win/window_test_support.h"

namespace zembrin {
namespace {

using test::ScopedCrashRunner;

// A form dialog on the properties template that runs a script once it has opened (from a
// message posted at initialisation, so the modal loop is running).
class ScriptedForm : public FormDialog {
  public:
    ScriptedForm() : FormDialog(IDD_PROPERTIES) {}

    std::function<void(ScriptedForm&)> script;
    std::function<void()> onInit;
    std::vector<UINT> messages;
    std::vector<bool> exchanges;
    int updates = 0;

    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back(message);
        if (message == WM_APP) {
            if (script) {
                script(*this);
            }
            return TRUE;
        }
        return FormDispatch(message, wParam, lParam);
    }
    INT_PTR OnInitDialog() override {
        PostMessageW(Dialog(), WM_APP, 0, 0);
        if (onInit) {
            onInit();
        }
        return FormDialog::OnInitDialog();
    }
    void Exchange(bool toControls) override { exchanges.push_back(toControls); }
    void UpdateControls() override { ++updates; }

    void Command(WORD id, WORD code = 0) {
        SendMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(id, code),
                     reinterpret_cast<LPARAM>(GetDlgItem(Dialog(), id)));
    }
};

TEST(DialogThunk, FormDialogEndsWithOkOrCancelAndExchangesOnlyOnOk) {
    struct Case {
        const char* name;
        std::function<void(ScriptedForm&)> script;
        bool result;
        std::vector<bool> exchanges;
        int updates;  // after the one of initialisation
    };
    const Case cases[] = {
        {"OK", [](ScriptedForm& form) { form.Command(IDOK); }, true, {true, false}, 1},
        {"Cancel", [](ScriptedForm& form) { form.Command(IDCANCEL); }, false, {true}, 1},
        {"Esc key (IDCANCEL from the dialog manager)",
         [](ScriptedForm& form) {
             SendMessageW(form.Dialog(), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
         },
         false,
         {true},
         1},
        {"edits and other commands update, then OK",
         [](ScriptedForm& form) {
             form.Command(IDC_PROPERTIES_VALUE, EN_CHANGE);
             form.Command(IDC_PROPERTIES_VALUE, EN_SETFOCUS);  // no update
             form.Command(4321);
             form.Command(IDOK);
         },
         true,
         {true, false},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedForm form;
        form.script = c.script;
        EXPECT_EQ(form.DoModal(nullptr), c.result);
        EXPECT_EQ(form.exchanges, c.exchanges);
        EXPECT_EQ(form.updates, 1 + c.updates);
    }
}

TEST(DialogThunk, DialogIsBoundFromInitialisationUntilItCloses) {
    ScriptedForm form;
    HWND dialog = nullptr;
    form.script = [&](ScriptedForm& self) {
        dialog = self.Dialog();
        EXPECT_EQ(DialogMap().Find(dialog), &self);
        EndDialog(dialog, 1234);
    };
    EXPECT_EQ(RunModal(IDD_PROPERTIES, &form, nullptr), 1234);
    ASSERT_NE(dialog, nullptr);
    // The font message comes before initialisation and is not the object's.
    ASSERT_FALSE(form.messages.empty());
    EXPECT_EQ(form.messages.front(), static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(form.Dialog(), nullptr);
    EXPECT_EQ(DialogMap().Find(dialog), nullptr);
}

TEST(DialogThunk, ObjectRunTwiceLeavesNoPairWhenItEnds) {
    auto form = std::make_unique<ScriptedForm>();
    std::vector<HWND> dialogs;
    form->script = [&](ScriptedForm& self) {
        dialogs.push_back(self.Dialog());
        self.Command(IDCANCEL);
    };
    EXPECT_FALSE(form->DoModal(nullptr));
    EXPECT_FALSE(form->DoModal(nullptr));
    ASSERT_EQ(dialogs.size(), 2u);
    const DialogBase* gone = form.get();
    form.reset();
    EXPECT_FALSE(DialogMap().Remove(gone));
    EXPECT_EQ(DialogMap().Find(dialogs[0]), nullptr);
    EXPECT_EQ(DialogMap().Find(dialogs[1]), nullptr);
}

TEST(DialogThunk, FaultDuringInitialisationIsReportedAndTheDialogStillWorks) {
    ScopedCrashRunner crash;
    ScriptedForm form;
    form.onInit = [] { throw std::runtime_error("init failed"); };
    bool scriptRan = false;
    form.script = [&](ScriptedForm& self) {
        scriptRan = true;
        EnableControl(self.Dialog(), IDOK, false);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(self.Dialog(), IDOK)));
        EnableControl(self.Dialog(), IDOK, true);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(self.Dialog(), IDOK)));
        self.Command(IDOK);
    };
    EXPECT_TRUE(form.DoModal(nullptr));
    EXPECT_TRUE(scriptRan);
    ASSERT_EQ(crash.reports.size(), 1u);
    EXPECT_TRUE(test::StartsWith(crash.reports[0], u"Exception E06D7363"));
    EXPECT_NE(crash.owners[0], nullptr);
}

TEST(DialogThunk, BaseDialogRunsItsOwnTemplate) {
    // A plain DialogBase handles nothing: the dialog is ended from outside.
    DialogBase plain(IDD_PROPERTIES);
    HWND bound = nullptr;
    test::DialogDriver driver({[&](HWND dialog) {
        if (DialogMap().Find(dialog) == &plain) {
            bound = dialog;
        }
        EndDialog(dialog, IDOK);
    }});
    ASSERT_TRUE(driver.Started());
    EXPECT_TRUE(plain.DoModal(nullptr));
    EXPECT_TRUE(driver.Done());
    EXPECT_NE(bound, nullptr);
    EXPECT_EQ(plain.Dialog(), nullptr);
}

}  // namespace
}  // namespace zembrin
