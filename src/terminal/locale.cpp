#include "terminal/locale.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

namespace {

// The C library's compiled locale data (localedef's output). Setting the
// locale just to ask its codeset would run the locale loader and map the
// archive: a quarter of a megabyte more resident memory at every start with
// such a name. The codeset is one string in the LC_CTYPE data, found below.

// A category's data: a magic number, the count of items, an offset for each
// item from the start of the data, then the items.
constexpr std::uint32_t ctypeMagic = 0x20090720 ^ LC_CTYPE;
// langinfo items are (category << 16) | index: CODESET is LC_CTYPE's item.
constexpr std::uint32_t codesetIndex = CODESET & 0xFFFF;
constexpr std::uint32_t maximumItems = 4096;
constexpr std::size_t maximumCodesetLength = 64;

// The archive: a header of 32-bit words, a table of names (each with the
// offsets of its name and of its record) and per locale a record of the
// offset and length of each category's data.
constexpr std::uint32_t archiveMagic = 0xDE020109;
struct ArchiveHeader {
    std::uint32_t magic, serial;
    std::uint32_t nameTableOffset, namesUsed, nameTableSize;
    std::uint32_t stringsOffset, stringsUsed, stringsSize;
    std::uint32_t recordsOffset, recordsUsed, recordsSize;
    std::uint32_t sumsOffset, sumsUsed, sumsSize;
};
struct ArchiveName {
    std::uint32_t hash, nameOffset, recordOffset;
};
struct CategoryPlace {
    std::uint32_t offset, length;
};
constexpr std::uint32_t maximumNames = 1U << 16;
constexpr std::uint32_t maximumStrings = 1U << 20;

// A file read at given places; every read is checked against what is there.
class DataFile {
  public:
    explicit DataFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~DataFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    std::uint64_t size() const {
        struct stat status {};
        return ::fstat(fd_, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    }

    bool read(std::uint64_t offset, void* into, std::size_t size) const {
        auto* bytes = static_cast<char*>(into);
        while (size > 0) {
            const ssize_t got = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
            if (got <= 0) {
                return false;
            }
            bytes += got;
            size -= static_cast<std::size_t>(got);
            offset += static_cast<std::uint64_t>(got);
        }
        return true;
    }

    template <typename Value>
    std::optional<Value> read(std::uint64_t offset) const {
        Value value{};
        if (!read(offset, &value, sizeof value)) {
            return std::nullopt;
        }
        return value;
    }

  private:
    int fd_;
};

// The codeset item of the LC_CTYPE data that starts at base in file and is
// length bytes long; empty where the data is not what it should be.
std::string codesetInCtypeData(const DataFile& file, std::uint64_t base, std::uint64_t length) {
    const auto head = file.read<std::array<std::uint32_t, 2>>(base);
    if (!head || (*head)[0] != ctypeMagic || (*head)[1] <= codesetIndex ||
        (*head)[1] > maximumItems || length < 8 + 4 * std::uint64_t{(*head)[1]}) {
        return {};
    }
    const auto itemOffset = file.read<std::uint32_t>(base + 8 + 4 * std::uint64_t{codesetIndex});
    if (!itemOffset || *itemOffset >= length) {
        return {};
    }
    std::array<char, maximumCodesetLength> text{};
    const std::size_t room =
        static_cast<std::size_t>(std::min<std::uint64_t>(text.size(), length - *itemOffset));
    if (!file.read(base + *itemOffset, text.data(), room)) {
        return {};
    }
    const std::size_t codesetLength = ::strnlen(text.data(), room);
    if (codesetLength == room) {
        return {};  // no end within the data
    }
    return std::string(text.data(), codesetLength);
}

std::string codesetInFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '/';
    path += name;
    path += "/LC_CTYPE";
    const DataFile file(path);
    return file.isOpen() ? codesetInCtypeData(file, 0, file.size()) : std::string();
}

std::string codesetInArchive(std::string_view archivePath, std::string_view name) {
    const DataFile file{std::string(archivePath)};
    const auto header = file.isOpen() ? file.read<ArchiveHeader>(0) : std::nullopt;
    if (!header || header->magic != archiveMagic || header->nameTableSize > maximumNames ||
        header->stringsUsed > maximumStrings) {
        return {};
    }
    std::vector<char> strings(header->stringsUsed);
    std::vector<ArchiveName> names(header->nameTableSize);
    if (!file.read(header->stringsOffset, strings.data(), strings.size()) ||
        !file.read(header->nameTableOffset, names.data(), names.size() * sizeof(ArchiveName))) {
        return {};
    }
    for (const ArchiveName& entry : names) {
        const std::uint64_t at = std::uint64_t{entry.nameOffset} - header->stringsOffset;
        if (entry.nameOffset < header->stringsOffset || at >= strings.size()) {
            continue;  // an empty slot, or not a name
        }
        const std::string_view stored(strings.data() + at,
                                      ::strnlen(strings.data() + at, strings.size() - at));
        if (stored != name) {
            continue;
        }
        const auto ctype = file.read<CategoryPlace>(std::uint64_t{entry.recordOffset} + 4 +
                                                    sizeof(CategoryPlace) * LC_CTYPE);
        return ctype ? codesetInCtypeData(file, ctype->offset, ctype->length) : std::string();
    }
    return {};
}

// The C library refuses names that could reach outside its folders.
bool isSafeLocaleName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// The name of the locale LC_CTYPE takes from the environment.
std::string_view environmentLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

// The codeset a locale name spells out (language_TERRITORY.codeset@modifier);
// empty when it spells none.
std::string_view codesetInName(std::string_view name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = name.substr(dot + 1);
    return rest.substr(0, rest.find('@'));
}

}  // namespace

std::string installedLocaleCodeset(std::string_view name, const LocaleStore& store) {
    if (!isSafeLocaleName(name)) {
        return {};
    }
    if (!store.searchPath.empty()) {
        std::string_view rest = store.searchPath;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view folder = rest.substr(0, colon);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            if (std::string codeset =
                    folder.empty() ? std::string() : codesetInFolder(folder, name);
                !codeset.empty()) {
                return codeset;
            }
        }
        return {};
    }
    if (std::string codeset = codesetInArchive(store.archive, name); !codeset.empty()) {
        return codeset;
    }
    return codesetInFolder(store.folder, name);
}

CharacterMode characterModeFromLocale() {
    // Most names say their codeset, and "C" and "POSIX" have plain ASCII.
    const std::string_view name = environmentLocaleName();
    if (name.empty() || name == "C" || name == "POSIX") {
        return CharacterMode::utf8;
    }
    if (const std::string_view codeset = codesetInName(name); !codeset.empty()) {
        return characterModeForCodeset(codeset);
    }
    LocaleStore store;
    if (const char* searchPath = std::getenv("LOCPATH"); searchPath != nullptr) {
        store.searchPath = searchPath;
    }
    // An empty codeset (no such locale) gives UTF-8, as the C locale does.
    return characterModeForCodeset(installedLocaleCodeset(name, store));
}

}  // namespace quill
