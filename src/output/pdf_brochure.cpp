/*
 * Builds a PDF from a list of slides, with the pictures prepared on workers and the pages put
 * together in list order. WritePdfBrochure checks its input, lays out the grid and opens the
 * output, then runInOrder hands each prepared picture to BrochureBuilder::place. The builder
 * carries the current page, the next free cell and the image counter from slide to slide, and
 * begin must run before the first place. The document is written and committed only after the last
 * slide. The Presentation overload just supplies a loader that takes a lock.
 */
#include "output/pdf_brochure.h"

#include "imaging/atomic_file_writer.h"
#include "output/pdf_document.h"
#include "output/pdf_slide_image.h"
#include "output/pdf_text.h"
#include "presentation/ordered_work.h"

#include <cmath>
#include <cstdio>
#include <mutex>

namespace parvello {

namespace {

// These margins leave 524 x 731 points for the grid. With 2 columns and 3 rows the cells are 249 x
// 219, 262 apart across and 243 apart down, and the first row starts at 62.
constexpr std::int32_t MarginX = 36;
constexpr std::int32_t MarginY = 48;
constexpr std::int32_t TextHeight = 12;
constexpr float FontSize = 9;
constexpr const char* FontName = "Helvetica-BoldOblique";
constexpr const char* Producer = "Norvane";
// Image objects are named "xxxx0" to "xxxx65534".
constexpr int ImageNames = 65535;

std::int32_t roundHalfEven(float value) {
    return static_cast<std::int32_t>(std::nearbyint(value));
}

std::string headerText(const PdfDate& date, int page) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d   pg.  %d.", date.year, date.month, date.day,
                  page);
    return text;
}

std::string slideTitle(const trslide& slide, int index) {
    return slide.label.empty() ? "Slide " + std::to_string(index) : slide.label;
}

// Lays the slides out page by page as their pictures arrive in list order.
class BrochureBuilder {
public:
    BrochureBuilder(PdfDocument& document, const PageGrid& grid, SlideScaling scaling,
                    double factor, PdfDate today)
        : m_document(document), m_grid(grid), m_scaling(scaling), m_factor(factor), m_today(today) {
    }

    // The page has to come first because a bookmark's destination is made on the current page, and
    // the contents entry before the page entry that hangs under it.
    Status begin() {
        if (Status page = startPage(); !page)
            return page;
        auto contents = m_document.addOutline({}, " Parvello Contents", 0, BrochurePageHeight);
        if (!contents)
            return contents.error();
        m_contents = *contents;
        return addPageOutline();
    }

