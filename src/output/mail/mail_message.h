#pragma once

// The files and the body of a mailing of slides: which slides go in what order, what the
// attachments are called and what the message says.

#include "imaging/codec.h"
#include "presentation/slide.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace parvello {

// The marked positions from the last to the first: the slide furthest down the list is mailed
// first and gets number 1.
std::vector<int> mailingOrder(std::vector<int> selectedRows);

// "p", then month, day, hour, minute and second of `when` (two digits each), then the running
// number, then ".jpg" or ".png" as the slide is kept.
std::string attachmentName(const std::tm& when, int number, bool saveAsJpeg);

// The name in the folder, or, when a file of that name is there already (two mailings in one
// second), the same name with "_2", "_3", ... before the extension, so that an attachment the
// mail program still holds is never overwritten.
std::filesystem::path freeAttachmentPath(const std::filesystem::path& folder,
                                         const std::string& name);

// A JPEG at quality 50 for slides kept as JPEG; else a PNG of at most 256 colours (a palette
// picture, or 1-bit grey for black and white).
Result<Bytes> attachmentBytes(Picture picture, bool saveAsJpeg);

// "Attached images:" and one line per attachment with its slide's label (line breaks in a label
// as blanks, so the lines match the attachments), each line ended by CR LF as mail bodies are.
std::string mailBody(const std::vector<std::string>& labels);

} // namespace parvello
