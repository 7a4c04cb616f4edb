// SPDX-License-Identifier: MIT
#include "menu/control/menu.h"
#include "menu/control/start_failure_notice.h"
#include "ports/text_slices.h"

namespace quill {
namespace {

constexpr int imageNameFirstColumn = 61;
constexpr int imageNameLastColumn = 69;
constexpr int sizeCodeColumn = 63;
constexpr int sizeCodeSecondColumn = 64;

// The image directory that the size code in columns 63 and 64 selects; empty
// when the combination selects none.
std::string_view imageDirectory(const CatalogueEntry& entry) {
    const char first = entry.column(sizeCodeColumn);
    const char second = entry.column(sizeCodeSecondColumn);
    if (first == '4') {
        return ":\\SF04M\\";
    }
    if (first == '8') {
        return ":\\SF08M\\";
    }
    if (first == '1') {
        if (second == '6') {
            return ":\\SF16M\\";
        }
        if (second == '2') {
            return ":\\SF12M\\";
        }
        if (second == '0') {
            return ":\\SF10M\\";
        }
    }
    return {};
}

// Columns 61 to 69 as far as the entry reaches, trailing blanks included.
std::string_view imageName(const CatalogueEntry& entry) {
    return headOf(tailFrom(entry.view(), imageNameFirstColumn - 1),
                  imageNameLastColumn - imageNameFirstColumn + 1);
}

// A program that could not be started is told about; the exit status of one
// that ran is not looked at.
void runTellingFailure(SystemServices& system, Console& console, std::string_view program,
                       std::string_view commandLine) {
    system.runProgram(program, commandLine);
    if (const std::string_view reason = system.startFailure(); !reason.empty()) {
        showStartFailureNotice(console, reason);
    }
}

}  // namespace

void Menu::launchImage() {
    console_.clearScreen();
    const CatalogueEntry& entry = catalogue.entry(mainScreen.listWindow.current);
    const std::string_view directory = imageDirectory(entry);
    if (!directory.empty()) {
        commandLine_.clear();
        commandLine_.append(driveSetting);
        commandLine_.append(directory);
        commandLine_.append(imageName(entry));
        runTellingFailure(system_, console_, transferPath, commandLine_);
    }
    repaintAfterTransfer();
}

void Menu::runTransferProgram() {
    console_.clearScreen();
    runTellingFailure(system_, console_, transferPath, {});
    repaintAfterTransfer();
}

void Menu::repaintAfterTransfer() {
    console_.clearScreen();
    mainScreen.drawMainScreen();
    mainScreen.drawList();
    mainScreen.drawHighlight();
}

}  // namespace quill
