#pragma once
// The accounts of the demo service, shared by the login, room and web
// servers (all on the service's one loop thread, so no lock). Money and
// profile changes live in memory; what changed since the last look is told
// apart (TakeChanges), so that keeping them costs the loop only the accounts
// that were changed, never all of them, nor those only read.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "server/ServerData.h"

namespace server {

class AccountStore {
public:
    // nextID: the lowest id a new account may take (ids once handed out,
    // kept by the service, are never handed out again).
    explicit AccountStore(std::vector<Account> accounts = {}, int32_t nextID = 0);

    // A look-up that changes nothing.
    const Account* FindByID(int32_t id) const;
    // Login names compare without ASCII letter case.
    const Account* FindByName(std::string_view name) const;
    // The account to change: it counts as changed until the next
    // TakeChanges.
    Account* Edit(int32_t id);
    // True when md5Hex (any letter case) is the account's password digest.
    static bool PasswordMatches(const Account& a, std::string_view md5Hex);

    // A new registered account with no gold, made from network (see
    // Account::Network); nullptr when CanRegister says no.
    Account* Register(std::string_view name, std::string_view password, std::string_view nickName,
                      std::string_view network = {});
    // Whether Register would make the account: a valid login name
    // (1..31 bytes of letters, digits and "_") that is free and no visitor's
    // name, a password of 1..32 bytes, and a nickname that is empty (the name
    // is taken) or one that NickNameFree allows.
    bool CanRegister(std::string_view name, std::string_view password, std::string_view nickName) const
    {
        return WhyNotRegister(name, password, nickName) == Refusal::None;
    }
    // Why Register would refuse, the first reason found.
    enum class Refusal {
        None,
        Name,           // not a valid login name
        NameTaken,      // another account's, or a visitor's
        Password,       // empty or too long
        NickName,       // not a valid nickname (ValidNickName)
        NickNameUnheld, // a character the code page cannot hold
        NickNameBlank,  // reads as nothing
        NickNameTaken,  // reads as another account's or a visitor's
    };
    Refusal WhyNotRegister(std::string_view name, std::string_view password, std::string_view nickName) const;
    // A valid nickname that reads as no other account's (FoldedNickName)
    // and as no visitor's.
    bool NickNameFree(std::string_view nick, int32_t exceptID = 0) const;
    // A new nickname for an account (NickNameFree said yes).
    void Rename(Account& a, std::string_view nick);
    // A visitor account with a generated name and password; visitor names
    // ("guest" and digits, nicknames "游客" and digits) are no registrant's.
    Account* AddVisitor(std::string* password);
    size_t RegisteredCount() const { return registered_; }
    size_t VisitorCount() const { return visitors_; }
    // Makes room for a visitor: the visitor used longest ago that holds
    // nothing (no gold, no points) and that inUse does not say is signed in
    // or in a room retires; its id is never given again. Its id, or 0 when
    // every visitor holds something or is in use.
    int32_t RetireStalestVisitor(const std::function<bool(int32_t)>& inUse);
    // Heard when an account was added or retired (the state to keep changed).
    std::function<void()> Added;

    // The visitors that hold nothing (no gold, no points) and were last used
    // before idleBefore (wall seconds) go, unless inUse says they are signed
    // in or in a room; their ids are never given again. A registered account
    // is its owner's: the service never retires one. Returns the ids retired.
    std::vector<int32_t> Retire(int64_t idleBefore, const std::function<bool(int32_t)>& inUse);
    // Whether a visitor may retire now (idle since before idleBefore).
    bool MayRetire(const Account& a, int64_t idleBefore, const std::function<bool(int32_t)>& inUse) const;
    // Whether an id is free to hand out: none is past INT32_MAX.
    bool CanMake() const;
    // Takes back an account as the kept state holds it (none: it goes), when
    // what changed it could not be kept.
    void Restore(int32_t id, const Account* kept);
    // The account was used now (signed in, entered a room).
    void Used(int32_t id, int64_t wallSeconds);

    // Copies of the accounts changed or added since the last call.
    std::vector<Account> TakeChanges();
    // The lowest id a new account would take (never a scripted member's).
    int32_t NextID() const { return nextID_; }
    void SetNextID(int32_t next) { nextID_ = next; }

    size_t Count() const { return accounts_.size(); }
    const std::map<int32_t, Account>& All() const { return accounts_; }

private:
    Account* Insert(Account a);
    void Remove(int32_t id);
    Account* Touch(Account& a);
    Account* Make(Account a);
    std::map<int32_t, Account> accounts_;
    std::unordered_map<std::string, int32_t> byName_; // folded login name -> id
    // folded nickname -> every account whose nickname reads so (look-alikes
    // kept from before share one)
    std::unordered_map<std::string, std::set<int32_t>> byNick_;
    void IndexNick(const Account& a);
    void UnindexNick(const Account& a);
    std::unordered_set<int32_t> touched_;
    std::set<int32_t> made_; // visitors and registered accounts, the ones that may retire
    size_t registered_ = 0, visitors_ = 0;
    int32_t nextID_ = 90000;
};

bool ValidAccountName(std::string_view name);
// A nickname as compared for sameness: as it reads on screen.
using sdk::FoldedNickName;
// The names the service gives visitors, which no registrant may take.
bool IsVisitorName(std::string_view name);
bool IsVisitorNickName(std::string_view nick);

} // namespace server
