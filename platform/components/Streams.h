#pragma once
// Byte streams: the abstract TStream with its checked buffer and
// little-endian integer helpers, memory, string and file streams, and a
// window onto part of another stream.

#include "platform/components/Object.h"

#include <cstdint>
#include <string>
#include <string_view>

enum : uint16_t {
    soFromBeginning = 0,
    soFromCurrent = 1,
    soFromEnd = 2,
};

class TStream : public TObject {
public:
    // Read and Write move up to count bytes and return how many moved (0 for
    // a negative count). Seek returns the new position.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, uint16_t origin) = 0;

    int64_t GetPosition() { return Seek(0, soFromCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, soFromBeginning); }
    virtual int64_t GetSize();
    virtual void SetSize(int64_t size);

    // Exactly count bytes or EReadError "Stream read error" / EWriteError
    // "Stream write error".
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);

    // Copies count bytes from source's position; count 0 copies the whole
    // source from its start. Returns the bytes copied; a short source raises
    // EReadError.
    int64_t CopyFrom(TStream& source, int64_t count);

    // Little-endian integers through ReadBuffer/WriteBuffer.
    uint8_t ReadU8();
    int8_t ReadI8() { return int8_t(ReadU8()); }
    uint16_t ReadU16();
    int16_t ReadI16() { return int16_t(ReadU16()); }
    uint32_t ReadU32();
    int32_t ReadI32() { return int32_t(ReadU32()); }
    uint64_t ReadU64();
    int64_t ReadI64() { return int64_t(ReadU64()); }
    void WriteU8(uint8_t v);
    void WriteI8(int8_t v) { WriteU8(uint8_t(v)); }
    void WriteU16(uint16_t v);
    void WriteI16(int16_t v) { WriteU16(uint16_t(v)); }
    void WriteU32(uint32_t v);
    void WriteI32(int32_t v) { WriteU32(uint32_t(v)); }
    void WriteU64(uint64_t v);
    void WriteI64(int64_t v) { WriteU64(uint64_t(v)); }
};

// Bytes held in memory. The position may be set past the end: reads there
// return nothing and a write fills the gap with zeros. A memory stream holds
// at most 2 GB; growing beyond raises EOutOfMemory.
class TCustomMemoryStream : public TStream {
public:
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, uint16_t origin) override;
    int64_t GetSize() override { return int64_t(data_.size()); }
    // Keeps the position unless it would lie past the new end.
    void SetSize(int64_t size) override;

    void* Memory() { return data_.data(); }
    const void* Memory() const { return data_.data(); }
    // The whole content, whatever the position.
    void SaveToStream(TStream& dest);

protected:
    std::string data_;
    int64_t pos_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
public:
    void Clear();
    // Replace the content with the whole of the source (read from its start)
    // or of a file; the position goes to 0.
    void LoadFromStream(TStream& source);
    void LoadFromFile(std::string_view fileName); // EFOpenError when unreadable
    void SaveToFile(std::string_view fileName);   // EFCreateError when unwritable
};

class TStringStream : public TCustomMemoryStream {
public:
    explicit TStringStream(std::string_view s = {}) { data_.assign(s); }
    const std::string& DataString() const { return data_; }
    // Up to count bytes from the position.
    std::string ReadString(int64_t count);
    void WriteString(std::string_view s) { Write(s.data(), int64_t(s.size())); }
};

// File modes: one access mode, optionally or-ed with one sharing mode.
// fmCreate makes (or empties) the file and opens it for reading and writing.
// The sharing modes are accepted for the callers' sake; files are not locked.
enum : uint16_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

// A file on disk; the path is the system's form (win::MapPath). Failing to
// open raises EFOpenError "Cannot open file "<name>". <reason>", failing to
// create EFCreateError "Cannot create file "<name>". <reason>".
class TFileStream : public TStream {
public:
    TFileStream(std::string_view fileName, uint16_t mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, uint16_t origin) override;
    void SetSize(int64_t size) override;

    const std::string& FileName() const { return fileName_; }
    int Handle() const { return fd_; }

private:
    std::string fileName_;
    int fd_ = -1;
};

// The window [offset, offset + size) of another stream (not owned), seen as
// a stream of its own starting at 0. The window is cut to the source's size
// when made; reads never leave it and it cannot be written.
class TSubRangeStream : public TStream {
public:
    TSubRangeStream(TStream& source, int64_t offset, int64_t size);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, uint16_t origin) override;
    int64_t GetSize() override { return size_; }

private:
    TStream& source_;
    int64_t offset_;
    int64_t size_;
    int64_t pos_ = 0;
};
