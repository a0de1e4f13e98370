#pragma once

// Keeps slide pictures out of memory: the pixels go to a private, already-unlinked file and only
// the last picture asked for stays in memory, so the program's memory does not grow with the
// number of slides. The file lives in the user's cache folder, on disk: a temporary folder is
// often a memory file system, where the pixels would take the very memory they were to spare.
// The space of deleted and replaced pictures is used again for new ones. A working copy of
// unsaved work gives the file a name (keepFileAs) and holds freed space back until its journal
// no longer names the pictures that were there.

#include "imaging/picture.h"
#include "imaging/result.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace parvello {

// $XDG_CACHE_HOME/parvello, or ~/.cache/parvello; empty when neither can be told.
std::filesystem::path pictureStoreFolder();

// Where one picture lies in the store's file, as a journal names it.
struct StoredPicture {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Rgb24;
    int dpiX = Picture::DefaultDpi;
    int dpiY = Picture::DefaultDpi;
    // Unique within the store: a replaced picture gets a new one.
    std::uint64_t serial = 0;
};

// Tells store files apart: the device and inode of the open file.
struct StoreFileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const StoreFileId&, const StoreFileId&) = default;
};

class PictureStore {
public:
    PictureStore() = default;
    ~PictureStore();
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;
    PictureStore(PictureStore&& other) noexcept;
    PictureStore& operator=(PictureStore&& other) noexcept;

    int count() const { return static_cast<int>(m_entries.size()); }
    int width(int index) const { return m_entries.at(index).width; }
    int height(int index) const { return m_entries.at(index).height; }

    // The picture is taken over as the cached one, so a caller that moves it in copies nothing.
    Status append(Picture picture);
    // The same for a caller that keeps the picture, or its memory, itself: the store keeps no
    // copy of it in memory.
    Status appendUncached(const Picture& picture);
    Status replace(int index, Picture picture);
    void remove(int index);
    void move(int from, int to);
    void clear();

    // The picture at the index, decoded into the store's one cached picture. The reference
    // stays valid until the next call that changes the store or asks for another picture.
    Result<const Picture*> picture(int index);
    // The same, decoded into a picture the caller owns (for work on several threads).
    Status load(int index, Picture& out) const;

    StoredPicture stored(int index) const;
    // The CRC-32C of the picture's bytes as the file holds them.
    Result<std::uint32_t> checksum(int index) const;

    // The identity of the file; all zero before the first picture.
    StoreFileId fileId() const;
    // Gives the file a name (a hard link, or the file itself when there is none yet), private
    // to the user. Fails where the file cannot be named (a file system without O_TMPFILE).
    Status keepFileAs(const std::filesystem::path& path);
    // Forces the pictures written so far onto the disk.
    Status sync() const;
    // A second descriptor of the file, for syncing it from another thread; -1 before the first
    // picture or when none can be had. The caller closes it.
    int duplicateFile() const;
    // While held, the space of removed and replaced pictures is not used again or given back,
    // so a journal that still names them finds them intact; releaseHeld() lets it go.
    void holdReleases(bool hold) { m_holding = hold; }
    void releaseHeld();
    // How many releases are held; releaseHeld(count) lets the oldest `count` of them go.
    std::size_t heldCount() const { return m_held.size(); }
    void releaseHeld(std::size_t count);

    // The folder that holds the store's file; empty before the first picture.
    const std::filesystem::path& folder() const { return m_folder; }
    // The length of the file: the pictures and the gaps not yet filled again.
    std::uint64_t fileSize() const { return m_end; }

private:
    struct Entry {
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
        int width = 0;
        int height = 0;
        PixelFormat format = PixelFormat::Rgb24;
        int dpiX = Picture::DefaultDpi;
        int dpiY = Picture::DefaultDpi;
        std::uint64_t serial = 0; // tells cached pictures apart after a replace
    };

    // A stretch of the file that no picture uses.
    struct Gap {
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };

    Result<Entry> write(const Picture& picture);
    Status ensureFile();
    // Where `size` bytes go: the first gap they fit in, else the end of the file.
    std::uint64_t allocate(std::uint64_t size);
    void release(std::uint64_t offset, std::uint64_t size);
    // Releases now, or later while releases are held.
    void dispose(std::uint64_t offset, std::uint64_t size);
    void truncateWhenEmpty();

    int m_fd = -1;
    std::filesystem::path m_folder;
    std::uint64_t m_end = 0;
    // Sorted by offset; neighbours are always merged.
    std::vector<Gap> m_gaps;
    std::uint64_t m_nextSerial = 1;
    std::vector<Entry> m_entries;
    Picture m_cache;
    std::uint64_t m_cachedSerial = 0;
    bool m_holding = false;
    std::vector<Gap> m_held;
};

} // namespace parvello
