// SPDX-License-Identifier: MIT
// The locale's character set, read from the locale the environment names.
// Locales whose names give no codeset are built for the test with localedef
// in a folder of its own (LOCPATH), so that the C library really has to load
// them to answer.
#include "terminal/locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/scoped_environment.h"

namespace quill {
namespace {

class LocaleTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("quill-locales-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        // Latin-1 and Latin-9 under names without a codeset, and UTF-8 under
        // one without, so that only a locale really loaded tells them apart.
        built_ = build("en_US", "ISO-8859-1", "en_US") &&
                 build("de_DE@euro", "ISO-8859-15", "de_DE@euro") &&
                 build("en_US", "UTF-8", "en_GB");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

    static bool build(const char* source, const char* charmap, const char* name) {
        const std::string command = "localedef -i " + std::string(source) + " -f " + charmap + " " +
                                    (folder_ / name).string() + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    void SetUp() override {
        if (!built_) {
            GTEST_SKIP() << "localedef could not build the test locales (Debian package locales)";
        }
    }

    static inline std::filesystem::path folder_;
    static inline bool built_ = false;
};

TEST_F(LocaleTest, TheCodesetDecidesAndTheProgramKeepsItsLocale) {
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    ScopedEnvironment locales("LOCPATH", folder_.c_str());
    ScopedEnvironment lcAll("LC_ALL", nullptr);
    const struct {
        const char* name;
        CharacterMode mode;
    } cases[] = {
        {"en_US", CharacterMode::fallback},             // loaded: ISO-8859-1
        {"de_DE@euro", CharacterMode::fallback},        // loaded: ISO-8859-15
        {"en_GB", CharacterMode::utf8},                 // loaded: UTF-8
        {"xx_NOWHERE", CharacterMode::utf8},            // not installed
        {"en_US.ISO-8859-1", CharacterMode::fallback},  // the name says it
        {"C.UTF-8", CharacterMode::utf8},
        {"C", CharacterMode::utf8},
    };
    for (const auto& c : cases) {
        lcAll.set(c.name);
        EXPECT_EQ(characterModeFromLocale(), c.mode) << c.name;
        EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before) << c.name << " was kept";
    }
}

}  // namespace
}  // namespace quill
