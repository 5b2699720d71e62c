// Windows and dialogs as objects: the base classes whose virtual operations handle messages,
// the two procedure thunks that lead a window or dialog handle to its object, the maps behind
// them, and the helpers for modal dialogs and child windows.
//
// Every handler runs under the exception guard: a fault or a C++ exception escaping from a
// WindowProc or DialogProc is taken at the thunk and shown in the crash report; the message then
// counts as handled with result 0 (or the process ends, when the user chose Terminate).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "support/containers.h"

namespace zembrin {

class WindowBase;
class DialogBase;

using WindowMapType = HandleMap<WindowBase, HWND>;
using DialogMapType = HandleMap<DialogBase, HWND>;

// The process-wide maps from handles to objects. User-interface thread only.
WindowMapType& WindowMap();
DialogMapType& DialogMap();

// The class procedure of every program window class. The creation parameter of
// CreateWindowExW is the WindowBase object; it is bound to the window on WM_CREATE and released
// after WM_DESTROY. Messages before WM_CREATE or after WM_DESTROY, and messages of a window
// whose object has ended, get DefWindowProcW.
LRESULT CALLBACK WindowProcThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog procedure given to every modal dialog: the parameter of DialogBoxParamW is the
// DialogBase object. On WM_INITDIALOG the dialog is translated first and the object bound; its
// right-to-left layout follows after the object's own handling. Messages before WM_INITDIALOG,
// and messages of a dialog whose object has ended, answer FALSE.
INT_PTR CALLBACK DialogProcThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A window whose messages reach virtual operations. A derived WindowProc handles what it wants
// and ends with Dispatch.
class WindowBase {
  public:
    static constexpr std::size_t kClassNameLimit = 255;  // characters

    // Class name "Zembrin", no icon.
    WindowBase();
    // Releases the object's map pair first, so that no message reaches a half-destroyed object;
    // the window itself (if any) stays and gets the default procedure from then on.
    virtual ~WindowBase();
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // Default: DefWindowProcW with the object's window.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnCommand(WORD notificationCode, WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnNotify(WPARAM wParam, NMHDR* header) = 0;
    virtual void OnDestroy() = 0;
    // Runs after WM_DESTROY's handling, in a guard of its own, also when that handling faulted
    // and was abandoned: what must happen at the window's end whatever became of the handler.
    virtual void OnDestroyed() {}
    virtual void OnSize() = 0;
    virtual void OnCreate() = 0;

    HWND Window() const { return window_; }
    const std::u16string& ClassName() const { return className_; }
    HICON LargeIcon() const { return largeIcon_; }
    // True once OnCreate has run.
    bool Created() const { return created_; }

  protected:
    // The name of the class to register (cut at kClassNameLimit characters) and its large icon.
    void SetClassName(std::u16string_view name);
    void SetLargeIcon(HICON icon) { largeIcon_ = icon; }

    // Routes WM_CREATE (right-to-left layout, OnCreate, then the created flag), WM_DESTROY and
    // WM_QUERYENDSESSION (OnDestroy), WM_SIZE, WM_NOTIFY and WM_COMMAND to the handlers above.
    // The result is what a handler set with SetHandled, otherwise DefWindowProcW. A message
    // sent while another is dispatched has its own handled flag and result.
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    // A handler's own result for the message being dispatched.
    void SetHandled(LRESULT result) {
        handled_ = true;
        result_ = result;
    }
    bool Handled() const { return handled_; }
    UINT CurrentMessage() const { return message_; }
    WPARAM CurrentWParam() const { return wParam_; }
    LPARAM CurrentLParam() const { return lParam_; }

  private:
    friend LRESULT CALLBACK WindowProcThunk(HWND, UINT, WPARAM, LPARAM);

    std::u16string className_;
    HICON largeIcon_ = nullptr;
    HWND window_ = nullptr;
    bool handled_ = false;
    LRESULT result_ = 0;
    UINT message_ = 0;
    WPARAM wParam_ = 0;
    LPARAM lParam_ = 0;
    bool created_ = false;
};

// A modal dialog whose messages reach DialogProc.
class DialogBase {
  public:
    explicit DialogBase(WORD templateId) : templateId_(templateId) {}
    // Releases the object's map pair first (see WindowBase).
    virtual ~DialogBase();
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;

    // Default: FALSE (not handled).
    virtual INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Moves the object's values into the controls, or back. Default: nothing.
    virtual void Exchange(bool toControls);
    // Runs the dialog with its template; true when it ended with IDOK.
    virtual bool DoModal(HWND owner);

    // The open dialog's window; null before it opened and after it closed.
    HWND Dialog() const { return dialog_; }
    WORD TemplateId() const { return templateId_; }

  private:
    friend INT_PTR CALLBACK DialogProcThunk(HWND, UINT, WPARAM, LPARAM);

    HWND dialog_ = nullptr;
    WORD templateId_;
};

// A dialog of fields: the values go into the controls when it opens and come back on OK.
class FormDialog : public DialogBase {
  public:
    using DialogBase::DialogBase;

    // FormDispatch.
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // With notification code 0: IDOK takes the values back (Exchange(false)) and ends the
    // dialog with IDOK, IDCANCEL ends it with IDCANCEL, and after any identifier
    // UpdateControls. With EN_CHANGE: UpdateControls. Answers 0.
    virtual INT_PTR OnCommand(WORD notificationCode, WPARAM wParam, LPARAM lParam);
    // Exchange(true), UpdateControls, CenterWindow; answers FALSE.
    virtual INT_PTR OnInitDialog();
    // Answers 0.
    virtual INT_PTR OnNotify(WPARAM wParam, NMHDR* header);
    // Brings enable states and the like up to date. Default: nothing.
    virtual void UpdateControls();
    // Called before the controls of field fieldIndex are made. Default: nothing.
    virtual void BeforeField(int fieldIndex);

  protected:
    // WM_NOTIFY to OnNotify, WM_INITDIALOG to OnInitDialog, WM_COMMAND to OnCommand (high word
    // of wParam, wParam, lParam); anything else answers 0. A derived DialogProc calls it for
    // what it does not handle itself.
    INT_PTR FormDispatch(UINT message, WPARAM wParam, LPARAM lParam);
};

// Runs dialog templateId modally for object: tells the language layer which dialog opens, then
// DialogBoxParamW with the language layer's resource module, the owner, the dialog thunk and the
// object. The dialog's end value (-1 when it could not be created).
INT_PTR RunModal(WORD templateId, DialogBase* object, HWND owner);

// EnableWindow on the dialog's control.
void EnableControl(HWND dialog, int controlId, bool enable);

// A child of window with an empty title, no identifier, the program's module and no creation
// parameter.
HWND CreateChild(HWND window,
                 DWORD extendedStyle,
                 const wchar_t* className,
                 DWORD style,
                 int x,
                 int y,
                 int width,
                 int height);

}  // namespace zembrin