    Status place(const trslide& slide, int index, const PdfSlideImage& image) {
        // A full page is noticed only when another slide arrives, so a last page that is exactly
        // full is not followed by an empty one. With 2 x 3 cells the seventh slide opens page 2.
        if (m_cell == m_grid.columns * m_grid.rows) {
            // The page's bookmarks are complete: out of memory with them.
            m_document.closeOutline(m_pageOutline);
            m_cell = 0;
            ++m_page;
            // startPage prints m_page in the header, so the number is raised before it; the new
            // page's bookmark needs the page to exist, so it follows.
            if (Status page = startPage(); !page)
                return page;
            if (Status outline = addPageOutline(); !outline)
                return outline;
        }
        // Cells fill from left to right, then downwards: with 3 columns, cell 7 is row 2, column
        // 1, both counted from 0.
        const CellPoint cell = CellOrigin(m_grid, m_cell / m_grid.columns, m_cell % m_grid.columns);
        ++m_cell;
        const Result<Rect> rect =
            SlideRectInCell(m_grid, cell, slide.width, slide.height, m_scaling, m_factor);
        if (!rect)
            return rect.error();
        // The grid counts y downwards and PDF upwards, hence the subtraction from the page height.
        // The bookmark leads to the corner of the cell, not of the picture, which may be smaller.
        auto entry = m_document.addOutline(m_pageOutline, slideTitle(slide, index),
                                           static_cast<float>(cell.left),
                                           static_cast<float>(BrochurePageHeight - cell.top));
        if (!entry)
            return entry.error();
        // The counter runs through the whole document and is not reset per page, so the 65536th
        // picture is refused.
        if (m_nextName == ImageNames)
            return Error{"image count over max value.."};
        const std::string name = "xxxx" + std::to_string(m_nextName++);
        const float height = static_cast<float>(rect->height());
        // The image is placed by its lower left corner: a top of 62 and a height of 200 give y =
        // 842 - 62 - 200 = 580.
        if (Status drawn =
                m_document.drawImage(image, name, static_cast<float>(rect->Left),
                                     static_cast<float>(BrochurePageHeight - rect->Top) - height,
                                     static_cast<float>(rect->width()), height);
            !drawn)
            return drawn;
        return drawLabel(slide.label, cell);
    }

private:
    Status startPage() {
        if (Status added = m_document.addPage(FontName, FontSize); !added)
            return added;
        // The width is measured in the current page's font, so this has to follow addPage.
        const std::string header = headerText(m_today, m_page);
        const auto width = m_document.textWidth(header);
        if (!width)
            return width.error();
        // Right-aligned three margins in from the page's right edge, 12 points below its top.
        const std::int32_t x = roundHalfEven(BrochurePageWidth - 3 * MarginX - *width);
        return m_document.drawText(header, static_cast<float>(x),
                                   static_cast<float>(BrochurePageHeight - TextHeight));
    }

    Status addPageOutline() {
        auto entry = m_document.addOutline(m_contents, " Page " + std::to_string(m_page), 0,
                                           BrochurePageHeight);
        if (!entry)
            return entry.error();
        m_pageOutline = *entry;
        return {};
    }

    // Centred under the cell, or from the cell's left edge when wider than the cell.
    Status drawLabel(const std::string& label, CellPoint cell) {
        // A blank label draws nothing, but its room under the cell stays, as the grid does not
        // depend on labels.
        if (isBlankLabel(label))
            return {};
        const auto measured = m_document.labelWidth(label);
        if (!measured)
            return measured.error();
        const std::int32_t width = roundHalfEven(*measured);
        // In a cell 249 wide at 36, a label 150 wide starts at 36 + 49 = 85 and one 260 wide
        // starts at 36.
        const std::int32_t x =
            width < m_grid.cellWidth ? cell.left + (m_grid.cellWidth - width) / 2 : cell.left;
        // Measured from the cell and not from the picture, so the labels of a row share one
        // baseline: a cell at 62 and 219 high gives 842 - 293 = 549.
        const std::int32_t baseline =
            BrochurePageHeight - (cell.top + m_grid.cellHeight + TextHeight);
        return m_document.drawLabel(label, static_cast<float>(x), static_cast<float>(baseline));
    }

    // The document and the grid are held by reference and must outlive the builder.
    PdfDocument& m_document;
    const PageGrid& m_grid;
    SlideScaling m_scaling;
    double m_factor;
    PdfDate m_today;
    PdfOutline m_contents;
    PdfOutline m_pageOutline;
    int m_page = 1;
    // The next free cell of the current page; it equals columns x rows when the page is full.
    std::int32_t m_cell = 0;
    int m_nextName = 0;
};

// Width and height are taken separately: slides of 400 x 300 and 200 x 500 give 400 x 500.
SlideSize largestSize(std::span<const trslide> slides) {
    SlideSize size;
    for (const trslide& slide : slides) {
        size.width = std::max(size.width, slide.width);
        size.height = std::max(size.height, slide.height);
    }
    return size;
}

} // namespace

const OutputKind& brochureOutputKind() {
    static constexpr std::string_view names[] = {".pdf"};
    static const OutputKind kind = outputKindOf("a PDF brochure", names);
    return kind;
}

