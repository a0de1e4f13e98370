#pragma once

// The PDF writer as the brochure uses it: pages, standard-font text, bookmarks with their
// destinations, and image objects registered under names of the caller's choosing. It is the
// one place that knows the PDF library; nothing of it shows in this header.

#include "imaging/atomic_file_writer.h"
#include "imaging/result.h"
#include "output/pdf_slide_image.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace parvello {

// A date and time as PDF date strings hold it (D:YYYYMMDDHHMMSS), in local time.
struct PdfDate {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

PdfDate localPdfDate();

// A bookmark; the document's outline root is the default one.
struct PdfOutline {
    void* handle = nullptr;
};

class PdfDocument {
public:
    // A document with a page size, Flate-compressed page contents and fonts, an outline, the given
    // Producer and a CreationDate.
    static Result<std::unique_ptr<PdfDocument>>
    create(float pageWidth, float pageHeight, const std::string& producer, const PdfDate& created);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Starts a new page, which becomes the current one, with the standard font `fontName` in
    // Windows ANSI encoding at `fontSize` points for its text.
    Status addPage(const char* fontName, float fontSize);

    // A closed bookmark under `parent` titled with UTF-8 text, leading to the current page at
    // (left, top) in PDF coordinates with zoom 1.
    Result<PdfOutline> addOutline(PdfOutline parent, std::string_view title, float left, float top);

    // No more bookmarks go anywhere under `outline` (the root by default): those under it are
    // taken out of memory now, and `outline` itself once one after it is added. Adding one under
    // it later is refused.
    void closeOutline(PdfOutline outline);

    // Widths and text are in the Windows ANSI encoding (see winAnsiText); `baselineY` is in PDF
    // coordinates, y growing upwards.
    Result<float> textWidth(std::string_view winAnsi);
    Status drawText(std::string_view winAnsi, float x, float baselineY);

    // A user's text in UTF-8, drawn with the page's standard font when Windows ANSI carries it,
    // else with subsets of Unicode TrueType fonts embedded in the document, in the visual order
    // of the bidirectional algorithm, and marked with the text as typed for copying and search.
    // Characters no installed font has are left out of the drawing but not of that text.
    Result<float> labelWidth(std::string_view utf8);
    Status drawLabel(std::string_view utf8, float x, float baselineY);

    // Adds the image as an object of its own under `name` and draws it on the current page into
    // the rectangle whose bottom-left corner is (x, y).
    Status drawImage(const PdfSlideImage& image, const std::string& name, float x, float y,
                     float width, float height);

    // Sets the ModDate and writes the whole document.
    Status write(const PdfDate& modified, AtomicFileWriter& out);

    // The library's own state, public only for its error handler.
    struct State;

private:
    explicit PdfDocument(std::unique_ptr<State> state);
    Status failure(const char* what);

    struct Run;
    Result<std::vector<Run>> labelRuns(std::string_view utf8, std::string& actualText);
    Result<float> runsWidth(const std::vector<Run>& runs);

    std::unique_ptr<State> m_state;
    float m_pageWidth = 0;
    float m_pageHeight = 0;
};

} // namespace parvello
