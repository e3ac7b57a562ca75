/*
 * Checks how streams move bytes and where they stop. Reads and writes start at the stream's
 * position and move it on, so the tests set the position before a step that depends on it. Read
 * and ReadString return what is left, while ReadBuffer and the typed reads raise when they cannot
 * get everything. A sub-range stream maps its own positions onto part of another stream and takes
 * no writes.
 */
#include "platform/components/Streams.h"

#include "platform/components/SysUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TStringStream Digits()
{
    return TStringStream("0123456789");
}

} // namespace

TEST(TMemoryStream, ReadWriteSeekAndSize)
{
    TMemoryStream s;
    s.WriteU32(0x11223344);
    s.WriteU16(0xBEEF);
    s.WriteI32(-2);
    s.WriteU64(0x0102030405060708ull);
    // 4 + 2 + 4 + 8 = 18 bytes, with no padding between the values.
    EXPECT_EQ(s.GetSize(), 18);
    const auto* m = static_cast<const unsigned char*>(s.Memory());
    EXPECT_EQ(m[0], 0x44); // little-endian
    EXPECT_EQ(m[4], 0xEF);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadU32(), 0x11223344u);
    EXPECT_EQ(s.ReadU16(), 0xBEEF);
    EXPECT_EQ(s.ReadI32(), -2);
    EXPECT_EQ(s.ReadU64(), 0x0102030405060708ull);

    // 18 - 4 = 14, then 14 + 2 = 16. A seek to before the start changes nothing and returns the
    // old position.
    EXPECT_EQ(s.Seek(-4, soFromEnd), 14);
    EXPECT_EQ(s.Seek(2, soFromCurrent), 16);
    EXPECT_EQ(s.Seek(-100, soFromBeginning), 16); // refused
    // Writing past the end fills the gap with zeros.
    s.SetPosition(20);
    // The data ended at 18, so the write at 20 makes the size 21 and bytes 18 and 19 are the gap.
    s.WriteU8(0xAA);
    EXPECT_EQ(s.GetSize(), 21);
    EXPECT_EQ(static_cast<const unsigned char*>(s.Memory())[19], 0);
    s.SetSize(10);
    // The position was 21 and is pulled back to the new end.
    EXPECT_EQ(s.GetPosition(), 10);
    s.Clear();
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetPosition(), 0);
}

TEST(TStream, ShortReadsRaise)
{
    TStringStream s("abc");
    char buf[8];
    EXPECT_EQ(s.Read(buf, 8), 3);
    EXPECT_EQ(s.Read(buf, 8), 0);
    EXPECT_EQ(s.Read(buf, -1), 0);
    s.SetPosition(1);
    // Two bytes are left after position 1, one too few.
    EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);
    s.SetPosition(2);
    EXPECT_THROW(s.ReadU16(), EReadError);
    s.SetPosition(0);
    EXPECT_THROW(s.ReadU32(), EReadError);
    EXPECT_NO_THROW(s.ReadBuffer(buf, 0));

    // A stream that cannot be written raises on WriteBuffer.
    TSubRangeStream window(s, 0, 3);
    EXPECT_THROW(window.WriteU8(1), EWriteError);
}

TEST(TStream, CopyFrom)
{
    TStringStream src = Digits();
    src.SetPosition(3);
    TMemoryStream dst;
    EXPECT_EQ(dst.CopyFrom(src, 4), 4);
    EXPECT_EQ(std::string(static_cast<const char*>(dst.Memory()), 4), "3456");
    // 0 copies everything from the source's start.
    TStringStream all;
    // The copy before left the source at 7, yet all ten bytes arrive, so a count of 0 rewinds the
    // source first.
    EXPECT_EQ(all.CopyFrom(src, 0), 10);
    EXPECT_EQ(all.DataString(), "0123456789");
    // More than is left raises, after copying what there was.
    src.SetPosition(8);
    TStringStream tail;
    // Only 2 of the 5 bytes are left. A negative count raises as well.
    EXPECT_THROW(tail.CopyFrom(src, 5), EReadError);
    EXPECT_THROW(tail.CopyFrom(src, -1), EReadError);

    // Larger than one internal buffer.
    TMemoryStream big;
    big.SetSize(200000);
    std::memset(big.Memory(), 'x', 200000);
    TMemoryStream copy;
    EXPECT_EQ(copy.CopyFrom(big, 0), 200000);
    EXPECT_EQ(std::memcmp(copy.Memory(), big.Memory(), 200000), 0);
}

TEST(TSubRangeStream, ReadsStayInsideTheWindow)
{
    TStringStream src = Digits();
    TSubRangeStream w(src, 2, 5); // "23456"
    EXPECT_EQ(w.GetSize(), 5);
    EXPECT_EQ(w.Seek(0, soFromEnd), 5);
    // A window clamps a seek to its ends, where the memory stream refuses one before its start.
    EXPECT_EQ(w.Seek(10, soFromBeginning), 5);
    EXPECT_EQ(w.Seek(-10, soFromCurrent), 0);
    char buf[16] = {};
    EXPECT_EQ(w.Read(buf, 16), 5);
    EXPECT_EQ(std::string(buf, 5), "23456");
    EXPECT_EQ(w.Read(buf, 1), 0);
    w.SetPosition(3);
    EXPECT_EQ(w.ReadU8(), '5');
    // The read of '5' left the window at 4 of 5, so one byte remains for a two-byte read, even
    // though the source goes on.
    EXPECT_THROW(w.ReadU16(), EReadError);

    // Windows reaching past the source, or starting beyond it, are cut.
    TSubRangeStream past(src, 8, 100);
    // The source has 10 bytes, so a window from 8 can hold 2.
    EXPECT_EQ(past.GetSize(), 2);
    TSubRangeStream beyond(src, 50, 10);
    EXPECT_EQ(beyond.GetSize(), 0);
    EXPECT_EQ(beyond.Read(buf, 4), 0);
    TSubRangeStream negative(src, -5, -5);
    EXPECT_EQ(negative.GetSize(), 0);

    // The window reads its own bytes even when the source was moved.
    src.SetPosition(0);
    w.SetPosition(1);
    // Position 1 in the window is offset 3 in the source, whatever the source's own position is.
    EXPECT_EQ(w.ReadU8(), '3');
    // Loading a memory stream from a window takes exactly the window.
    TMemoryStream m;
    // The window stands at 2 here, so loading has to start from its beginning to get all five
    // bytes.
    m.LoadFromStream(w);
    EXPECT_EQ(std::string(static_cast<const char*>(m.Memory()), size_t(m.GetSize())), "23456");
}

TEST(TStringStream, OverwritesInPlace)
{
    TStringStream s("hello world");
    s.SetPosition(6);
    s.WriteString("W");
    EXPECT_EQ(s.DataString(), "hello World");
    s.SetPosition(0);
    EXPECT_EQ(s.ReadString(5), "hello");
    EXPECT_EQ(s.ReadString(100), " World");
    EXPECT_EQ(s.ReadString(1), "");
}

TEST(TMemoryStream, RefusesToGrowBeyondItsLimit)
{
    TMemoryStream s;
    EXPECT_THROW(s.SetSize(int64_t(1) << 40), EOutOfMemory);
    // Moving the position this far is allowed, as it takes no memory; the write is what fails, and
    // it leaves the size at 0.
    s.SetPosition(int64_t(1) << 40);
    EXPECT_THROW(s.WriteU8(1), EOutOfMemory);
    EXPECT_EQ(s.GetSize(), 0);
}
