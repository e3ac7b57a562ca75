/*
 * Implements the stream classes on three virtual calls, Read, Write and Seek. The checked buffer
 * calls turn a short transfer into an exception, and the integer helpers and CopyFrom are built on
 * them. Memory streams keep their bytes in a string, file streams use a POSIX descriptor, and a
 * sub-range stream reads through its source. Loading and saving files joins the two by opening a
 * TFileStream and using the stream calls.
 */
#include "platform/components/Streams.h"

#include "platform/components/SysUtils.h"
#include "platform/win/Files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------- TStream

int64_t TStream::GetSize()
{
    // The size is found by seeking to the end, so the old position has to be saved and put back.
    const int64_t pos = Seek(0, soFromCurrent);
    const int64_t size = Seek(0, soFromEnd);
    Seek(pos, soFromBeginning);
    return size;
}

// Does nothing by default, so a stream that does not override it, such as TSubRangeStream, ignores
// a new size.
void TStream::SetSize(int64_t)
{
}

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    if (count < 0)
        throw EReadError("Stream read error");
    const int64_t result = count;
    char buf[61440];
    // Copies in pieces of at most 61440 bytes: 100000 bytes go as 61440 and then 38560. If the
    // source runs short, the pieces already written stay in this stream.
    while (count > 0) {
        const int64_t n = std::min<int64_t>(count, sizeof buf);
        source.ReadBuffer(buf, n);
        WriteBuffer(buf, n);
        count -= n;
    }
    return result;
}

uint8_t TStream::ReadU8()
{
    uint8_t b;
    ReadBuffer(&b, 1);
    return b;
}

uint16_t TStream::ReadU16()
{
    uint8_t b[2];
    ReadBuffer(b, 2);
    // The low byte comes first, so the bytes 34 12 (hex) give 0x1234 on any machine.
    return uint16_t(b[0] | b[1] << 8);
}

uint32_t TStream::ReadU32()
{
    uint8_t b[4];
    ReadBuffer(b, 4);
    // Each byte is widened to unsigned before the shift, since a high byte shifted by 24 would not
    // fit in a signed int.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint64_t TStream::ReadU64()
{
    // Read in a statement of its own because the operands of | have no fixed order, and the low
    // half must be read first.
    const uint64_t lo = ReadU32();
    return lo | uint64_t(ReadU32()) << 32;
}

void TStream::WriteU8(uint8_t v)
{
    WriteBuffer(&v, 1);
}

void TStream::WriteU16(uint16_t v)
{
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    WriteBuffer(b, 2);
}

void TStream::WriteU32(uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    WriteBuffer(b, 4);
}

void TStream::WriteU64(uint64_t v)
{
    WriteU32(uint32_t(v));
    WriteU32(uint32_t(v >> 32));
}

// ---------------------------------------------------------------- memory

namespace {

constexpr int64_t kMaxMemoryStream = std::numeric_limits<int32_t>::max();

// Sets the size to exactly the given value, so it also shrinks. Added bytes are zero. Both the
// size limit and a failed allocation are reported as EOutOfMemory.
void GrowTo(std::string& data, int64_t size)
{
    if (size > kMaxMemoryStream)
        throw EOutOfMemory("Out of memory while expanding memory stream");
    try {
        data.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory while expanding memory stream");
    }
}

} // namespace

int64_t TCustomMemoryStream::Read(void* buffer, int64_t count)
{
    const int64_t size = int64_t(data_.size());
    if (count <= 0 || pos_ < 0 || pos_ >= size)
        return 0;
    const int64_t n = std::min(count, size - pos_);
    std::memcpy(buffer, data_.data() + pos_, size_t(n));
    pos_ += n;
    return n;
}

int64_t TCustomMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0 || pos_ < 0)
        return 0;
    // Compared by subtraction so that pos_ + count cannot overflow. A position already beyond the
    // limit makes the right side negative and is refused too.
    if (count > kMaxMemoryStream - pos_)
        throw EOutOfMemory("Out of memory while expanding memory stream");
    const int64_t end = pos_ + count;
    // With 4 bytes held and the position at 10, writing 2 grows the data to 12 and leaves bytes 4
    // .. 9 zero. A write inside the existing data does not change its size.
    if (end > int64_t(data_.size()))
        GrowTo(data_, end);
    std::memcpy(data_.data() + pos_, buffer, size_t(count));
    pos_ = end;
    return count;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, uint16_t origin)
{
    int64_t base = 0;
    if (origin == soFromCurrent)
        base = pos_;
    else if (origin == soFromEnd)
        base = int64_t(data_.size());
    // Out-of-range targets are refused; the position stays where it was.
    if ((offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) || base + offset < 0)
        return pos_;
    pos_ = base + offset;
    return pos_;
}

void TCustomMemoryStream::SetSize(int64_t size)
{
    if (size < 0)
        size = 0;
    GrowTo(data_, size);
    if (pos_ > size)
        pos_ = size;
}

