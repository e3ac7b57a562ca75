#pragma once
// The root of every interface shared between the program and the stand-in
// libraries. The libraries are built by the same compiler, so an interface is
// a plain abstract class: its virtual slots, in declaration order, are the
// slot table. Three slots come first everywhere: query, add reference,
// release. Objects are reference counted; a query for a known identifier
// hands out a new counted reference.

#include <atomic>
#include <cstdint>

namespace sdk {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};
static_assert(sizeof(GUID) == 16);

// {00000000-0000-0000-C000-000000000046}, the identifier every object answers.
inline constexpr GUID IID_IInterface{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IInterface {
public:
    virtual HRESULT QueryInterface(const GUID& iid, void** obj) = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    ~IInterface() = default; // objects die through Release only
};

// A counted implementation of the three root slots for an object that
// implements one or more interfaces. Derived classes answer QueryInterface
// with QueryOne/QueryAny; the object deletes itself when the count reaches 0.
template <class Derived>
class RefCounted {
public:
    int32_t AddRefImpl() { return ++refs_; }
    int32_t ReleaseImpl()
    {
        const int32_t left = --refs_;
        if (left == 0)
            delete static_cast<Derived*>(this);
        return left;
    }
    int32_t RefCount() const { return refs_.load(); }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    std::atomic<int32_t> refs_{1}; // the creator holds the first reference
};

// Holds one counted reference; copying adds one, destruction releases it.
template <class I>
class ComPtr {
public:
    ComPtr() = default;
    // Adopts a reference the caller already owns.
    static ComPtr Adopt(I* p)
    {
        ComPtr r;
        r.p_ = p;
        return r;
    }
    explicit ComPtr(I* p) : p_(p) { if (p_) p_->AddRef(); }
    ComPtr(const ComPtr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
    ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ComPtr& operator=(ComPtr o) noexcept
    {
        I* t = p_;
        p_ = o.p_;
        o.p_ = t;
        return *this;
    }
    ~ComPtr() { Reset(); }
    void Reset()
    {
        I* p = p_;
        p_ = nullptr;
        if (p)
            p->Release();
    }
    I* Get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // The address of the held pointer for an out parameter; releases first.
    I** Put()
    {
        Reset();
        return &p_;
    }

private:
    I* p_ = nullptr;
};

} // namespace sdk
