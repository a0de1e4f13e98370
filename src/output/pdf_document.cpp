#include "output/pdf_document.h"

#include "output/pdf_fonts.h"
#include "output/pdf_object_spill.h"
#include "output/pdf_text.h"
#include "presentation/label_text.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <hpdf.h>
#include <hpdf_image.h>
#include <hpdf_outline.h>
#include <hpdf_pages.h>
#include <map>

namespace parvello {

// libharu reports failures through a handler and then skips every later call, so the first
// failure is the one worth telling.
//
// libharu keeps every object until the document is written; the spill takes each one out of its
// memory once final (an image when drawn, a destination when set, a page and its content when
// the next page starts, outline entries once closed), so memory does not grow with the slides.
struct PdfDocument::State {
    HPDF_Doc doc = nullptr;
    HPDF_Page page = nullptr;
    HPDF_Font font = nullptr;
    float fontSize = 0;
    // Unicode fonts embedded so far, by their index in UnicodeFonts::installed().
    std::map<std::size_t, HPDF_Font> unicodeFonts;
    bool utfEnabled = false;
    bool failed = false;
    HPDF_STATUS error = HPDF_OK;
    HPDF_STATUS detail = HPDF_OK;
    std::unique_ptr<PdfObjectSpill> spill;

    ~State() {
        spill.reset();
        if (doc)
            HPDF_Free(doc);
    }
};

namespace {

// Marks an outline entry under which no more entries come; libharu leaves an outline's attr unused.
char closedOutlineMark;

bool isClosed(HPDF_Outline outline) {
    return outline->attr == &closedOutlineMark;
}

// Closes the entries under `outline` and takes them out of memory, the deepest first, as
// writing an entry counts the entries under it.
void closeEntriesUnder(PdfObjectSpill& spill, HPDF_Outline outline) {
    for (HPDF_Outline child = HPDF_Outline_GetFirst(outline); child;
         child = HPDF_Outline_GetNext(child)) {
        if (spill.spilled(child))
            continue;
        closeEntriesUnder(spill, child);
        child->attr = &closedOutlineMark;
        spill.spill(child);
    }
}

void recordError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
    auto* state = static_cast<PdfDocument::State*>(user);
    if (state->failed)
        return;
    state->failed = true;
    state->error = error;
    state->detail = detail;
}

HPDF_Date toHpdf(const PdfDate& date) {
    HPDF_Date d{};
    d.year = date.year;
    d.month = date.month;
    d.day = date.day;
    d.hour = date.hour;
    d.minutes = date.minute;
    d.seconds = date.second;
    d.ind = ' '; // local time, no zone
    return d;
}

// libharu adds a filter name only for the data it compresses itself; the brochure's pixels are
// compressed on worker threads beforehand, so their image dictionaries name the filter here.
HPDF_STATUS writeFlateFilter(HPDF_Dict dict, HPDF_Stream stream) {
    (void)dict;
    return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

HPDF_Array indexedColourSpace(HPDF_MMgr mmgr, const std::vector<Rgb>& palette) {
    HPDF_Array space = HPDF_Array_New(mmgr);
    if (!space)
        return nullptr;
    std::vector<HPDF_BYTE> table;
    table.reserve(palette.size() * 3);
    for (const Rgb& colour : palette)
        table.insert(table.end(), {colour.r, colour.g, colour.b});
    HPDF_Binary lookup = HPDF_Binary_New(mmgr, table.data(), static_cast<HPDF_UINT>(table.size()));
    if (!lookup || HPDF_Array_AddName(space, "Indexed") != HPDF_OK ||
        HPDF_Array_AddName(space, "DeviceRGB") != HPDF_OK ||
        HPDF_Array_AddNumber(space, static_cast<HPDF_INT32>(palette.size()) - 1) != HPDF_OK ||
        HPDF_Array_Add(space, lookup) != HPDF_OK)
        return nullptr;
    return space;
}

// An image object over already compressed rows.
HPDF_Image flateImage(HPDF_Doc doc, const PdfSlideImage& image) {
    HPDF_Dict dict = HPDF_DictStream_New(doc->mmgr, doc->xref);
    if (!dict)
        return nullptr;
    dict->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;
    HPDF_STATUS ret = HPDF_Dict_AddName(dict, "Type", "XObject");
    ret += HPDF_Dict_AddName(dict, "Subtype", "Image");
    ret += HPDF_Dict_AddNumber(dict, "Width", image.width);
    ret += HPDF_Dict_AddNumber(dict, "Height", image.height);
    ret += HPDF_Dict_AddNumber(dict, "BitsPerComponent", 8);
    if (image.kind == PdfImageKind::FlateIndexed) {
        HPDF_Array space = indexedColourSpace(doc->mmgr, image.palette);
        ret += space ? HPDF_Dict_Add(dict, "ColorSpace", space) : HPDF_FAILD_TO_ALLOC_MEM;
    } else {
        ret += HPDF_Dict_AddName(dict, "ColorSpace", "DeviceRGB");
    }
    ret += HPDF_Stream_Write(dict->stream, image.data.data(),
                             static_cast<HPDF_UINT>(image.data.size()));
    if (ret != HPDF_OK)
        return nullptr;
    dict->filter = HPDF_STREAM_FILTER_NONE;
    dict->write_fn = writeFlateFilter;
    return dict;
}

// Puts the image in the page's XObject resources under `name`; drawing it later finds it there
// and uses that name instead of making one up.
HPDF_STATUS registerImage(HPDF_Page page, HPDF_Image image, const std::string& name) {
    auto* attr = static_cast<HPDF_PageAttr>(page->attr);
    if (!attr->xobjects) {
        HPDF_Dict resources = static_cast<HPDF_Dict>(
            HPDF_Page_GetInheritableItem(page, "Resources", HPDF_OCLASS_DICT));
        if (!resources)
            return HPDF_PAGE_CANNOT_FIND_OBJECT;
        HPDF_Dict xobjects = HPDF_Dict_New(page->mmgr);
        if (!xobjects)
            return HPDF_FAILD_TO_ALLOC_MEM;
        if (HPDF_STATUS ret = HPDF_Dict_Add(resources, "XObject", xobjects); ret != HPDF_OK)
            return ret;
        attr->xobjects = xobjects;
    }
    return HPDF_Dict_Add(attr->xobjects, name.c_str(), image);
}

std::string describe(HPDF_STATUS error, HPDF_STATUS detail) {
    if (error == HPDF_FAILD_TO_ALLOC_MEM)
        return "out of memory";
    char text[64];
    std::snprintf(text, sizeof text, "PDF library error 0x%04X (detail %u)",
                  static_cast<unsigned>(error), static_cast<unsigned>(detail));
    return text;
}

} // namespace

PdfDate localPdfDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
}