void TCustomMemoryStream::SaveToStream(TStream& dest)
{
    dest.WriteBuffer(data_.data(), int64_t(data_.size()));
}

void TMemoryStream::Clear()
{
    data_.clear();
    // clear alone may keep the storage; this asks for it to be released.
    data_.shrink_to_fit();
    pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    source.SetPosition(0);
    const int64_t size = source.GetSize();
    // Filled separately and moved in last, so a failed allocation or a short source leaves the old
    // content and position untouched.
    std::string data;
    GrowTo(data, size);
    source.ReadBuffer(data.data(), size);
    data_ = std::move(data);
    pos_ = 0;
}

std::string TStringStream::ReadString(int64_t count)
{
    const int64_t size = int64_t(data_.size());
    if (count <= 0 || pos_ < 0 || pos_ >= size)
        return {};
    const int64_t n = std::min(count, size - pos_);
    std::string s = data_.substr(size_t(pos_), size_t(n));
    pos_ += n;
    return s;
}

// ---------------------------------------------------------------- sub-range

TSubRangeStream::TSubRangeStream(TStream& source, int64_t offset, int64_t size)
    : source_(source), offset_(std::max<int64_t>(offset, 0)), size_(std::max<int64_t>(size, 0))
{
    // A window of 50 bytes at offset 80 in a source of 100 is cut to 20. An offset beyond the end
    // gives an empty window.
    const int64_t available = std::max<int64_t>(source.GetSize() - offset_, 0);
    size_ = std::min(size_, available);
}

int64_t TSubRangeStream::Read(void* buffer, int64_t count)
{
    if (count <= 0 || pos_ >= size_)
        return 0;
    const int64_t n = std::min(count, size_ - pos_);
    // The source is positioned before each read because others may have moved it in between. It is
    // left after the bytes read, so its own position is not preserved.
    source_.SetPosition(offset_ + pos_);
    const int64_t got = source_.Read(buffer, n);
    if (got > 0)
        pos_ += got;
    return std::max<int64_t>(got, 0);
}

int64_t TSubRangeStream::Seek(int64_t offset, uint16_t origin)
{
    int64_t base = 0;
    if (origin == soFromCurrent)
        base = pos_;
    else if (origin == soFromEnd)
        base = size_;
    // The position stays inside the window [0, size].
    if (offset < -base)
        pos_ = 0;
    else if (offset > size_ - base)
        pos_ = size_;
    else
        pos_ = base + offset;
    return pos_;
}

// ---------------------------------------------------------------- files

void TMemoryStream::LoadFromFile(std::string_view fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToFile(std::string_view fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

TFileStream::TFileStream(std::string_view fileName, uint16_t mode) : fileName_(fileName)
{
    const std::string path = win::MapPath(fileName);
    // All the high bits must be set; creation is decided before the access bits are looked at.
    if ((mode & fmCreate) == fmCreate) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); // less the umask
        if (fd_ < 0)
            throw EFCreateError("Cannot create file \"" + fileName_ + "\". " + std::strerror(errno));
        return;
    }
    // The access mode lies in the low two bits; the sharing bits above them are masked out.
    int flags = O_RDONLY;
    if ((mode & 3) == fmOpenWrite)
        flags = O_WRONLY;
    else if ((mode & 3) == fmOpenReadWrite)
        flags = O_RDWR;
    fd_ = ::open(path.c_str(), flags | O_CLOEXEC);
    struct stat st{};
    // A directory can be opened for reading, so it is turned away here. errno is set after the
    // close, which may change it, because the exception text is made from it.
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
        errno = EISDIR;
    }
    if (fd_ < 0)
        throw EFOpenError("Cannot open file \"" + fileName_ + "\". " + std::strerror(errno));
}

TFileStream::~TFileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    int64_t done = 0;
    // A single call may move fewer bytes than asked, so it repeats until count is reached. An
    // interrupted call is tried again; end of file or an error ends the loop, and the bytes read
    // so far are returned.
    while (done < count) {
        const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        // An error is not raised here but shows as a count smaller than asked, which WriteBuffer
        // turns into EWriteError.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, uint16_t origin)
{
    const int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
    const off_t pos = ::lseek(fd_, off_t(offset), whence);
    // A refused seek leaves the file position alone, so the current one is returned instead of -1.
    return pos < 0 ? ::lseek(fd_, 0, SEEK_CUR) : int64_t(pos);
}

void TFileStream::SetSize(int64_t size)
{
    const int64_t pos = GetPosition();
    if (size < 0 || ::ftruncate(fd_, off_t(size)) != 0)
        throw EWriteError("Stream write error");
    // Truncating does not move the file position. After cutting to 5 bytes a position of 8 goes
    // back to 5, so that the next write leaves no gap.
    if (pos > size)
        Seek(size, soFromBeginning);
}
