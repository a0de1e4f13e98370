/*
 * Keeps the slide records and the two picture stores matched by index. Adding or replacing a
 * picture writes the thumbnail first and the full-size picture second; when the second write fails
 * the first is taken back, and the record list changes only after both stores have accepted their
 * pictures. Moving, removing and clearing make the same index change in all three lists.
 */
#include "presentation/presentation.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace parvello {

Status Presentation::append(trslide record, Picture full, Picture thumbnail) {
    // Read now, because `full` is moved into its store below.
    record.width = full.width();
    record.height = full.height();
    // The records cannot fail to grow once room is made, so the stores go first and a failure
    // leaves the three lists in step.
    m_slides.reserve(m_slides.size() + 1);
    if (Status stored = m_thumbnails.append(std::move(thumbnail)); !stored)
        return stored;
    if (Status stored = m_fullSize.append(std::move(full)); !stored) {
        // The thumbnail just appended is the last entry, so this takes back exactly that one.
        m_thumbnails.remove(m_thumbnails.count() - 1);
        return stored;
    }
    m_slides.push_back(std::move(record));
    return {};
}

Status Presentation::replacePicture(int index, Picture full, Picture thumbnail) {
    const int width = full.width();
    const int height = full.height();
    // A replaced entry's old bytes stay in the file until it is cleared, so the thumbnail can
    // be put back should the full-size picture fail.
    Picture oldThumbnail = Presentation::thumbnail(index);
    if (Status stored = m_thumbnails.replace(index, std::move(thumbnail)); !stored)
        return stored;
    if (Status stored = m_fullSize.replace(index, std::move(full)); !stored) {
        // A null copy means the old thumbnail could not be read back. The result of the restore is
        // dropped, as the full-size failure is the one to report.
        if (!oldThumbnail.isNull())
            (void)m_thumbnails.replace(index, std::move(oldThumbnail));
        return stored;
    }
    m_slides.at(index).width = width;
    m_slides.at(index).height = height;
    return {};
}

Status Presentation::replaceFullPicture(int index, Picture full) {
    // Record and thumbnail stay untouched here, so the new picture must have the recorded size.
    assert(full.width() == m_slides.at(index).width && full.height() == m_slides.at(index).height);
    return m_fullSize.replace(index, std::move(full));
}

Picture Presentation::thumbnail(int index) const {
    Picture copy;
    if (!m_thumbnails.load(index, copy))
        return {};
    return copy;
}

void Presentation::remove(int index) {
    m_fullSize.remove(index);
    m_thumbnails.remove(index);
    m_slides.erase(m_slides.begin() + index);
}

void Presentation::move(int from, int to) {
    assert(from >= 0 && from < count() && to >= 0 && to < count());
    if (from == to)
        return;
    m_fullSize.move(from, to);
    m_thumbnails.move(from, to);
    // Only the range between the two positions turns, and `to` is the slide's final index. With A
    // B C D, move(0, 2) gives B C A D and move(2, 0) gives C A B D.
    auto shift = [&](auto& list) {
        if (from < to)
            std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
        else
            std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
    };
    shift(m_slides);
}

void Presentation::clear() {
    m_slides.clear();
    m_thumbnails.clear();
    m_fullSize.clear();
}

void Presentation::swap(Presentation& other) noexcept {
    std::swap(m_slides, other.m_slides);
    std::swap(m_thumbnails, other.m_thumbnails);
    std::swap(m_fullSize, other.m_fullSize);
}

SlideSize Presentation::maxSize() const {
    // The maxima are independent: slides of 800 × 200 and 300 × 600 give 800 × 600.
    SlideSize size;
    for (const trslide& slide : m_slides) {
        size.width = std::max(size.width, slide.width);
        size.height = std::max(size.height, slide.height);
    }
    return size;
}

} // namespace parvello
