#pragma once
// Skins made by the tests: BMP images, payloads written field by field,
// containers, and a receiver that records the skin messages it gets.

#include "platform/win/Types.h"
#include "skin/data/bsSkinData.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TbsCompressedStoredSkin;

namespace skintest {

// A BMP file image of w x h pixels of one colour (0xAARRGGBB).
std::string SolidBmp(int w, int h, uint32_t argb);

void AppendI32(std::string& out, int32_t v);

struct PayloadSpec {
    int32_t version = 3;
    std::optional<std::string> picture, inactivePicture, mask; // BMP images
    std::vector<std::optional<std::string>> extra;             // the two of version 2
    std::vector<std::string> list;                              // the picture list
    std::optional<int32_t> listCount;                           // when not list.size()
    std::string ini;
};
std::string Payload(const PayloadSpec& spec);
// A payload with no pictures and this ini text.
std::string IniPayload(const std::string& ini);

// Puts the compressed payload into the stored skin.
void Store(TbsCompressedStoredSkin& skin, const std::string& payload);

std::string Container(int32_t version, int32_t length, const std::string& data);

struct Received {
    std::string form;
    win::UINT msg;
    win::WPARAM wParam;
    win::LPARAM lParam;
    bool empty, loading;
};

// A form that records every skin message, with the model's flags when it came.
class RecordingForm : public IbsSkinMessageReceiver {
public:
    RecordingForm(std::string name, std::vector<Received>& log, std::string className = "TForm");
    ~RecordingForm() override;

    std::string ReceiverClassName() const override { return className_; }
    win::HWND ReceiverHandle() override;
    void ReceiveSkinMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    TbsSkinData* watched = nullptr;
    std::function<void(win::UINT)> onMessage;
    int handlesMade = 0;

private:
    std::string name_;
    std::vector<Received>& log_;
    std::string className_;
    win::HWND handle_ = 0;
};

// A temporary folder removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return path_; } // ends with "/"
    void Write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

} // namespace skintest
