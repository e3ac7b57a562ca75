/*
 * Turns a stored skin into a model in memory and tells the registered windows about it. The stored
 * data is inflated and read front to back, first the pictures and then an ini text that fills the
 * frame geometry and the element descriptors. Reading goes into a separate model, which is moved
 * into the component only when there was no error. Receivers run synchronously in the middle of a
 * load, so busy_ refuses nested loads and clears, and alive_ tells running code that the component
 * is gone. The receiver list is shared by all components and has no lock, so registering and
 * sending belong on one thread.
 */
#include "skin/data/bsSkinData.h"

#include "platform/components/IniFiles.h"
#include "platform/components/SysUtils.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinIniFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------- receivers

namespace {

// A local static is built on first use, so registering also works from another file's static
// initialiser. The list does not own the receivers, so each must unregister before it is
// destroyed.
std::vector<IbsSkinMessageReceiver*>& Receivers()
{
    static std::vector<IbsSkinMessageReceiver*> list;
    return list;
}

// The first component gets 1 and the next 2, so 0 is not handed out unless the counter wraps.
uint32_t NextMessageParam()
{
    static uint32_t next = 0;
    return ++next;
}

} // namespace

void TbsSkinReceivers::Register(IbsSkinMessageReceiver* receiver)
{
    auto& list = Receivers();
    // A second registration is ignored; otherwise the receiver would get every broadcast twice.
    if (receiver && std::find(list.begin(), list.end(), receiver) == list.end())
        list.push_back(receiver);
}

void TbsSkinReceivers::Unregister(IbsSkinMessageReceiver* receiver)
{
    auto& list = Receivers();
    // Closes the gap and keeps the order of the others. An unknown pointer changes nothing.
    list.erase(std::remove(list.begin(), list.end(), receiver), list.end());
}

// Returns a copy, so a broadcast can walk it while receivers register or unregister in the real
// list.
std::vector<IbsSkinMessageReceiver*> TbsSkinReceivers::List() { return Receivers(); }

void TbsSkinReceivers::Send(IbsSkinMessageReceiver* receiver, win::HWND handle, win::UINT msg, win::WPARAM wParam,
                            win::LPARAM lParam)
{
    // Checked at every send: a receiver may go away, or lose its window,
    // while an earlier one handles the message.
    const auto& list = Receivers();
    // Only the pointer value is compared here. The receiver may already be destroyed, so nothing
    // may be called on it until it is found in the list.
    if (!handle || std::find(list.begin(), list.end(), receiver) == list.end())
        return;
    // A new receiver can be registered at the address of a destroyed one, or a form can have made
    // its window anew. A different handle reveals both.
    if (receiver->ReceiverHandle() != handle)
        return;
    receiver->ReceiveSkinMessage(msg, wParam, lParam);
}

// ---------------------------------------------------------------- model

int32_t TbsSkinModel::IndexOfControl(std::string_view name) const
{
    // The index answers for the lists as they were at the last RebuildIndexes; code that changes
    // ControlList itself must rebuild first. The transparent hash lets a string_view be looked up
    // without building a string.
    const auto it = controlIndex_.find(name);
    return it == controlIndex_.end() ? -1 : it->second;
}

int32_t TbsSkinModel::IndexOfObject(std::string_view name) const
{
    const auto it = objectIndex_.find(name);
    return it == objectIndex_.end() ? -1 : it->second;
}

const TbsSkinPicture* TbsSkinModel::GetActivePicture(int32_t index) const
{
    // With three pictures, 0 to 2 are valid, while -1 and 3 give nullptr. The returned pointer
    // goes into the vector, so it must not be kept across a load or clear.
    if (index < 0 || index >= int32_t(ActivePictures.size()))
        return nullptr;
    return &ActivePictures[size_t(index)];
}

void TbsSkinModel::RebuildIndexes()
{
    // Stores positions rather than pointers, so the indexes still fit after the whole model is
    // moved into the component.
    controlIndex_.clear();
    objectIndex_.clear();
    controlIndex_.reserve(ControlList.size());
    objectIndex_.reserve(ObjectList.size());
    // emplace keeps the first entry of a name: lookups return the first.
    for (size_t i = 0; i < ControlList.size(); ++i)
        controlIndex_.emplace(ControlList[i]->SectionName, int32_t(i));
    for (size_t i = 0; i < ObjectList.size(); ++i)
        objectIndex_.emplace(ObjectList[i]->SectionName, int32_t(i));
}

