// Quenlo: the chat client's executable.

#include "Client/ClientUI/app/MainBlock.h"

#ifdef QUENLO_WITH_ENGINEHOST
#include "Client/ClientUI/app/EngineHostImports.h"
#endif

int main()
{
    TProgramImports imports;
#ifdef QUENLO_WITH_ENGINEHOST
    imports.SetApplication = &SetApplication;
#else
    // FIXME: a build without libs/EngineHost runs without the engine library.
#endif
    return RunMainBlock(imports);
}
