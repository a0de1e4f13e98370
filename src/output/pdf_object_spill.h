#pragma once

// Keeps a libharu document's memory flat: each object is written out of memory as soon as
// nothing changes it any more, and the whole document is put together from there at the end.
// libharu writes objects in the order of their numbers and the first ones (catalog, page tree,
// outline root) are final only at the end, so the finished objects wait in an unlinked
// temporary file and are copied into place. The bytes are those HPDF_SaveToStream writes.

#include "imaging/atomic_file_writer.h"
#include "imaging/result.h"

#include <cstdint>
#include <cstdio>
#include <hpdf.h>
#include <optional>
#include <vector>

namespace parvello {

class PdfObjectSpill {
public:
    explicit PdfObjectSpill(HPDF_Doc doc) : m_doc(doc) {}
    ~PdfObjectSpill();
    PdfObjectSpill(const PdfObjectSpill&) = delete;
    PdfObjectSpill& operator=(const PdfObjectSpill&) = delete;

    // Writes out the numbered object (a dictionary, stream or array) and frees what it holds.
    // Its empty shell stays, as references to it and libharu's cross-reference table point
    // there, and an outline entry keeps what counting its parent's entries follows (its next
    // sibling; its first child and open flag when open). When the temporary file cannot be
    // made or written, the object stays as it was: only memory is spent.
    void spill(void* object);
    bool spilled(const void* object) const;

    // Writes the document to `out`. A failure to write the file is told by fileError(); any
    // other is libharu's, returned.
    HPDF_STATUS writeDocument(AtomicFileWriter& out);
    const std::optional<Error>& fileError() const { return m_fileError; }

private:
    struct Place {
        std::uint64_t offset = 0;
        std::uint64_t size = 0; // 0: not spilled
    };
    class Output;

    static HPDF_STATUS toSpill(HPDF_Stream stream, const HPDF_BYTE* bytes, HPDF_UINT size);
    HPDF_STATUS copySpilled(const Place& place, Output& output);

    HPDF_Doc m_doc;
    std::FILE* m_file = nullptr; // null until the first object, or when none could be made
    bool m_failed = false;
    std::uint64_t m_end = 0;
    std::vector<Place> m_places; // by object number
    std::optional<Error> m_fileError;
};

} // namespace parvello