PdfDocument::PdfDocument(std::unique_ptr<State> state) : m_state(std::move(state)) {}

PdfDocument::~PdfDocument() = default;

Status PdfDocument::failure(const char* what) {
    if (!m_state->failed)
        return Error{std::string("Cannot ") + what + " in the PDF document"};
    return Error{std::string("Cannot ") + what +
                 " in the PDF document: " + describe(m_state->error, m_state->detail)};
}

Result<std::unique_ptr<PdfDocument>> PdfDocument::create(float pageWidth, float pageHeight,
                                                         const std::string& producer,
                                                         const PdfDate& created) {
    auto state = std::make_unique<State>();
    state->doc = HPDF_New(recordError, state.get());
    if (!state->doc)
        return Error{"Cannot start a PDF document: out of memory"};
    state->spill = std::make_unique<PdfObjectSpill>(state->doc);
    std::unique_ptr<PdfDocument> document(new PdfDocument(std::move(state)));
    HPDF_Doc doc = document->m_state->doc;
    const HPDF_Date date = toHpdf(created);
    if (HPDF_SetCompressionMode(doc, HPDF_COMP_TEXT | HPDF_COMP_METADATA) != HPDF_OK ||
        HPDF_SetPageMode(doc, HPDF_PAGE_MODE_USE_OUTLINE) != HPDF_OK ||
        HPDF_SetInfoAttr(doc, HPDF_INFO_PRODUCER, producer.c_str()) != HPDF_OK ||
        HPDF_SetInfoDateAttr(doc, HPDF_INFO_CREATION_DATE, date) != HPDF_OK)
        return document->failure("set up the document").error();
    document->m_pageWidth = pageWidth;
    document->m_pageHeight = pageHeight;
    return document;
}

Status PdfDocument::addPage(const char* fontName, float fontSize) {
    State& s = *m_state;
    if (s.page) {
        // Nothing changes the page before once the next starts. Writing the page may still
        // close its content (an unended text object), so the content goes after it.
        HPDF_Dict content = static_cast<HPDF_PageAttr>(s.page->attr)->contents;
        s.spill->spill(s.page);
        s.spill->spill(content);
    }
    s.page = HPDF_AddPage(s.doc);
    if (!s.page || HPDF_Page_SetWidth(s.page, m_pageWidth) != HPDF_OK ||
        HPDF_Page_SetHeight(s.page, m_pageHeight) != HPDF_OK)
        return failure("add a page");
    s.font = HPDF_GetFont(s.doc, fontName, "WinAnsiEncoding");
    s.fontSize = fontSize;
    if (!s.font || HPDF_Page_SetFontAndSize(s.page, s.font, fontSize) != HPDF_OK)
        return failure("set the font");
    return {};
}

