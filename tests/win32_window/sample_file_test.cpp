// The sample receipt's file through the window's menu and the system's file dialogs: opened from
// and saved to Windows-1251 files with CR LF under Cyrillic names; a cancel changes nothing.
#include "window_fixture.h"

#include <filesystem>
#include <iterator>

namespace tarvel::testing {
namespace {

namespace fs = std::filesystem;

// "Спасибо" CR LF "за покупку!" in Windows-1251.
const std::string kFileBytes = "\xD1\xEF\xE0\xF1\xE8\xE1\xEE\r\n\xE7\xE0 "
                               "\xEF\xEE\xEA\xF3\xEF\xEA\xF3!";

class SampleFile : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder = fs::path(temp) / L"tarvel-окно-образец";
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        WindowTest::TearDown();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    static std::string bytes(const fs::path &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void menu(int id) {
        SendMessageW(window->handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        pump();
    }
    fs::path folder;
};

TEST_F(SampleFile, OpensAndSavesWindows1251WithCrLfUnderCyrillicNames) {
    const fs::path source = folder / L"Чек №1.txt";
    std::ofstream(source, std::ios::binary) << kFileBytes;
    open();

    dialogs.answers.push_back({source.wstring(), 1});
    menu(win::kIdN2);
    EXPECT_EQ(dialogs.offered.back(), L"*.txt");
    EXPECT_EQ(text(Control::Memo2), L"Спасибо\r\nза покупку!");
    EXPECT_TRUE(dialogs.messages.empty());

    // Typed into the memo, then saved under another Cyrillic name.
    setText(Control::Memo2, L"ИТОГ\r\nСпасибо\r\nза покупку!\r\n");
    const fs::path target = folder / L"Образец сохранён.txt";
    dialogs.answers.push_back({target.wstring(), 2});
    menu(win::kIdN3);
    EXPECT_EQ(dialogs.offered.back(), L"*.txt") << "the two dialogs keep their own names";
    EXPECT_EQ(bytes(target), "\xC8\xD2\xCE\xC3\r\n" + kFileBytes + "\r\n");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, L"Сообщение");
    EXPECT_EQ(dialogs.messages[0].text, L"Файл  сохранен.");
    EXPECT_EQ(dialogs.messages[0].flags, 0u);

    // Each dialog offers the name last confirmed in it; a cancel leaves memo and files alone.
    setText(Control::Memo2, L"другое");
    dialogs.answers.push_back({L"", 1});
    menu(win::kIdN2);
    EXPECT_EQ(dialogs.offered.back(), source.wstring());
    dialogs.answers.push_back({L"", 1});
    menu(win::kIdN3);
    EXPECT_EQ(dialogs.offered.back(), target.wstring());
    EXPECT_EQ(text(Control::Memo2), L"другое");
    EXPECT_EQ(bytes(target), "\xC8\xD2\xCE\xC3\r\n" + kFileBytes + "\r\n");
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// A letter Windows-1251 has no byte for is named, and nothing is written.
TEST_F(SampleFile, ALetterTheCodePageCannotHoldIsRefused) {
    open();
    setText(Control::Memo2, L"Ok\r\n\x0101");
    const fs::path target = folder / L"нельзя.txt";
    dialogs.answers.push_back({target.wstring(), 1});
    menu(win::kIdN3);
    EXPECT_FALSE(fs::exists(target));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, L"Tarvel Print");
    EXPECT_EQ(dialogs.messages[0].flags, static_cast<UINT>(MB_ICONERROR));
    EXPECT_NE(dialogs.messages[0].text.find(L"\x0101"), std::wstring::npos)
        << platform::utf8FromWide(dialogs.messages[0].text);
}

} // namespace
} // namespace tarvel::testing
