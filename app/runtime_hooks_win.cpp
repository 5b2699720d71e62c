// Replacements for a few hooks of the C++ runtime, linked into the program only. The library's
// own versions pull in code the program never needs: the terminate handler its message printing
// and name demangler, the error-throwing helpers the whole reference-counted string and the
// string-carrying exception classes (about 80 KB of the program). The behaviour the program relies
// on stays: a failed or impossible allocation throws std::bad_alloc, every other library error
// throws an exception derived from std::exception, and both are caught by the guards.
//
// The library keeps all of its error-throwing helpers in one object: should the program come to
// use one that is not defined here, the link fails with "multiple definition" errors for these.
// Add that helper here (tests/hooks checks what each one throws).
#include <cstdlib>
#include <exception>
#include <new>

namespace {

// A library error that keeps only its fixed message.
class LibraryError : public std::exception {
  public:
    explicit LibraryError(const char* message) noexcept : message_(message) {}
    const char* what() const noexcept override { return message_ != nullptr ? message_ : ""; }

  private:
    const char* message_;
};

}  // namespace

// The program has no console to explain a C++ exception that reaches std::terminate (none
// should: the guards of the window and dialog procedures and of the scan thread take them).
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx

namespace std {

void __throw_bad_alloc() {
    throw std::bad_alloc();
}

void __throw_bad_array_new_length() {
    throw std::bad_array_new_length();
}

// More than a container can hold: for the program the same as memory that cannot be had (the
// callers that handle it treat both alike).
void __throw_length_error(const char*) {
    throw std::bad_alloc();
}

void __throw_logic_error(const char* message) {
    throw LibraryError(message);
}

// The message is the format itself: formatting it would bring back what this file keeps out.
void __throw_out_of_range_fmt(const char* format, ...) {
    throw LibraryError(format);
}

}  // namespace std
