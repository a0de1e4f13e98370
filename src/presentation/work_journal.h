#pragma once

// The journal of a working copy: the changes to the slide list, appended one record at a time,
// each record self-checking, so that a journal cut anywhere by a crash still gives the list as it
// was after the last change written whole. The pictures themselves stay in the picture store's
// file; the journal names where each lies and the checksum of its bytes.
//
// File: the 8 bytes "PVJRNL\r\n", then records back to back:
//   u32 n (length of type, time and payload), u8 type, i64 time (ms since 1970), payload,
//   u32 CRC-32C over n, type, time and payload.
// Integers are little-endian. Reading stops at the first record that is cut, fails its
// checksum or makes no sense; everything after it is ignored.

#include "imaging/picture.h"
#include "presentation/slide.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parvello {

inline constexpr std::string_view JournalMagic{"PVJRNL\r\n", 8};

// Stored values: never renumber.
enum class JournalRecord : std::uint8_t {
    Begin = 1,    // a whole new list follows: the store file's name
    Picture = 2,  // a picture in the store file
    Append = 3,   // a slide at the end of the list
    Fields = 4,   // new fields of the slide at a position
    Order = 5,    // the list becomes the named slides in the named order
    Replace = 6,  // the slide at a position gets another picture
    Settings = 7, // the designer's settings and the file name of the work
    Saved = 8,    // the list as it stands was saved as a file
};

struct JournalPicture {
    std::uint64_t id = 0; // unique within one store file
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    PixelFormat format = PixelFormat::Rgb24;
    std::int32_t dpiX = Picture::DefaultDpi;
    std::int32_t dpiY = Picture::DefaultDpi;
    std::uint32_t crc = 0; // CRC-32C of the picture's bytes
    friend bool operator==(const JournalPicture&, const JournalPicture&) = default;
};

// A slide as the journal knows it: its picture and the record's own fields (label, left, top,
// centred, duration, saveAsJpeg). Width and height are those of the picture; the positions in a
// presentation file are not kept.
struct JournalSlide {
    std::uint64_t picture = 0;
    trslide record;
};

// True when the fields a journal keeps are the same.
bool sameJournalFields(const trslide& a, const trslide& b);

using JournalSettings = std::vector<std::pair<std::string, std::string>>;

struct JournalState {
    std::string storeFile; // a name in the working copy's folder
    std::map<std::uint64_t, JournalPicture> pictures;
    std::vector<JournalSlide> slides;
    JournalSettings settings;
    bool saved = false;
    std::int64_t lastChange = 0; // ms since 1970 of the last record that changed the list
};

// Encodes records into a buffer, to be appended to a journal in one write.
class JournalEncoder {
public:
    explicit JournalEncoder(std::int64_t time) : m_time(time) {}

    // The file's first bytes, for a journal written whole.
    void magic();
    void begin(const std::string& storeFile);
    void picture(const JournalPicture& picture);
    void append(const JournalSlide& slide);
    void fields(int position, const trslide& record);
    void order(const std::vector<std::uint64_t>& pictures);
    void replace(int position, std::uint64_t picture);
    void settings(const JournalSettings& settings);
    void saved();

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    bool empty() const { return m_bytes.empty(); }
    void clear() { m_bytes.clear(); }

private:
    void start(JournalRecord type);
    void finish();

    std::int64_t m_time;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_recordStart = 0;
};

struct JournalReplay {
    JournalState state;
    int records = 0;      // records read whole and applied
    bool damaged = false; // something follows the last such record
    std::uint64_t intactBytes = 0;
};

// Replays a whole journal file (magic included).
JournalReplay ReplayJournal(std::span<const std::uint8_t> bytes);

// The bytes a picture of that shape takes in a store; 0 for a shape no picture has.
std::uint64_t pictureBytes(std::int32_t width, std::int32_t height, PixelFormat format);

} // namespace parvello