PageGridInput brochureGridInput(std::int32_t columns, std::int32_t rows) {
    // Filled by position, so the order must match the fields of PageGridInput; the compiler would
    // not notice two swapped numbers.
    return {BrochurePageWidth, BrochurePageHeight, MarginX, MarginY, TextHeight, columns, rows};
}

Status WritePdfBrochure(std::span<const trslide> slides, const SlidePictureLoader& load,
                        const std::filesystem::path& path, const BrochureOptions& options,
                        const std::function<void(int done, int total)>& progress) {
    if (slides.empty())
        return Error{"There are no slides to put in a brochure."};
    if (Status name = checkOutputFile(path, brochureOutputKind()); !name)
        return name;
    const Result<PageGrid> grid = LayoutPageGrid(brochureGridInput(options.columns, options.rows));
    if (!grid)
        return grid.error();
    // Stays 1 for FitToCell, where SlideRectInCell does not use it.
    double factor = 1;
    if (options.scaling == SlideScaling::Proportional) {
        const SlideSize largest = largestSize(slides);
        const Result<double> scale = ProportionalScale(*grid, largest.width, largest.height);
        if (!scale)
            return scale.error();
        factor = *scale;
    }
    auto out = AtomicFileWriter::create(path);
    if (!out)
        return out.error();

    // One reading of the clock serves the creation date and every page header, so a run past
    // midnight still shows a single date. The modification date is read afresh at the end.
    const PdfDate begun = localPdfDate();
    auto document = PdfDocument::create(BrochurePageWidth, BrochurePageHeight, Producer, begun);
    if (!document)
        return document.error();
    BrochureBuilder builder(**document, *grid, options.scaling, factor, begun);
    if (Status started = builder.begin(); !started)
        return started;

    const int count = static_cast<int>(slides.size());
    Status status;
    // The first callback runs on the workers and must keep away from the builder and the document,
    // which have no lock. Only the second one, called in list order, touches them.
    runInOrder<PdfSlideImage>(
        count, DefaultSlideWorkers,
        [&](int worker, int index) -> Result<PdfSlideImage> {
            const Result<Picture> picture = load(worker, index);
            if (!picture)
                return picture.error();
            // Done here rather than in place, so that the costly preparation of the pictures is
            // shared among the workers.
            return makePdfSlideImage(*picture, slides[static_cast<std::size_t>(index)].saveAsJpeg);
        },
        [&](int index, Result<PdfSlideImage>&& image) {
            if (image)
                status = builder.place(slides[static_cast<std::size_t>(index)], index, *image);
            else
                status = image.error();
            // Failures of loading, preparing and placing all meet here and get the slide's number
            // counted from 1, so index 4 is reported as "Slide 5: ...".
            if (!status) {
                status =
                    Error{"Slide " + std::to_string(index + 1) + ": " + status.error().message};
                return false;
            }
            if (progress)
                progress(index + 1, count);
            return true;
        });
    // Without this check a document that stopped at a failed slide would be written and committed.
    if (!status)
        return status;
    if (Status written = (*document)->write(localPdfDate(), *out); !written)
        return written;
    return out->commit();
}

Status WritePdfBrochure(Presentation& presentation, const std::filesystem::path& path,
                        const BrochureOptions& options,
                        const std::function<void(int done, int total)>& progress) {
    // The store keeps one file position and one cached picture, so the workers take turns.
    std::mutex store;
    const SlidePictureLoader load = [&](int, int index) -> Result<Picture> {
        Picture picture;
        // Held only while loading; the picture is prepared after the loader returns, so that work
        // still runs in parallel.
        std::lock_guard lock(store);
        if (Status loaded = presentation.loadPicture(index, picture); !loaded)
            return loaded.error();
        return picture;
    };
    return WritePdfBrochure(presentation.slides(), load, path, options, progress);
}

} // namespace parvello
