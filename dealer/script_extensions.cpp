#include "dealer/script_extensions.h"

#include "dealer/worker.h"

void ScriptExtensions::registerFunctions() {
    static_cast<void>(worker);
}

void ScriptExtensions::endDeal() {}
