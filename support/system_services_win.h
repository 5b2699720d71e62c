// The system's services for the core in one place: the language file's texts, the ANSI code
// page, the user locale's forms and local time, and the clock. The Platform it gives points at
// its members, so it must outlive every table and list made with it.
#pragma once

#include "support/language_win.h"
#include "support/platform.h"
#include "support/platform_win.h"

namespace zembrin {

struct SystemServices {
    SystemServices() = default;
    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;

    Platform Get() const { return Platform{&text, &codePage, &locale, &clock}; }

    LanguageTextSource text;
    SystemCodePage codePage;
    SystemLocaleFormat locale;
    SystemClock clock;
};

}  // namespace zembrin
