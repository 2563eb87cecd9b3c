// The program speaks one alphabet per word: no word in a string literal of the sources mixes
// Latin and Cyrillic letters (a Latin "C" looks Cyrillic and reads wrong to a screen reader,
// a search or a spelling check).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Words of a UTF-8 text that hold both a Latin letter and a Cyrillic one (U+0400-U+04FF,
// two bytes led by 0xD0-0xD3).
std::vector<std::string> MixedWords(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    bool latin = false, cyrillic = false;
    auto end = [&] {
        if (latin && cyrillic) out.push_back(word);
        word.clear();
        latin = cyrillic = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            word += text[i];
            latin = true;
        } else if (c >= 0xD0 && c <= 0xD3 && i + 1 < text.size()) {
            word += text.substr(i, 2);
            ++i;
            cyrillic = true;
        } else {
            end();
        }
    }
    end();
    return out;
}

// The string literals of one line of C++, each escape read as a space ("\nСлово" is no
// mixed word).
std::vector<std::string> Literals(const std::string& line) {
    std::vector<std::string> out;
    bool inChar = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == '\'') {
            inChar = !inChar;
        } else if (line[i] == '"' && !inChar) {
            std::string text;
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    text += ' ';
                    ++i;
                } else {
                    text += line[i];
                }
            }
            out.push_back(text);
        } else if (!inChar && line.compare(i, 2, "//") == 0) {
            break;
        }
    }
    return out;
}

TEST(SourceTexts, MixedWordsAreFound) {
    EXPECT_EQ(MixedWords("Cвободно 99%"), std::vector<std::string>{"Cвободно"});
    EXPECT_TRUE(MixedWords("Stanset_M работает с COM-портом KVT700-1").empty());
    EXPECT_EQ(Literals(R"(f("a\"b\nСлово", 'x'); // "c")"), std::vector<std::string>{"a b Слово"});
}

TEST(SourceTexts, NoLiteralMixesLatinAndCyrillicLetters) {
    const fs::path src = fs::path(STANSET_FUZZ_DIR).parent_path() / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            for (const std::string& literal : Literals(line))
                for (const std::string& word : MixedWords(literal))
                    ADD_FAILURE() << fs::relative(entry.path(), src).string() << ":" << number << ": " << word;
    }
    EXPECT_GT(files, 50);
}

}  // namespace
