/*
 * Encodes changes to a slide list as a journal of checksummed records, and replays such a journal
 * into the state it leads to. A record is a 32-bit length, a type byte, a 64-bit time, a payload
 * and a checksum, with numbers stored low byte first. The encoder wraps each payload between
 * start() and finish(); replay checks that frame and passes the payload to apply(), which changes
 * the state only after reading the whole record. Replay stops at the first record that fails, so
 * its result is the state after an intact run of records. Both sides must keep the same fields in
 * the same order.
 */
#include "presentation/work_journal.h"

#include "presentation/checksum.h"
#include "presentation/picture_store.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace parvello {

namespace {

// A record longer than this is damage: the longest real one, an order of a huge list, is far
// shorter.
constexpr std::uint32_t MaxRecordLength = 64u << 20;
// Type and time.
constexpr std::uint32_t RecordHeader = 1 + 8;

// Shifting makes the byte order independent of the machine: 0x01020304 is stored as 04 03 02 01.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The length goes first, so the text needs no terminator and may hold any byte.
void putText(std::vector<std::uint8_t>& out, const std::string& text) {
    put32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Leaves out the picture's size and its place in a presentation file. Flags are written as exactly
// 0 or 1, because Payload::flag refuses anything else. The order must match Payload::fields.
void putFields(std::vector<std::uint8_t>& out, const trslide& record) {
    put32(out, static_cast<std::uint32_t>(record.left));
    put32(out, static_cast<std::uint32_t>(record.top));
    out.push_back(record.centred ? 1 : 0);
    put32(out, static_cast<std::uint32_t>(record.duration));
    out.push_back(record.saveAsJpeg ? 1 : 0);
    putText(out, record.label);
}

// Reads a record's payload; every read past its end fails the whole record.
class Payload {
public:
    // Keeps a view, not a copy, so the journal's bytes must outlive it.
    explicit Payload(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool u8(std::uint8_t& value) {
        if (!has(1))
            return false;
        value = m_bytes[m_at++];
        return true;
    }
    bool u32(std::uint32_t& value) {
        if (!has(4))
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t(m_bytes[m_at++]) << (8 * i);
        return true;
    }
    bool i32(std::int32_t& value) {
        std::uint32_t raw = 0;
        if (!u32(raw))
            return false;
        // Undoes the encoder's cast to unsigned: -1 travels as 0xFFFFFFFF.
        value = static_cast<std::int32_t>(raw);
        return true;
    }
    bool u64(std::uint64_t& value) {
        if (!has(8))
            return false;
        value = 0;
        for (int i = 0; i < 8; ++i)
            value |= std::uint64_t(m_bytes[m_at++]) << (8 * i);
        return true;
    }
    bool text(std::string& value) {
        std::uint32_t length = 0;
        // The length is checked against what is left before anything is copied, so a damaged
        // length can neither read past the end nor ask for a huge string.
        if (!u32(length) || !has(length))
            return false;
        value.assign(reinterpret_cast<const char*>(m_bytes.data() + m_at), length);
        m_at += length;
        return true;
    }
    bool flag(std::uint8_t& value) { return u8(value) && value <= 1; }
    // && works from left to right, and that sets the order in which the fields are read.
    bool fields(trslide& record) {
        return i32(record.left) && i32(record.top) && flag(record.centred) &&
               i32(record.duration) && flag(record.saveAsJpeg) && text(record.label);
    }
    // apply() insists on this, so a record with bytes left over is refused as well as one that is
    // too short.
    bool done() const { return m_at == m_bytes.size(); }

private:
    // m_at never passes the end, so the subtraction cannot wrap, as m_at + n could for a huge n.
    bool has(std::size_t n) const { return m_bytes.size() - m_at >= n; }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

bool readPicture(Payload& in, JournalPicture& picture) {
    std::uint8_t format = 0;
    if (!(in.u64(picture.id) && in.u64(picture.offset) && in.u64(picture.size) &&
          in.i32(picture.width) && in.i32(picture.height) && in.u8(format) &&
          in.i32(picture.dpiX) && in.i32(picture.dpiY) && in.u32(picture.crc)))
        return false;
    // Checked before the cast, so that no value above Mono1 becomes a PixelFormat.
    if (format > static_cast<std::uint8_t>(PixelFormat::Mono1))
        return false;
    picture.format = static_cast<PixelFormat>(format);
    // The stored size must be the one the dimensions give. pictureBytes returns 0 for dimensions
    // it refuses, so a size of 0 fails too. The last test keeps offset + size from wrapping.
    return picture.id != 0 &&
           picture.size == pictureBytes(picture.width, picture.height, picture.format) &&
           picture.size != 0 && picture.offset <= UINT64_MAX - picture.size;
}

// Applies one record; false, with the state untouched, when it cannot be applied to the list as
// it stands.
bool apply(JournalState& state, JournalRecord type, std::int64_t time, Payload in) {
    const bool changesList = type != JournalRecord::Settings && type != JournalRecord::Saved;
    switch (type) {
    case JournalRecord::Begin: {
        JournalState fresh;
        // The store must be a bare file name, so a journal cannot point into another folder.
        if (!in.text(fresh.storeFile) || fresh.storeFile.empty() ||
            fresh.storeFile.find('/') != std::string::npos || fresh.storeFile == "." ||
            fresh.storeFile == ".." || !in.done())
            return false;
        // Begin drops the pictures, the slides and the saved mark, but the settings carry over to
        // the new list.
        fresh.settings = std::move(state.settings);
        state = std::move(fresh);
        break;
    }
    case JournalRecord::Picture: {
        JournalPicture picture;
        if (!readPicture(in, picture) || !in.done())
            return false;
        // A later record with the same id replaces the earlier one.
        state.pictures[picture.id] = picture;
        break;
    }
    case JournalRecord::Append: {
        JournalSlide slide;
        // The slide's picture must already be known, so its Picture record has to come earlier in
        // the journal.
        if (!in.u64(slide.picture) || !in.fields(slide.record) || !in.done() ||
            !state.pictures.contains(slide.picture))
            return false;
        state.slides.push_back(std::move(slide));
        break;
    }
    case JournalRecord::Fields: {
        std::uint32_t position = 0;
        trslide record;
        if (!in.u32(position) || !in.fields(record) || !in.done() ||
            position >= state.slides.size())
            return false;
        state.slides[position].record = std::move(record);
        break;
    }
    case JournalRecord::Order: {
        std::uint32_t count = 0;
        // An order can drop slides but not add them. The check also bounds the reserve below.
        if (!in.u32(count) || count > state.slides.size())
            return false;
        // Order names slides by their picture ids. With pictures 5, 7 and 9 in the list, an order
        // of 9, 5 swaps those two and removes 7.
        std::map<std::uint64_t, std::size_t> where;
        for (std::size_t i = 0; i < state.slides.size(); ++i)
            where.emplace(state.slides[i].picture, i);
        std::vector<JournalSlide> ordered;
        ordered.reserve(count);
        std::set<std::uint64_t> seen;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint64_t id = 0;
            // An id given twice fails the record, so no slide is doubled.
            if (!in.u64(id) || !seen.insert(id).second)
                return false;
            const auto found = where.find(id);
            if (found == where.end())
                return false;
            // Copied rather than moved: a later id may still fail, and the list must then be
            // unchanged.
            ordered.push_back(state.slides[found->second]);
        }
        if (!in.done())
            return false;
        state.slides = std::move(ordered);
        break;
    }
    case JournalRecord::Replace: {
        std::uint32_t position = 0;
        std::uint64_t id = 0;
        if (!in.u32(position) || !in.u64(id) || !in.done() || position >= state.slides.size() ||
            !state.pictures.contains(id))
            return false;
        // Only the picture changes; the slide's label, position and other fields stay.
        state.slides[position].picture = id;
        break;
    }
    case JournalRecord::Settings: {
        std::uint32_t count = 0;
        if (!in.u32(count))
            return false;
        JournalSettings settings;
        // The count is not used to reserve memory. If it is too large, the payload runs out and
        // the record fails.
        for (std::uint32_t i = 0; i < count; ++i) {
            std::pair<std::string, std::string> entry;
            if (!in.text(entry.first) || !in.text(entry.second))
                return false;
            settings.push_back(std::move(entry));
        }
        if (!in.done())
            return false;
        // The new settings replace the old ones as a whole; they are not merged.
        state.settings = std::move(settings);
        break;
    }
    case JournalRecord::Saved:
        if (!in.done())
            return false;
        state.saved = true;
        break;
    default:
        return false;
    }
    // Settings and Saved leave the time of the last change alone. A Picture record moves that time
    // but keeps the saved mark, since it alone does not alter the slides; Begin has already reset
    // the mark.
    if (changesList) {
        if (type != JournalRecord::Begin && type != JournalRecord::Picture)
            state.saved = false;
        state.lastChange = time;
    }
    return true;
}

} // namespace

// Returns 0 for dimensions that are not positive or too large. Rows have no padding beyond whole
// bytes: a row of 10 pixels takes (10 + 7) / 8 = 2 bytes in Mono1 and 30 in 24-bit.
std::uint64_t pictureBytes(std::int32_t width, std::int32_t height, PixelFormat format) {
    if (width <= 0 || height <= 0 || width > MaxPictureSide || height > MaxPictureSide ||
        std::uint64_t(width) * std::uint64_t(height) > MaxPicturePixels)
        return 0;
    const std::uint64_t stride =
        format == PixelFormat::Mono1 ? (std::uint64_t(width) + 7) / 8 : std::uint64_t(width) * 3;
    return stride * std::uint64_t(height);
}

// Compares just the fields putFields writes. Flags are compared as true or false, because 1 and 2
// would be journaled alike.
bool sameJournalFields(const trslide& a, const trslide& b) {
    return a.label == b.label && a.left == b.left && a.top == b.top &&
           (a.centred != 0) == (b.centred != 0) && a.duration == b.duration &&
           (a.saveAsJpeg != 0) == (b.saveAsJpeg != 0);
}

// Writes a zero length for finish() to fill in. There is one m_recordStart, so records cannot be
// nested.
void JournalEncoder::start(JournalRecord type) {
    m_recordStart = m_bytes.size();
    put32(m_bytes, 0);
    m_bytes.push_back(static_cast<std::uint8_t>(type));
    put64(m_bytes, static_cast<std::uint64_t>(m_time));
}

void JournalEncoder::finish() {
    // The length counts the type, time and payload, but neither itself nor the checksum. A Saved
    // record has no payload, so its length is 9 and it takes 17 bytes.
    const auto length = static_cast<std::uint32_t>(m_bytes.size() - m_recordStart - 4);
    for (int i = 0; i < 4; ++i)
        m_bytes[m_recordStart + std::size_t(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    // The checksum covers the length field too, so it has to be computed after the real length is
    // in place.
    put32(m_bytes, checksumOf(m_bytes.data() + m_recordStart, m_bytes.size() - m_recordStart));
}

// Goes once at the head of a journal, before the first record; replay accepts nothing without it.
void JournalEncoder::magic() {
    for (char c : JournalMagic)
        m_bytes.push_back(static_cast<std::uint8_t>(c));
}

void JournalEncoder::begin(const std::string& storeFile) {
    start(JournalRecord::Begin);
    putText(m_bytes, storeFile);
    finish();
}

// The field order is the one readPicture expects.
void JournalEncoder::picture(const JournalPicture& picture) {
    start(JournalRecord::Picture);
    put64(m_bytes, picture.id);
    put64(m_bytes, picture.offset);
    put64(m_bytes, picture.size);
    put32(m_bytes, static_cast<std::uint32_t>(picture.width));
    put32(m_bytes, static_cast<std::uint32_t>(picture.height));
    m_bytes.push_back(static_cast<std::uint8_t>(picture.format));
    put32(m_bytes, static_cast<std::uint32_t>(picture.dpiX));
    put32(m_bytes, static_cast<std::uint32_t>(picture.dpiY));
    put32(m_bytes, picture.crc);
    finish();
}

void JournalEncoder::append(const JournalSlide& slide) {
    start(JournalRecord::Append);
    put64(m_bytes, slide.picture);
    putFields(m_bytes, slide.record);
    finish();
}

void JournalEncoder::fields(int position, const trslide& record) {
    start(JournalRecord::Fields);
    put32(m_bytes, static_cast<std::uint32_t>(position));
    putFields(m_bytes, record);
    finish();
}

void JournalEncoder::order(const std::vector<std::uint64_t>& pictures) {
    start(JournalRecord::Order);
    put32(m_bytes, static_cast<std::uint32_t>(pictures.size()));
    for (std::uint64_t id : pictures)
        put64(m_bytes, id);
    finish();
}

void JournalEncoder::replace(int position, std::uint64_t picture) {
    start(JournalRecord::Replace);
    put32(m_bytes, static_cast<std::uint32_t>(position));
    put64(m_bytes, picture);
    finish();
}

void JournalEncoder::settings(const JournalSettings& settings) {
    start(JournalRecord::Settings);
    put32(m_bytes, static_cast<std::uint32_t>(settings.size()));
    for (const auto& [key, value] : settings) {
        putText(m_bytes, key);
        putText(m_bytes, value);
    }
    finish();
}

void JournalEncoder::saved() {
    start(JournalRecord::Saved);
    finish();
}

JournalReplay ReplayJournal(std::span<const std::uint8_t> bytes) {
    JournalReplay replay;
    if (bytes.size() < JournalMagic.size() ||
        std::memcmp(bytes.data(), JournalMagic.data(), JournalMagic.size()) != 0) {
        // Empty input is no damage, just a journal without records.
        replay.damaged = !bytes.empty();
        return replay;
    }
    std::size_t at = JournalMagic.size();
    replay.intactBytes = at;
    while (at < bytes.size()) {
        const std::size_t left = bytes.size() - at;
        if (left < 4)
            break;
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= std::uint32_t(bytes[at + std::size_t(i)]) << (8 * i);
        // The minimum keeps length - RecordHeader below from wrapping. The sum is formed as
        // std::size_t, and left is at least 4 here, so this test cannot wrap either.
        if (length < RecordHeader || length > MaxRecordLength || left - 4 < std::size_t(length) + 4)
            break;
        std::uint32_t stored = 0;
        for (int i = 0; i < 4; ++i)
            stored |= std::uint32_t(bytes[at + 4 + length + std::size_t(i)]) << (8 * i);
        // Covers the length field and the body, the same range finish() summed.
        if (checksumOf(bytes.data() + at, 4 + std::size_t(length)) != stored)
            break;
        const auto type = static_cast<JournalRecord>(bytes[at + 4]);
        std::uint64_t time = 0;
        for (int i = 0; i < 8; ++i)
            time |= std::uint64_t(bytes[at + 5 + std::size_t(i)]) << (8 * i);
        // The first record must start a list; a journal without one names nothing.
        if (replay.records == 0 && type != JournalRecord::Begin)
            break;
        // The payload starts 13 bytes into the record, after 4 of length, 1 of type and 8 of time.
        if (!apply(replay.state, type, static_cast<std::int64_t>(time),
                   Payload(bytes.subspan(at + 4 + RecordHeader, length - RecordHeader))))
            break;
        ++replay.records;
        // Moves on only after the record was applied, so intactBytes is the end of the last good
        // record.
        at += 4 + std::size_t(length) + 4;
        replay.intactBytes = at;
    }
    // Any bytes left over count as damage, including a last record that was only partly written.
    replay.damaged = at < bytes.size();
    return replay;
}

} // namespace parvello
