#pragma once

// Looking into printed PDF files with poppler's tools, as a reader of the file would.

#include "imaging/picture.h"

#include <filesystem>
#include <string>

namespace parvello::test {

// A picture of one colour, easy to find again on a printed page.
Picture solidPicture(int width, int height, Rgb colour);
// Colours alike within `tolerance` in every channel: printing and rendering round a little.
bool nearColour(Rgb a, Rgb b, int tolerance = 8);

// pdfinfo's page count; -1 when the file cannot be read.
int pdfPageCount(const std::filesystem::path& pdf);
// pdftotext's text of the whole file in the order it was drawn, page breaks as form feeds.
// pdftotext turns a gap between words into one blank whatever its width, so "pg.  1." reads
// "pg. 1." here.
std::string pdfText(const std::filesystem::path& pdf);
// One page (from 1) rendered by pdftoppm at `dpi`; null when it fails.
Picture pdfPage(const std::filesystem::path& pdf, int page, int dpi);

} // namespace parvello::test
