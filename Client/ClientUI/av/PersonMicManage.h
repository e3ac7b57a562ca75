#pragma once
// The members watching the own private mic, as the engine reports them: in
// the order they came, one record per member id; the manager owns them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TPersonMicRec {
    int32_t UserID = 0;
    std::string NickName; // at most 31 bytes
    int16_t Data1 = 0, Data2 = 0;
};
using PPersonMicRec = TPersonMicRec*;

class TPersonMicManage {
public:
    // A copy of ARec, appended unless that member is listed already (then
    // the first record stays).
    void Add(const TPersonMicRec& ARec);
    void Remove(int32_t AUserID);
    // The record at AIndex, nullptr outside 0 .. Count() - 1.
    PPersonMicRec GetItem(int AIndex) const;
    int Count() const { return static_cast<int>(items_.size()); }

private:
    std::vector<std::unique_ptr<TPersonMicRec>> items_;
};
