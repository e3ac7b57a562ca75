/*
 * Builds stored skins byte by byte for tests, and supplies a form that logs skin messages and a
 * scratch folder. Payload lays out version, pictures, list and ini text in that order; Store then
 * compresses the result into a skin's stream, while Container puts a version and a length in front
 * of data. A RecordingForm is registered from construction to destruction and writes to a log that
 * its creator owns and must keep alive.
 */
#include "support/SkinTestData.h"

#include "platform/win/Bmp.h"
#include "skin/data/bsCompressedStoredSkin.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace skintest {

std::string SolidBmp(int w, int h, uint32_t argb)
{
    win::Image image(w, h, argb);
    return win::EncodeBmp(image);
}

void AppendI32(std::string& out, int32_t v)
{
    // Low byte first: 1 becomes 01 00 00 00.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out += char((u >> (8 * i)) & 0xFF);
}

namespace {
// The flag is reversed: 0 announces a picture, 1 an empty slot.
void Flagged(std::string& out, const std::optional<std::string>& picture)
{
    out += picture ? '\0' : '\1';
    if (picture)
        out += *picture;
}
} // namespace

std::string Payload(const PayloadSpec& spec)
{
    std::string out;
    AppendI32(out, spec.version);
    Flagged(out, spec.picture);
    Flagged(out, spec.inactivePicture);
    Flagged(out, spec.mask);
    for (const auto& e : spec.extra)
        Flagged(out, e);
    // listCount can state a number that differs from the pictures that follow.
    AppendI32(out, spec.listCount.value_or(int32_t(spec.list.size())));
    for (const std::string& p : spec.list)
        out += p;
    out += spec.ini;
    return out;
}

std::string IniPayload(const std::string& ini)
{
    PayloadSpec spec;
    spec.ini = ini;
    return Payload(spec);
}

void Store(TbsCompressedStoredSkin& skin, const std::string& payload)
{
    const std::string z = DeflateSkinData(payload);
    skin.CompressedStream.Clear();
    skin.CompressedStream.WriteBuffer(z.data(), int64_t(z.size()));
    skin.CompressedStream.SetPosition(0);
}

std::string Container(int32_t version, int32_t length, const std::string& data)
{
    std::string out;
    AppendI32(out, version);
    AppendI32(out, length);
    return out + data;
}

RecordingForm::RecordingForm(std::string name, std::vector<Received>& log, std::string className)
    : name_(std::move(name)), log_(log), className_(std::move(className))
{
    TbsSkinReceivers::Register(this);
}

RecordingForm::~RecordingForm() { TbsSkinReceivers::Unregister(this); }

win::HWND RecordingForm::ReceiverHandle()
{
    // Shared by all forms, so no two get the same handle.
    static win::HWND next = 0x1000;
    if (!handle_) {
        handle_ = ++next;
        ++handlesMade;
    }
    return handle_;
}

void RecordingForm::ReceiveSkinMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam)
{
    // The watched skin's flags are noted as they stand on arrival, before onMessage can act.
    log_.push_back({name_, msg, wParam, lParam, watched ? watched->Empty : false, watched ? watched->Loading : false});
    if (onMessage)
        onMessage(msg);
}

TempFolder::TempFolder()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "skintestXXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl then holds the real name.
    if (!mkdtemp(tmpl.data()))
        std::abort();
    path_ = tmpl + "/";
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const
{
    std::ofstream(path_ + name, std::ios::binary) << bytes;
}

} // namespace skintest
