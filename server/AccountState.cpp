#include "server/AccountState.h"

#include "platform/win/DiskIo.h"
#include "platform/win/Ini.h"
#include "server/AccountStore.h"

#include <climits>
#include <fstream>
#include <sstream>

namespace server {

bool SaveAccountState(const AccountStore& accounts, const std::string& path)
{
    win::IniDocument ini;
    for (const auto& [id, a] : accounts.All()) {
        if (a.Visitor)
            continue;
        const std::string s = std::to_string(id);
        ini.WriteInteger(s, "Gold", a.Gold);
        ini.WriteInteger(s, "Points", a.Points);
        ini.WriteString(s, "NickName", a.NickName);
        ini.WriteInteger(s, "FaceIndex", a.FaceIndex);
        ini.WriteString(s, "PasswordMD5", a.PasswordMD5);
    }
    return win::disk::WriteAtomic(path, ini.Serialize());
}

void ApplyAccountState(std::vector<Account>& accounts, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::stringstream text;
    text << in.rdbuf();
    const win::IniDocument ini = win::IniDocument::Parse(text.str());
    for (Account& a : accounts) {
        const std::string s = std::to_string(a.UserID);
        const int32_t gold = ini.ReadInteger(s, "Gold", -1);
        const int32_t points = ini.ReadInteger(s, "Points", -1);
        if (gold >= 0)
            a.Gold = gold;
        if (points >= 0)
            a.Points = points;
        const std::string nick = ini.ReadString(s, "NickName", "");
        if (!nick.empty() && nick.size() <= 31)
            a.NickName = nick;
        const int32_t face = ini.ReadInteger(s, "FaceIndex", -1);
        if (face >= 0 && face <= 38)
            a.FaceIndex = static_cast<int16_t>(face);
        const std::string md5 = ini.ReadString(s, "PasswordMD5", "");
        if (md5.size() == 32 && md5.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
            a.PasswordMD5 = md5;
    }
}

} // namespace server
