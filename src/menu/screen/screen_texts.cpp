// SPDX-License-Identifier: MIT
#include "menu/screen/screen_texts.h"

#include "menu/screen/frame_characters.h"

namespace quill {
namespace {

// Builds the main screen's fixed 80-column lines at compile time and hands them out as views. The
// checks stop the build if an edited text loses its width or the title its gap.
constexpr auto topBorderLine = frameTop<80>();
constexpr FrameLine<80> sideLineCells{frameCharacter::vertical, ' ', frameCharacter::vertical};
constexpr auto bottomBorderLine = frameBottom<80>();

constexpr std::string_view menuText =
    "F1: PRINT LIST    F2: RUN VGS (c)    F3: SET CD-ROM    F4: SORT    F5: QUIT ME !";
// Program name in columns 1-25, blanks to column 58, the credit in 59-80.
constexpr std::string_view titleText =
    "-+ QUILLBARROW   V.1.0 +-                                 (c)QUILLBARROW AUTHORS";

static_assert(menuText.size() == 80);
static_assert(titleText.size() == 80);
// Offset 25 with length 33 covers columns 26 to 58.
static_assert(titleText.substr(25, 33).find_first_not_of(' ') == std::string_view::npos);

}  // namespace

const std::string_view menuLine = menuText;
const std::string_view titleLine = titleText;
// The view points into an array with static storage, so it stays valid for the whole run.
const std::string_view topBorder = topBorderLine.view();
const std::string_view sideLine = sideLineCells.view();
const std::string_view bottomBorder = bottomBorderLine.view();

}  // namespace quill