// ---------------------------------------------------------------- component

std::function<void(const std::string&)> TbsSkinData::LogHandler;

TbsSkinData::TbsSkinData(IbsSkinMessageReceiver* ownerForm)
    : ownerForm_(ownerForm), messageParam_(NextMessageParam())
{
}

// Code further up the call stack may hold its own copy of the shared flag. The flag therefore
// outlives the component, and that code reads false from it.
TbsSkinData::~TbsSkinData()
{
    *alive_ = false;
    Empty = true;
}

void TbsSkinData::SetSkinnableForm(bool value)
{
    // Setting the same value again sends nothing. In this and the next two setters the value is
    // stored before the message, so receivers already read the new one.
    if (skinnableForm_ == value)
        return;
    skinnableForm_ = value;
    SendSkinDataMessage(BSM_SKINNABLEFORMCHANGED);
}

void TbsSkinData::SetShowLayeredBorders(bool value)
{
    if (showLayeredBorders_ == value)
        return;
    // The new value also decides the order of the message that follows, since SendSkinDataMessage
    // reads it.
    showLayeredBorders_ = value;
    SendSkinDataMessage(BSM_SHOWLAYEREDBORDERSCHANGED);
}

void TbsSkinData::SetAeroBlurEnabled(bool value)
{
    if (aeroBlurEnabled_ == value)
        return;
    aeroBlurEnabled_ = value;
    SendSkinDataMessage(BSM_AEROBLURCHANGED);
}

void TbsSkinData::SetCompressedStoredSkin(TbsCompressedStoredSkin* value)
{
    // The reference is kept even when the load fails or is refused; the outcome shows in
    // LastError. Passing nullptr leaves the loaded skin in place.
    compressedStoredSkin_ = value;
    if (value)
        LoadStoredSkin(*value);
}

void TbsSkinData::SetResourceStrData(TbsResourceStrData* value)
{
    resourceStrData_ = value;
    SendSkinDataMessage(BSM_RESOURCESTRDATACHANGED);
}

void TbsSkinData::SetSkinList(TbsCompressedSkinList* value)
{
    skinList_ = value;
    if (value) {
        // Uses the index set earlier, perhaps before there was a list: SetSkinIndex(3) without a
        // list only stores 3, and item 3 is loaded here. An index without an item loads nothing.
        if (TbsSkinListItem* item = value->Skins().GetItem(skinIndex_))
            LoadStoredSkin(item->Skin);
    }
}

void TbsSkinData::SetSkinIndex(int32_t value)
{
    if (value == skinIndex_)
        return;
    if (!skinList_) {
        skinIndex_ = value;
        return;
    }
    TbsSkinListItem* item = skinList_->Skins().GetItem(value);
    // An index the list does not have is ignored, and the previous index stays.
    if (!item)
        return;
    // Stored before the load, so receivers that ask during its messages see the new index.
    skinIndex_ = value;
    LoadStoredSkin(item->Skin);
}

void TbsSkinData::Notification(TObject* component)
{
    if (!component)
        return;
    // The tests are independent and only drop references. The model was read into its own storage,
    // so the loaded skin stays usable.
    if (component == compressedStoredSkin_)
        compressedStoredSkin_ = nullptr;
    if (component == resourceStrData_)
        resourceStrData_ = nullptr;
    if (component == skinList_)
        skinList_ = nullptr;
}

void TbsSkinData::SplitNameAndType(std::string_view text, std::string& name, std::string& type)
{
    // "a:b:c" gives name "a" and type "b:c". Both outputs are overwritten in either case, so
    // callers can reuse the same strings from entry to entry.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        name.clear();
        type.clear();
        return;
    }
    name = text.substr(0, colon);
    type = text.substr(colon + 1);
}

