// The language layer: the optional language file beside the executable translates menus,
// dialogs and the string table. ("/savelangfile" writes such a file from the built-in resources
// as a template for translators: support/language_writer_win.h.)
//
// The file is an INI file read and written with the system's private-profile functions.
// Sections: "general" (rtl, charset, TranslatorName, TranslatorURL, Version), "menu_<id>" (keys:
// command identifiers; 70001 + position for the top-level submenus; 71001 + n for deeper
// submenus), "dialog_<id>" ("caption" and control identifiers) and "strings" (string
// identifiers). A missing key or an empty value leaves the built-in text.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>

#include "resources/resource_ids.h"
#include "support/language_format_win.h"
#include "support/platform.h"

namespace zembrin {

// Flags of ApplyRtlLayout.
constexpr unsigned kRtlStyleDescendants = 2;   // every descendant gets WS_EX_LAYOUTRTL
constexpr unsigned kRtlMirrorDescendants = 1;  // every descendant is moved to its mirror place

// The language file of a module's file: its full path without the extension, followed by
// "_lng.ini" (Zembrin.exe uses Zembrin_lng.ini in the same folder). A null module means the
// running program. Empty when the module's path cannot be read.
std::u16string LanguageFilePath(HMODULE module = nullptr);

// One language file bound to the module whose resources hold the built-in texts. The program
// uses the process-wide one (Language() below); tests make their own. Used only on the
// user-interface thread.
class LanguageFile {
  public:
    // Limits of the text cache and of the values read from the file.
    static constexpr std::size_t kPoolCount = 32768;  // characters of cached texts
    static constexpr std::size_t kEntryCount = 256;   // cached texts
    static constexpr std::size_t kTextCount =
        kLanguageTextCount;  // of one text, terminator included
    static constexpr std::size_t kCharsetLength = 62;
    static constexpr std::size_t kTranslatorNameLength = 62;
    static constexpr std::size_t kTranslatorUrlLength = 254;
    // The crash report dialog is neither written nor translated.
    static constexpr unsigned kUntranslatedDialog = IDD_CRASH;

    // module: where the built-in resources are (null: the running program); path: the language
    // file to read (and the one "/savelangfile" writes).
    LanguageFile(HMODULE module, std::u16string path);
    ~LanguageFile();
    LanguageFile(const LanguageFile&) = delete;
    LanguageFile& operator=(const LanguageFile&) = delete;

    // Starts translating when the file exists: reads "rtl" (on when exactly 1), "charset",
    // "TranslatorName" and "TranslatorURL". Otherwise nothing changes. True when the file is in
    // use.
    bool Load();

    // The text of string id (id + kBuiltInText: the built-in text). Translated texts come from
    // the "strings" section, an empty or missing value giving the built-in text. The text is
    // cached on first use and stays valid, unchanged, as long as this object; the empty text
    // (never null) when the string does not exist or the cache is full.
    const char16_t* LoadText(unsigned id);

    // Loads a menu resource and translates its items; the caller owns the menu. Null when the
    // resource is missing.
    HMENU LoadTranslatedMenu(unsigned menuId);

    // Translates a dialog's caption and the texts of its descendants from the section of the
    // current dialog identifier.
    void TranslateDialog(HWND dialog) const;
    // The dialog that is about to open (set before it is created).
    void SetCurrentDialog(unsigned dialogId) { currentDialog_ = dialogId; }
    unsigned CurrentDialog() const { return currentDialog_; }

    // With right-to-left layout on: kRtlStyleDescendants gives every descendant WS_EX_LAYOUTRTL,
    // kRtlMirrorDescendants moves every descendant to its mirror place in its parent, then the
    // window itself gets WS_EX_LAYOUTRTL. Does nothing while right-to-left layout is off.
    void ApplyRtlLayout(HWND window, unsigned flags) const;

    // The module whose resources hold the built-in texts and the dialogs are created from.
    HMODULE Module() const { return module_; }
    const std::u16string& Path() const { return path_; }
    bool IsActive() const { return !activePath_.empty(); }
    bool IsRtl() const { return rtl_; }
    const std::u16string& Charset() const { return charset_; }
    const std::u16string& TranslatorName() const { return translatorName_; }
    const std::u16string& TranslatorUrl() const { return translatorUrl_; }

  private:
    struct TextCache;

    HMODULE module_;
    std::u16string path_;
    std::u16string activePath_;
    bool rtl_ = false;
    std::u16string charset_;
    std::u16string translatorName_;
    std::u16string translatorUrl_;
    unsigned currentDialog_ = 0;
    std::unique_ptr<TextCache> cache_;
};

// The program's language file: the running program's resources and LanguageFilePath(). The
// program's code reaches the language layer through it.
LanguageFile& Language();

// The core's string-table service, served by a language file (the program's by default).
class LanguageTextSource final : public TextSource {
  public:
    LanguageTextSource();
    explicit LanguageTextSource(LanguageFile& file) : file_(&file) {}
    std::u16string LoadText(unsigned id) const override;

  private:
    LanguageFile* file_;
};

}  // namespace zembrin
