// SPDX-License-Identifier: MIT
#include "menu/control/menu.h"

#include "menu/control/key_codes.h"
#include "menu/control/start_failure_notice.h"
#include "menu/screen/frame_characters.h"

namespace quill {
namespace {

constexpr std::string_view driveFileName = "CDDRIVE.CDI";

constexpr auto transferNoticeTop = frameTop<21>();
constexpr auto transferNoticeBottom = frameBottom<21>();
constexpr MissingFileNotice transferProgramNotice = {
    {transferNoticeTop.view(), "\xBA VGS.EXE NOT FOUND \xBA", transferNoticeBottom.view()}, 29};

constexpr auto driveNoticeTop = frameTop<25>();
constexpr auto driveNoticeBottom = frameBottom<25>();
constexpr MissingFileNotice driveFileNotice = {
    {driveNoticeTop.view(), "\xBA CDDRIVE.CDI NOT FOUND \xBA", driveNoticeBottom.view()}, 27};

}  // namespace

Menu::Menu(Console& console, SystemServices& system)
    : mainScreen(console, catalogue),
      console_(console),
      system_(system),
      driveFile_(system.driveFile()),
      printerDevice_(system.printerDevice()) {}

RunEnd Menu::run() {
    startUp();
    if (!ended()) {
        keyLoop();
    }
    if (!ended()) {
        showFarewell();
    }
    return runEnd_;
}

void Menu::startUp() {
    savedCursorShape = console_.getCursorShape();
    console_.setCursorShape(hiddenCursorShape);
    console_.clearScreen();

    // CDDRIVE.CDI is looked for only once VGS.EXE has been found.
    if (!locateOrNotice(transferProgramName, transferProgramNotice)) {
        return;
    }
    transferPath = system_.expandPath(searchResult);
    if (!locateOrNotice(driveFileName, driveFileNotice)) {
        return;
    }
    driveFilePath = system_.expandPath(searchResult);
    if (!readDriveSetting()) {
        return;
    }

    sortedOrder = 1;
    catalogue.loadAlphabetically();
    mainScreen.redrawPending = 0;
    console_.setTextBackground(screenColour::blue);
    console_.setTextColour(screenColour::yellow);
    mainScreen.resetWindow();
    console_.clearScreen();
    mainScreen.drawMainScreen();
    mainScreen.drawHighlight();
}

bool Menu::locateOrNotice(std::string_view fileName, const MissingFileNotice& notice) {
    // PATH is fetched for each search.
    searchResult = system_.searchPath(fileName, system_.getEnvironment("PATH"));
    if (searchResult.empty()) {
        showMissingFileNotice(notice);
        return false;
    }
    return true;
}

void Menu::showMissingFileNotice(const MissingFileNotice& notice) {
    for (int line = 0; line < 3; ++line) {
        console_.placeCursor(notice.column, noticeRow + line);
        console_.writeLine(notice.lines[line]);
    }
    // The keystroke is left unread, for whatever reads the keyboard next.
    console_.waitForKeystroke();
    showFarewell();
}

bool Menu::ioCheckPassed() {
    if (system_.ioCheck()) {
        return true;
    }
    runEnd_ = RunEnd::runtimeError;
    return false;
}

bool Menu::readDriveSetting() {
    driveFile_.bind(driveFilePath);
    driveFile_.openForReading();
    if (!ioCheckPassed()) {
        return false;
    }
    driveSetting = driveFile_.readChar();
    driveFile_.skipLine();
    if (!ioCheckPassed()) {
        return false;
    }
    driveFile_.close();
    return ioCheckPassed();
}

void Menu::keyLoop() {
    while (keyLoopPass()) {
    }
}

bool Menu::keyLoopPass() {
    mainScreen.placeCursorOnBar();
    lastKey = console_.readKey();
    const bool scanCode = extendedPrefixRead_;
    extendedPrefixRead_ = !scanCode && lastKey == keyCode::extendedPrefix;
    // Every test sees lastKey as the handlers before it left it; only the
    // drive dialog changes it, to a blank that matches nothing after it.
    if (lastKey == keyCode::f1)
        printList();
    if (lastKey == keyCode::f4)
        toggleOrder();
    if (lastKey == keyCode::f2)
        runTransferProgram();
    if (lastKey == keyCode::f3)
        editDriveSetting();
    if (lastKey == keyCode::pageDown)
        mainScreen.pageDown();
    if (lastKey == keyCode::pageUp)
        mainScreen.pageUp();
    if (lastKey == keyCode::down)
        mainScreen.moveDown();
    if (lastKey == keyCode::up)
        mainScreen.moveUp();
    if (lastKey == keyCode::enter)
        launchImage();
    // The keys beyond the table act only as what they are: Home and End only
    // as extended keys (so a stray "O" of a slow ESC O B never jumps to the
    // end), "/" only as the typed character.
    if (scanCode && lastKey == keyCode::home)
        mainScreen.moveHome();
    if (scanCode && lastKey == keyCode::end)
        mainScreen.moveEnd();
    if (scanCode && lastKey == mouseScanCode)
        reactToMouse();
    if (!scanCode && lastKey == keyCode::find)
        findEntry();
    return lastKey != keyCode::f5 && !ended();
}

}  // namespace quill
