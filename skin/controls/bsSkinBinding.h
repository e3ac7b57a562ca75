#pragma once
// TbsSkinBinding: the skin model, element name and element index of a
// windowless control that is not built on the skinned control base (the
// std label, the splitter, the bevel). Like the base it holds the model's
// life token, so a destroyed model reads as nil.
//
// IbsSkinReapplicable: what the skinned form's broadcast calls on such a
// control after every skin change when the control's model is the form's.

#include "skin/data/bsSkinData.h"

#include <memory>
#include <string>

class TbsSkinBinding {
public:
    explicit TbsSkinBinding(std::string name) : Name(std::move(name)) {}

    TbsSkinData* Data() const { return alive_.expired() ? nullptr : data_; }
    void SetData(TbsSkinData* value)
    {
        data_ = value;
        alive_ = value ? value->LifeToken() : std::weak_ptr<bool>();
    }
    // Looks the element up again: -1 while the model is missing, empty or
    // lacks the name.
    int32_t Resolve()
    {
        TbsSkinData* d = Data();
        Index = d && !d->Empty ? d->IndexOfControl(Name) : -1;
        return Index;
    }
    // The element as a D, nil while unskinned or of another class.
    template <class D>
    const D* Element() const
    {
        TbsSkinData* d = Data();
        if (!d || Index < 0 || size_t(Index) >= d->ControlList.size()) return nullptr;
        return dynamic_cast<const D*>(d->ControlList[size_t(Index)].get());
    }

    std::string Name;
    int32_t Index = -1;

private:
    TbsSkinData* data_ = nullptr;
    std::weak_ptr<bool> alive_;
};

class IbsSkinReapplicable {
public:
    virtual ~IbsSkinReapplicable() = default;
    virtual TbsSkinData* SkinData() const = 0;
    virtual void ChangeSkinData() = 0;
};
