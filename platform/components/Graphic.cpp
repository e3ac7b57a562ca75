#include "platform/components/Graphic.h"

#include "platform/components/Streams.h"

void TGraphic::LoadFromFile(const std::string& path)
{
    TFileStream stream(path, fmOpenRead);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& path)
{
    // Encode first, so a failing encoder never leaves an empty file behind.
    TMemoryStream bytes;
    SaveToStream(bytes);
    TFileStream stream(path, fmCreate);
    bytes.SetPosition(0);
    stream.CopyFrom(bytes, 0);
}

void TGraphic::SetTransparent(bool on)
{
    if (on == transparent_) return;
    transparent_ = on;
    Changed();
}

void TGraphic::Changed()
{
    if (OnChange) OnChange(this);
}
