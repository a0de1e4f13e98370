/*
 * Moves finished libharu objects into a temporary file and later assembles the PDF from it.
 * spill() serialises an object, records its offset and size under its object number and empties it
 * in memory. writeDocument() then walks the cross-reference table by number, copying recorded
 * bytes or serialising what is still in memory, and notes the offsets that the table at the end
 * needs. A spilled object must not change afterwards, since the recorded bytes are what goes out.
 */
#include "output/pdf_object_spill.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <hpdf_objects.h>
#include <hpdf_outline.h>
#include <hpdf_pages.h>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

namespace parvello {

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;

// libharu keeps flags such as HPDF_OTYPE_INDIRECT in the top byte of obj_id, so the low 24 bits
// are the number: 0x40000007 gives 7.
HPDF_UINT objectNumber(const void* object) {
    return static_cast<const HPDF_Obj_Header*>(object)->obj_id & 0x00FFFFFF;
}

bool isOutline(HPDF_Dict dict) {
    return dict->header.obj_class == (HPDF_OCLASS_DICT | HPDF_OSUBCLASS_OUTLINE);
}

// What counting an outline entry's parent's entries still reads from it (see CountChild).
bool keptInOutline(std::string_view key, bool open) {
    return key == "Next" || (open && (key == "First" || key == "_OPENED"));
}

void hollowDict(HPDF_Dict dict) {
    const bool outline = isOutline(dict);
    // Read before the loop, which may remove the element that holds the flag.
    const bool open = outline && HPDF_Outline_GetOpened(dict);
    HPDF_List elements = dict->list;
    // Counting down keeps the remaining indices valid, as a removal moves only the elements behind
    // it.
    for (HPDF_UINT i = elements->count; i-- > 0;) {
        const auto* element = static_cast<HPDF_DictElement>(HPDF_List_ItemAt(elements, i));
        if (!(outline && keptInOutline(element->key, open)))
            HPDF_Dict_RemoveElement(dict, element->key);
    }
    // Removing elements leaves the list's own pointer array allocated; clearing frees that too. An
    // outline entry that kept elements still needs it.
    if (elements->count == 0)
        HPDF_List_Clear(elements);
    if (dict->stream) {
        HPDF_Stream_Free(dict->stream);
        dict->stream = nullptr;
    }
    if (dict->header.obj_class == (HPDF_OCLASS_DICT | HPDF_OSUBCLASS_PAGE)) {
        // The resources went with the elements and the content stream is an object of its own.
        auto* page = static_cast<HPDF_PageAttr>(dict->attr);
        page->fonts = nullptr;
        page->xobjects = nullptr;
        page->ext_gstates = nullptr;
        page->contents = nullptr;
        page->stream = nullptr;
    }
    dict->before_write_fn = nullptr;
    dict->write_fn = nullptr;
    dict->after_write_fn = nullptr;
}

} // namespace

// The finished file, written in large pieces, with the position the cross-reference table
// needs.
class PdfObjectSpill::Output {
public:
    explicit Output(AtomicFileWriter& file) : m_file(file) { m_buffer.reserve(ChunkSize); }

    std::uint64_t position() const { return m_position; }
    const std::optional<Error>& error() const { return m_error; }

    // The position counts bytes as they are accepted, buffered or not, so it is the offset they
    // will have in the file. Older bytes are flushed before a large block bypasses the buffer,
    // which keeps the order. With 60000 bytes waiting, another 10000 would pass 65536, so the
    // 60000 go out first and the 10000 start the buffer afresh. After an error nothing more is
    // accepted.
    HPDF_STATUS put(const HPDF_BYTE* bytes, std::size_t size) {
        if (m_error)
            return HPDF_FILE_IO_ERROR;
        m_position += size;
        if (m_buffer.size() + size > ChunkSize && flush() != HPDF_OK)
            return HPDF_FILE_IO_ERROR;
        if (size >= ChunkSize)
            return written(m_file.write(ByteView(bytes, size)));
        m_buffer.insert(m_buffer.end(), bytes, bytes + size);
        return HPDF_OK;
    }

    HPDF_STATUS flush() {
        const HPDF_STATUS status = written(m_file.write(ByteView(m_buffer)));
        m_buffer.clear();
        return status;
    }

    static HPDF_STATUS fromLibrary(HPDF_Stream stream, const HPDF_BYTE* bytes, HPDF_UINT size) {
        return static_cast<Output*>(stream->attr)->put(bytes, size);
    }

private:
    HPDF_STATUS written(Status status) {
        // The first error is kept, and from then on each call reports failure.
        if (!status && !m_error)
            m_error = status.error();
        return m_error ? HPDF_FILE_IO_ERROR : HPDF_OK;
    }

