#pragma once

// The presentation: the slide records, their full-size pictures and their thumbnails, kept index
// for index in step. Every change goes through this class and changes all three or none.

#include "imaging/picture.h"
#include "imaging/result.h"
#include "presentation/picture_store.h"
#include "presentation/slide.h"

#include <vector>

namespace parvello {

struct SlideSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const SlideSize&, const SlideSize&) = default;
};

class Presentation {
public:
    int count() const { return static_cast<int>(m_slides.size()); }
    bool isEmpty() const { return m_slides.empty(); }

    const trslide& slide(int index) const { return m_slides.at(index); }
    // The record's fields may be edited in place; its size follows the picture, see below.
    trslide& slide(int index) { return m_slides.at(index); }
    const std::vector<trslide>& slides() const { return m_slides; }

    // A copy of the thumbnail, read back from the store; a null picture should the temporary
    // file fail to give it back.
    Picture thumbnail(int index) const;
    // The full-size picture, decoded into the store's one cached picture.
    Result<const Picture*> picture(int index) { return m_fullSize.picture(index); }
    Status loadPicture(int index, Picture& out) const { return m_fullSize.load(index, out); }

    // Appends a slide; the record's width and height are taken from the picture.
    Status append(trslide record, Picture full, Picture thumbnail);
    // Replaces a slide's picture (an edit), its size and its thumbnail.
    Status replacePicture(int index, Picture full, Picture thumbnail);
    // Replaces the full-size picture only, keeping the thumbnail (a colour reduction).
    Status replaceFullPicture(int index, Picture full);
    void remove(int index);
    void move(int from, int to);
    void clear();
    void swap(Presentation& other) noexcept;

    // The store of the full-size pictures, which a working copy of unsaved work keeps.
    PictureStore& fullSizeStore() { return m_fullSize; }
    const PictureStore& fullSizeStore() const { return m_fullSize; }

    // The largest width and the largest height over all slides (0 × 0 when empty).
    SlideSize maxSize() const;
    // The length of the two picture stores' files together.
    std::uint64_t storedBytes() const { return m_fullSize.fileSize() + m_thumbnails.fileSize(); }

private:
    std::vector<trslide> m_slides;
    // Thumbnails live in a store of their own, so that they do not grow the program's memory
    // either and reading them back does not evict the cached full-size picture.
    PictureStore m_thumbnails;
    PictureStore m_fullSize;
};

} // namespace parvello
