// A small text kept durably in one file of two alternating slots: a write overwrites the older slot in place with one sync; a read takes the newest whole slot.
#include "engine/SlotFile.h"

#include "engine/Checksum.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {
namespace {

// Slots hold texts of a few kilobytes; a file claiming more than this is not one of ours.
constexpr size_t kLargestFile = 64u << 20;
constexpr size_t kRoomStep = 4096;

// Over the sequence as well as the text, so a header of one write over the text of another fails.
uint64_t checksum(uint64_t sequence, const char* data, size_t size) {
    return eng::checksum(data, size, eng::checksum(sequence));
}

std::string header(uint64_t sequence, const std::string& text) {
    char line[SlotFile::kHeaderSize + 1];
    const int n = std::snprintf(line, sizeof line, "slot %020" PRIu64 " %010zu %016" PRIx64, sequence, text.size(),
                                checksum(sequence, text.data(), text.size()));
    std::string out(line, static_cast<size_t>(n));
    out.resize(SlotFile::kHeaderSize - 1, ' ');
    return out + "\n";
}

// The sequence of a whole slot, or false when the slot is torn or not a slot at all.
bool wholeSlot(const std::string& file, size_t offset, size_t capacity, uint64_t& sequence, std::string& text) {
    const char* h = file.data() + offset;
    unsigned long long seq = 0, sum = 0;
    size_t size = 0;
    char tail = 0;
    // The exact widths the writer uses, so a header cut short anywhere never parses.
    if (std::memcmp(h, "slot ", 5) != 0 || h[SlotFile::kHeaderSize - 1] != '\n') return false;
    const std::string line(h, SlotFile::kHeaderSize - 1);
    if (std::sscanf(line.c_str(), "slot %20llu %10zu %16llx%c", &seq, &size, &sum, &tail) < 3) return false;
    if (tail != '\0' && tail != ' ') return false;
    if (size > capacity) return false;
    const char* data = h + SlotFile::kHeaderSize;
    if (checksum(seq, data, size) != sum) return false;
    sequence = seq;
    text.assign(data, size);
    return true;
}

bool writeAt(int fd, const std::string& bytes, off_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool SlotFile::read(std::string& text, std::string* why) {
    std::vector<Slot> slots;
    text.clear();
    if (!readSlots(slots, why)) return false;
    text = std::move(slots.front().text);
    return true;
}

bool SlotFile::readSlots(std::vector<Slot>& slots, std::string* why) {
    slots.clear();
    layout_ = Layout{};
    // A link is never followed: what it points at is no file of ours, and the next write must
    // replace the link, not write through it into somewhere outside the folder.
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (why) *why = "it is a symbolic link";
        return false;
    }
    std::string file;
    bool larger = false;
    std::string readWhy;
    if (!FileUtils::readFilePrefix(path_, kLargestFile, file, &larger, &readWhy)) {
        if (why) *why = readWhy;
        // No file is a layout of its own: the next write lays one out.
        layout_.known = readWhy == "it does not exist";
        return false;
    }
    if (larger || file.size() < 2 * kHeaderSize || file.size() % 2 != 0) {
        if (why) *why = "it is not laid out as two slots";
        return false;
    }
    const size_t capacity = file.size() / 2 - kHeaderSize;
    layout_.known = true;
    layout_.capacity = capacity;
    for (int slot = 0; slot < 2; ++slot) {
        Slot whole;
        if (!wholeSlot(file, static_cast<size_t>(slot) * (kHeaderSize + capacity), capacity, whole.sequence, whole.text))
            continue;
        const bool newest = layout_.newest < 0 || whole.sequence > layout_.sequence;
        if (newest) {
            layout_.newest = slot;
            layout_.sequence = whole.sequence;
        }
        slots.insert(newest ? slots.begin() : slots.end(), std::move(whole));
    }
    if (layout_.newest < 0) {
        if (why) *why = "both of its slots are torn";
        return false;
    }
    return true;
}

bool SlotFile::write(const std::string& text) {
    if (!layout_.known) {
        std::string ignored;
        read(ignored);
    }
    // Nothing whole to keep, or no room: the whole file is laid out again, durably.
    if (!layout_.known || layout_.newest < 0 || text.size() > layout_.capacity) return rewrite(text);

    const int target = layout_.newest == 0 ? 1 : 0;
    const uint64_t sequence = layout_.sequence + 1;
    const std::string bytes = header(sequence, text) + text;
    // Not through a link, and never waiting on a FIFO someone put there since the read: either is
    // no file of ours, and the file is laid out anew in its place.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat info {};
    const off_t size = 2 * static_cast<off_t>(kHeaderSize + layout_.capacity);
    if ((fd < 0 && (errno == ELOOP || errno == ENXIO)) ||
        (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != size))) {
        if (fd >= 0) ::close(fd);
        return rewrite(text);
    }
    bool ok = fd >= 0 && writeAt(fd, bytes, static_cast<off_t>(target) * static_cast<off_t>(kHeaderSize + layout_.capacity));
    // The size and the blocks stay as they are, so the data is all there is to sync.
    ok = ok && (!FileUtils::writesAreSynced() || ::fdatasync(fd) == 0);
    const int savedErrno = errno;
    if (fd >= 0) ::close(fd);
    if (!ok) {
        logLine("files: cannot save %s: %s; it still holds the text before", path_.c_str(), std::strerror(savedErrno));
        // What the target slot holds now is unknown; the newest one is untouched.
        return false;
    }
    layout_.newest = target;
    layout_.sequence = sequence;
    return true;
}

bool SlotFile::rewrite(const std::string& text) {
    const size_t capacity = (text.size() * 2 / kRoomStep + 1) * kRoomStep;
    const uint64_t sequence = layout_.sequence + 1;
    std::string slot = header(sequence, text) + text;
    slot.resize(kHeaderSize + capacity, '\n');
    if (!FileUtils::writeFileDurably(path_, slot + slot)) {
        layout_.known = false;
        return false;
    }
    layout_.known = true;
    layout_.capacity = capacity;
    layout_.newest = 0;
    layout_.sequence = sequence;
    return true;
}

}  // namespace eng
