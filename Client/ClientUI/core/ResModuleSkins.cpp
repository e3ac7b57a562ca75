// The data module's skin steps, apart from the rest of the module: the skin
// model's header cannot share a source file with the framework's graphics.

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ResModule.h"
#include "platform/win/Files.h"
#include "skin/data/bsSkinData.h"

#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <optional>

namespace {

// A skin file read on a worker thread: its compressed bytes and the skin read
// from them.
struct TSkinRead {
    bool Read = false;
    std::string Compressed;
    TbsSkinData::TbsReadAhead Skin;
};

std::mutex gReadsLock;
std::map<std::string, std::future<TSkinRead>> gReads;

TSkinRead ReadSkinFile(const std::string& AFileName)
{
    TSkinRead r;
    try {
        if (!win::FileExists(AFileName)) return r;
        TbsCompressedStoredSkin stored;
        stored.LoadFromCompressedFile(AFileName);
        if (stored.IsEmpty()) return r;
        r.Compressed.assign(static_cast<const char*>(stored.CompressedStream.Memory()),
                            size_t(stored.CompressedStream.GetSize()));
        r.Skin = TbsSkinData::ReadStoredSkin(stored);
        r.Read = true;
    } catch (...) {
        // LoadSkinFile reads the file again and reports why it fails.
    }
    return r;
}

// The worker's read of AFileName, if one was started; taken out of the list
// either way, so a later start reads the file again.
std::future<TSkinRead> TakeRead(const std::string& AFileName)
{
    std::lock_guard lock(gReadsLock);
    auto it = gReads.find(AFileName);
    if (it == gReads.end()) return {};
    std::future<TSkinRead> pending = std::move(it->second);
    gReads.erase(it);
    return pending;
}

// What the worker read, when that is the data AStored now holds.
std::optional<TbsSkinData::TbsReadAhead> ReadAheadOf(std::future<TSkinRead>& APending,
                                                     TbsCompressedStoredSkin& AStored)
{
    if (!APending.valid()) return std::nullopt;
    TSkinRead r = APending.get();
    const size_t size = size_t(AStored.CompressedStream.GetSize());
    if (!r.Read || r.Compressed.size() != size ||
        std::memcmp(r.Compressed.data(), AStored.CompressedStream.Memory(), size) != 0)
        return std::nullopt; // the file changed meanwhile
    return std::move(r.Skin);
}

} // namespace

void StartSkinReadAhead(const std::vector<std::string>& AFileNames)
{
    std::lock_guard lock(gReadsLock);
    for (const std::string& name : AFileNames)
        gReads[name] = std::async(std::launch::async, ReadSkinFile, name);
}

void TbsSkinDataDeleter::operator()(TbsSkinData* ASkinData) const { delete ASkinData; }

TbsSkinDataPtr NewSkinData(TbsCompressedStoredSkin& AStored)
{
    TbsSkinDataPtr skin(new TbsSkinData());
    skin->SetCompressedStoredSkin(&AStored);
    return skin;
}

void SetSkinLogToDailyLog(bool AOn)
{
    if (AOn) TbsSkinData::LogHandler = [](const std::string& AText) { WriteLog(AText); };
    else TbsSkinData::LogHandler = nullptr;
}

bool LoadSkinFile(const std::string& AFileName, TbsCompressedStoredSkin& AStored, TbsSkinData& ASkinData)
{
    std::future<TSkinRead> pending = TakeRead(AFileName);
    if (!win::FileExists(AFileName)) return false;
    try {
        AStored.LoadFromCompressedFile(AFileName);
    } catch (const std::exception& e) {
        WriteLog("skin " + AFileName + " unreadable: " + e.what());
        return false;
    }
    if (AStored.IsEmpty()) {
        WriteLog("skin " + AFileName + " holds no skin");
        return false;
    }
    // Naming the stored skin again loads it at once; what a worker read
    // ahead from the same data is taken as it is.
    if (auto ahead = ReadAheadOf(pending, AStored); ahead && ASkinData.GetCompressedStoredSkin() == &AStored)
        ASkinData.LoadStoredSkin(AStored, std::move(*ahead));
    else
        ASkinData.SetCompressedStoredSkin(&AStored);
    if (ASkinData.Empty || !ASkinData.LastError.empty()) {
        WriteLog("skin " + AFileName + " not loaded: " + ASkinData.LastError);
        return false;
    }
    return true;
}
