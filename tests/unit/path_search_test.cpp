// SPDX-License-Identifier: MIT
// The environment, the PATH search and the expansion of paths.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fakes/fake_system.h"
#include "host/system/path_expansion.h"
#include "host/system/path_search.h"
#include "host/system/posix_system.h"

namespace quill {
namespace {

using namespace std::string_literals;

TEST(PosixSystemEnvironment, ReadsTheProcessEnvironment) {
    // The real class is needed here, because FakeSystem keeps an environment of its own.
    PosixSystem real;
    ::setenv("QUILL_TEST_VARIABLE", "E:\\ with blanks ", 1);
    EXPECT_EQ(real.getEnvironment("QUILL_TEST_VARIABLE"), "E:\\ with blanks ");
    ::unsetenv("QUILL_TEST_VARIABLE");
    EXPECT_EQ(real.getEnvironment("QUILL_TEST_VARIABLE"), "");
    EXPECT_EQ(real.getEnvironment(""), "");
    // A variable's name cannot contain an equals sign, so this finds nothing.
    EXPECT_EQ(real.getEnvironment("PA=TH"), "");
}

// The fake's folder is also the current directory, so relative lists such as a:b refer to the
// folders made in it.
class PosixSystemSearch : public ::testing::Test {
  protected:
    // Two bytes will do, as these files are found but not started.
    void file(const std::string& name) { system.writeFile(name, "MZ"); }
    // The list comes first here and the name second, the reverse of searchPath, so that most calls
    // can leave the name out.
    std::string search(std::string_view list, std::string_view name = "VGS.EXE") {
        return std::string(system.searchPath(name, list).view());
    }

