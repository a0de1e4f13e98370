/*
 * Prepares the parts of a mail that carries slides: the order of the rows, a name, a path and the
 * encoded bytes for an attachment, and the body text. The functions share no state, so the caller
 * joins them up. A name such as attachmentName builds goes to freeAttachmentPath, which looks at
 * the folder but creates nothing there.
 */
#include "output/mail/mail_message.h"

#include "imaging/ops/colour_reduction.h"
#include "presentation/label_text.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <system_error>

namespace parvello {

std::vector<int> mailingOrder(std::vector<int> selectedRows) {
    std::sort(selectedRows.begin(), selectedRows.end(), std::greater<>());
    // unique drops only equal neighbours, so it needs the sort before it: rows 2, 5, 2 become 5,
    // 2, 2 and then 5, 2.
    selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
    return selectedRows;
}

std::string attachmentName(const std::tm& when, int number, bool saveAsJpeg) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "p%02d%02d%02d%02d%02d%d", when.tm_mon + 1, when.tm_mday,
                  when.tm_hour, when.tm_min, when.tm_sec, number);
    return std::string(stamp) + (saveAsJpeg ? ".jpg" : ".png");
}

std::filesystem::path freeAttachmentPath(const std::filesystem::path& folder,
                                         const std::string& name) {
    std::filesystem::path path = folder / name;
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    // A name that cannot even be looked at counts as free: writing it then fails with a message.
    const auto taken = [](const std::filesystem::path& candidate) {
        std::error_code error;
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // taken.
        const auto type = std::filesystem::symlink_status(candidate, error).type();
        return type != std::filesystem::file_type::not_found &&
               type != std::filesystem::file_type::none;
    };
    // Each try starts from the original stem, so after "a_2.png" comes "a_3.png", not "a_2_3.png".
    for (int copy = 2; taken(path); ++copy)
        path = folder / (stem + "_" + std::to_string(copy) + extension);
    return path;
}

Result<Bytes> attachmentBytes(Picture picture, bool saveAsJpeg) {
    if (saveAsJpeg)
        return encodePicture(picture, ImageFormat::Jpeg, EncodeOptions{.jpegQuality = 50});
    if (!picture.isMono()) {
        if (Status reduced = reduceColours(picture, MaxPaletteColours); !reduced)
            return reduced.error();
    }
    return encodePicture(picture, ImageFormat::Png, EncodeOptions{.pngPalette = true});
}

std::string mailBody(const std::vector<std::string>& labels) {
    std::string body = "Attached images:\r\n";
    for (const std::string& label : labels)
        body += singleLineLabel(label) + "\r\n";
    return body;
}

} // namespace parvello
