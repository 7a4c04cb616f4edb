// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "menu/catalogue/catalogue.h"
#include "menu/screen/find_line.h"
#include "menu/screen/main_screen.h"
#include "ports/bounded_text.h"
#include "ports/console.h"
#include "ports/system_services.h"

namespace quill {

// A framed three-line notice and the column it starts in.
struct MissingFileNotice {
    std::array<std::string_view, 3> lines;
    int column;
};

// How a run of the menu ended. In the program the end never returns (the
// process exits there). Where it does return, as a test double's does, the
// menu's operations stop and run() returns this.
enum class RunEnd : std::uint8_t { notEnded, farewell, runtimeError };

// One run of the menu: all of its program-wide state and the operations over
// it. The console and the operating-system services are handed in, so tests
// run it against in-memory fakes.
class Menu {
  public:
    Menu(Console& console, SystemServices& system);

    // Start-up, the key loop, the farewell. In the program it does not return:
    // the program ends through the farewell, a run-time error or Ctrl-Break.
    RunEnd run();

    // Start-up up to the first paint; a missing file leads to the farewell.
    void startUp();
    // Reads keys and dispatches them until F5.
    void keyLoop();
    // One pass of the key loop; returns false when F5 ends the loop.
    bool keyLoopPass();
    void showFarewell();
    // How the run ended; notEnded while it goes on.
    RunEnd runEnd() const { return runEnd_; }
    bool ended() const { return runEnd_ != RunEnd::notEnded; }

    // Handlers of the key dispatch table.
    void printList();
    void toggleOrder();
    void runTransferProgram();
    void editDriveSetting();
    void launchImage();
    // Beyond the dispatch table: the find line ("/") and a mouse action.
    void findEntry();
    void reactToMouse();

    // State, readable by tests.
    Catalogue catalogue;
    std::int16_t sortedOrder = 0;
    MainScreen mainScreen;
    char driveSetting = 0;
    std::uint8_t lastKey = 0;
    PathText transferPath;
    PathText driveFilePath;
    std::uint16_t savedCursorShape = 0;
    PathText searchResult;

  private:
    // Searches for a file into searchResult; when it is not found, shows its
    // notice and ends through the farewell (and returns false).
    bool locateOrNotice(std::string_view fileName, const MissingFileNotice& notice);
    void showMissingFileNotice(const MissingFileNotice& notice);
    // The I/O test; false after a failure, which has ended the run.
    bool ioCheckPassed();
    // Both return false when a failed file operation ended the run.
    bool readDriveSetting();
    bool writeDriveSetting();
    void repaintAfterTransfer();
    void discardTypedAhead();
    void editFindText(std::uint8_t code);
    void stepToMatch(std::uint8_t scanCode);
    void repeatPreviousFind();
    void seekFindText();
    void clickAt(const MouseAction& action);

    Console& console_;
    SystemServices& system_;
    RunEnd runEnd_ = RunEnd::notEnded;
    TextFile& driveFile_;
    TextFile& printerDevice_;
    WorkText commandLine_;
    // True when the key loop's last code was the prefix of an extended key,
    // so that the next one is its scan code and not a typed character.
    bool extendedPrefixRead_ = false;
    // The find line's text, whether it matches, where the find began, and
    // the text of the last find closed with Enter, which "/" Enter repeats.
    FindText findText_;
    bool findTextFound_ = true;
    ListWindow findStart_;
    FindText previousFindText_;
    // The entry the last click landed on (0 for none) and when, to tell a
    // double click.
    int lastClickPosition_ = 0;
    std::int64_t lastClickTimeMs_ = 0;
};

}  // namespace quill
