#pragma once
// A picture that can draw itself on a canvas and travel through streams and
// files: the base of TBitmap and of the formats TPicture holds.

#include "platform/components/Forward.h"
#include "platform/components/Object.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Types.h"

#include <string>

class EInvalidGraphic : public Exception { using Exception::Exception; };

class TGraphic : public TObject {
public:
    virtual bool Empty() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void SetWidth(int) {}
    virtual void SetHeight(int) {}
    // Stretched to r on the canvas; Transparent leaves the transparent parts out.
    virtual void Draw(TCanvas* canvas, const win::RECT& r) = 0;

    // The bytes of one file of the graphic's format; bad data raises
    // EInvalidGraphic and leaves the graphic as it was.
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
    // EFOpenError / EFCreateError when the file cannot be read / written.
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path);

    bool GetTransparent() const { return transparent_; }
    virtual void SetTransparent(bool on);

    TNotifyEvent OnChange;

protected:
    virtual void Changed();
    bool transparent_ = false;
};
