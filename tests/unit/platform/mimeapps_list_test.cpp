/*
 * Checks how a grouped key=value text naming the programs for each MIME type is read and edited. A
 * test parses a literal text, then either asks entries() for a key or changes one with
 * setEntries() and compares the whole of text(). Comparing the full text, not only the changed
 * key, is what proves that comments, blank lines and other groups survive an edit.
 */
#include "platform/freedesktop/mimeapps_list.h"

#include <gtest/gtest.h>

namespace parvello {
namespace {

using Ids = std::vector<std::string>;

TEST(MimeAppsList, ReadsTheFirstKeyOfAGroupWithSpacesAndEmptyItems) {
    // The second image/png line of the default group loses to the first, so d.desktop never shows
    // up. The empty item between the two semicolons is dropped, as are the spaces and the carriage
    // return.
    const auto list = MimeAppsList::parse("[Added Associations]\nimage/png=a.desktop;\n"
                                          "[Default Applications]\n"
                                          " image/png = b.desktop;;c.desktop \r\n"
                                          "image/png=d.desktop;\n");
    EXPECT_EQ(list.entries(DefaultApplicationsGroup, "image/png"), (Ids{"b.desktop", "c.desktop"}));
    EXPECT_EQ(list.entries(AddedAssociationsGroup, "image/png"), (Ids{"a.desktop"}));
    EXPECT_TRUE(list.entries(DefaultApplicationsGroup, "image/gif").empty());
}

TEST(MimeAppsList, ChangingOneKeyKeepsEveryOtherLineAsItWas) {
    const std::string text = "# my choices\n[Default Applications]\nimage/png=gimp.desktop;\n"
                             "text/plain=vim.desktop;\n\n[Other]\nkey=value\n";
    auto list = MimeAppsList::parse(text);
    EXPECT_EQ(list.text(), text);
    list.setEntries(DefaultApplicationsGroup, "image/png", {"ours.desktop"});
    // A new key goes below the group's last entry and above the blank line, so the gap before
    // [Other] stays.
    list.setEntries(DefaultApplicationsGroup, "image/gif", {"ours.desktop"});
    EXPECT_EQ(list.text(), "# my choices\n[Default Applications]\nimage/png=ours.desktop;\n"
                           "text/plain=vim.desktop;\nimage/gif=ours.desktop;\n\n[Other]\n"
                           "key=value\n");
}

TEST(MimeAppsList, AnEmptyListRemovesTheKeyAndRepetitionsGo) {
    auto list = MimeAppsList::parse("[Default Applications]\nimage/png=a;\nimage/png=b;\n"
                                    "image/gif=c;\n");
    // The first of the two lines takes the new value in its place and the second one goes.
    list.setEntries(DefaultApplicationsGroup, "image/png", {"x"});
    EXPECT_EQ(list.text(), "[Default Applications]\nimage/png=x;\nimage/gif=c;\n");
    list.setEntries(DefaultApplicationsGroup, "image/png", {});
    EXPECT_EQ(list.text(), "[Default Applications]\nimage/gif=c;\n");
}

TEST(MimeAppsList, AMissingGroupIsAddedAfterACutOffLastLine) {
    // The last line has no newline, so one must be added first, or the new header would be glued
    // to "a;b".
    auto list = MimeAppsList::parse("[Added Associations]\nimage/png=a;b");
    list.setEntries(DefaultApplicationsGroup, "image/png", {"x"});
    EXPECT_EQ(list.text(),
              "[Added Associations]\nimage/png=a;b\n\n[Default Applications]\nimage/png=x;\n");
    // With nothing before it, the new group gets no blank line above.
    auto empty = MimeAppsList::parse("");
    empty.setEntries(AddedAssociationsGroup, "image/bmp", {"x", "y"});
    EXPECT_EQ(empty.text(), "[Added Associations]\nimage/bmp=x;y;\n");
}

TEST(MimeAppsList, GarbageLinesStayWhereTheyWere) {
    // The length is given because a NUL is among the bytes, and a plain C string would end there.
    const std::string damaged = std::string("[Default Applications\n\x01\xff\0junk\n", 25) +
                                "=no key\n[Default Applications]\nimage/png\nimage/png=a;\n";
    auto list = MimeAppsList::parse(damaged);
    EXPECT_EQ(list.text(), damaged);
    // The line "image/png" has no equals sign, so it does not count as the key's first entry.
    EXPECT_EQ(list.entries(DefaultApplicationsGroup, "image/png"), (Ids{"a"}));
    list.setEntries(DefaultApplicationsGroup, "image/png", {"x"});
    EXPECT_EQ(list.text(), std::string("[Default Applications\n\x01\xff\0junk\n", 25) +
                               "=no key\n[Default Applications]\nimage/png\nimage/png=x;\n");
}

} // namespace
} // namespace parvello
