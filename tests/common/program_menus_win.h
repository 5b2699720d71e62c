// The program's menus and the texts of its dialogs as the program ships them. The resource
// tests check the built menus and dialog templates against them, and the language tests the
// translation template the program writes from its resources.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "resource_ids.h"

namespace zembrin::test {

enum class MenuItemKind { kPopup, kSeparator, kCommand };

// One menu item, in menu order.
struct MenuItemText {
    int depth;  // 0: an item of the menu bar (or the context menu's one popup)
    MenuItemKind kind;
    // The command; for a popup its number in translation files (70000 + its place in the bar,
    // 71000 + its place among the nested popups); 0 for a separator.
    unsigned id;
    const char16_t* text;  // "\t" goes before the accelerator's text
};

struct ProgramMenu {
    unsigned id;
    std::vector<MenuItemText> items;
};

inline const ProgramMenu kProgramMenus[] = {
    {IDR_MAIN_MENU,
     {
         {0, MenuItemKind::kPopup, 70001, u"文件(&F)"},
         {1, MenuItemKind::kCommand, 40001, u"保存选定项目(&S)\tCtrl+S"},
         {1, MenuItemKind::kCommand, 40009, u"属性(&P)\tAlt+Enter"},
         {1, MenuItemKind::kSeparator, 0, u""},
         {1, MenuItemKind::kCommand, 40002, u"退出(&X)"},
         {0, MenuItemKind::kPopup, 70002, u"编辑(&E)"},
         {1, MenuItemKind::kCommand, 40014, u"查找(&F)\tCtrl+F"},
         {1, MenuItemKind::kCommand, 40008, u"复制选定项目(&C)\tCtrl+C"},
         {1, MenuItemKind::kSeparator, 0, u""},
         {1, MenuItemKind::kCommand, 40007, u"全选(&A)\tCtrl+A"},
         {1, MenuItemKind::kCommand, 40015, u"取消全选\tCtrl+D"},
         {0, MenuItemKind::kPopup, 70003, u"查看(&V)"},
         {1, MenuItemKind::kCommand, 40005, u"显示网格(&G)"},
         {1, MenuItemKind::kCommand, 40022, u"显示工具栏(&T)"},
         {1, MenuItemKind::kSeparator, 0, u""},
         {1, MenuItemKind::kCommand, 40006, u"HTML 报告 - 所有项目(&H)"},
         {1, MenuItemKind::kCommand, 40010, u"HTML 报告 - 选定项目(&E)"},
         {1, MenuItemKind::kSeparator, 0, u""},
         {1, MenuItemKind::kCommand, 40011, u"选择列(&N)"},
         {1, MenuItemKind::kCommand, 40012, u"自动调整列宽(&A)\tCtrl+Plus"},
         {0, MenuItemKind::kPopup, 70004, u"选项(&O)"},
         {1, MenuItemKind::kPopup, 71001, u"更新速率"},
         {2, MenuItemKind::kCommand, 41103, u"低"},
         {2, MenuItemKind::kCommand, 41102, u"中等"},
         {2, MenuItemKind::kCommand, 41101, u"高"},
         {1, MenuItemKind::kCommand, 40023, u"刷新后自动排序(&S)"},
         {1, MenuItemKind::kCommand, 40024, u"标记最佳网络连接(&B)"},
         {1, MenuItemKind::kCommand, 40025, u"显示系统栏图标(&T)"},
         {1, MenuItemKind::kCommand, 40032, u"有新网络响鸣(&B)"},
         {1, MenuItemKind::kSeparator, 0, u""},
         {1, MenuItemKind::kCommand, 40033, u"重启无线网络服务(&R)\tCtrl+R"},
         {0, MenuItemKind::kPopup, 70005, u"帮助(&H)"},
         {1, MenuItemKind::kCommand, 40003, u"关于(&A)"},
     }},
    {IDR_LIST_MENU,
     {
         {0, MenuItemKind::kPopup, 70001, u"列表"},
         {1, MenuItemKind::kCommand, 40001, u"保存选定项目(&S)\tCtrl+S"},
         {1, MenuItemKind::kCommand, 40008, u"复制选定项目(&C)\tCtrl+C"},
         {1, MenuItemKind::kSeparator, 0, u""},
         {1, MenuItemKind::kCommand, 40006, u"HTML 报告 - 所有项目"},
         {1, MenuItemKind::kCommand, 40010, u"HTML 报告 - 选定项目"},
         {1, MenuItemKind::kSeparator, 0, u""},
         {1, MenuItemKind::kCommand, 40011, u"选择列(&N)"},
         {1, MenuItemKind::kCommand, 40012, u"自动调整列宽(&A)\tCtrl+Plus"},
         {1, MenuItemKind::kSeparator, 0, u""},
         {1, MenuItemKind::kCommand, 40009, u"属性(&P)\tAlt+Enter"},
         {1, MenuItemKind::kSeparator, 0, u""},
         {1, MenuItemKind::kCommand, 40004, u"刷新(&R)\tF5"},
     }},
    {IDR_TRAY_MENU,
     {
         {0, MenuItemKind::kPopup, 70001, u"系统栏"},
         {1, MenuItemKind::kCommand, 40026, u"打开 Zembrin(&O)"},
         {1, MenuItemKind::kCommand, 40002, u"退出(&X)"},
     }},
};

// A control's text in a dialog template.
struct DialogText {
    unsigned control;
    const char16_t* text;
};

// A dialog's caption and the texts of its controls, in template order; controls without a
// text (or with an image's number) are not listed.
struct ProgramDialog {
    unsigned id;
    const char16_t* caption;
    std::vector<DialogText> texts;
};

inline const ProgramDialog kProgramDialogs[] = {
    {IDD_PROPERTIES, u"属性", {{IDOK, u"确定"}}},
    {IDD_CRASH,
     u"异常 !",
     {
         {IDC_CRASH_INTRO, u"以下应用程序错误发生:"},
         {IDC_CRASH_ADVICE,
          u"如果这个问题持续存在，复制上述出错信息到剪贴板，并将其发送给这一软件的作者。"},
         {IDC_CRASH_COPY, u"复制异常"},
         {IDOK, u"继续"},
         {IDCANCEL, u"终止应用程序"},
     }},
    {IDD_ABOUT, u"", {{IDOK, u"确定"}, {IDC_ABOUT_TRANSLATION_LABEL, u"翻译"}}},
    {IDD_COLUMNS,
     u"列设置",
     {
         {IDC_COLUMNS_MOVE_UP, u"上移(&U)"},
         {IDC_COLUMNS_MOVE_DOWN, u"下移(&D)"},
         {IDC_COLUMNS_SHOW, u"显示(&S)"},
         {IDC_COLUMNS_HIDE, u"隐藏(&H)"},
         {IDC_COLUMNS_DEFAULT, u"默认"},
         {IDOK, u"确定"},
         {IDCANCEL, u"取消"},
         {IDC_COLUMNS_HINT, u"\"检查你要使其可见的栏目,用上移和下移按钮重新排序.\""},
         {IDC_COLUMNS_WIDTH_LABEL, u"所选列的宽度(按像素):"},
     }},
};

// The dialog's entry; nullptr for a dialog not listed.
inline const ProgramDialog* FindProgramDialog(unsigned id) {
    for (const ProgramDialog& dialog : kProgramDialogs) {
        if (dialog.id == id) {
            return &dialog;
        }
    }
    return nullptr;
}

// The text of a control of a listed dialog; nullptr when the control has none listed.
inline const char16_t* ProgramDialogText(unsigned dialog, unsigned control) {
    if (const ProgramDialog* entry = FindProgramDialog(dialog)) {
        for (const DialogText& text : entry->texts) {
            if (text.control == control) {
                return text.text;
            }
        }
    }
    return nullptr;
}

}  // namespace zembrin::test
