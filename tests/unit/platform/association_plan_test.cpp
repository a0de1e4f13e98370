/*
 * Checks the step from ticks in the dialog to the list of changes, without touching any files.
 * Extensions are marked by their index, planAssociations merges them by MIME type, and describe
 * turns the requests into text that can be compared in one go.
 */
#include "platform/freedesktop/association_plan.h"

#include <gtest/gtest.h>

namespace parvello {
namespace {

// Makes one flag for each extension, in the dialog's order, with the given ones set. The indexes
// aren't checked, so they must be below the number of extensions.
std::vector<bool> only(std::initializer_list<std::size_t> indexes) {
    std::vector<bool> marks(associablePictureTypes().size(), false);
    for (const std::size_t i : indexes)
        marks[i] = true;
    return marks;
}

// Writes + for associate and - for remove, with a space after every type, so the order of the
// requests is compared as well.
std::string describe(const std::vector<AssociationRequest>& requests) {
    std::string text;
    for (const auto& request : requests)
        text +=
            (request.change == AssociationChange::Associate ? "+" : "-") + request.mimeType + " ";
    return text;
}

// Indexes in the dialog's order.
constexpr std::size_t Bmp = 0, Jpg = 1, Jpeg = 2, Png = 3, Gif = 4, Dib = 11, Cur = 13;

TEST(AssociationPlan, ListsTheFourteenExtensionsInTheirOrder) {
    std::string extensions;
    for (const auto& type : associablePictureTypes())
        extensions += std::string(type.extension) + " ";
    EXPECT_EQ(extensions,
              ".BMP .JPG .JPEG .PNG .GIF .TIF .TIFF .PCX .TGA .WMF .EMF .DIB .ICO .CUR ");
    EXPECT_EQ(mimeTypeOfExtension("cur"), "image/x-win-bitmap");
    EXPECT_EQ(mimeTypeOfExtension(".Jpeg"), "image/jpeg");
    EXPECT_EQ(mimeTypeOfExtension(".xyz"), std::nullopt);
}

TEST(AssociationPlan, TickedAreAssociatedAgainAndOnlyOursAreRemoved) {
    const auto types = associablePictureTypes();
    EXPECT_EQ(describe(planAssociations(types, only({}), only({}))), "");
    // PNG is already ours and is still requested again, while CUR is new.
    EXPECT_EQ(describe(planAssociations(types, only({Png, Cur}), only({Png}))),
              "+image/png +image/x-win-bitmap ");
    EXPECT_EQ(describe(planAssociations(types, only({}), only({Gif}))), "-image/gif ");
}

TEST(AssociationPlan, ExtensionsSharingATypeActTogether) {
    const auto types = associablePictureTypes();
    // One tick keeps the type, whatever its sibling says.
    EXPECT_EQ(describe(planAssociations(types, only({Jpeg}), only({Jpg, Jpeg}))), "+image/jpeg ");
    // BMP and DIB are both image/bmp, so ticking either gives one request, and removal comes only
    // when neither is ticked.
    EXPECT_EQ(describe(planAssociations(types, only({Dib}), only({}))), "+image/bmp ");
    EXPECT_EQ(describe(planAssociations(types, only({}), only({Bmp, Dib}))), "-image/bmp ");
}

} // namespace
} // namespace parvello