// A piece of a label in one font, in that font's encoding.
struct PdfDocument::Run {
    HPDF_Font font = nullptr;
    std::string text;
};

Result<std::vector<PdfDocument::Run>> PdfDocument::labelRuns(std::string_view utf8,
                                                             std::string& actualText) {
    State& s = *m_state;
    actualText.clear();
    if (fitsWinAnsi(utf8))
        return std::vector<Run>{{s.font, winAnsiText(utf8)}};
    const VisualLabel visual = visualLabel(utf8);
    actualText = utf16HexText(visual.read);
    if (!s.utfEnabled) {
        if (HPDF_UseUTFEncodings(s.doc) != HPDF_OK)
            return failure("use Unicode text").error();
        s.utfEnabled = true;
    }
    const UnicodeFonts& fonts = UnicodeFonts::installed();
    std::vector<Run> runs;
    for (const char32_t c : visual.drawn) {
        // The writer's UTF-8 encoder covers the Basic Multilingual Plane only.
        const auto face = c < 0x10000 ? fonts.faceFor(c) : std::nullopt;
        if (!face)
            continue;
        auto loaded = s.unicodeFonts.find(*face);
        if (loaded == s.unicodeFonts.end()) {
            const FontFace& file = fonts.faces()[*face];
            // Only a font collection has faces to choose from.
            const bool collection = std::string_view(file.file).ends_with(".ttc");
            const char* name =
                collection ? HPDF_LoadTTFontFromFile2(s.doc, file.file.c_str(),
                                                      static_cast<HPDF_UINT>(file.index), HPDF_TRUE)
                           : HPDF_LoadTTFontFromFile(s.doc, file.file.c_str(), HPDF_TRUE);
            HPDF_Font font = name ? HPDF_GetFont(s.doc, name, "UTF-8") : nullptr;
            if (!font)
                return failure(("embed the font " + file.file).c_str()).error();
            loaded = s.unicodeFonts.emplace(*face, font).first;
        }
        if (runs.empty() || runs.back().font != loaded->second)
            runs.push_back({loaded->second, {}});
        runs.back().text += utf8Of(c);
    }
    return runs;
}

Result<float> PdfDocument::runsWidth(const std::vector<Run>& runs) {
    State& s = *m_state;
    float width = 0;
    for (const Run& run : runs) {
        if (HPDF_Page_SetFontAndSize(s.page, run.font, s.fontSize) != HPDF_OK)
            return failure("set the font").error();
        width += HPDF_Page_TextWidth(s.page, run.text.c_str());
    }
    if (HPDF_Page_SetFontAndSize(s.page, s.font, s.fontSize) != HPDF_OK || s.failed)
        return failure("measure a text").error();
    return width;
}

Result<float> PdfDocument::labelWidth(std::string_view utf8) {
    std::string actualText;
    auto runs = labelRuns(utf8, actualText);
    if (!runs)
        return runs.error();
    return runsWidth(*runs);
}

Status PdfDocument::drawLabel(std::string_view utf8, float x, float baselineY) {
    State& s = *m_state;
    std::string actualText;
    auto runs = labelRuns(utf8, actualText);
    if (!runs)
        return runs.error();
    if (actualText.empty())
        return drawText(runs->front().text, x, baselineY);
    // The text as typed goes with the drawing, so copying and search find it even where the
    // drawing is reordered or lacks a glyph.
    HPDF_Stream content = static_cast<HPDF_PageAttr>(s.page->attr)->stream;
    if (HPDF_Stream_WriteStr(
            content, ("/Span <</ActualText <" + actualText + ">>> BDC\012").c_str()) != HPDF_OK)
        return failure("draw a text");
    if (HPDF_Page_BeginText(s.page) != HPDF_OK ||
        HPDF_Page_MoveTextPos(s.page, x, baselineY) != HPDF_OK)
        return failure("draw a text");
    for (const Run& run : *runs)
        if (HPDF_Page_SetFontAndSize(s.page, run.font, s.fontSize) != HPDF_OK ||
            HPDF_Page_ShowText(s.page, run.text.c_str()) != HPDF_OK)
            return failure("draw a text");
    if (HPDF_Page_EndText(s.page) != HPDF_OK ||
        HPDF_Page_SetFontAndSize(s.page, s.font, s.fontSize) != HPDF_OK)
        return failure("draw a text");
    if (HPDF_Stream_WriteStr(content, "EMC\012") != HPDF_OK)
        return failure("draw a text");
    return {};
}

