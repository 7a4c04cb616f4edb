// SPDX-License-Identifier: MIT
#include "menu/catalogue/catalogue_file.h"

#include "ports/decimal.h"

namespace quill {
namespace {

using Problem = BoundedText<96>;

constexpr std::size_t longestEntry = entryCapacity;
// "SF" stands in columns 61-62, the size code in column 63 and, for 10, 12
// and 16, column 64: the columns the transfer program's path is built from.
constexpr std::size_t imageColumn = 61;
constexpr std::size_t sizeCodeColumn = 63;
constexpr char carriageReturn = '\r';
constexpr char lineFeed = '\n';

// Bytes in double quotes, anything but printable ASCII as \xNN, so that a
// message never sends a control character to the user's terminal.
void appendQuoted(Problem& text, std::string_view bytes) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    text.append('"');
    for (char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 0x20 && code < 0x7F && c != '"' && c != '\\') {
            text.append(c);
        } else {
            text.append("\\x");
            text.append(hex[code >> 4]);
            text.append(hex[code & 0xF]);
        }
    }
    text.append('"');
}

Problem atColumn(std::string_view what, std::size_t column) {
    Problem text(what);
    text.append(" in column ");
    text.append(Decimal(column).view());
    return text;
}

Problem endsBefore(std::size_t length, std::string_view what) {
    Problem text("line ends at column ");
    text.append(Decimal(length).view());
    text.append(", before ");
    text.append(what);
    return text;
}

bool blanksOnly(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

bool isSizeCode(std::string_view code) {
    return code == "4" || code == "8" || code == "10" || code == "12" || code == "16";
}

// The problem with the fixed columns of an entry, or an empty text.
Problem columnProblem(std::string_view line) {
    if (line.size() < imageColumn + 1) {
        return endsBefore(line.size(), "\"SF\" in columns 61-62");
    }
    if (line.substr(imageColumn - 1, 2) != "SF") {
        Problem text;
        appendQuoted(text, line.substr(imageColumn - 1, 2));
        text.append(" in columns 61-62 is not \"SF\"");
        return text;
    }
    if (line.size() < sizeCodeColumn) {
        return endsBefore(line.size(), "the size code in column 63");
    }
    // A size code of 10, 12 or 16 takes column 64 too.
    const std::size_t codeLength = line[sizeCodeColumn - 1] == '1' ? 2 : 1;
    const std::string_view code = line.substr(sizeCodeColumn - 1, codeLength);
    if (isSizeCode(code)) {
        return {};
    }
    Problem text("size code ");
    appendQuoted(text, code);
    text.append(code.size() == 1 ? " in column 63" : " in columns 63-64");
    text.append(" is not 4, 8, 10, 12 or 16");
    return text;
}

}  // namespace

bool CatalogueFile::parse(std::string_view bytes, bool continues) {
    count_ = 0;
    lineNumber_ = 0;
    problemLine_ = 0;
    problem_.clear();
    if (bytes.empty()) {
        return refuse(0, "the file is empty");
    }
    // Of a file larger than the bytes at hand only the whole lines are read,
    // unless there is none: then the one line is already far too long.
    std::string_view rest = bytes;
    if (continues && bytes.find(lineFeed) != std::string_view::npos) {
        rest = bytes.substr(0, bytes.rfind(lineFeed) + 1);
    }
    while (!rest.empty()) {
        ++lineNumber_;
        const std::size_t end = rest.find(lineFeed);
        const bool whole = end != std::string_view::npos || !continues;
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (end != std::string_view::npos && !line.empty() && line.back() == carriageReturn) {
            line.remove_suffix(1);
        }
        if (!checkLine(line, whole)) {
            return false;
        }
    }
    if (continues) {
        Problem text("larger than ");
        text.append(Decimal(catalogueFileCapacity).view());
        text.append(" bytes, the most a catalogue file may hold");
        return refuse(0, text);
    }
    if (count_ == 0) {
        return refuse(0, "no entries, only blank lines");
    }
    return true;
}

bool CatalogueFile::checkLine(std::string_view line, bool whole) {
    if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos) {
        return refuse(lineNumber_, atColumn("NUL byte", nul + 1));
    }
    if (const std::size_t cr = line.find(carriageReturn); cr != std::string_view::npos) {
        return refuse(lineNumber_, atColumn("carriage return without a line feed", cr + 1));
    }
    if (blanksOnly(line)) {
        return true;
    }
    if (line.size() > longestEntry) {
        Problem text("line of ");
        if (!whole) {
            text.append("more than ");
        }
        text.append(Decimal(line.size()).view());
        text.append(" characters, more than 80");
        return refuse(lineNumber_, text);
    }
    if (const Problem problem = columnProblem(line); !problem.empty()) {
        return refuse(lineNumber_, problem);
    }
    if (count_ == maxEntries) {
        return refuse(lineNumber_, "more than 600 entries");
    }
    entries_[static_cast<std::size_t>(count_++)] = line;
    return true;
}

bool CatalogueFile::refuse(int line, std::string_view problem) {
    count_ = 0;
    problemLine_ = line;
    problem_ = problem;
    return false;
}

}  // namespace quill