void TbsSkinData::Fail(std::string reason)
{
    // LastError keeps the bare reason, while the log line gets the prefix.
    LastError = std::move(reason);
    const std::string line = "Skin not loaded: " + LastError;
    if (LogHandler)
        LogHandler(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// Drops the elements and the numbered pictures but keeps the three form pictures and the Empty
// state. No message is sent, so callers announce the change themselves.
void TbsSkinData::ClearDescriptors()
{
    if (busy_) {
        Fail("the skin cannot be cleared while it is loading");
        return;
    }
    Touch();
    ObjectList.clear();
    ControlList.clear();
    ActivePictures.clear();
    // These indexes pointed into ActivePictures, which is now empty; -1 stands for no picture.
    LayerFrame.PictureIndex = -1;
    PopupWindow.WindowPictureIndex = -1;
    HintWindow.WindowPictureIndex = -1;
    ActivePictureNames.Clear();
    SkinColors.SetDefaults();
    // Must follow the clearing of both lists, or lookups would return positions that no longer
    // exist.
    RebuildIndexes();
}

void TbsSkinData::ClearSkin()
{
    // Tested here as well, because the refusal inside ClearDescriptors would not stop the pictures
    // below from being cleared.
    if (busy_) {
        Fail("the skin cannot be cleared while it is loading");
        return;
    }
    ClearDescriptors();
    Picture.Clear();
    MaskPicture.Clear();
    InactivePicture.Clear();
    PictureName.clear();
    MaskPictureName.clear();
    InactivePictureName.clear();
    Empty = true;
    Touch();
}

// Sends to the owner form first when layered borders are off, then to the other receivers. With
// them on, the owner has no special place and is reached through the list. Send drops unregistered
// receivers, so the owner must be registered too.
void TbsSkinData::SendSkinDataMessage(win::UINT msg)
{
    // A receiver may destroy this component; nothing of it is touched then.
    const std::shared_ptr<bool> alive = alive_;
    const win::WPARAM wParam = messageParam_;
    IbsSkinMessageReceiver* sentFirst = nullptr;
    if (ownerForm_ && !showLayeredBorders_) {
        sentFirst = ownerForm_;
        TbsSkinReceivers::Send(ownerForm_, ownerForm_->ReceiverHandle(), msg, wParam, SkinDataMessageParam);
        if (!*alive)
            return;
    }
    // Handles are collected before the first send of this loop, so Send can notice a window
    // replaced meanwhile. Receivers registered during the loop do not get this message.
    std::vector<std::pair<IbsSkinMessageReceiver*, win::HWND>> targets;
    for (IbsSkinMessageReceiver* r : TbsSkinReceivers::List()) {
        if (r == sentFirst || r->ReceiverClassName() == "TbsFormLayerWindow")
            continue;
        targets.emplace_back(r, r->ReceiverHandle());
    }
    // Registered A, B, C are then served C, B, A. The test reads the skin in place, so during a
    // load BSM_BEFORECHANGESKINDATA goes by the old skin and the later messages by the new one.
    if (showLayeredBorders_ && LayerFrame.PictureIndex != -1)
        std::reverse(targets.begin(), targets.end());
    for (const auto& [r, h] : targets) {
        TbsSkinReceivers::Send(r, h, msg, wParam, SkinDataMessageParam);
        if (!*alive)
            return;
    }
}

namespace {

// Reads four bytes, lowest first, and moves pos past them: 03 00 00 00 gives 3 and FF FF FF FF
// gives -1. The cast to unsigned char keeps bytes from 80 up from being sign-extended. pos must
// not lie beyond the end, because the unsigned subtraction would wrap.
int32_t ReadPayloadInt(std::string_view payload, size_t& pos)
{
    if (payload.size() - pos < 4)
        throw EReadError("Skin data is damaged: the payload ends early");
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(static_cast<unsigned char>(payload[pos + size_t(i)])) << (8 * i);
    pos += 4;
    return int32_t(u);
}

void ReadFlaggedPicture(std::string_view payload, size_t& pos, TbsSkinPicture& picture)
{
    if (pos >= payload.size())
        throw EReadError("Skin data is damaged: the payload ends early");
    const char flag = payload[pos++];
    // A zero flag means that a picture follows; with another value no picture bytes follow, and
    // the next field starts right after the flag.
    if (flag != 0) {
        picture.Clear();
        return;
    }
    pos += picture.LoadFromBmp(payload, pos);
}

// The smallest BMP file image: file header, core header and one row.
constexpr size_t kMinBmpSize = 14 + 12 + 4;

// Reads one element section, naming it in a conversion error.
template <class Descriptor>
void ReadElement(const TCustomIniFile& ini, Descriptor& descriptor)
{
    try {
        descriptor.LoadFromIni(ini);
    } catch (const EConvertError& e) {
        // Puts the section name in front, since the conversion error alone would not tell which of
        // many elements is wrong.
        throw EConvertError("[" + std::string(descriptor.SectionName) + "]: " + e.Message);
    }
}

} // namespace

// Fills model from the stored bytes and throws on damage, leaving model half filled; callers must
// then discard it. It works on its arguments and not on a component, which lets ReadStoredSkin run
// it ahead of the load.
void TbsSkinData::ReadSkin(TbsCompressedStoredSkin& storedSkin, TbsSkinModel& model)
{
    const auto* data = static_cast<const char*>(storedSkin.CompressedStream.Memory());
    // payload is a view into this buffer, so inflated must live until reading is done.
    const TbsInflatedData inflated = InflateSkinBuffer({data, size_t(storedSkin.CompressedStream.GetSize())});
    const std::string_view payload = inflated.View();
    size_t pos = 0;
    const int32_t version = ReadPayloadInt(payload, pos);
    if (version > kSkinPayloadVersion)
        throw EReadError(Format("Skin data has payload version %d; versions up to %d are read", version,
                                kSkinPayloadVersion));
    ReadFlaggedPicture(payload, pos, model.Picture);
    ReadFlaggedPicture(payload, pos, model.InactivePicture);
    ReadFlaggedPicture(payload, pos, model.MaskPicture);
    // Version 2 carries two more pictures here. They are decoded only to move pos past them;
    // otherwise the count below would be read from picture bytes.
    if (version == 2) {
        TbsSkinPicture scratch;
        ReadFlaggedPicture(payload, pos, scratch);
        ReadFlaggedPicture(payload, pos, scratch);
    }
    const int32_t count = ReadPayloadInt(payload, pos);
    if (count > 0) {
        // Checks the count before memory is reserved for it. The smallest picture takes 30 bytes,
        // so 300 remaining bytes allow at most 10 and a count of 11 is refused. Dividing avoids
        // the overflow a multiplication could have.
        if (size_t(count) > (payload.size() - pos) / kMinBmpSize)
            throw EReadError(Format("Skin data is damaged: %d pictures announced in %d bytes", count,
                                    int32_t(payload.size() - pos)));
        model.ActivePictures.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            TbsSkinPicture picture;
            try {
                pos += picture.LoadFromBmp(payload, pos);
            } catch (const EReadError& e) {
                throw EReadError(Format("picture %d: %s", i, e.Message));
            }
            model.ActivePictures.push_back(std::move(picture));
        }
    }

    // Everything after the last picture is the ini text, so a wrong step in pos above would spoil
    // this too.
    const TbsSkinIniFile ini(payload.substr(pos));

    model.SkinName = ini.ReadString("VERSION", "skinname", "");
    model.SkinAuthor = ini.ReadString("VERSION", "skinauthor", "");
    model.AuthorEmail = ini.ReadString("VERSION", "authoremail", "");
    model.AuthorURL = ini.ReadString("VERSION", "authorurl", "");
    model.SkinComments = ini.ReadString("VERSION", "skincomments", "");
    model.PictureName = ini.ReadString("PICTURES", "picture", "");
    model.InactivePictureName = ini.ReadString("PICTURES", "inactivepicture", "");
    model.MaskPictureName = ini.ReadString("PICTURES", "mask", "");
    ReadSkinStrings(ini, "PICTURES", "activepictures", model.ActivePictureNames);

    // MaskPictureName must be set by now, because the form info completes the mask geometry only
    // for a skin that names a mask.
    LoadFormInfo(ini, model);
    try {
        model.PopupWindow.LoadFromIni(ini);
        model.LayerFrame.LoadFromIni(ini);
        model.HintWindow.LoadFromIni(ini);
        model.SkinColors.LoadFromIni(ini);
    } catch (const EConvertError& e) {
        throw EConvertError("fixed section: " + e.Message);
    }
    LoadObjects(ini, model);
    LoadControls(ini, model);
    model.RebuildIndexes();
}

void TbsSkinData::LoadFormInfo(const TCustomIniFile& ini, TbsSkinModel& m)
{
    try {
        const std::string_view sec = "FORMINFO";
        TbsSkinModel& model = m;
// Expands the key lists of the header into one read per field, so a key added there is both
// declared and read. F uses the field name as the key, while K gives the key separately.
#define BS_FORM_READ(kind, name, def) BS_READ_ONE_##kind(model.name, #name, def)
#define BS_FORM_READ_K(kind, name, key, def) BS_READ_ONE_##kind(model.name, key, def)
        BS_FORM_INFO_KEYS_1(BS_FORM_READ, BS_FORM_READ_K)
        if (!model.MaskPictureName.empty()) {
            win::RECT& a = model.MaskRectArea;
            const win::RECT& c = model.ClientRect;
            // Without an area of its own the mask covers the client rectangle; otherwise the area
            // grows to include it. An area of (10,10,90,50) with a client of (5,20,80,60) becomes
            // (5,10,90,60).
            if (IsNullRect(a)) {
                a = c;
            } else {
                a = {std::min(a.left, c.left), std::min(a.top, c.top), std::max(a.right, c.right),
                     std::max(a.bottom, c.bottom)};
            }
            // Each missing hit-test corner falls back to its frame corner on its own. The copy is
            // taken before the limits below are applied, so it keeps the corner as the skin wrote
            // it.
            if (IsNullPoint(model.HitTestLeftTopPoint))
                model.HitTestLeftTopPoint = model.LeftTopPoint;
            if (IsNullPoint(model.HitTestRightTopPoint))
                model.HitTestRightTopPoint = model.RightTopPoint;
            if (IsNullPoint(model.HitTestLeftBottomPoint))
                model.HitTestLeftBottomPoint = model.LeftBottomPoint;
            if (IsNullPoint(model.HitTestRightBottomPoint))
                model.HitTestRightBottomPoint = model.RightBottomPoint;
        }
        BS_FORM_INFO_KEYS_2(BS_FORM_READ, BS_FORM_READ_K)
#undef BS_FORM_READ
#undef BS_FORM_READ_K
    } catch (const EConvertError& e) {
        throw EConvertError("[FORMINFO]: " + e.Message);
    }
    // Corners that span no width or no height describe no frame, so they are left as read.
    if (m.RightBottomPoint.x == m.LeftTopPoint.x || m.RightBottomPoint.y == m.LeftTopPoint.y)
        return;
    const win::RECT& c = m.ClientRect;
    // Pulls the corners to the client rectangle: a left corner at 5 with a client left of 8 moves
    // to 8, and a right corner at 210 with a client right of 200 moves to 200.
    m.LeftTopPoint.x = std::max(m.LeftTopPoint.x, c.left);
    m.LeftTopPoint.y = std::max(m.LeftTopPoint.y, c.top);
    m.RightTopPoint.x = std::min(m.RightTopPoint.x, c.right);
    m.RightTopPoint.y = std::max(m.RightTopPoint.y, c.top);
    m.LeftBottomPoint.x = std::max(m.LeftBottomPoint.x, c.left);
    m.LeftBottomPoint.y = std::min(m.LeftBottomPoint.y, c.bottom);
    m.RightBottomPoint.x = std::min(m.RightBottomPoint.x, c.right);
    m.RightBottomPoint.y = std::min(m.RightBottomPoint.y, c.bottom);
}

void TbsSkinData::LoadObjects(const TCustomIniFile& ini, TbsSkinModel& model)
{
    const int32_t count = ini.ReadInteger("SKINOBJECTS", "count", 0);
    std::string name, type;
    for (int32_t i : ExistingListKeys(ini, "SKINOBJECTS", count)) {
        SplitNameAndType(ini.ReadString("SKINOBJECTS", std::to_string(i), ""), name, type);
        std::unique_ptr<TbsDataSkinObject> object = CreateSkinObject(type, name);
        // Entries without a descriptor are skipped, so list positions can differ from ini numbers:
        // if entry 1 of 0, 1, 2 is skipped, entry 2 lands at position 1.
        if (!object)
            continue;
        model.ObjectList.push_back(std::move(object));
        ReadElement(ini, *model.ObjectList.back());
    }
}

void TbsSkinData::LoadControls(const TCustomIniFile& ini, TbsSkinModel& model)
{
    const int32_t count = ini.ReadInteger("SKINCONTROLS", "count", 0);
    std::string name, type;
    for (int32_t i : ExistingListKeys(ini, "SKINCONTROLS", count)) {
        SplitNameAndType(ini.ReadString("SKINCONTROLS", std::to_string(i), ""), name, type);
        std::unique_ptr<TbsDataSkinControl> control = CreateSkinControl(type, name);
        if (!control)
            continue;
        // The list owns the descriptor before it is read. If reading throws, the whole model is
        // thrown away, so no half-read control remains in use.
        model.ControlList.push_back(std::move(control));
        ReadElement(ini, *model.ControlList.back());
    }
}

TbsSkinData::TbsReadAhead TbsSkinData::ReadStoredSkin(TbsCompressedStoredSkin& storedSkin)
{
    TbsReadAhead read;
    try {
        ReadSkin(storedSkin, read.Model);
    } catch (const std::exception& e) {
        // Replaces the half-filled model, so that a failed read hands over an empty one together
        // with the reason.
        read.Model = TbsSkinModel();
        read.Error = e.what();
    }
    return read;
}

bool TbsSkinData::LoadStoredSkin(TbsCompressedStoredSkin& storedSkin) { return LoadStoredSkin(storedSkin, nullptr); }

bool TbsSkinData::LoadStoredSkin(TbsCompressedStoredSkin& storedSkin, TbsReadAhead&& readAhead)
{
    // Only the address is passed on. The contents are moved out after the busy and empty checks,
    // so a refused load leaves readAhead intact for another try.
    return LoadStoredSkin(storedSkin, &readAhead);
}

bool TbsSkinData::LoadStoredSkin(TbsCompressedStoredSkin& storedSkin, TbsReadAhead* readAhead)
{
    if (busy_) {
        Fail("a skin load was asked for while another one is running");
        return false;
    }
    if (storedSkin.IsEmpty())
        return true;
    const std::shared_ptr<bool> alive = alive_;
    // Also when a receiver throws, the component is left usable.
    struct Guard {
        // Runs on every way out, including the returns after the component was destroyed, so it
        // must test alive before touching self.
        TbsSkinData* self;
        std::shared_ptr<bool> alive;
        ~Guard()
        {
            if (*alive) {
                self->busy_ = false;
                self->Loading = false;
            }
        }
    } guard{this, alive};
    busy_ = true;
    // Remembered because Empty is set during the load and a failed load has to restore it.
    const bool wasEmpty = Empty;
    Empty = true;
    Loading = true;
    SendSkinDataMessage(BSM_BEFORECHANGESKINDATA);
    if (!*alive)
        return false;

    TbsSkinModel fresh;
    std::string error;
    if (readAhead) {
        fresh = std::move(readAhead->Model);
        error = std::move(readAhead->Error);
    } else {
        try {
            ReadSkin(storedSkin, fresh);
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    if (error.empty()) {
        // Replaces only the model part; the switches, references and skin index of the component
        // stay. The old descriptors and pictures are released here, so pointers to them end, and
        // Touch then marks what was built from them as stale.
        static_cast<TbsSkinModel&>(*this) = std::move(fresh);
        Touch();
        LastError.clear();
        Empty = false;
        if (OnLoadData) {
            OnLoadData(this);
            if (!*alive)
                return false;
        }
    } else {
        Empty = wasEmpty;
        Fail(error);
    }
    SendSkinDataMessage(BSM_CHANGESKINDATA);
    if (!*alive)
        return false;
    // Cleared before the last message, so its receivers see a finished load. busy_ stays set until
    // the guard runs, so a load started from that message is still refused.
    Loading = false;
    SendSkinDataMessage(BSM_AFTERCHANGESKINDATA);
    return error.empty();
}
