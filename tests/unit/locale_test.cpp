#include "terminal/locale.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace quill {
namespace {

// Compiled locale data as localedef writes it: LC_CTYPE's magic, the item
// count, one offset per item, then the items (here only the codeset).
std::string ctypeData(const std::string& codeset, std::uint32_t magic = 0x20090720) {
    const std::uint32_t items = (CODESET & 0xFFFF) + 1;
    std::string data;
    auto word = [&data](std::uint32_t value) {
        data.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    word(magic);
    word(items);
    const std::uint32_t textAt = 8 + 4 * items;
    for (std::uint32_t i = 0; i < items; ++i) {
        word(textAt);
    }
    return data + codeset + '\0';
}

// An archive holding one locale (name) whose LC_CTYPE data is ctype.
std::string archiveData(const std::string& name, const std::string& ctype) {
    constexpr std::uint32_t headerSize = 14 * 4;
    constexpr std::uint32_t categories = 13;
    const std::uint32_t stringsAt = headerSize;
    const std::uint32_t stringsSize = static_cast<std::uint32_t>(name.size() + 1);
    const std::uint32_t namesAt = stringsAt + stringsSize;
    const std::uint32_t nameSlots = 3;  // one used, the others empty
    const std::uint32_t recordAt = namesAt + nameSlots * 12;
    const std::uint32_t ctypeAt = recordAt + 4 + categories * 8;
    std::string data;
    auto word = [&data](std::uint32_t value) {
        data.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    for (std::uint32_t value : {0xDE020109U, 0U, namesAt, 1U, nameSlots, stringsAt, stringsSize,
                                stringsSize, recordAt, 1U, 1U, 0U, 0U, 0U}) {
        word(value);
    }
    data += name + '\0';
    for (std::uint32_t slot = 0; slot < nameSlots; ++slot) {
        const bool used = slot == 1;
        word(used ? 7 : 0);
        word(used ? stringsAt : 0);
        word(used ? recordAt : 0);
    }
    word(1);  // references
    for (std::uint32_t category = 0; category < categories; ++category) {
        word(category == LC_CTYPE ? ctypeAt : 0);
        word(category == LC_CTYPE ? static_cast<std::uint32_t>(ctype.size()) : 0);
    }
    return data + ctype;
}

class LocaleStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillbarrow-locale-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + root + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    void writeFile(const std::string& path, const std::string& bytes) {
        std::ofstream(root + "/" + path, std::ios::binary) << bytes;
    }
    // A locale compiled into its own folder, as localedef --no-archive does.
    void addLocaleFolder(const std::string& folder, const std::string& name,
                         const std::string& ctype) {
        ::mkdir((root + "/" + folder).c_str(), 0755);
        ::mkdir((root + "/" + folder + "/" + name).c_str(), 0755);
        writeFile(folder + "/" + name + "/LC_CTYPE", ctype);
    }
    std::string path(const std::string& name) const { return root + "/" + name; }

    std::string root;
};

TEST_F(LocaleStoreTest, FolderOnTheSearchPathGivesTheCodeset) {
    addLocaleFolder("a", "en_US", ctypeData("ISO-8859-1"));
    addLocaleFolder("b", "en_US", ctypeData("UTF-8"));
    addLocaleFolder("b", "ja_JP", ctypeData("EUC-JP"));
    // The archive is not read while a search path is set.
    writeFile("archive", archiveData("ru_RU", ctypeData("KOI8-R")));
    const LocaleStore store{"::" + path("missing") + ":" + path("a") + ":" + path("b"),
                            path("archive"), path("b")};
    EXPECT_EQ(installedLocaleCodeset("en_US", store), "ISO-8859-1");  // the first folder wins
    EXPECT_EQ(installedLocaleCodeset("ja_JP", store), "EUC-JP");
    EXPECT_EQ(installedLocaleCodeset("ru_RU", store), "");
    EXPECT_EQ(installedLocaleCodeset("de_DE", store), "");
}

TEST_F(LocaleStoreTest, ArchiveComesBeforeTheDefaultFolder) {
    writeFile("archive", archiveData("de_DE@euro", ctypeData("ISO-8859-15")));
    addLocaleFolder("default", "de_DE@euro", ctypeData("UTF-8"));
    addLocaleFolder("default", "el_GR", ctypeData("ISO-8859-7"));
    const LocaleStore store{"", path("archive"), path("default")};
    EXPECT_EQ(installedLocaleCodeset("de_DE@euro", store), "ISO-8859-15");
    EXPECT_EQ(installedLocaleCodeset("el_GR", store), "ISO-8859-7");
    EXPECT_EQ(installedLocaleCodeset("de_DE", store), "");
    const LocaleStore noArchive{"", path("no-archive"), path("default")};
    EXPECT_EQ(installedLocaleCodeset("de_DE@euro", noArchive), "UTF-8");
}

TEST_F(LocaleStoreTest, DamagedDataGivesNoCodeset) {
    const std::string good = ctypeData("ISO-8859-1");
    std::string unterminated = good;
    unterminated.pop_back();
    std::string tooManyItems = good;
    tooManyItems[5] = '\x0f';  // 3,840 and more items: their offsets would not fit
    std::string farOffset = good;
    farOffset[8 + 4 * (CODESET & 0xFFFF)] = '\x7f';
    const std::string archive = archiveData("xx_XX", good);
    const struct {
        const char* what;
        std::string ctype;
        std::string archive;
    } cases[] = {
        {"empty file", "", ""},
        {"wrong magic", ctypeData("ISO-8859-1", 0x20031115), ""},
        {"cut in the offsets", good.substr(0, 20), ""},
        {"more items than the data holds", tooManyItems, ""},
        {"codeset without its end", unterminated, ""},
        {"offset beyond the data", farOffset, ""},
        {"archive cut in its names", "", archive.substr(0, 60)},
        {"archive cut in the locale data", "", archive.substr(0, archive.size() - 8)},
        {"archive with the wrong magic", "", std::string(1, '\0') + archive.substr(1)},
    };
    for (const auto& c : cases) {
        addLocaleFolder("folders", "xx_XX", c.ctype);
        writeFile("archive", c.archive);
        const LocaleStore store{"", path("archive"), path("folders")};
        EXPECT_EQ(installedLocaleCodeset("xx_XX", store), "") << c.what;
    }
}

TEST_F(LocaleStoreTest, NamesThatLeaveTheFolderAreRefused) {
    addLocaleFolder("outside", "xx_XX", ctypeData("ISO-8859-1"));
    addLocaleFolder("store", "yy_YY", ctypeData("ISO-8859-2"));
    const LocaleStore store{path("store"), "", ""};
    EXPECT_EQ(installedLocaleCodeset("yy_YY", store), "ISO-8859-2");
    for (const char* name : {"../outside/xx_XX", "..", ".", ""}) {
        EXPECT_EQ(installedLocaleCodeset(name, store), "") << name;
    }
}

TEST(LocaleStoreInstalledTest, ReadsTheSystemsOwnCompiledLocale) {
    struct stat status {};
    if (::stat("/usr/lib/locale/C.utf8/LC_CTYPE", &status) != 0) {
        GTEST_SKIP() << "no compiled C.utf8 locale on this system";
    }
    EXPECT_EQ(installedLocaleCodeset("C.utf8", LocaleStore{"", "", "/usr/lib/locale"}), "UTF-8");
}

// Sets the locale variables for one test and puts back what was there.
class LocaleEnvironmentTest : public LocaleStoreTest {
  protected:
    void SetUp() override {
        LocaleStoreTest::SetUp();
        for (const char* name : variables) {
            const char* value = std::getenv(name);
            saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < variables.size(); ++i) {
            if (saved[i]) {
                ::setenv(variables[i], saved[i]->c_str(), 1);
            } else {
                ::unsetenv(variables[i]);
            }
        }
        LocaleStoreTest::TearDown();
    }

    static constexpr std::array<const char*, 4> variables = {"LC_ALL", "LC_CTYPE", "LANG",
                                                             "LOCPATH"};
    std::vector<std::optional<std::string>> saved;
};

TEST_F(LocaleEnvironmentTest, NameWithoutCodesetIsLookedUpInTheInstalledLocales) {
    addLocaleFolder("store", "en_US", ctypeData("ISO-8859-1"));
    addLocaleFolder("store", "hi_IN", ctypeData("UTF-8"));
    ::setenv("LOCPATH", path("store").c_str(), 1);
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    const struct {
        const char* lcAll;
        const char* lang;
        CharacterMode mode;
    } cases[] = {
        {"", "en_US", CharacterMode::fallback},
        {"", "hi_IN", CharacterMode::utf8},
        {"", "fr_FR", CharacterMode::utf8},  // not installed: the C locale stands
        {"hi_IN", "en_US", CharacterMode::utf8},
        {"en_US", "C.UTF-8", CharacterMode::fallback},
        {"en_US.UTF-8", "en_US", CharacterMode::utf8},  // the name's codeset decides
        {"", "POSIX", CharacterMode::utf8},
    };
    for (const auto& c : cases) {
        ::setenv("LC_ALL", c.lcAll, 1);
        ::setenv("LANG", c.lang, 1);
        EXPECT_EQ(characterModeFromLocale(), c.mode) << "LC_ALL=" << c.lcAll << " LANG=" << c.lang;
    }
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
}

}  // namespace
}  // namespace quill
