/*
 * Stands in for the AV control and reads back what a form shows. Control methods go through
 * Record, which stores the call as text, such as "SetParamA(5)", and returns the status the test
 * set for that name. PixelAt reads the headless window's image instead and needs no control.
 */
#pragma once
// For tests of the AV control's users: a control that records its calls
// (name and arguments) and answers with the statuses a test sets, and the
// colour a control shows at a point.
#include "libs/sdk/AVEngine.h"
#include "platform/components/Form.h"
#include "platform/win/Encoding.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"

#include <map>
#include <string>
#include <vector>

struct FakeControl : sdk::IAVEngine {
    std::vector<std::string> calls;
    std::map<std::string, sdk::HRESULT> status; // by call name; S_OK when missing
    int queries = 0;
    int refs = 1;
    uint8_t snapshotOk = 1;

    sdk::HRESULT Result(const std::string& call)
    {
        // The key is the name before the parenthesis, so one entry covers a method whatever its
        // arguments. A call without a parenthesis is used whole, because substr then runs to the
        // end.
        auto it = status.find(call.substr(0, call.find('(')));
        return it == status.end() ? sdk::S_OK : it->second;
    }
    sdk::HRESULT Record(std::string call)
    {
        // The call is stored before its status is looked up, so calls that are set to fail appear
        // in the list too.
        calls.push_back(call);
        return Result(call);
    }
    sdk::HRESULT QueryInterface(const sdk::GUID& iid, void** obj) override
    {
        // Refused requests count as well; they leave `*obj` untouched and take no reference.
        ++queries;
        if (!(iid == sdk::IID_IAVEngine))
            return sdk::E_NOINTERFACE;
        ++refs;
        *obj = static_cast<sdk::IAVEngine*>(this);
        return sdk::S_OK;
    }
    int32_t AddRef() override { return ++refs; }
    // The count starts at 1 and reaching 0 deletes nothing, as the test owns the object. A user
    // that balances its references leaves `refs` at 1.
    int32_t Release() override { return --refs; }
    sdk::HRESULT GetTypeInfoCount(uint32_t*) override { return sdk::E_FAIL; }
    sdk::HRESULT GetTypeInfo(uint32_t, uint32_t, void**) override { return sdk::E_FAIL; }
    sdk::HRESULT GetIDsOfNames(const sdk::GUID&, const char16_t**, uint32_t, uint32_t, int32_t*) override
    {
        return sdk::E_FAIL;
    }
    sdk::HRESULT Invoke(int32_t, const sdk::GUID&, uint32_t, uint16_t, void*, void*, void*, uint32_t*) override
    {
        return sdk::E_FAIL;
    }
    sdk::HRESULT Start(const char16_t* ip, uint16_t port, uint64_t param, uint8_t local) override
    {
        return Record("Start(" + win::WideToAnsi(ip) + "," + std::to_string(port) + "," + std::to_string(param) +
                      "," + std::to_string(local) + ")");
    }
    sdk::HRESULT Stop() override { return Record("Stop"); }
    sdk::HRESULT SetParamA(int32_t v) override { return Record("SetParamA(" + std::to_string(v) + ")"); }
    sdk::HRESULT SetParamB(int32_t v) override { return Record("SetParamB(" + std::to_string(v) + ")"); }
    sdk::HRESULT Unused5() override { return Record("Unused5"); }
    sdk::HRESULT Unused6() override { return Record("Unused6"); }
    sdk::HRESULT Unused7() override { return Record("Unused7"); }
    sdk::HRESULT EnableVideo(int32_t on) override { return Record("EnableVideo(" + std::to_string(on) + ")"); }
    sdk::HRESULT EnableAudio(int32_t on) override { return Record("EnableAudio(" + std::to_string(on) + ")"); }
    sdk::HRESULT Zoom() override { return Record("Zoom"); }
    // `ok` is filled in even when the returned status is a failure, so a test can set the two
    // independently.
    sdk::HRESULT SaveSnapshot(const char16_t* path, uint8_t* ok) override
    {
        *ok = snapshotOk;
        return Record("SaveSnapshot(" + win::WideToAnsi(path) + ")");
    }
};


// The colour (0xRRGGBB) the form presented at point (x, y) of control c.
inline uint32_t PixelAt(TCustomForm* form, TControl* c, int x, int y)
{
    // The image begins at the window's corner, not at the client area, so the control's point goes
    // through screen coordinates first.
    const win::Image img = win::headless::WindowImage(form->Handle());
    win::RECT window;
    win::GetWindowRect(form->Handle(), &window);
    const win::POINT at = c->ClientToScreen(win::POINT{x, y});
    return img.At(at.x - window.left, at.y - window.top) & 0xFFFFFF;
}