    AtomicFileWriter& m_file;
    Bytes m_buffer;
    std::uint64_t m_position = 0;
    std::optional<Error> m_error;
};

PdfObjectSpill::~PdfObjectSpill() {
    if (m_file)
        std::fclose(m_file);
}

// m_end moves only after a complete write. A partial one leaves the file longer than m_end, which
// does no harm because spill() then sets m_failed and appends nothing more.
HPDF_STATUS PdfObjectSpill::toSpill(HPDF_Stream stream, const HPDF_BYTE* bytes, HPDF_UINT size) {
    auto& spill = *static_cast<PdfObjectSpill*>(stream->attr);
    if (std::fwrite(bytes, 1, size, spill.m_file) != size)
        return HPDF_FILE_IO_ERROR;
    spill.m_end += size;
    return HPDF_OK;
}

bool PdfObjectSpill::spilled(const void* object) const {
    const HPDF_UINT number = objectNumber(object);
    return number < m_places.size() && m_places[number].size > 0;
}

void PdfObjectSpill::spill(void* object) {
    const auto* header = static_cast<const HPDF_Obj_Header*>(object);
    const HPDF_UINT16 kind = header->obj_class & HPDF_OCLASS_ANY;
    // An object without the indirect flag has no number to be recorded under. An error already
    // pending in the document also stops the spill, as the HPDF_ResetError calls below would
    // otherwise wipe it.
    if (m_failed || !(header->obj_id & HPDF_OTYPE_INDIRECT) || spilled(object) ||
        (kind != HPDF_OCLASS_DICT && kind != HPDF_OCLASS_ARRAY) || m_doc->error.error_no != HPDF_OK)
        return;
    if (!m_file && !(m_file = std::tmpfile())) {
        m_failed = true;
        return;
    }
    HPDF_Stream stream = HPDF_CallbackWriter_New(m_doc->mmgr, toSpill, this);
    if (!stream) {
        m_failed = true;
        // The object is still whole in memory, so the library's error is cleared and does not make
        // later calls on the document fail.
        HPDF_ResetError(m_doc);
        return;
    }
    const std::uint64_t start = m_end;
    // No encryption is passed, which is why writeDocument() refuses an encrypted document.
    const HPDF_STATUS written = HPDF_Obj_WriteValue(object, stream, nullptr);
    HPDF_Stream_Free(stream);
    if (written != HPDF_OK) {
        // Writing it again at the end gives the same bytes: what writing changed in the object
        // (a stream's length, filter names, an outline's count) it sets the same way each time.
        m_failed = true;
        HPDF_ResetError(m_doc);
        return;
    }
    const HPDF_UINT number = objectNumber(object);
    // Object 12 as the first one grows the table to 13 places; the skipped numbers keep size 0 and
    // so count as not spilled.
    if (m_places.size() <= number)
        m_places.resize(number + 1);
    m_places[number] = {start, m_end - start};
    // The contents are freed only here, once the bytes are written and their place is recorded.
    if (kind == HPDF_OCLASS_DICT)
        hollowDict(static_cast<HPDF_Dict>(object));
    else
        HPDF_Array_Clear(static_cast<HPDF_Array>(object));
}

// Copies one object in pieces of at most ChunkSize: 150000 bytes take reads of 65536, 65536 and
// 18928 when none comes back short. pread bypasses stdio's buffer, so writeDocument() must flush
// m_file before calling this.
HPDF_STATUS PdfObjectSpill::copySpilled(const Place& place, Output& output) {
    const int fd = ::fileno(m_file);
    std::array<HPDF_BYTE, ChunkSize> chunk;
    std::uint64_t done = 0;
    while (done < place.size) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), place.size - done));
        const ssize_t n =
            ::pread(fd, chunk.data(), wanted, static_cast<off_t>(place.offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_fileError =
                Error{std::string("Cannot read back the PDF document's temporary file: ") +
                      (n < 0 ? std::strerror(errno) : "it is shorter than written")};
            return HPDF_FILE_IO_ERROR;
        }
        if (HPDF_STATUS put = output.put(chunk.data(), static_cast<std::size_t>(n)); put != HPDF_OK)
            return put;
        done += static_cast<std::uint64_t>(n);
    }
    return HPDF_OK;
}

