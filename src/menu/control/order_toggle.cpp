// SPDX-License-Identifier: MIT
#include "menu/control/menu.h"

namespace quill {

void Menu::toggleOrder() {
    sortedOrder = static_cast<std::int16_t>(1 - sortedOrder);
    // Catalogue order is restored by loading again, never by sorting.
    if (sortedOrder == 0) {
        catalogue.loadCatalogue();
    }
    if (sortedOrder == 1) {
        catalogue.sortCatalogue();
    }
    mainScreen.clearHighlight();
    mainScreen.drawList();
    mainScreen.drawHighlight();
}

}  // namespace quill
