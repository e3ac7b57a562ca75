/*
 * Checks how fixed-size text fields store and read back their text, how login packets are framed
 * by size, how version strings are packed, and how interface ids and reference counts behave. The
 * text, framing and version tests mostly run tables of cases through one helper, and the tests
 * share no state. A small socket object at the end counts its own destruction, which lets the last
 * test see the moment when the final reference goes.
 */
#include "libs/sdk/ClientEngine.h"
#include "libs/sdk/ClientSocket.h"
#include "libs/sdk/DownLoadService.h"
#include "libs/sdk/AVEngine.h"
#include "libs/sdk/LoginPackets.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace sdk;

// Sizes and offsets are pinned by static_assert in the headers; these tests
// pin the behaviour of the text fields and the packet framing.

TEST(ShortString, CutsOnACharacterBoundaryAndClampsOnRead)
{
    // The field holds 31 bytes. With 29 letters the two-byte character ends exactly at 31 and
    // stays whole; with 30 it is dropped entirely, since half a character must never be stored.
    struct Case {
        std::string in;
        std::string stored;
    } cases[] = {
        {"abc", "abc"},
        {std::string(40, 'x'), std::string(31, 'x')},
        // 30 ASCII bytes then a double-byte character: it would end at 32.
        {std::string(30, 'a') + "\xC4\xE3", std::string(30, 'a')},
        {std::string(29, 'a') + "\xC4\xE3", std::string(29, 'a') + "\xC4\xE3"},
    };
    for (const Case& c : cases) {
        ShortString<31> s;
        s.Set(c.in);
        EXPECT_EQ(s.Get(), c.stored);
        EXPECT_EQ(s.Length, c.stored.size());
    }
    ShortString<20> damaged;
    // Overwrites the whole record, then claims a length of 255. Get must clamp that to the
    // capacity of 20 instead of reading beyond the field.
    std::memset(&damaged, 'q', sizeof damaged);
    damaged.Length = 255;
    EXPECT_EQ(damaged.Get().size(), 20u);
}

TEST(ZText, RefusesTextWithoutRoomForItsZero)
{
    TDownloadTaskRec t{};
    EXPECT_TRUE(WriteZText(t.FileName, "update.exe"));
    EXPECT_EQ(ReadZText(t.FileName), "update.exe");
    // 256 letters would leave no byte for the closing zero, so the write is refused; 255 is the
    // longest text that fits.
    EXPECT_FALSE(WriteZText(t.SaveDir, std::string(256, 'd')));
    EXPECT_TRUE(WriteZText(t.SaveDir, std::string(255, 'd')));
    const auto* bytes = reinterpret_cast<const uint8_t*>(&t);
    // The name starts at byte 4 of the record and has 10 characters, so its zero is at byte 14.
    EXPECT_EQ(bytes[4], 'u');
    EXPECT_EQ(bytes[4 + 10], 0);
}

TEST(LoginPackets, FramingBySizeTable)
{
    // Here have is the number of bytes on offer and size the frame length reported. NeedMore still
    // reports the full size, 18 when only 17 bytes are there, while an id or tag that does not fit
    // gives Bad.
    struct Case {
        uint32_t tag, id;
        size_t have;
        FrameResult want;
        size_t size;
    } cases[] = {
        {0x1112, 0x1113, 18, FrameResult::Packet, 18},
        {0x1112, 0x1113, 17, FrameResult::NeedMore, 18},
        {0x1112, 0x111F, 100, FrameResult::Packet, 100},
        {0x1112, 0x1114, 30, FrameResult::Packet, 30},
        {0x1112, 0x1120, 648, FrameResult::Packet, 648},
        {0x1112, 0x1121, 648, FrameResult::Bad, 0},
        {0x1113, 0x1113, 18, FrameResult::Bad, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buf(c.have + 4, 0);
        std::memcpy(buf.data(), &c.tag, 4);
        std::memcpy(buf.data() + 4, &c.id, 4);
        Frame f = FrameLoginPacket(buf.data(), c.have);
        EXPECT_EQ(f.result, c.want) << std::hex << c.id;
        if (c.want != FrameResult::Bad) {
            EXPECT_EQ(f.size, c.size);
        }
    }
    // Seven bytes end one short of the two 4-byte words, tag and id. The id cannot be judged yet,
    // so the answer is to wait, not to reject.
    uint8_t seven[7] = {0x12, 0x11, 0, 0, 0x13, 0x11, 0};
    EXPECT_EQ(FrameLoginPacket(seven, 7).result, FrameResult::NeedMore);
}

TEST(LoginPackets, PackVersion)
{
    struct Case {
        const char* text;
        uint32_t want;
    } cases[] = {
        {"1.0.0.0", 0x01000000}, {"1.2.3.4", 0x01020304}, {"0.1.0.0", 0x00010000},
        {"255.255.255.255", 0xFFFFFFFF}, {"1.2.3.4.5", 0x01020304}, {"1.2.3", 0}, {"1.2.3.256", 0},
        {"1.2.x.4", 0}, {"", 0}, {"1..3.4", 0}, {"1.2.3.4x", 0}, {"00001.2.3.4", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackVersion(c.text), c.want) << c.text;
}

TEST(Guids, AreDistinctAndKeepTheirText)
{
    EXPECT_EQ(IID_IClientEngine.Data1, 0xCAD39E0Bu);
    EXPECT_EQ(IID_IClientEngine.Data4[7], 0xE1);
    EXPECT_EQ(IID_IDownLoadService.Data4[0], 0xA8);
    EXPECT_FALSE(IID_IClientEngine == IID_IClientViewSink);
    EXPECT_TRUE(IID_IAVEngine == IID_IAVEngine);
}

namespace {
// A small object with two interfaces: the counting base releases it once.
class Socket final : public IClientSocket, public RefCounted<Socket> {
public:
    // The counter belongs to the test and must outlive the object, because the destructor writes
    // through this pointer.
    explicit Socket(int* deleted) : deleted_(deleted) {}
    ~Socket() override { ++*deleted_; }
    HRESULT QueryInterface(const GUID& iid, void** obj) override
    {
        if (!obj)
            return E_POINTER;
        if (iid == IID_IClientSocket || iid == IID_IInterface) {
            // The caller gets a reference of its own and has to release it.
            AddRef();
            *obj = static_cast<IClientSocket*>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    int32_t AddRef() override { return AddRefImpl(); }
    int32_t Release() override { return ReleaseImpl(); }
    void SetSink(IInterface*) override {}
    void Unused2() override {}
    void Unused3() override {}
    void Unused4() override {}
    void Unused5() override {}
    void Unused6() override {}
    void Connect(const char*, uint16_t) override {}
    void Unused8() override {}
    void Send(const void*, int32_t) override {}
    void Close(int32_t) override {}

private:
    int* deleted_;
};
} // namespace

TEST(RefCounting, QueryAddsAReferenceAndTheLastReleaseDeletes)
{
    int deleted = 0;
    {
        auto s = ComPtr<IClientSocket>::Adopt(new Socket(&deleted));
        void* p = nullptr;
        EXPECT_EQ(s->QueryInterface(IID_IClientViewSink, &p), E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
        ASSERT_EQ(s->QueryInterface(IID_IInterface, &p), S_OK);
        // Adopt takes over the reference QueryInterface has just added without adding another;
        // counting it twice would keep the object alive for good.
        ComPtr<IClientSocket> second = ComPtr<IClientSocket>::Adopt(static_cast<IClientSocket*>(p));
        s.Reset();
        // The second pointer still holds its reference, so dropping the first must not delete the
        // object.
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);
}
