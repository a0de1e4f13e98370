// The undo history when the picture store cannot take its pictures: the store's writes are made to
// fail for real by a file size limit, as a full disk fails them.

#include "editor/core/picture_document.h"
#include "editor/core/undo_history.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

namespace parvello::test {
namespace {

Picture shade(std::uint8_t value) {
    Picture picture(40, 30);
    picture.fill({value, value, value});
    return picture;
}

TEST(UndoOnAFullDisk, EditsGoOnWithTheStepsInMemoryAndTheUserIsToldOnce) {
    PictureDocument doc;
    doc.load(shade(0));
    const FileSizeLimit full(512);
    for (std::uint8_t step = 1; step <= 5; ++step)
        ASSERT_TRUE(doc.paste(shade(step)).ok()) << "step " << int(step);
    const auto notice = doc.takeHistoryNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_NE(notice->find("File too large"), std::string::npos) << *notice;
    EXPECT_EQ(notice->find("slide"), std::string::npos) << *notice;
    ASSERT_TRUE(doc.paste(shade(6)).ok());
    EXPECT_FALSE(doc.takeHistoryNotice().has_value()) << "said once";

    // Every step is still there, both ways.
    for (int step = 5; step >= 0; --step) {
        ASSERT_TRUE(doc.undo().ok());
        EXPECT_EQ(doc.picture(), shade(static_cast<std::uint8_t>(step)));
    }
    EXPECT_FALSE(doc.canUndo());
    for (int step = 1; step <= 6; ++step) {
        ASSERT_TRUE(doc.redo().ok());
        EXPECT_EQ(doc.picture(), shade(static_cast<std::uint8_t>(step)));
    }
}

TEST(UndoOnAFullDisk, TheOldestStepsGoWhenTheMemoryLimitIsReached) {
    const std::size_t pictureBytes = shade(0).bytes().size();
    UndoHistory history(UndoHistory::DefaultLimit, 3 * pictureBytes);
    const FileSizeLimit full(512);
    for (std::uint8_t step = 0; step < 8; ++step)
        ASSERT_TRUE(history.record(shade(step), {}, step).ok());
    // Three held for want of the store, and the newest, which is held anyway.
    EXPECT_EQ(history.undoCount(), 4);
    Picture current = shade(100);
    for (int step = 7; step >= 4; --step) {
        auto back = history.undo(current, {}, 0);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back->picture, shade(static_cast<std::uint8_t>(step)));
        current = std::move(*back->picture);
    }
    EXPECT_FALSE(history.canUndo());
}

TEST(UndoHistory, StepsThatWentToTheStoreComeBack) {
    UndoHistory history;
    for (std::uint8_t step = 0; step < 6; ++step) {
        if (step % 2)
            history.prepareRecord(); // as a command does while its operation runs
        ASSERT_TRUE(history.record(shade(step), {}, step).ok());
    }
    EXPECT_FALSE(history.takeNotice().has_value());
    Picture current = shade(100);
    for (int step = 5; step >= 0; --step) {
        auto back = history.undo(current, {}, 10 + step);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back->picture, shade(static_cast<std::uint8_t>(step)));
        EXPECT_EQ(back->state, static_cast<std::uint64_t>(step));
        current = std::move(*back->picture);
    }
    for (int step = 0; step < 6; ++step) {
        auto forward = history.redo(current, {}, 0);
        ASSERT_TRUE(forward.ok());
        EXPECT_EQ(*forward->picture,
                  step == 5 ? shade(100) : shade(static_cast<std::uint8_t>(step + 1)));
        current = std::move(*forward->picture);
    }
}

} // namespace
} // namespace parvello::test
