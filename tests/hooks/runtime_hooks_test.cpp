// Each library error the program's hooks replace must still reach a handler as an exception of
// the kind the program's code catches: std::bad_alloc where a container cannot grow, some
// std::exception with a message otherwise. With the library's own hooks linked instead, the first
// cases would see std::length_error and fail.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

enum class Caught { Nothing, BadAlloc, OtherException, Unknown };

template <typename Action>
Caught Run(Action action, std::string& message) {
    try {
        action();
    } catch (const std::bad_alloc&) {
        return Caught::BadAlloc;
    } catch (const std::exception& error) {
        message = error.what();
        return Caught::OtherException;
    } catch (...) {
        return Caught::Unknown;
    }
    return Caught::Nothing;
}

struct Case {
    const char* name;
    void (*action)();
    Caught expected;
};

}  // namespace

int main() {
    static const Case cases[] = {
        {"vector reserve beyond its largest size",
         [] {
             std::vector<int> numbers;
             numbers.reserve(numbers.max_size() + 1);
         },
         Caught::BadAlloc},
        {"wide string grown beyond its largest size",
         [] {
             std::wstring text(L"x");
             text.append(text.max_size(), L'y');
         },
         Caught::BadAlloc},
        {"vector element out of range",
         [] {
             std::vector<int> numbers(3);
             volatile std::size_t index = 5;
             numbers.at(index) = 1;
         },
         Caught::OtherException},
        {"substring past the end",
         [] {
             const std::wstring text(L"abc");
             volatile std::size_t from = 10;
             (void)text.substr(from);
         },
         Caught::OtherException},
        {"string from a null pointer",
         [] {
             const char* volatile nothing = nullptr;
             const std::string text(nothing);
             (void)text;
         },
         Caught::OtherException},
        {"vector reserve within its size", [] { std::vector<int>().reserve(16); }, Caught::Nothing},
    };
    int failed = 0;
    for (const Case& c : cases) {
        std::string message;
        const Caught caught = Run(c.action, message);
        const bool ok =
            caught == c.expected && (caught != Caught::OtherException || !message.empty());
        std::printf("%s: %s (caught %d, message \"%s\")\n", ok ? "ok" : "FAILED", c.name,
                    static_cast<int>(caught), message.c_str());
        failed += ok ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}
