// The working copy's journal reader on arbitrary bytes: it never reads past the input, every
// slide it gives names a picture it knows, and what it gives survives being written again.

#include "presentation/work_journal.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

using namespace parvello;

std::vector<std::uint8_t> encodeState(const JournalState& state) {
    JournalEncoder records(state.lastChange);
    records.magic();
    records.begin(state.storeFile);
    records.settings(state.settings);
    for (const auto& [id, picture] : state.pictures)
        records.picture(picture);
    for (const JournalSlide& slide : state.slides)
        records.append(slide);
    if (state.saved)
        records.saved();
    return records.bytes();
}

bool sameSlides(const JournalState& a, const JournalState& b) {
    if (a.slides.size() != b.slides.size() || a.pictures != b.pictures || a.settings != b.settings)
        return false;
    for (std::size_t i = 0; i < a.slides.size(); ++i)
        if (a.slides[i].picture != b.slides[i].picture ||
            !sameJournalFields(a.slides[i].record, b.slides[i].record))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1024 * 1024)
        return 0;
    const std::span<const std::uint8_t> bytes(data, size);
    const JournalReplay replay = ReplayJournal(bytes);
    if (replay.intactBytes > size || replay.damaged != (replay.intactBytes < size && size > 0))
        __builtin_trap();
    for (const JournalSlide& slide : replay.state.slides)
        if (!replay.state.pictures.contains(slide.picture))
            __builtin_trap();
    if (replay.records == 0)
        return 0;
    // The intact part alone reads the same, undamaged.
    const JournalReplay intact = ReplayJournal(bytes.first(replay.intactBytes));
    if (intact.damaged || intact.records != replay.records ||
        !sameSlides(intact.state, replay.state))
        __builtin_trap();
    // A fresh journal of what was read reads back the same.
    const std::vector<std::uint8_t> fresh = encodeState(replay.state);
    const JournalReplay again = ReplayJournal(fresh);
    if (again.damaged || !sameSlides(again.state, replay.state))
        __builtin_trap();
    return 0;
}
