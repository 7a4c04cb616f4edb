#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "catalogue/catalogue.h"
#include "ports/bounded_text.h"
#include "ports/console.h"
#include "ports/system_services.h"
#include "screen/main_screen.h"

namespace quill {

// A framed three-line notice.
using NoticeLines = std::array<std::string_view, 3>;

// One run of the menu: all of its program-wide state and the operations over
// it. The console and the operating-system services are handed in, so tests
// run it against in-memory fakes.
class Menu {
  public:
    Menu(Console& console, SystemServices& system);

    // Start-up, the key loop, the farewell. Does not return: the program
    // ends through the farewell, a run-time error or Ctrl-Break.
    [[noreturn]] void run();

    // Start-up up to the first paint; a missing file leads to the farewell.
    void startUp();
    // Reads keys and dispatches them until F5.
    void keyLoop();
    // One pass of the key loop; returns false when F5 ends the loop.
    bool keyLoopPass();
    [[noreturn]] void showFarewell();

    // Handlers of the key dispatch table.
    void printList();
    void toggleOrder();
    void runTransferProgram();
    void editDriveSetting();
    void launchImage();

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
    [[noreturn]] void showMissingFileNotice(const NoticeLines& notice, int column);
    void readDriveSetting();
    void writeDriveSetting();
    void repaintAfterTransfer();
    void discardTypedAhead();

    Console& console_;
    SystemServices& system_;
    TextFile& driveFile_;
    TextFile& printerDevice_;
    WorkText commandLine_;
};

}  // namespace quill
