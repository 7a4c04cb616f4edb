// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "menu/catalogue/catalogue.h"

namespace quill {
namespace {

// Entries drawn from a few characters, high bytes among them, so that
// repeats, shared starts and entries that are the start of others are common.
std::vector<std::string> randomEntries(int count, unsigned seed) {
    static constexpr std::string_view alphabet = "AB \x7f\x80\xf8";
    // For a given seed mt19937 yields the same numbers on every platform, and plain remainders
    // keep it so, which the standard distributions do not promise. A failing table can be made
    // again from its count and seed.
    std::mt19937 random(seed);
    std::vector<std::string> entries;
    for (int k = 0; k < count; ++k) {
        std::string entry;
        // 0 to 4 characters, so empty entries occur too.
        const int length = static_cast<int>(random() % 5);
        for (int c = 0; c < length; ++c) {
            entry += alphabet[random() % alphabet.size()];
        }
        entries.push_back(entry);
    }
    return entries;
}

std::vector<std::string> sortedCopy(std::vector<std::string> entries) {
    // std::string compares as unsigned bytes, a shorter start first.
    std::sort(entries.begin(), entries.end());
    return entries;
}

void expectSortsAs(const std::vector<std::string>& entries, const std::vector<std::string>& want) {
    Catalogue table;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        table.setEntry(static_cast<int>(k) + 1, CatalogueEntry{entries[k]});
    }
    const int count = static_cast<int>(entries.size());
    if (count < Catalogue::capacity) {
        // A marker just past the count. Its first byte, 1, is lower than every byte in the random
        // alphabet, so a sort reaching one position too far would move it ahead of the entries
        // that are not empty. A full table has no room for it.
        table.setEntry(count + 1, CatalogueEntry{"\x01 BEYOND THE COUNT"});
    }
    table.setEntryCount(static_cast<std::int16_t>(count));
    table.sortCatalogue();
    for (int p = 1; p <= count; ++p) {
        ASSERT_EQ(table.entry(p).view(), want[static_cast<std::size_t>(p) - 1]) << "position " << p;
    }
    if (count < Catalogue::capacity) {
        EXPECT_EQ(table.entry(count + 1).view(), "\x01 BEYOND THE COUNT");
    }
}

TEST(CatalogueSortTest, RandomTablesOfEverySizeSortAsBytes) {
    // Sizes around the merge's powers of two, odd ones and the full table.
    for (const int count : {0, 1, 2, 3, 5, 8, 9, 31, 64, 65, 127, 333, 511, 512, 513, 599, 600}) {
        // A failed ASSERT in expectSortsAs leaves only that helper, so the other sizes still run;
        // the trace tells which size failed.
        SCOPED_TRACE(count);
        const std::vector<std::string> entries = randomEntries(count, 7u + count);
        expectSortsAs(entries, sortedCopy(entries));
    }
}

TEST(CatalogueSortTest, OrderedReversedAndAllEqualTables) {
    std::vector<std::string> ascending;
    for (int k = 0; k < Catalogue::capacity; ++k) {
        // Counting from 1000 keeps the numbers at four digits, so byte order is also number order.
        // Counted from 0, ENTRY 10 would come before ENTRY 9.
        ascending.push_back("ENTRY " + std::to_string(1000 + k));
    }
    const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
    const std::vector<std::string> same(Catalogue::capacity, "SAME");
    const std::vector<std::vector<std::string>> tables = {ascending, descending, same};
    for (const auto& table : tables) {
        expectSortsAs(table, sortedCopy(table));
    }
}

TEST(CatalogueSortTest, OwnEntriesLoadAlphabeticallyAsTheyStand) {
    const std::vector<std::string> entries = randomEntries(Catalogue::capacity, 42u);
    // The views point into entries, which must stay alive and unchanged for as long as they are
    // used.
    std::vector<std::string_view> views(entries.begin(), entries.end());
    Catalogue table;
    table.useEntries(views);
    table.loadAlphabetically();
    const std::vector<std::string> want = sortedCopy(entries);
    ASSERT_EQ(table.entryCount(), Catalogue::capacity);
    for (int p = 1; p <= Catalogue::capacity; ++p) {
        ASSERT_EQ(table.entry(p).view(), want[static_cast<std::size_t>(p) - 1]) << p;
    }
    // Loading again gives the file's own order back.
    table.loadCatalogue();
    EXPECT_EQ(table.entry(1).view(), entries[0]);
    EXPECT_EQ(table.entry(Catalogue::capacity).view(), entries.back());
}

}  // namespace
}  // namespace quill