    FakeSystem system;
};

TEST_F(PosixSystemSearch, CurrentFolderComesFirstThenTheListInOrder) {
    system.makeDirectory("a");
    system.makeDirectory("b");
    file("a/VGS.EXE");
    file("b/VGS.EXE");
    const std::string a = system.path("a");
    const std::string b = system.path("b");
    // Both folders hold the file, so swapping the list shows that its order decides.
    EXPECT_EQ(search(a + ":" + b), a + "/VGS.EXE");
    EXPECT_EQ(search(b + ":" + a), b + "/VGS.EXE");
    // The result is built from the list entry as given: a relative folder gives a relative path.
    EXPECT_EQ(search("a:b"), "a/VGS.EXE");
    file("VGS.EXE");
    // A hit in the current folder comes back as the bare name.
    EXPECT_EQ(search(b + ":" + a), "VGS.EXE");
}

TEST_F(PosixSystemSearch, ExactNameBeatsOneThatDiffersInCase) {
    system.makeDirectory("a");
    system.makeDirectory("b");
    file("a/vgs.exe");
    file("b/VGS.EXE");
    const std::string a = system.path("a");
    const std::string b = system.path("b");
    EXPECT_EQ(search(a + ":" + b), a + "/vgs.exe") << "an earlier folder wins on case alone";
    file("a/VGS.EXE");
    // Within one folder the exact spelling wins once it exists.
    EXPECT_EQ(search(a + ":" + b), a + "/VGS.EXE");
    file("Vgs.Exe");
    EXPECT_EQ(search(""), "Vgs.Exe");
    file("vgs.EXE");
    EXPECT_EQ(search(""), "Vgs.Exe") << "of several case variants the smallest in byte order";
}

TEST_F(PosixSystemSearch, OnlyRegularFilesCount) {
    // Directories bear the wanted name in the current folder and in a; both must be passed over to
    // reach b.
    system.makeDirectory("VGS.EXE");
    system.makeDirectory("a/vgs.exe");
    system.makeDirectory("b");
    file("b/VGS.EXE");
    EXPECT_EQ(search("a:b"), "b/VGS.EXE");
    // The link's text is resolved from the link's own folder a, hence the leading dots.
    ASSERT_EQ(::symlink("../b/VGS.EXE", system.path("a/Vgs.exe").c_str()), 0);
    EXPECT_EQ(search("a:b"), "a/Vgs.exe") << "a link to a regular file counts";
    ASSERT_EQ(::symlink("missing", system.path("c").c_str()), 0);
    EXPECT_EQ(search("", "c"), "") << "a dangling link does not";
}

TEST_F(PosixSystemSearch, EmptyListOrEntriesSearchOnlyTheCurrentFolder) {
    system.makeDirectory("a");
    file("a/VGS.EXE");
    EXPECT_EQ(search(""), "");
    EXPECT_EQ(search(":::"), "");
    // Empty entries before and after a are skipped and do not end the search.
    EXPECT_EQ(search("::a::"), "a/VGS.EXE");
    EXPECT_EQ(search("VGS.EXE"), "") << "a list entry names a folder, not a file";
}

TEST_F(PosixSystemSearch, FolderEndingInSlashGetsNoSecondSlash) {
    system.makeDirectory("a");
    file("a/VGS.EXE");
    EXPECT_EQ(search(system.path("a") + "/"), system.path("a") + "/VGS.EXE");
    EXPECT_EQ(search("a//"), "a//VGS.EXE") << "the folder is kept as written";
}

TEST_F(PosixSystemSearch, CandidateTooLongForAHostPathIsNotFound) {
    system.makeDirectory("a");
    file("a/VGS.EXE");
    // 4091 characters, and with the slash and VGS.EXE 4099, more than the 4096 a host path may
    // take. That candidate is dropped and the search goes on to a.
    const std::string deep = "/" + std::string(4090, 'x');
    EXPECT_EQ(search(deep + ":a"), "a/VGS.EXE");
    EXPECT_EQ(search("a", std::string(4096, 'n')), "");
    // Passed on as a C string the name would end at the zero byte and mean VGS.
    EXPECT_EQ(search("a", "VGS"s + '\0' + ".EXE"), "");
}

// A current directory deeper than a host path can name: a file found there
// by a name relative to it has no full path, so it counts as not found and
// the search goes on to the list.
TEST_F(PosixSystemSearch, CurrentFolderTooDeepToNameIsPassedOver) {
    system.makeDirectory("a");
    file("a/VGS.EXE");
    // Taken as an absolute path now, since the current directory is about to change.
    const std::string a = system.path("a");
    system.enterTooDeepFolder();
    system.writeFileHere("VGS.EXE", "MZ");
    // The file does exist in the current folder, but its full path cannot be formed.
    EXPECT_EQ(search(""), "");
    EXPECT_EQ(search(a), a + "/VGS.EXE");
    EXPECT_EQ(search(".:" + a), a + "/VGS.EXE") << "nor through a relative list entry";
    EXPECT_TRUE(system.expandPath("VGS.EXE").empty());
}

TEST_F(PosixSystemSearch, ExpandsAgainstTheCurrentFolderLexically) {
    const std::string here = system.folder();
    // Empty when the folder lies directly under the root, which the row for .. allows for.
    const std::string parent = here.substr(0, here.rfind('/'));
    struct Case {
        std::string name;
        std::string expected;
    };
    // Names are worked out as text and need not exist: in missing/../../x the first .. cancels
    // missing and the second leaves the current folder.
    const Case cases[] = {
        {"VGS.EXE", here + "/VGS.EXE"},
        {"Vgs.Exe", here + "/Vgs.Exe"},
        {"./a/../b/./c", here + "/b/c"},
        {"a//b///c/", here + "/a/b/c"},
        {"..", parent.empty() ? "/" : parent},
        {"missing/../../x", parent + "/x"},
        {"/x/../../y", "/y"},
        {"/", "/"},
        {"//usr//./lib/..", "/usr"},
        {"", here},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(system.expandPath(c.name).view(), c.expected) << c.name;
    }
    // One slash and 4095 letters make 4096 characters, which leaves no room for the closing zero.
    EXPECT_TRUE(system.expandPath("/" + std::string(4095, 'x')).empty()) << "too long: not found";
}

// The search and the expansion reach the host only through HostCalls: a
// folder that cannot be listed still gives its exact name but no other
// letter case, and without a current directory nothing relative expands.
class UnlistableHost : public HostCalls {
  public:
    DIR* opendir(const char*) override {
        errno = EACCES;
        return nullptr;
    }
    char* getcwd(char*, std::size_t) override {
        errno = ENOENT;
        return nullptr;
    }
};

TEST_F(PosixSystemSearch, GoesThroughTheHostCallsSeam) {
    system.makeDirectory("a");
    file("a/vgs.exe");
    file("a/GO.EXE");
    const std::string a = system.path("a");
    HostCalls host;
    UnlistableHost unlistable;
    EXPECT_EQ(searchPath(host, "VGS.EXE", a).view(), a + "/vgs.exe");
    EXPECT_EQ(searchPath(unlistable, "VGS.EXE", a).view(), "");
    EXPECT_EQ(searchPath(unlistable, "GO.EXE", a).view(), a + "/GO.EXE");
    EXPECT_EQ(expandPath(unlistable, "/x/./y").view(), "/x/y");
    EXPECT_TRUE(expandPath(unlistable, "VGS.EXE").empty());
}

}  // namespace
}  // namespace quill
