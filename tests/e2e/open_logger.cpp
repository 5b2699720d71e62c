// Stands in for the handler of an address scheme: appends its second argument (what the shell
// was asked to open) as a line to the file named by its first.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        return 2;
    }
    FILE* log = _wfopen(argv[1], L"ab");
    if (log == nullptr) {
        return 1;
    }
    char line[2048] = {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, line, sizeof line - 1, nullptr, nullptr);
    if (length > 0) {
        std::fputs(line, log);
        std::fputs("\n", log);
    }
    std::fclose(log);
    return 0;
}
