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
    // FIXME: the engine library is not built yet; link it (and so hand it the
    // application object) once libs/EngineHost exists.
#endif
    return RunMainBlock(imports);
}
