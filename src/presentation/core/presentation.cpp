/*
 * Keeps a slide's record, thumbnail and full-size picture in three lists where the same index
 * means the same slide. Every change has to reach all three. Where storing a picture can fail,
 * that step runs before the records and thumbnails are touched, so an error leaves them unchanged.
 */
#include "presentation/core/presentation.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace parvello {

Status Presentation::append(trslide record, Picture full, Picture thumbnail) {
    // The picture decides the size, whatever the record said, and it must be asked before it is
    // moved into the store.
    record.width = full.width();
    record.height = full.height();
    // The records and thumbnails cannot fail to grow once room is made, so the store goes
    // first and a failure leaves the three lists in step.
    m_slides.reserve(m_slides.size() + 1);
    m_thumbnails.reserve(m_thumbnails.size() + 1);
    if (Status stored = m_fullSize.append(std::move(full)); !stored)
        return stored;
    m_slides.push_back(std::move(record));
    m_thumbnails.push_back(std::move(thumbnail));
    return {};
}

Status Presentation::replacePicture(int index, Picture full, Picture thumbnail) {
    const int width = full.width();
    const int height = full.height();
    if (Status stored = m_fullSize.replace(index, std::move(full)); !stored)
        return stored;
    m_slides.at(index).width = width;
    m_slides.at(index).height = height;
    m_thumbnails.at(index) = std::move(thumbnail);
    return {};
}

// Leaves record and thumbnail alone, so the new picture must have the size already recorded. The
// assert checks this only in builds without NDEBUG.
Status Presentation::replaceFullPicture(int index, Picture full) {
    assert(full.width() == m_slides.at(index).width && full.height() == m_slides.at(index).height);
    return m_fullSize.replace(index, std::move(full));
}

void Presentation::remove(int index) {
    m_fullSize.remove(index);
    m_slides.erase(m_slides.begin() + index);
    m_thumbnails.erase(m_thumbnails.begin() + index);
}

void Presentation::move(int from, int to) {
    assert(from >= 0 && from < count() && to >= 0 && to < count());
    if (from == to)
        return;
    m_fullSize.move(from, to);
    auto shift = [&](auto& list) {
        // Rotating gives the same order as the store's erase and insert. With A B C D, moving 1 to
        // 3 gives A C D B, and moving 3 to 1 gives A D B C.
        if (from < to)
            std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
        else
            std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
    };
    shift(m_slides);
    shift(m_thumbnails);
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
    SlideSize size;
    for (const trslide& slide : m_slides) {
        // Width and height are compared separately, so the result may match no slide: 800 x 200
        // and 300 x 600 give 800 x 600.
        size.width = std::max(size.width, slide.width);
        size.height = std::max(size.height, slide.height);
    }
    return size;
}

} // namespace parvello