// As HPDF_SaveToStream writes an unencrypted document with one cross-reference section.
HPDF_STATUS PdfObjectSpill::writeDocument(AtomicFileWriter& out) {
    static constexpr const char* Headers[] = {
        "%PDF-1.2\012%\267\276\255\252\012", "%PDF-1.3\012%\267\276\255\252\012",
        "%PDF-1.4\012%\267\276\255\252\012", "%PDF-1.5\012%\267\276\255\252\012",
        "%PDF-1.6\012%\267\276\255\252\012", "%PDF-1.7\012%\267\276\255\252\012"};
    HPDF_Doc doc = m_doc;
    HPDF_Xref xref = doc->xref;
    const auto version = static_cast<std::size_t>(doc->pdf_version);
    // With a single section starting at 0, an entry's index is its object number, which the loops
    // below and m_places rely on.
    if (doc->encrypt_on || xref->prev || xref->start_offset != 0 || version >= std::size(Headers))
        return HPDF_INVALID_DOCUMENT;
    // A failed write may have lost objects spilled before it, still in the stream's buffer.
    errno = 0;
    if (m_file && (std::fflush(m_file) != 0 || std::ferror(m_file))) {
        m_fileError = Error{std::string("Cannot write the PDF document's temporary file: ") +
                            std::strerror(errno ? errno : EIO)};
        return HPDF_FILE_IO_ERROR;
    }
    Output output(out);
    HPDF_Stream stream = HPDF_CallbackWriter_New(doc->mmgr, Output::fromLibrary, &output);
    if (!stream)
        return HPDF_FAILD_TO_ALLOC_MEM;
    // Each return from here on goes through this, so the stream is freed once and a failure of the
    // output file reaches fileError(). An error set by copySpilled() is left in place.
    const auto finish = [&](HPDF_STATUS status) {
        HPDF_Stream_Free(stream);
        if (output.error())
            m_fileError = output.error();
        return status;
    };
    // Must hold each formatted line whole, because text() takes snprintf's result as the number of
    // bytes to send.
    char line[64];
    const auto text = [&](int length) {
        return output.put(reinterpret_cast<const HPDF_BYTE*>(line),
                          static_cast<std::size_t>(length));
    };

    HPDF_STATUS status = HPDF_Stream_WriteStr(stream, Headers[version]);
    if (status == HPDF_OK)
        status = HPDF_Dict_Add(doc->trailer, "Root", doc->catalog);
    if (status == HPDF_OK)
        status = HPDF_Dict_Add(doc->trailer, "Info", doc->info);
    const HPDF_UINT count = xref->entries->count;
    // Entry 0 heads the list of free entries and has no object to write, so objects start at 1;
    // the table below does include it.
    for (HPDF_UINT number = 1; status == HPDF_OK && number < count; ++number) {
        HPDF_XrefEntry entry = HPDF_Xref_GetEntry(xref, number);
        // Taken before the "obj" line, where readers will look for the object. It is right only
        // because library output and text() both pass through `output`.
        entry->byte_offset = static_cast<HPDF_UINT>(output.position());
        status = text(std::snprintf(line, sizeof line, "%u %u obj\012", number,
                                    static_cast<unsigned>(entry->gen_no)));
        if (status != HPDF_OK)
            break;
        if (number < m_places.size() && m_places[number].size > 0)
            status = copySpilled(m_places[number], output);
        else
            status = HPDF_Obj_WriteValue(entry->obj, stream, nullptr);
        if (status == HPDF_OK)
            status = HPDF_Stream_WriteStr(stream, "\012endobj\012");
    }
    if (status != HPDF_OK)
        return finish(status);

    xref->addr = static_cast<HPDF_UINT>(output.position());
    status = text(std::snprintf(line, sizeof line, "xref\012%u %u\012", 0U, count));
    for (HPDF_UINT number = 0; status == HPDF_OK && number < count; ++number) {
        HPDF_XrefEntry entry = HPDF_Xref_GetEntry(xref, number);
        // The PDF format fixes an entry at 20 bytes, line end included, so that readers can seek
        // to it by number. An object at offset 15 gives "0000000015 00000 n" and the two end
        // bytes.
        status = text(std::snprintf(line, sizeof line, "%010u %05u %c\015\012", entry->byte_offset,
                                    static_cast<unsigned>(entry->gen_no), entry->entry_typ));
    }
    // Size counts entry 0 as well: ten objects make it 11.
    if (status == HPDF_OK)
        status = HPDF_Dict_AddNumber(xref->trailer, "Size", static_cast<HPDF_INT32>(count));
    if (status == HPDF_OK)
        status = HPDF_Stream_WriteStr(stream, "trailer\012");
    if (status == HPDF_OK)
        status = HPDF_Dict_Write(xref->trailer, stream, nullptr);
    if (status == HPDF_OK)
        status = text(
            std::snprintf(line, sizeof line, "\012startxref\012%u\012%%%%EOF\012", xref->addr));
    // The end of the document may still be in the buffer and would be missing from the file
    // without this.
    if (status == HPDF_OK)
        status = output.flush();
    return finish(status);
}

} // namespace parvello