Result<PdfOutline> PdfDocument::addOutline(PdfOutline parent, std::string_view title, float left,
                                           float top) {
    State& s = *m_state;
    const auto under = static_cast<HPDF_Outline>(parent.handle);
    if (under && isClosed(under))
        return Error{"Cannot add a bookmark under one that was closed in the PDF document"};
    std::string bytes = outlineTitleBytes(title);
    const bool plain = bytes.rfind("\xFE\xFF", 0) != 0;
    HPDF_Outline outline = HPDF_CreateOutline(s.doc, under, plain ? bytes.c_str() : "", nullptr);
    if (!outline)
        return failure("add a bookmark").error();
    // The entry before now leads to this one and so is final when closed.
    if (HPDF_Outline previous = HPDF_Outline_GetPrev(outline); previous && isClosed(previous))
        s.spill->spill(previous);
    if (!plain) {
        // A C string cannot carry UTF-16, so the title is replaced by a binary string.
        HPDF_Binary unicode =
            HPDF_Binary_New(s.doc->mmgr, reinterpret_cast<HPDF_BYTE*>(bytes.data()),
                            static_cast<HPDF_UINT>(bytes.size()));
        if (!unicode || HPDF_Dict_Add(outline, "Title", unicode) != HPDF_OK)
            return failure("title a bookmark").error();
    }
    HPDF_Destination destination = HPDF_Page_CreateDestination(s.page);
    if (!destination || HPDF_Destination_SetXYZ(destination, left, top, 1) != HPDF_OK ||
        HPDF_Outline_SetDestination(outline, destination) != HPDF_OK ||
        HPDF_Outline_SetOpened(outline, HPDF_FALSE) != HPDF_OK)
        return failure("set a bookmark's destination").error();
    s.spill->spill(destination);
    return PdfOutline{outline};
}

void PdfDocument::closeOutline(PdfOutline outline) {
    State& s = *m_state;
    const auto closed = static_cast<HPDF_Outline>(outline.handle);
    closeEntriesUnder(*s.spill, closed ? closed : s.doc->outlines);
    if (!closed)
        return;
    closed->attr = &closedOutlineMark;
    if (HPDF_Outline_GetNext(closed))
        s.spill->spill(closed);
}

Result<float> PdfDocument::textWidth(std::string_view winAnsi) {
    const std::string text(winAnsi);
    const float width = HPDF_Page_TextWidth(m_state->page, text.c_str());
    if (m_state->failed)
        return failure("measure a text").error();
    return width;
}

Status PdfDocument::drawText(std::string_view winAnsi, float x, float baselineY) {
    const std::string text(winAnsi);
    HPDF_Page page = m_state->page;
    if (HPDF_Page_BeginText(page) != HPDF_OK ||
        HPDF_Page_TextOut(page, x, baselineY, text.c_str()) != HPDF_OK ||
        HPDF_Page_EndText(page) != HPDF_OK)
        return failure("draw a text");
    return {};
}

Status PdfDocument::drawImage(const PdfSlideImage& image, const std::string& name, float x, float y,
                              float width, float height) {
    State& s = *m_state;
    HPDF_Image object = image.kind == PdfImageKind::Jpeg
                            ? HPDF_LoadJpegImageFromMem(s.doc, image.data.data(),
                                                        static_cast<HPDF_UINT>(image.data.size()))
                            : flateImage(s.doc, image);
    if (!object)
        return failure("add a slide picture");
    if (registerImage(s.page, object, name) != HPDF_OK ||
        HPDF_Page_DrawImage(s.page, object, x, y, width, height) != HPDF_OK)
        return failure("draw a slide picture");
    s.spill->spill(object);
    return {};
}

Status PdfDocument::write(const PdfDate& modified, AtomicFileWriter& out) {
    State& s = *m_state;
    if (s.failed || HPDF_SetInfoDateAttr(s.doc, HPDF_INFO_MOD_DATE, toHpdf(modified)) != HPDF_OK)
        return failure("finish the document");
    const HPDF_STATUS written = s.spill->writeDocument(out);
    if (s.spill->fileError())
        return *s.spill->fileError();
    if (written != HPDF_OK) {
        recordError(written, HPDF_OK, &s);
        return failure("finish the document");
    }
    return {};
}

} // namespace parvello
