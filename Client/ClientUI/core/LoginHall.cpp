/*
 * Asks the main form for the address on each call, without caching it.
 */
#include "Client/ClientUI/core/LoginHall.h"

#include "platform/components/Application.h"
#include "platform/components/Form.h"

std::string ServiceWebURL()
{
    if (auto* hall = dynamic_cast<ILoginHall*>(Application->MainForm))
        return hall->WebURL();
    return kDefaultServiceWebURL;
}
