// One binding scheme for windows and dialogs: a handle map each, a thunk each, and the same
// guard around every handler.
#include "app/window_base_win.h"

#include <algorithm>

#include "app/crash_dialog_win.h"
#include "support/exception_guard_win.h"
#include "support/language_win.h"
#include "support/window_util_win.h"

namespace zembrin {
namespace {

// Filled by the guards of both thunks; a fault is shown (and copied) before the next one can
// arrive, so one is enough.
FaultSnapshot& ThunkSnapshot() {
    static FaultSnapshot snapshot;
    return snapshot;
}

// Runs work under the guard; after a fault, the crash report owned by owner. False when work
// faulted (and the user chose to go on).
template <typename Work>
bool RunHandler(Work& work, HWND owner) {
    if (RunGuardedCall(work, ThunkSnapshot())) {
        return true;
    }
    HandleGuardedFault(ThunkSnapshot(), owner);
    return false;
}

// Binds object to handle: an object has one pair at a time, so a pair left from an earlier
// window or dialog of the same object is released first.
template <typename Map, typename Object>
bool Bind(Map& map, Object* object, HWND handle) {
    map.Remove(object);
    return map.Add(object, handle);
}

// Releases object's pair if it is still the one of handle.
template <typename Map, typename Object>
void Unbind(Map& map, Object* object, HWND handle) {
    if (map.Find(handle) == object) {
        map.Remove(object);
    }
}

}  // namespace

WindowMapType& WindowMap() {
    static WindowMapType map;
    return map;
}

DialogMapType& DialogMap() {
    static DialogMapType map;
    return map;
}

// --- windows ---

LRESULT CALLBACK WindowProcThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* object = create ? static_cast<WindowBase*>(create->lpCreateParams) : nullptr;
        if (object != nullptr) {
            object->window_ = window;
            if (!Bind(WindowMap(), object, window)) {
                return -1;  // no memory for the pair: the window is not created
            }
        }
    }
    WindowBase* object = WindowMap().Find(window);
    if (object == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    auto work = [&] { result = object->WindowProc(message, wParam, lParam); };
    if (!RunHandler(work, window)) {
        result = 0;
    }
    if (message == WM_DESTROY) {
        auto destroyed = [object] { object->OnDestroyed(); };
        RunHandler(destroyed, window);
        Unbind(WindowMap(), object, window);
    }
    return result;
}

WindowBase::WindowBase() : className_(u"Zembrin") {}

WindowBase::~WindowBase() {
    WindowMap().Remove(this);
}

void WindowBase::SetClassName(std::u16string_view name) {
    className_ = name.substr(0, kClassNameLimit);
}

LRESULT WindowBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT WindowBase::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler may send this window further messages; each dispatch keeps its own state.
    const bool outerHandled = handled_;
    const LRESULT outerResult = result_;
    const UINT outerMessage = message_;
    const WPARAM outerWParam = wParam_;
    const LPARAM outerLParam = lParam_;

    handled_ = false;
    result_ = 0;
    message_ = message;
    wParam_ = wParam;
    lParam_ = lParam;
    switch (message) {
        case WM_CREATE:
            Language().ApplyRtlLayout(window_, 0);
            OnCreate();
            created_ = true;
            break;
        case WM_DESTROY:
        case WM_QUERYENDSESSION:
            OnDestroy();
            break;
        case WM_SIZE:
            OnSize();
            break;
        case WM_NOTIFY:
            OnNotify(wParam, reinterpret_cast<NMHDR*>(lParam));
            break;
        case WM_COMMAND:
            OnCommand(HIWORD(wParam), wParam, lParam);
            break;
        default:
            break;
    }
    const LRESULT result = handled_ ? result_ : DefWindowProcW(window_, message, wParam, lParam);

    handled_ = outerHandled;
    result_ = outerResult;
    message_ = outerMessage;
    wParam_ = outerWParam;
    lParam_ = outerLParam;
    return result;
}

// --- dialogs ---

INT_PTR CALLBACK DialogProcThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto translate = [dialog] { Language().TranslateDialog(dialog); };
        RunHandler(translate, dialog);
        auto* object = reinterpret_cast<DialogBase*>(lParam);
        if (object != nullptr) {
            object->dialog_ = dialog;
            if (!Bind(DialogMap(), object, dialog)) {
                // No memory for the pair: nothing could handle or close the dialog.
                object->dialog_ = nullptr;
                EndDialog(dialog, -1);
                return FALSE;
            }
        }
    }
    DialogBase* object = DialogMap().Find(dialog);
    if (object == nullptr) {
        return FALSE;
    }
    INT_PTR result = 0;
    auto work = [&] { result = object->DialogProc(message, wParam, lParam); };
    if (!RunHandler(work, dialog)) {
        result = 0;
    }
    if (message == WM_INITDIALOG) {
        auto mirror = [dialog] {
            Language().ApplyRtlLayout(dialog, kRtlStyleDescendants | kRtlMirrorDescendants);
        };
        RunHandler(mirror, dialog);
    } else if (message == WM_NCDESTROY) {
        // The dialog is gone: its handle may be given to another window from now on.
        Unbind(DialogMap(), object, dialog);
        if (object->dialog_ == dialog) {
            object->dialog_ = nullptr;
        }
    }
    return result;
}

DialogBase::~DialogBase() {
    DialogMap().Remove(this);
}

INT_PTR DialogBase::DialogProc(UINT, WPARAM, LPARAM) {
    return FALSE;
}

void DialogBase::Exchange(bool) {}

bool DialogBase::DoModal(HWND owner) {
    return RunModal(templateId_, this, owner) == IDOK;
}

INT_PTR FormDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return FormDispatch(message, wParam, lParam);
}

INT_PTR FormDialog::FormDispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NOTIFY:
            return OnNotify(wParam, reinterpret_cast<NMHDR*>(lParam));
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_COMMAND:
            return OnCommand(HIWORD(wParam), wParam, lParam);
        default:
            return 0;
    }
}

INT_PTR FormDialog::OnCommand(WORD notificationCode, WPARAM wParam, LPARAM) {
    if (notificationCode == 0) {
        switch (LOWORD(wParam)) {
            case IDOK:
                Exchange(false);
                EndDialog(Dialog(), IDOK);
                break;
            case IDCANCEL:
                EndDialog(Dialog(), IDCANCEL);
                break;
            default:
                break;
        }
        UpdateControls();
    } else if (notificationCode == EN_CHANGE) {
        UpdateControls();
    }
    return 0;
}

INT_PTR FormDialog::OnInitDialog() {
    Exchange(true);
    UpdateControls();
    CenterWindow(Dialog());
    return FALSE;
}

INT_PTR FormDialog::OnNotify(WPARAM, NMHDR*) {
    return 0;
}

void FormDialog::UpdateControls() {}

void FormDialog::BeforeField(int) {}

// --- helpers ---

INT_PTR RunModal(WORD templateId, DialogBase* object, HWND owner) {
    Language().SetCurrentDialog(templateId);
    return DialogBoxParamW(Language().Module(), MAKEINTRESOURCEW(templateId), owner,
                           DialogProcThunk, reinterpret_cast<LPARAM>(object));
}

void EnableControl(HWND dialog, int controlId, bool enable) {
    EnableWindow(GetDlgItem(dialog, controlId), enable ? TRUE : FALSE);
}

HWND CreateChild(HWND window,
                 DWORD extendedStyle,
                 const wchar_t* className,
                 DWORD style,
                 int x,
                 int y,
                 int width,
                 int height) {
    return CreateWindowExW(extendedStyle, className, L"", style, x, y, width, height, window,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace zembrin
