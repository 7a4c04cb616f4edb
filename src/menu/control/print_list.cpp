// SPDX-License-Identifier: MIT
#include "menu/control/menu.h"

namespace quill {
namespace {

constexpr int entriesPerPage = 56;
constexpr int blankLinesPerPage = 13;

}  // namespace

// The whole catalogue in its current order, 56 entries to a page and 13 lines
// of one blank after each page; nothing else reaches the printer.
void Menu::printList() {
    const int count = catalogue.entryCount();
    for (int first = 1; first <= count; first += entriesPerPage) {
        const int last = first + entriesPerPage - 1 < count ? first + entriesPerPage - 1 : count;
        for (int position = first; position <= last; ++position) {
            printerDevice_.write(catalogue.entry(position));
            printerDevice_.endLine();
            if (!ioCheckPassed()) {
                return;
            }
        }
        for (int line = 0; line < blankLinesPerPage; ++line) {
            printerDevice_.write(" ");
            printerDevice_.endLine();
            if (!ioCheckPassed()) {
                return;
            }
        }
    }
}

}  // namespace quill
