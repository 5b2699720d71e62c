/*
 * Tests the Windows file helpers: owned handles, UTF-16 text written low byte first after an FF FE
 * mark, share modes, bounded whole-file reads, replacing a file with Unicode text, and copying a
 * file's text to the clipboard. FileTest hands out paths in the test output folder and deletes
 * each one at tear down, so a test may create files and stop at any assertion. ClipboardTest adds
 * a hidden owner window and a test::ClipboardLock member held for the fixture's life. ReadAllBytes
 * reads files back in small chunks so that exact byte vectors can be compared.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "support/file_win.h"
#include "tests/common/test_files_win.h"
#include "support/text_win.h"
#include "tests/win/clipboard_lock.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zembrin {
namespace {

using test::TestOutPath;

// Returns the file's bytes, or an empty vector when it cannot be opened, so a missing file and an
// empty one look the same to callers.
std::vector<unsigned char> ReadAllBytes(const std::u16string& path) {
    FileHandle file = OpenForRead(path);
    std::vector<unsigned char> bytes;
    if (!file) {
        return bytes;
    }
    unsigned char chunk[7];  // an odd size: the reads must join up
    DWORD got = 0;
    // Stops at a failed read or at a read of zero bytes, which marks end of file: a 12-byte file
    // takes a read of 7, one of 5, then one of 0.
    while (ReadBytes(file.Get(), chunk, sizeof(chunk), &got) && got > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

class FileTest : public ::testing::Test {
  protected:
    // Deletes every path handed out by Path whether or not the test created it; DeleteFileW on a
    // missing file just returns FALSE.
    void TearDown() override {
        for (const std::u16string& path : paths_) {
            DeleteFileW(WidePtr(path));
        }
    }
    // The path is recorded before it is returned, so a test that stops at a failed ASSERT still
    // leaves nothing behind.
    std::u16string Path(std::u16string_view name) {
        paths_.push_back(TestOutPath(name));
        return paths_.back();
    }

  private:
    std::vector<std::u16string> paths_;
};

// The mark comes out as FF FE and each UTF-16 unit low byte first, so U+7F51 becomes 51 7F;
// writing empty text succeeds and adds no bytes.
TEST_F(FileTest, MarkAndTextReadBackAsLittleEndianBytes) {
    const std::u16string path = Path(u"round_trip.txt");
    {
        // The inner scope closes the handle before the bytes are read back.
        FileHandle file = CreateForWrite(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(WriteByteOrderMark(file.Get()));
        ASSERT_TRUE(WriteText(file.Get(), u"Zb\u7F51\r\n"));
        ASSERT_TRUE(WriteText(file.Get(), u""));
    }
    const std::vector<unsigned char> expected = {0xFF, 0xFE, 'Z',  0, 'b',  0,
                                                 0x51, 0x7F, '\r', 0, '\n', 0};
    EXPECT_EQ(ReadAllBytes(path), expected);
    EXPECT_TRUE(FileExists(path));
}

// A 100-byte file shrinks to the four bytes of "ab" in UTF-16, so CreateForWrite must empty an
// existing file; no mark is written unless WriteByteOrderMark is called.
TEST_F(FileTest, CreateForWriteTruncates) {
    const std::u16string path = Path(u"truncate.txt");
    ASSERT_TRUE(test::WriteFileBytes(path, std::string(100, 'x')));
    {
        FileHandle file = CreateForWrite(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(WriteText(file.Get(), u"ab"));
    }
    EXPECT_EQ(ReadAllBytes(path), (std::vector<unsigned char>{'a', 0, 'b', 0}));
}

// The writer's share mode admits a reader, but a second CreateForWrite on the same file must fail.
TEST_F(FileTest, SharingLetsReadersInAndKeepsSecondWriterOut) {
    const std::u16string path = Path(u"sharing.txt");
    FileHandle writer = CreateForWrite(path);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(WriteText(writer.Get(), u"a"));
    FileHandle reader = OpenForRead(path);
    EXPECT_TRUE(reader);
    // A reader that lets others write does not stop the writer either.
    EXPECT_TRUE(WriteText(writer.Get(), u"b"));
    FileHandle second = CreateForWrite(path);
    EXPECT_FALSE(second);
    // The error is read straight after the failed open, before any other call can overwrite it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST_F(FileTest, MissingFile) {
    const std::u16string path = Path(u"missing.txt");
    EXPECT_FALSE(FileExists(path));
    FileHandle file = OpenForRead(path);
    EXPECT_FALSE(file);
    // A failed open holds INVALID_HANDLE_VALUE, not null, and still tests false.
    EXPECT_EQ(file.Get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Keeps only the file name after the last backslash and puts it under a drive and folder that
    // do not exist.
    EXPECT_FALSE(FileExists(u"Z:\\no such folder\\" + path.substr(path.rfind(u'\\') + 1)));
}

// Moving hands the handle over and leaves the source testing false; the handle is closed once,
// when second leaves the block.
TEST_F(FileTest, HandleOwnerClosesAndMoves) {
    const std::u16string path = Path(u"owner.txt");
    HANDLE raw = INVALID_HANDLE_VALUE;
    {
        FileHandle first = CreateForWrite(path);
        ASSERT_TRUE(first);
        raw = first.Get();
        FileHandle second = std::move(first);
        EXPECT_FALSE(first);
        EXPECT_EQ(second.Get(), raw);
    }
    // Closed once the owner went: the handle no longer names a file.
    EXPECT_EQ(GetFileType(raw), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
    // And the file can be created again (no writer holds it).
    EXPECT_TRUE(CreateForWrite(path));
}

// ReadWholeFile gives nullopt for a missing file or one larger than the limit; a file of exactly
// the limit is read, and an empty file with limit 0 gives an empty vector, not nullopt.
TEST_F(FileTest, WholeFileIsReadUpToItsLimit) {
    const std::u16string path = Path(u"whole.bin");
    EXPECT_EQ(ReadWholeFile(path, 100), std::nullopt);  // missing
    ASSERT_TRUE(test::WriteFileBytes(path, ""));
    EXPECT_EQ(ReadWholeFile(path, 0), std::vector<unsigned char>{});
    std::vector<unsigned char> bytes(5000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The products wrap modulo 256; since 7 and 256 share no factor, every byte value appears
        // in the 5000 bytes.
        bytes[i] = static_cast<unsigned char>(i * 7);
    }
    ASSERT_TRUE(test::WriteFileBytes(path, std::string(bytes.begin(), bytes.end())));
    EXPECT_EQ(ReadWholeFile(path, 5000), bytes);
    // One byte under the file's size, so the read is refused.
    EXPECT_EQ(ReadWholeFile(path, 4999), std::nullopt);
}

// ReplaceWithUnicodeText writes the mark and the text in place of the old bytes; the ".new" paths
// are registered too so TearDown removes any left over.
TEST_F(FileTest, UnicodeTextReplacesAFileOrLeavesItAlone) {
    const std::u16string path = Path(u"replaced.ini");
    Path(u"replaced.ini.new");  // removed after the test should it stay behind
    ASSERT_TRUE(test::WriteFileBytes(path, "old"));
    ASSERT_TRUE(ReplaceWithUnicodeText(path, u"a\u7F51"));
    EXPECT_EQ(ReadAllBytes(path), (std::vector<unsigned char>{0xFF, 0xFE, 'a', 0, 0x51, 0x7F}));
    // On success the side file beside the target is gone.
    EXPECT_FALSE(FileExists(path + u".new"));
    // A missing file is created.
    const std::u16string fresh = Path(u"replaced_fresh.ini");
    Path(u"replaced_fresh.ini.new");
    // Even empty text gets the two mark bytes.
    ASSERT_TRUE(ReplaceWithUnicodeText(fresh, u""));
    EXPECT_EQ(ReadAllBytes(fresh), (std::vector<unsigned char>{0xFF, 0xFE}));

    // A file open for writing by another cannot be replaced: it keeps its bytes and nothing stays
    // beside it.
    {
        // The holder closes at the end of the block, so the read-back after it sees the file
        // exactly as the failed replace left it.
        const FileHandle holder(CreateFileW(WidePtr(path), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(holder);
        EXPECT_FALSE(ReplaceWithUnicodeText(path, u"new"));
    }
    EXPECT_EQ(ReadAllBytes(path), (std::vector<unsigned char>{0xFF, 0xFE, 'a', 0, 0x51, 0x7F}));
    EXPECT_FALSE(FileExists(path + u".new"));
    // A folder that does not exist makes the replace fail.
    EXPECT_FALSE(ReplaceWithUnicodeText(u"Z:\\no such folder\\x.ini", u"text"));
}

// The clipboard needs an owner window: with no owner the data would not stay on it.
class ClipboardTest : public FileTest {
  protected:
    // STATIC is a class the system registers, so no registration is needed; without WS_VISIBLE the
    // popup stays hidden.
    void SetUp() override {
        window_ = CreateWindowExW(0, L"STATIC", L"clipboard owner", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
    }
    // The window goes first, then the base class deletes the files.
    void TearDown() override {
        DestroyWindow(window_);
        FileTest::TearDown();
    }

    // Opens the clipboard, waiting a little while another program holds it.
    bool Open() {
        // Up to 100 tries 20 ms apart, about two seconds in all.
        for (int i = 0; i < 100; ++i) {
            if (OpenClipboard(window_)) {
                return true;
            }
            Sleep(20);
        }
        return false;
    }

    void PutText(const std::u16string& text) {
        ASSERT_TRUE(Open());
        EmptyClipboard();
        // Text plus its terminator in UTF-16: "earlier" is 7 units, so (7 + 1) * 2 = 16 bytes;
        // once SetClipboardData succeeds the system owns the block, so it is not freed here.
        const std::size_t length = (text.size() + 1) * sizeof(char16_t);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length);
        ASSERT_NE(block, nullptr);
        std::memcpy(GlobalLock(block), text.c_str(), length);
        GlobalUnlock(block);
        EXPECT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
        CloseClipboard();
    }

    // The clipboard's Unicode text read up to its terminator; nothing when it holds none.
    std::optional<std::u16string> ClipboardText() {
        if (!Open()) {
            ADD_FAILURE() << "clipboard busy";
            return std::nullopt;
        }
        // Stays nullopt when the clipboard has no Unicode text or its block cannot be locked.
        std::optional<std::u16string> text;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            const auto* chars = static_cast<const char16_t*>(GlobalLock(data));
            if (chars) {
                // Construction stops at the first zero unit.
                text = std::u16string(chars);
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        return text;
    }

    // Declared before window_, so it is constructed first and destroyed last.
    test::ClipboardLock lock_;
    HWND window_ = nullptr;
};

// Each round puts "earlier" on the clipboard first, so a matching result shows the file's text
// replaced it; the test opens the clipboard before the call, and CopyFileToClipboard must return 0
// and leave it closed.
TEST_F(ClipboardTest, FileTextArrivesOnClipboard) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"even size", {'A', 0, 'B', 0, 0x51, 0x7F}, u"AB\u7F51"},
        // The odd last byte is dropped: the terminator goes to the even offset before it.
        {"odd size", {'A', 0, 'B', 0, 'C'}, u"AB"},
        {"empty file", {}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path every round: the bytes are rewritten each time, and TearDown's repeat
        // deletes of it fail quietly.
        const std::u16string path = Path(u"clip.txt");
        ASSERT_TRUE(test::WriteFileBytes(path, c.bytes));
        PutText(u"earlier");
        ASSERT_TRUE(Open());
        EXPECT_EQ(CopyFileToClipboard(path), 0u);
        // No window holding the clipboard open shows that CopyFileToClipboard closed it.
        EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
        EXPECT_EQ(ClipboardText(), c.text);
    }
}

// A missing file returns its error code and still empties the clipboard: "earlier" is gone and no
// Unicode text remains.
TEST_F(ClipboardTest, MissingFileLeavesNothingAndClosesClipboard) {
    PutText(u"earlier");
    ASSERT_TRUE(Open());
    EXPECT_EQ(CopyFileToClipboard(Path(u"not_there.txt")),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

}  // namespace
}  // namespace zembrin
